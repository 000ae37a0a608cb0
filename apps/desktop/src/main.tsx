// First of all: its evaluation marks when the bundle starts running.
import './lib/startStages';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { App } from './app/App';
import { commands } from './app/commands';
import { startPlanEarly } from './app/startPlan';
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

// Before the first render: the host reads the start plan while the page builds its screen.
const start = inDesktopHost() ? startPlanEarly(commands) : undefined;

createRoot(root).render(
  inDesktopHost() ? (
    <StrictMode>
      <App start={start} />
    </StrictMode>
  ) : (
    <p style={{ padding: '2rem' }}>
      Skarvell läuft als Desktop-Anwendung. Bitte im Projektordner mit dem Entwicklungsbefehl starten.
    </p>
  ),
);
