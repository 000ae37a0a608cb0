import { beforeEach, describe, expect, it } from 'vitest';
import { fullIndex } from './DockViews';
import {
  LAYOUT_KEY,
  defaultLayout,
  isShown,
  moveIn,
  readLayout,
  sanitize,
  useLayout,
  type Layout,
} from './layout';

describe('sanitize', () => {
  it('keeps a panel listed twice at its first place and appends missing ones', () => {
    const l = sanitize({
      left: { panels: ['layers', 'tools'] },
      right: { panels: ['layers', 'properties'] },
    });
    expect(l.left.panels).toEqual(['layers', 'tools', 'options']);
    expect(l.right.panels).toEqual(['properties', 'symbols']);
  });

  it.each([
    [50, 120],
    [900, 560],
    ['wide', 200],
    [undefined, 160],
  ])('width %j becomes %s', (width, expected) => {
    expect(sanitize({ left: { width } }).left.width).toBe(expected);
  });

  it('brings a floating rectangle into its limits', () => {
    const l = sanitize({
      floating: { symbols: { x: -30, y: 5, w: 100, h: 50 }, bogus: { x: 1, y: 1, w: 1, h: 1 } },
    });
    expect(l.floating.symbols).toEqual({ x: 0, y: 5, w: 180, h: 120 });
    expect(l.right.panels).not.toContain('symbols');
  });

  it.each([null, 3, 'x', []])('%j gives the default', (raw) =>
    expect(sanitize(raw)).toEqual(defaultLayout()),
  );

  it('reads damaged storage as the default', () => {
    expect(readLayout({ getItem: () => '{not json' })).toEqual(defaultLayout());
  });
});

describe('moveIn', () => {
  const three: Layout = {
    ...defaultLayout(),
    left: { visible: false, width: 160, panels: ['tools', 'options', 'layers'] },
    right: { visible: true, width: 264, panels: ['properties', 'symbols'] },
  };
  it.each([
    [2, ['options', 'tools', 'layers']],
    [3, ['options', 'layers', 'tools']],
    [99, ['options', 'layers', 'tools']],
  ])('first of three to index %s', (index, panels) => {
    const l = moveIn(three, 'tools', { side: 'left', index });
    expect(l.left.panels).toEqual(panels);
    expect(l.left.visible).toBe(true);
  });

  it('floats with the old size or the default, shown again', () => {
    const hidden = { ...three, hidden: ['symbols' as const] };
    const l = moveIn(hidden, 'symbols', { float: { x: 10.4, y: -3 } });
    expect(l.floating.symbols).toEqual({ x: 10, y: 0, w: 260, h: 360 });
    expect(l.hidden).toEqual([]);
    expect(isShown(l, 'symbols')).toBe(true);
  });
});

describe('useLayout', () => {
  beforeEach(() => {
    localStorage.clear();
    useLayout.getState().reset();
  });

  it('reopening a closed panel switches its column on again', () => {
    const s = useLayout.getState;
    s().togglePanel('layers');
    s().toggleDock('right');
    expect(isShown(s().layout, 'layers')).toBe(false);
    s().togglePanel('layers');
    expect(isShown(s().layout, 'layers')).toBe(true);
    expect(s().layout.right.visible).toBe(true);
  });

  it('toggling a panel of a switched-off column closes it, then opens it', () => {
    const s = useLayout.getState;
    s().toggleDock('left');
    s().togglePanel('tools');
    expect(s().layout.hidden).toEqual(['tools']);
    s().togglePanel('tools');
    expect(isShown(s().layout, 'tools')).toBe(true);
  });

  it('stores every change; showAll and reset', () => {
    const s = useLayout.getState;
    s().toggleCollapsed('tools');
    s().togglePanel('symbols');
    s().toggleDock('left');
    expect(JSON.parse(localStorage.getItem(LAYOUT_KEY)!).collapsed).toEqual(['tools']);
    s().showAll();
    expect([s().layout.hidden, s().layout.collapsed, s().layout.left.visible]).toEqual([[], [], true]);
    s().setDockWidth('left', 1000);
    s().reset();
    expect(s().layout).toEqual(defaultLayout());
  });
});

describe('drop index among shown panels', () => {
  const frames = (ids: string[]) =>
    ids.map((id) => {
      const el = document.createElement('section');
      el.dataset.panelFrame = id;
      return el;
    });
  it.each([
    [0, 0],
    [1, 2],
    [2, 3],
  ])('shown index %s of properties, (hidden layers), symbols is %s in the whole list', (shown, full) => {
    expect(fullIndex(['properties', 'layers', 'symbols'], frames(['properties', 'symbols']), shown)).toBe(
      full,
    );
  });
});
