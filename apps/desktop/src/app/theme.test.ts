import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { applyTheme, getThemePref, isDark, setThemePref, subscribeTheme } from './theme';

type Handler = () => void;
let systemDark = false;
let handlers: Handler[] = [];

beforeEach(() => {
  localStorage.clear();
  document.documentElement.classList.remove('dark');
  systemDark = false;
  handlers = [];
  window.matchMedia = vi.fn(
    () =>
      ({
        get matches() {
          return systemDark;
        },
        addEventListener: (_: string, h: Handler) => handlers.push(h),
        removeEventListener: (_: string, h: Handler) => (handlers = handlers.filter((x) => x !== h)),
      }) as unknown as MediaQueryList,
  );
});

afterEach(() => vi.restoreAllMocks());

const switchSystem = (dark: boolean) => {
  systemDark = dark;
  for (const h of [...handlers]) h();
};

describe('theme preference', () => {
  it.each([
    [null, 'system'],
    ['light', 'light'],
    ['dark', 'dark'],
    ['system', 'system'],
    ['Dark', 'system'],
    ['auto', 'system'],
  ])('stored %s reads as %s', (stored, pref) => {
    if (stored !== null) localStorage.setItem('skarvell.theme', stored);
    expect(getThemePref()).toBe(pref);
  });

  it('an unreadable storage counts as system', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    expect(getThemePref()).toBe('system');
  });

  it('setThemePref stores, applies and announces', () => {
    const listener = vi.fn();
    const off = subscribeTheme(listener);
    setThemePref('dark');
    expect(getThemePref()).toBe('dark');
    expect(document.documentElement.classList.contains('dark')).toBe(true);
    expect(listener).toHaveBeenCalledTimes(1);
    off();
    setThemePref('light');
    expect(listener).toHaveBeenCalledTimes(1);
    expect(document.documentElement.classList.contains('dark')).toBe(false);
  });

  it('an unwritable storage keeps the stored choice but still applies the new one', () => {
    localStorage.setItem('skarvell.theme', 'light');
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('full');
    });
    setThemePref('dark');
    expect(document.documentElement.classList.contains('dark')).toBe(true);
    vi.restoreAllMocks();
    expect(getThemePref()).toBe('light');
  });

  it('with "system" the system switch applies at once and tells every listener', () => {
    setThemePref('system');
    const a = vi.fn();
    const b = vi.fn();
    subscribeTheme(a);
    subscribeTheme(b);
    switchSystem(true);
    expect(document.documentElement.classList.contains('dark')).toBe(true);
    expect(a).toHaveBeenCalled();
    expect(b).toHaveBeenCalled();
  });

  it('with "light" the class stays off, but listeners still hear of the system switch', () => {
    setThemePref('light');
    const a = vi.fn();
    subscribeTheme(a);
    switchSystem(true);
    expect(document.documentElement.classList.contains('dark')).toBe(false);
    expect(a).toHaveBeenCalled();
  });

  it('isDark follows the system only for "system"', () => {
    systemDark = true;
    expect([isDark('light'), isDark('dark'), isDark('system')]).toEqual([false, true, true]);
    applyTheme('system');
    expect(document.documentElement.classList.contains('dark')).toBe(true);
  });
});
