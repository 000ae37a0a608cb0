import { Monitor, Moon, Sun } from 'lucide-react';
import { setThemePref, THEME_LABELS, type ThemePref } from '@/app/theme';
import { useThemePref } from '@/shared/ui/useThemePref';

const CHOICES: { pref: ThemePref; Icon: typeof Sun }[] = [
  { pref: 'light', Icon: Sun },
  { pref: 'dark', Icon: Moon },
  { pref: 'system', Icon: Monitor },
];

export function ThemeSwitch() {
  const current = useThemePref();
  return (
    <div role="radiogroup" aria-label="Design" className="theme-switch">
      {CHOICES.map(({ pref, Icon }) => {
        const name = `Design: ${THEME_LABELS[pref]}`;
        return (
          <button
            key={pref}
            type="button"
            role="radio"
            aria-checked={current === pref}
            aria-label={name}
            title={name}
            onClick={() => setThemePref(pref)}
          >
            <Icon size={15} aria-hidden="true" />
          </button>
        );
      })}
    </div>
  );
}
