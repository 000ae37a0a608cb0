import { fireEvent, render, screen, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { StartPage, type StartPageProps } from './StartPage';

function props(over: Partial<StartPageProps> = {}): StartPageProps {
  return {
    recent: [],
    hasLastDraft: true,
    error: null,
    onDismissError: vi.fn(),
    onNew: vi.fn(),
    onNewWithLast: vi.fn(),
    onOpen: vi.fn(),
    onOpenRecent: vi.fn(),
    ...over,
  };
}

beforeEach(() => {
  localStorage.clear();
  document.documentElement.classList.remove('dark');
});

describe('StartPage', () => {
  it('shows the heading and the three tiles, each calling its action once', () => {
    const p = props();
    render(<StartPage {...p} />);
    screen.getByRole('heading', { name: 'Skarvell' });
    screen.getByText('Flucht- und Rettungspläne, Feuerwehr- und Brandschutzpläne erstellen.');
    fireEvent.click(screen.getByRole('button', { name: /^Neuer Plan/ }));
    fireEvent.click(screen.getByRole('button', { name: /^Neu mit letzten Einstellungen/ }));
    fireEvent.click(screen.getByRole('button', { name: /^Öffnen…/ }));
    expect(p.onNew).toHaveBeenCalledTimes(1);
    expect(p.onNewWithLast).toHaveBeenCalledTimes(1);
    expect(p.onOpen).toHaveBeenCalledTimes(1);
    expect(p.onNew).toHaveBeenCalledWith();
  });

  it.each([
    [true, 'Ohne Assistent – wie beim letzten Mal'],
    [false, 'Noch keine – nutzt Standardwerte'],
  ])('hasLastDraft %s reads "%s" and still creates', (hasLastDraft, text) => {
    const p = props({ hasLastDraft });
    render(<StartPage {...p} />);
    fireEvent.click(screen.getByText(text));
    expect(p.onNewWithLast).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['version and action', '0.12.0', true, true, true],
    ['version without action', '0.12.0', false, false, false],
    ['action without version', null, true, false, true],
    ['empty version', '', true, false, true],
  ])('update notice with %s', (_name, updateVersion, withAction, notice, button) => {
    render(<StartPage {...props({ updateVersion, onUpdates: withAction ? vi.fn() : undefined })} />);
    expect(screen.queryByText('Skarvell 0.12.0 ist verfügbar.') !== null).toBe(notice);
    expect(screen.queryByRole('button', { name: 'Nach Updates suchen …' }) !== null).toBe(button);
  });

  it('offers only the ghost buttons whose action is given, in order', () => {
    render(<StartPage {...props({ onTemplates: vi.fn(), onOpenProject: vi.fn() })} />);
    const labels = screen.getAllByRole('button').map((b) => b.textContent);
    expect(labels.filter((l) => l?.endsWith('…') && l.includes(' …'))).toEqual([
      'Projekt öffnen …',
      'Schriftfeld-Vorlagen verwalten …',
    ]);
  });

  it('lists the recent files by name with the full path, and opens the full path', () => {
    const recent = ['C:\\Pläne\\EG.skplan', '/home/a\\b/OG.skplan', 'Keller.skplan'];
    const p = props({ recent });
    render(<StartPage {...p} />);
    const items = within(screen.getByRole('list')).getAllByRole('button');
    expect(items.map((b) => [b.children[0].textContent, b.children[1].textContent])).toEqual([
      ['EG.skplan', 'C:\\Pläne\\EG.skplan'],
      ['OG.skplan', '/home/a\\b/OG.skplan'],
      ['Keller.skplan', 'Keller.skplan'],
    ]);
    fireEvent.click(items[1]);
    expect(p.onOpenRecent).toHaveBeenCalledWith('/home/a\\b/OG.skplan');
  });

  it('an empty recent list says so and shows no list', () => {
    render(<StartPage {...props()} />);
    screen.getByText('Noch keine Dateien.');
    expect(screen.queryByRole('list')).toBeNull();
  });

  it.each([null, ''])('error %j shows no error line', (error) => {
    render(<StartPage {...props({ error })} />);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('the error line closes through its button', () => {
    const p = props({ error: '„x“ konnte nicht geöffnet werden: weg' });
    render(<StartPage {...p} />);
    within(screen.getByRole('alert')).getByText('„x“ konnte nicht geöffnet werden: weg');
    fireEvent.click(screen.getByRole('button', { name: 'Schließen' }));
    expect(p.onDismissError).toHaveBeenCalledTimes(1);
  });

  it('the moon button switches to the dark design and becomes selected', () => {
    render(<StartPage {...props()} />);
    const group = screen.getByRole('radiogroup', { name: 'Design' });
    const radios = within(group).getAllByRole('radio');
    expect(radios.map((r) => r.getAttribute('title'))).toEqual([
      'Design: Hell',
      'Design: Dunkel',
      'Design: Wie Windows',
    ]);
    expect(screen.getByRole('radio', { name: 'Design: Wie Windows' }).getAttribute('aria-checked')).toBe(
      'true',
    );
    fireEvent.click(screen.getByRole('radio', { name: 'Design: Dunkel' }));
    expect(document.documentElement.classList.contains('dark')).toBe(true);
    expect(screen.getByRole('radio', { name: 'Design: Dunkel' }).getAttribute('aria-checked')).toBe('true');
    expect(localStorage.getItem('skarvell.theme')).toBe('dark');
  });
});
