import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { page } from '@/test/fixtures';
import { current, layer, open, pageWith, st } from '@/test/storeFixtures';
import type { Entity } from '@/app/types';
import { FindReplace } from './FindReplace';

const text = (id: string, t: string): Entity => ({
  type: 'text',
  id,
  position: { x: 0, y: 0 },
  text: t,
  size: 100,
});

function setup(mode: 'find' | 'replace' = 'replace') {
  open([
    pageWith('p1', [
      layer('a', 'A', [
        text('t1', 'Tür Tür'),
        { type: 'group', id: 'g', children: [text('t2', 'Tür Nord')] },
      ]),
      layer('k', 'K', [text('t3', 'Tür Süd')], { locked: true }),
    ]),
    { ...pageWith('p2', [layer('b', 'B', [text('t4', 'Tür OG')])]), name: 'OG' },
  ]);
  const onClose = vi.fn();
  render(<FindReplace mode={mode} onClose={onClose} />);
  return onClose;
}

const search = () => screen.getByLabelText('Suchen nach');
const type = (label: string, value: string) =>
  fireEvent.change(screen.getByLabelText(label), { target: { value } });
const entries = () => within(screen.getByRole('list', { name: 'Treffer' })).getAllByRole('button');

describe('FindReplace', () => {
  it('opens focused, with the replace row only in replace mode', () => {
    setup('find');
    expect(document.activeElement).toBe(search());
    expect(screen.queryByLabelText('Ersetzen durch')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Ersetzen einblenden' }));
    screen.getByLabelText('Ersetzen durch');
  });

  it('counts texts, steps with wrap-around and shows a hit in a group as the group', () => {
    setup();
    type('Suchen nach', 'tür');
    expect(screen.getByText('1 / 4')).toBeTruthy();
    expect(entries()[0].textContent).toContain('Seite p1 · Text · 2×');
    fireEvent.keyDown(search(), { key: 'Enter' });
    expect(st().selection).toEqual(['g']);
    fireEvent.keyDown(search(), { key: 'Enter', shiftKey: true });
    fireEvent.keyDown(search(), { key: 'Enter', shiftKey: true });
    expect(screen.getByText('4 / 4')).toBeTruthy();
    expect(st().pageIndex).toBe(1);
    expect(st().selection).toEqual(['t4']);
  });

  it('reports nothing replaced on a locked layer and two places in one text', () => {
    setup();
    type('Suchen nach', 'Süd');
    type('Ersetzen durch', 'S');
    fireEvent.click(screen.getByRole('button', { name: 'Ersetzen' }));
    expect(screen.getByRole('status').textContent).toBe('Nichts ersetzt (gesperrte Ebene?).');
    expect(st().past).toHaveLength(0);
    type('Suchen nach', 'Tür Tür');
    type('Suchen nach', 'Tür');
    fireEvent.click(screen.getByRole('button', { name: 'Ersetzen' }));
    expect(screen.getByRole('status').textContent).toBe('2 Stellen ersetzt.');
    expect(current().layers[0].entities[0]).toMatchObject({ text: 'S S' });
  });

  it('replaces all at once as one step and shows "Kein Treffer." afterwards', () => {
    setup();
    type('Suchen nach', 'Nord');
    type('Ersetzen durch', 'Süd');
    fireEvent.keyDown(screen.getByLabelText('Ersetzen durch'), { key: 'Enter', ctrlKey: true });
    expect(screen.getByRole('status').textContent).toBe('1 Stelle ersetzt.');
    expect(st().past).toHaveLength(1);
    screen.getByText('Kein Treffer.');
    expect(screen.getByText('0 Treffer')).toBeTruthy();
  });

  it('renews the list on a page switch when searching one page', () => {
    setup();
    fireEvent.click(screen.getByLabelText('Alle Seiten'));
    type('Suchen nach', 'OG');
    screen.getByText('Kein Treffer.');
    act(() => st().setPage(1));
    expect(entries()).toHaveLength(1);
  });

  it('closes on Escape and keeps keys from the editor', () => {
    const onClose = setup();
    const seen = vi.fn();
    window.addEventListener('keydown', seen);
    fireEvent.keyDown(search(), { key: 'z', ctrlKey: true });
    fireEvent.keyDown(search(), { key: 'Escape' });
    window.removeEventListener('keydown', seen);
    expect(seen).not.toHaveBeenCalled();
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('is empty without a document page', () => {
    open([page('p1')]);
    render(<FindReplace mode="find" onClose={() => {}} />);
    fireEvent.change(search(), { target: { value: 'x' } });
    screen.getByText('Kein Treffer.');
  });
});
