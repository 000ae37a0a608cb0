import { afterEach, describe, expect, it } from 'vitest';
import { fireEvent } from '@testing-library/react';
import { KEY_FOCUS, markKeyboardFocus } from './keyFocus';

describe('markKeyboardFocus', () => {
  let stop = () => {};
  afterEach(() => {
    stop();
    document.body.innerHTML = '';
  });

  it('marks a focus that follows a key, not one that follows a press, and unmarks on leaving', () => {
    stop = markKeyboardFocus();
    document.body.innerHTML = '<button id="a">a</button><button id="b">b</button>';
    const [a, b] = ['a', 'b'].map((id) => document.getElementById(id) as HTMLButtonElement);
    // A key handler that stops the key still counts it: the marker listens first.
    a.addEventListener('keydown', (e) => e.stopPropagation());
    fireEvent.keyDown(a, { key: 'F10' });
    b.focus();
    expect(b.hasAttribute(KEY_FOCUS)).toBe(true);
    fireEvent.pointerDown(a);
    a.focus();
    expect([a.hasAttribute(KEY_FOCUS), b.hasAttribute(KEY_FOCUS)]).toEqual([false, false]);
    fireEvent.keyDown(a, { key: 'ArrowRight' });
    b.focus();
    expect(b.hasAttribute(KEY_FOCUS)).toBe(true);
    stop();
    stop = () => {};
    fireEvent.pointerDown(b);
    a.focus();
    expect(a.hasAttribute(KEY_FOCUS)).toBe(false);
  });
});
