import { act, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { ColorInput } from './ColorInput';
import { ContextMenu, contextMenuPosition } from './ContextMenu';
import { ErrorBanner } from './ErrorBanner';
import { Field } from './Field';
import * as cadIcons from './cadIcons';
import { Menu } from './Menu';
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
