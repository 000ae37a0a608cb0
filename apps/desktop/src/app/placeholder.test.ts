import { describe, expect, it } from 'vitest';

describe('ui project', () => {
  it('runs tests in a DOM', () => {
    expect(typeof document.createElement).toBe('function');
  });
});
