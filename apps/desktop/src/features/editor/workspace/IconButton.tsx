import type { ReactNode } from 'react';

export interface IconButtonProps {
  label: string;
  shortcut?: string;
  active?: boolean;
  disabled?: boolean;
  onClick: () => void;
  children: ReactNode;
}

export function IconButton({ label, shortcut, active, disabled, onClick, children }: IconButtonProps) {
  return (
    <button
      type="button"
      className={`ws-icon-btn${active ? ' is-active' : ''}`}
      title={shortcut ? `${label} (${shortcut})` : label}
      aria-label={label}
      aria-pressed={active === undefined ? undefined : active}
      disabled={disabled}
      onClick={onClick}
    >
      {children}
    </button>
  );
}

export function Sep() {
  return <span className="ws-sep" role="separator" aria-orientation="vertical" />;
}
