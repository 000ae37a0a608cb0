import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './app/App';
import { inDesktopHost, shell } from './app/host';
import { applyTheme, isDark, subscribeTheme } from './app/theme';
import { markKeyboardFocus } from './shared/ui/keyFocus';
import './styles.css';

// Before the first paint, so a dark choice never flashes light.
applyTheme();
markKeyboardFocus();

if (inDesktopHost()) {
  const syncWindowTheme = () => {
    shell.setTheme(isDark() ? 'dark' : 'light').catch(() => {});
  };
  syncWindowTheme();
  subscribeTheme(syncWindowTheme);
}

const root = document.getElementById('root');
if (!root) throw new Error('#root fehlt in index.html');

createRoot(root).render(
  inDesktopHost() ? (
    <StrictMode>
      <App />
    </StrictMode>
  ) : (
    <p style={{ padding: '2rem' }}>
      Skarvell läuft als Desktop-Anwendung. Bitte im Projektordner mit dem Entwicklungsbefehl starten.
    </p>
  ),
);
