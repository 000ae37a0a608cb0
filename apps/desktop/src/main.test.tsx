import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

beforeEach(() => {
  vi.resetModules();
  document.body.innerHTML = '';
  localStorage.clear();
  document.documentElement.classList.remove('dark');
});

afterEach(() => {
  delete window.__SKARVELL__;
});

describe('entry', () => {
  it('fails with a clear text without the root element', async () => {
    await expect(import('./main')).rejects.toThrow('#root fehlt in index.html');
  });

  it('applies the stored design before the first paint', async () => {
    localStorage.setItem('skarvell.theme', 'dark');
    document.body.innerHTML = '<div id="root"></div>';
    await import('./main');
    expect(document.documentElement.classList.contains('dark')).toBe(true);
  });

  it('in a plain browser shows only the notice and never touches the window', async () => {
    document.body.innerHTML = '<div id="root"></div>';
    await import('./main');
    await vi.waitFor(() =>
      expect(document.body.textContent).toContain('Skarvell läuft als Desktop-Anwendung.'),
    );
  });

  it('inside the host sets the window theme and mounts the program', async () => {
    const invoke = vi.fn((cmd: string) =>
      cmd === 'recent_files' || cmd === 'list_templates' || cmd === 'list_autosaves'
        ? Promise.resolve([])
        : cmd === 'take_startup_action'
          ? Promise.resolve({ kind: 'none' })
          : Promise.resolve(null),
    );
    window.__SKARVELL__ = { invoke, listen: () => () => {}, __emit: () => {} };
    document.body.innerHTML = '<div id="root"></div>';
    await import('./main');
    expect(invoke).toHaveBeenCalledWith('shell:window.set_theme', { theme: 'light' });
    await vi.waitFor(() => expect(document.body.textContent).toContain('Zuletzt bearbeitet'));
  });
});
