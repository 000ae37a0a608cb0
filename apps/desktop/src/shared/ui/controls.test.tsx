import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { ColorInput } from './ColorInput';
import { ContextMenu, contextMenuPosition } from './ContextMenu';
import { ErrorBanner } from './ErrorBanner';
import { Field } from './Field';
import * as cadIcons from './cadIcons';
import { Menu, MenuBar } from './Menu';
import { usePrompt, type PromptOptions } from './usePrompt';

describe('ContextMenu', () => {
  const win = { innerWidth: 1000, innerHeight: 800 };

  it.each([
    ['near the right edge', 990, 100, 3, { left: 760, top: 100 }],
    ['20 entries near the bottom', 10, 790, 20, { left: 10, top: 800 - 616 }],
    ['never above 8 px', 10, 0, 40, { left: 10, top: 8 }],
  ])('%s', (_name, x, y, n, pos) => {
    expect(contextMenuPosition(x, y, n, win)).toEqual(pos);
  });

  it('a press on a disabled entry does nothing; a press outside or Escape closes', () => {
    const onClose = vi.fn();
    const onSelect = vi.fn();
    render(
      <ContextMenu
        x={10}
        y={10}
        onClose={onClose}
        items={[
          { label: 'Kopieren', shortcut: 'Strg+C', disabled: true, onSelect },
          'separator',
          { label: 'Löschen', onSelect },
        ]}
      />,
    );
    screen.getByRole('menu', { name: 'Kontextmenü' });
    const disabled = screen.getByRole('menuitem', { name: /Kopieren/ });
    fireEvent.mouseDown(disabled);
    fireEvent.click(disabled);
    expect(onClose).not.toHaveBeenCalled();
    expect(onSelect).not.toHaveBeenCalled();
    fireEvent.keyDown(window, { key: 'a' });
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.mouseDown(document.body);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it('a click closes first, then selects', () => {
    const order: string[] = [];
    render(
      <ContextMenu
        x={0}
        y={0}
        onClose={() => order.push('close')}
        items={[{ label: 'Löschen', onSelect: () => order.push('select') }]}
      />,
    );
    fireEvent.click(screen.getByRole('menuitem', { name: 'Löschen' }));
    expect(order).toEqual(['close', 'select']);
  });
});

describe('Menu', () => {
  it('toggle entries line up with a check column; plain entries have none', () => {
    const onSelect = vi.fn();
    render(
      <Menu
        label="Ansicht"
        items={[
          { label: 'Raster', checked: false, onSelect },
          { label: 'Lineale', checked: true, onSelect },
          'separator',
          { label: 'Zoom', hint: 'Ganzes Blatt', onSelect },
        ]}
      />,
    );
    const button = screen.getByRole('button', { name: 'Ansicht' });
    expect(button.getAttribute('aria-expanded')).toBe('false');
    fireEvent.click(button);
    screen.getByRole('menu', { name: 'Ansicht' });
    const [off, on] = screen.getAllByRole('menuitemcheckbox');
    expect(off.querySelector('.menu-check')?.textContent).toBe('');
    expect(on.querySelector('.menu-check')?.textContent).toBe('✓');
    expect(on.getAttribute('aria-checked')).toBe('true');
    const plain = screen.getByRole('menuitem', { name: /Zoom/ });
    expect(plain.querySelector('.menu-check')).toBeNull();
    fireEvent.click(plain);
    expect(onSelect).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('menu')).toBeNull();
    fireEvent.click(button);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('menu')).toBeNull();
  });
});

describe('MenuBar from the keyboard', () => {
  const focused = () => document.activeElement as HTMLElement;
  function bar() {
    const chosen: string[] = [];
    const onSelect = (label: string) => () => chosen.push(label);
    const behind = vi.fn();
    window.addEventListener('keydown', behind);
    render(
      <>
        <input aria-label="Vorher" />
        <MenuBar
          label="Menüleiste"
          menus={[
            {
              label: 'Datei',
              items: [
                { label: 'Neu', onSelect: onSelect('Neu') },
                'separator',
                { label: 'Drucken', disabled: true, onSelect: onSelect('Drucken') },
                { label: 'Speichern', onSelect: onSelect('Speichern') },
              ],
            },
            { label: 'Bearbeiten', items: [{ label: 'Rückgängig', onSelect: onSelect('Rückgängig') }] },
          ]}
        />
      </>,
    );
    return { chosen, behind, cleanup: () => window.removeEventListener('keydown', behind) };
  }

  it('is one menu bar whose menus are its entries, each opening a menu', () => {
    const { cleanup } = bar();
    const menubar = screen.getByRole('menubar', { name: 'Menüleiste' });
    const entries = within(menubar).getAllByRole('menuitem');
    expect(entries.map((e) => [e.textContent, e.getAttribute('aria-haspopup')])).toEqual([
      ['Datei', 'menu'],
      ['Bearbeiten', 'menu'],
    ]);
    expect(within(menubar).queryAllByRole('button')).toEqual([]);
    cleanup();
  });

  it('F10 reaches the bar, the arrows walk menus and entries, Escape goes back step by step', () => {
    const { chosen, behind, cleanup } = bar();
    const datei = screen.getByRole('menuitem', { name: 'Datei' });
    const bearbeiten = screen.getByRole('menuitem', { name: 'Bearbeiten' });
    // One Tab stop for the whole bar.
    expect([datei.tabIndex, bearbeiten.tabIndex]).toEqual([0, -1]);
    screen.getByLabelText('Vorher').focus();
    fireEvent.keyDown(window, { key: 'F10' });
    expect(focused()).toBe(datei);
    fireEvent.keyDown(datei, { key: 'ArrowRight' });
    expect(focused()).toBe(bearbeiten);
    expect([datei.tabIndex, bearbeiten.tabIndex]).toEqual([-1, 0]);
    fireEvent.keyDown(bearbeiten, { key: 'ArrowRight' });
    expect(focused()).toBe(datei);
    fireEvent.keyDown(datei, { key: 'ArrowDown' });
    expect(focused().textContent).toBe('Neu');
    // The disabled entry is passed over, both ways, and the walk wraps.
    fireEvent.keyDown(focused(), { key: 'ArrowDown' });
    expect(focused().textContent).toBe('Speichern');
    fireEvent.keyDown(focused(), { key: 'ArrowDown' });
    expect(focused().textContent).toBe('Neu');
    fireEvent.keyDown(focused(), { key: 'End' });
    expect(focused().textContent).toBe('Speichern');
    // Right with the list open opens the next menu at its first entry.
    fireEvent.keyDown(focused(), { key: 'ArrowRight' });
    expect(screen.getByRole('menu', { name: 'Bearbeiten' })).toBeTruthy();
    expect(screen.queryByRole('menu', { name: 'Datei' })).toBeNull();
    expect(focused().textContent).toBe('Rückgängig');
    fireEvent.keyDown(focused(), { key: 'Escape' });
    expect(screen.queryByRole('menu')).toBeNull();
    expect(focused()).toBe(bearbeiten);
    // Escape on the closed menu hands the focus back to where F10 took it from.
    fireEvent.keyDown(bearbeiten, { key: 'Escape' });
    expect(focused()).toBe(screen.getByLabelText('Vorher'));
    // None of the walk's keys reached the window's listeners (the drawing area, the shortcuts).
    expect(behind.mock.calls.map(([e]) => (e as KeyboardEvent).key)).toEqual(['F10']);
    expect(chosen).toEqual([]);
    cleanup();
  });

  it('Enter or Space opens a menu at its first entry and chooses one, the focus back on the button', () => {
    const { chosen, cleanup } = bar();
    const datei = screen.getByRole('menuitem', { name: 'Datei' });
    datei.focus();
    // A key press on a button arrives as a click without a click count.
    fireEvent.click(datei, { detail: 0 });
    expect(focused().textContent).toBe('Neu');
    fireEvent.keyDown(focused(), { key: 'ArrowUp' });
    expect(focused().textContent).toBe('Speichern');
    fireEvent.click(focused(), { detail: 0 });
    expect(chosen).toEqual(['Speichern']);
    expect(screen.queryByRole('menu')).toBeNull();
    expect(focused()).toBe(datei);
    // The mouse opens the list without moving the focus into it.
    fireEvent.click(datei, { detail: 1 });
    screen.getByRole('menu', { name: 'Datei' });
    expect(focused()).toBe(datei);
    cleanup();
  });

  it('Alt alone brings the focus to the bar; Alt with another key does not', () => {
    const { cleanup } = bar();
    const before = screen.getByLabelText('Vorher');
    before.focus();
    fireEvent.keyDown(window, { key: 'Alt', altKey: true });
    fireEvent.keyDown(window, { key: 'l', altKey: true });
    fireEvent.keyUp(window, { key: 'Alt' });
    expect(focused()).toBe(before);
    fireEvent.keyDown(window, { key: 'Alt', altKey: true });
    fireEvent.keyUp(window, { key: 'Alt' });
    expect(focused()).toBe(screen.getByRole('menuitem', { name: 'Datei' }));
    fireEvent.keyDown(window, { key: 'F10' });
    expect(focused()).toBe(before);
    cleanup();
  });
});

describe('ContextMenu from the keyboard', () => {
  it('takes the focus, walks its entries and gives the focus back when it closes', () => {
    function Host() {
      const [open, setOpen] = useState(false);
      return (
        <>
          <button type="button" onClick={() => setOpen(true)}>
            Seite
          </button>
          {open && (
            <ContextMenu
              x={0}
              y={0}
              focusFirst
              onClose={() => setOpen(false)}
              items={[
                { label: 'Umbenennen …', onSelect: () => {} },
                { label: 'Nach links', disabled: true, onSelect: () => {} },
                { label: 'Ans Ende', onSelect: () => {} },
              ]}
            />
          )}
        </>
      );
    }
    render(<Host />);
    const opener = screen.getByRole('button', { name: 'Seite' });
    opener.focus();
    fireEvent.click(opener);
    const focused = () => document.activeElement as HTMLElement;
    expect(focused().textContent).toBe('Umbenennen …');
    fireEvent.keyDown(focused(), { key: 'ArrowDown' });
    expect(focused().textContent).toBe('Ans Ende');
    fireEvent.keyDown(focused(), { key: 'ArrowDown' });
    expect(focused().textContent).toBe('Umbenennen …');
    fireEvent.keyDown(focused(), { key: 'Escape' });
    expect(screen.queryByRole('menu')).toBeNull();
    expect(focused()).toBe(opener);
  });
});

describe('ColorInput', () => {
  function Harness({ onCommit }: { onCommit: (c: string) => void }) {
    const [value, setValue] = useState('#AABBCC');
    return (
      <ColorInput
        aria-label="Farbe"
        value={value}
        onCommit={(c) => {
          onCommit(c);
          setValue(c);
        }}
      />
    );
  }

  it('reports nothing for the same colour in another case, and a new colour once', () => {
    const onCommit = vi.fn();
    render(<Harness onCommit={onCommit} />);
    const input = screen.getByLabelText('Farbe') as HTMLInputElement;
    fireEvent.input(input, { target: { value: '#aabbcc' } });
    fireEvent.change(input, { target: { value: '#aabbcc' } });
    expect(onCommit).not.toHaveBeenCalled();
    fireEvent.input(input, { target: { value: '#112233' } });
    fireEvent.input(input, { target: { value: '#123456' } });
    expect(onCommit).not.toHaveBeenCalled();
    input.dispatchEvent(new Event('change'));
    expect(onCommit).toHaveBeenCalledTimes(1);
    expect(onCommit).toHaveBeenCalledWith('#123456');
    (screen.getByLabelText('Farbe') as HTMLInputElement).dispatchEvent(new Event('blur'));
    expect(onCommit).toHaveBeenCalledTimes(1);
  });
});

describe('usePrompt', () => {
  let ask!: (o: PromptOptions) => Promise<string | null>;
  function Host() {
    const [dialog, a] = usePrompt();
    ask = a;
    return dialog;
  }

  it('keeps the text under a validation message; Escape then answers null', async () => {
    render(<Host />);
    let answer: Promise<string | null>;
    act(() => {
      answer = ask({
        title: 'Ebene umbenennen',
        label: 'Name',
        defaultValue: 'EG',
        validate: (t) => (t.trim() ? null : 'Name fehlt'),
      });
    });
    screen.getByRole('dialog', { name: 'Ebene umbenennen' });
    const input = screen.getByLabelText('Name') as HTMLInputElement;
    expect(input.value).toBe('EG');
    expect(document.activeElement).toBe(input);
    fireEvent.change(input, { target: { value: '  ' } });
    fireEvent.click(screen.getByRole('button', { name: 'OK' }));
    screen.getByText('Name fehlt');
    expect(input.value).toBe('  ');
    fireEvent.keyDown(input, { key: 'Escape' });
    await expect(answer!).resolves.toBeNull();
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it.each([
    [
      'options without a default start on the first option',
      {
        options: [
          { value: 'a', label: 'A' },
          { value: 'b', label: 'B' },
        ],
      },
      'a',
    ],
    ['neither starts empty', {}, ''],
  ])('%s', async (_name, extra, start) => {
    render(<Host />);
    let answer: Promise<string | null>;
    act(() => {
      answer = ask({ title: 'Frage', label: 'Wert', confirmLabel: 'Übernehmen', ...extra });
    });
    expect((screen.getByLabelText('Wert') as HTMLInputElement).value).toBe(start);
    fireEvent.click(screen.getByRole('button', { name: 'Übernehmen' }));
    await expect(answer!).resolves.toBe(start);
  });

  // A number field takes a decimal comma whatever the browser's locale, so it must not be a number input.
  it.each(['12.5', '23,5', ' 7,25 '])('answers the number %j as typed, untrimmed', async (typed) => {
    render(<Host />);
    let answer: Promise<string | null>;
    act(() => {
      answer = ask({ title: 'Maß', label: 'Länge', type: 'number', min: 0 });
    });
    const input = screen.getByLabelText('Länge') as HTMLInputElement;
    expect(input.inputMode).toBe('decimal');
    fireEvent.change(input, { target: { value: typed } });
    expect(input.value).toBe(typed);
    fireEvent.submit(input.form!);
    await expect(answer!).resolves.toBe(typed);
  });
});

describe('ErrorBanner and Field', () => {
  it('an error banner without onClose has no close button', () => {
    render(<ErrorBanner message="kaputt" />);
    screen.getByRole('alert');
    expect(screen.queryByRole('button')).toBeNull();
  });

  it('a field shows its hint only without an error', () => {
    const { rerender } = render(
      <Field label="Maßstab" htmlFor="s" hint="1:n">
        <input id="s" />
      </Field>,
    );
    screen.getByText('1:n');
    screen.getByLabelText('Maßstab');
    rerender(
      <Field label="Maßstab" htmlFor="s" hint="1:n" error="zu groß">
        <input id="s" />
      </Field>,
    );
    expect(screen.queryByText('1:n')).toBeNull();
    expect(screen.getByRole('alert').textContent).toBe('zu groß');
  });
});

describe('cadIcons', () => {
  it.each(Object.entries(cadIcons))('%s is a hidden 20-unit drawing at 18 px by default', (_name, Icon) => {
    const { container } = render(<Icon className="x" stroke="red" />);
    const svg = container.querySelector('svg')!;
    expect(svg.getAttribute('viewBox')).toBe('0 0 20 20');
    expect(svg.getAttribute('width')).toBe('18');
    expect(svg.getAttribute('aria-hidden')).toBe('true');
    expect(svg.getAttribute('stroke')).toBe('red');
    expect(svg.getAttribute('class')).toBe('x');
    expect(svg.childElementCount).toBeGreaterThan(0);
  });

  it('there is one per tool of the palette', () => {
    expect(Object.keys(cadIcons)).toHaveLength(49);
  });
});
