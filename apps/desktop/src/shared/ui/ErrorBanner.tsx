export interface ErrorBannerProps {
  message: string | null | undefined;
  onClose?: () => void;
  className?: string;
}

export function ErrorBanner({ message, onClose, className }: ErrorBannerProps) {
  if (!message) return null;
  return (
    <div role="alert" className={['error-banner', className].filter(Boolean).join(' ')}>
      <span>{message}</span>
      {onClose && (
        <button type="button" className="banner-close" aria-label="Schließen" onClick={onClose}>
          ×
        </button>
      )}
    </div>
  );
}
