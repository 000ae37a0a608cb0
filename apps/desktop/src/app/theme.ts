// The user's light, dark or system design: stored in local storage, shown by the class "dark" on the
// root element, and followed when the system's colour scheme changes.

export type ThemePref = 'light' | 'dark' | 'system';

export const THEME_STORAGE_KEY = 'skarvell.theme';

export const THEME_LABELS: Record<ThemePref, string> = {
  light: 'Hell',
  dark: 'Dunkel',
  system: 'Wie Windows',
};

const DARK_QUERY = '(prefers-color-scheme: dark)';

const listeners = new Set<() => void>();

function darkQuery(): MediaQueryList | null {
  if (typeof window === 'undefined' || typeof window.matchMedia !== 'function') return null;
  try {
    return window.matchMedia(DARK_QUERY);
  } catch {
    return null;
  }
}

export function getThemePref(): ThemePref {
  try {
    const stored = window.localStorage.getItem(THEME_STORAGE_KEY);
    return stored === 'light' || stored === 'dark' || stored === 'system' ? stored : 'system';
  } catch {
    return 'system';
  }
}

export function isDark(pref: ThemePref = getThemePref()): boolean {
  if (pref === 'dark') return true;
  if (pref === 'light') return false;
  return darkQuery()?.matches ?? false;
}

export function applyTheme(pref: ThemePref = getThemePref()): void {
  if (typeof document === 'undefined') return;
  document.documentElement.classList.toggle('dark', isDark(pref));
}

export function setThemePref(pref: ThemePref): void {
  try {
    window.localStorage.setItem(THEME_STORAGE_KEY, pref);
  } catch {
    // An unwritable storage keeps the old choice for the next start; this one still applies now.
  }
  applyTheme(pref);
  for (const listener of [...listeners]) listener();
}

export function subscribeTheme(listener: () => void): () => void {
  listeners.add(listener);
  const query = darkQuery();
  const onSystemChange = () => {
    if (getThemePref() === 'system') applyTheme('system');
    listener();
  };
  query?.addEventListener?.('change', onSystemChange);
  return () => {
    listeners.delete(listener);
    query?.removeEventListener?.('change', onSystemChange);
  };
}
