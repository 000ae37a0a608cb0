import { describe, expect, it } from 'vitest';
import { stepEntity } from './entityStep';

describe('stepEntity', () => {
  const order = ['a', 'b', 'c', 'd'];
  it.each<[string, string[], boolean, string | null]>([
    ['nothing selected, forward: the first', [], true, 'a'],
    ['nothing selected, back: the last', [], false, 'd'],
    ['forward from one', ['b'], true, 'c'],
    ['back from one', ['c'], false, 'b'],
    ['forward from several: after the last in drawing order', ['c', 'a'], true, 'd'],
    ['back from several: before the first in drawing order', ['c', 'b'], false, 'a'],
    ['past the end', ['d'], true, null],
    ['before the start', ['a'], false, null],
    ['a selection on a locked or hidden layer counts as none', ['x'], true, 'a'],
  ])('%s', (_name, selection, forward, next) => {
    expect(stepEntity(order, selection, forward)).toBe(next);
  });

  it('has nothing to step to on an empty page', () => {
    expect(stepEntity([], [], true)).toBeNull();
    expect(stepEntity([], ['a'], false)).toBeNull();
  });
});
