import { useSyncExternalStore } from 'react';
import { getThemePref, subscribeTheme, type ThemePref } from '@/app/theme';

/** The current design choice; redraws on every change of it or of the system's colour scheme. */
export function useThemePref(): ThemePref {
  return useSyncExternalStore(subscribeTheme, getThemePref, () => 'system');
}
