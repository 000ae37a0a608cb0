import { viewOf } from '@/app/store/camera';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Entity, Point } from '@/app/types';
import type { Tool } from '@/app/store/editing';
import { useDocumentStore as useStore } from '@/app/store/documentStore';
import { line } from '@/test/fixtures';
import { current, layer, open, pageWith, rect, st } from '@/test/storeFixtures';
import {
  CanvasInput,
  MSG_NO_GUIDE,
  MSG_NO_OBJECT,
  pressCount,
  type LastPress,
  type PointerInput,
} from './input';

// Fixture pages: margins 10 mm, 1:100, unit m. World (x, y) lies at sheet (10 + x/100, 10 + y/100).
const sheet = (p: Point) => ({ x: 10 + p.x / 100, y: 10 + p.y / 100 });
const at = (x: number, y: number, extra: Partial<PointerInput> = {}): PointerInput => ({
  sheet: sheet({ x, y }),
  screen: { x: 0, y: 0 },
  button: 0,
  shift: false,
  ...extra,
});
const entities = () => current().layers.flatMap((l) => l.entities);
/** The entity added last: adding selects it. */
const last = () => entities().find((e) => e.id === st().selection[0])!;

let input: CanvasInput;
let notices: string[];
const cb = {
  onNotice: (m: string) => notices.push(m),
  onMeasure: vi.fn(),
  onCalibrate: vi.fn(),
  onContextMenu: vi.fn(),
};

function start(es: Entity[] = [], tool: Tool = 'select', more: Record<string, unknown> = {}) {
  open([
    pageWith('p1', [
      layer('l1', 'Grundriss', es),
      layer('l2', 'Gesperrt', [rect('locked', 5000, 5000, 1000, 1000)], { locked: true }),
    ]),
  ]);
  // Grid snapping off makes raw points exact.
  useStore.setState({ snap: false, objectSnap: false, ...more });
  st().setTool(tool);
  notices = [];
  input = new CanvasInput(cb);
}

const click = (x: number, y: number, extra: Partial<PointerInput> = {}) => {
  input.press(at(x, y, extra));
  input.release(extra.shift ?? false);
};

describe('point tools', () => {
  beforeEach(() => start());

  it('a line takes two clicks and the tool stays', () => {
    st().setTool('line');
    click(0, 0);
    expect(input.points()).toHaveLength(1);
    click(1000, 0);
    expect(last()).toMatchObject({
      type: 'line',
      points: [
        { x: 0, y: 0 },
        { x: 1000, y: 0 },
      ],
    });
    expect([st().tool, input.points()]).toEqual(['line', []]);
  });

  it('a double click ends the wall at the first click of the double click', () => {
    st().setTool('wall');
    click(0, 0);
    click(2000, 0);
    click(2000, 0, { detail: 2 });
    expect(last()).toMatchObject({
      type: 'wall',
      points: [
        { x: 0, y: 0 },
        { x: 2000, y: 0 },
      ],
    });
  });

  it.each<[string, Tool, number, () => void]>([
    [
      'Enter after two points of a linear dimension',
      'dimAligned',
      2,
      () => input.key({ key: 'Enter', shift: false, ctrl: false, type: 'down' }),
    ],
    [
      'a right click with one wall point',
      'wall',
      1,
      () => input.contextMenu(sheet({ x: 0, y: 0 }), { x: 0, y: 0 }),
    ],
  ])('%s drops the draft', (_n, tool, count, finish) => {
    st().setTool(tool);
    for (let i = 0; i < count; i++) click(i * 1000, 0);
    const before = entities().length;
    finish();
    expect([entities().length, input.points()]).toEqual([before, []]);
  });

  it('Escape drops the draft, then leaves the tool, then clears the selection', () => {
    st().setTool('wall');
    click(0, 0);
    st().select('x');
    const esc = () => input.key({ key: 'Escape', shift: false, ctrl: false, type: 'down' });
    esc();
    expect([input.points().length, st().tool]).toEqual([0, 'wall']);
    esc();
    expect(st().tool).toBe('select');
    st().select('e1');
    esc();
    expect(st().selection).toEqual([]);
  });

  it('a tool change drops the draft', () => {
    st().setTool('polyline');
    click(0, 0);
    st().setTool('line');
    expect(input.points()).toEqual([]);
  });

  it('measuring reports the polyline length', () => {
    st().setTool('measure');
    click(0, 0);
    click(3000, 0);
    click(3000, 4000);
    input.finish();
    expect(cb.onMeasure).toHaveBeenLastCalledWith(
      expect.objectContaining({ kind: 'length', length: 7000, segments: 2 }),
    );
  });

  it('text switches to select with the new text selected; a sign keeps its tool', () => {
    st().setTool('text');
    click(100, 100);
    expect([st().tool, last().type]).toEqual(['select', 'text']);
    st().setActiveSymbol('exit');
    click(200, 200);
    expect([st().tool, last().type]).toEqual(['symbol', 'symbol']);
    expect(last()).toMatchObject({ size: 800 });
  });

  it('a door far from any wall lies unrotated with the default depth', () => {
    st().setTool('door');
    click(90000, 90000);
    expect(last()).toMatchObject({
      type: 'opening',
      rotation: 0,
      depth: 240,
      position: { x: 90000, y: 90000 },
    });
  });

  it('numbering raises the next number', () => {
    st().setTool('numbering');
    click(0, 0);
    click(1000, 0);
    expect([st().toolOptions.numberNext, (last() as { text: string }).text]).toEqual([3, '2']);
  });

  it('a guide delete without a guide nearby says so', () => {
    st().setTool('guideDelete');
    click(0, 0);
    expect(notices).toEqual([MSG_NO_GUIDE]);
    st().setTool('guideH');
    click(0, 500);
    expect(current().guides).toHaveLength(1);
    st().setTool('guideDelete');
    click(300, 520);
    expect(current().guides).toEqual([]);
  });
});

describe('snapping', () => {
  beforeEach(() => start([line('w', 0)], 'line', { objectSnap: true }));

  it('object snap catches the end; Shift wins over it and shows no marker', () => {
    input.move(at(1010, 10));
    expect([input.cursor, input.snapHit?.kind]).toEqual([{ x: 1000, y: 0 }, 'end']);
    click(0, 3000);
    input.move(at(1010, 10, { shift: true }));
    // The snapped end is then held on the vertical through the last point.
    expect([input.cursor, input.snapHit]).toEqual([{ x: 0, y: 0 }, null]);
  });

  it('angle snap leaves an object-snapped point alone', () => {
    useStore.setState({ angleSnap: true });
    click(0, 3000);
    input.move(at(1010, 10));
    expect(input.cursor).toEqual({ x: 1000, y: 0 });
  });

  it('locked entities offer snap points but are never picked', () => {
    input.move(at(5010, 5010));
    expect(input.cursor).toEqual({ x: 5000, y: 5000 });
    expect(input.pick({ x: 5000, y: 5500 })).toBeNull();
  });

  it('the modify tools ignore snaps', () => {
    st().setTool('trim');
    input.move(at(1010, 10));
    expect(input.cursor).toMatchObject({ x: expect.closeTo(1010, 6), y: expect.closeTo(10, 6) });
  });
});

describe('the select tool', () => {
  beforeEach(() => start([rect('a', 0, 0, 1000, 1000), rect('b', 3000, 0, 1000, 1000)]));

  it.each([
    ['left to right encloses', [-100, -100], [2000, 1100], ['a']],
    ['right to left touches', [3500, 500], [500, 1100], ['a', 'b']],
  ])('a band %s', (_n, from, to, selected) => {
    input.press(at(from[0], from[1]));
    input.move(at(to[0], to[1]));
    input.release(false);
    expect(st().selection).toEqual(selected);
  });

  it('a band of at most 1.5 sheet mm selects nothing; the press cleared the selection', () => {
    st().select('a');
    input.press(at(-500, -500));
    input.move(at(-400, -400));
    input.release(false);
    expect(st().selection).toEqual([]);
  });

  it('Shift+click toggles without moving; a press on a selected entity moves them all', () => {
    click(0, 500);
    click(3000, 500, { shift: true });
    expect(st().selection).toEqual(['a', 'b']);
    expect(input.drag).toBeNull();
    input.press(at(0, 500));
    input.move(at(2000, 700, { shift: true }));
    input.release(false);
    expect(current().layers[0].entities.map((e) => (e as { points: Point[] }).points[0])).toEqual([
      { x: 2000, y: 0 },
      { x: 5000, y: 0 },
    ]);
  });

  it.each([
    ['ArrowRight', false, { x: 250, y: 0 }],
    ['ArrowUp', true, { x: 0, y: -2500 }],
  ])('%s (Shift %s) moves the selection', (key, shift, first) => {
    st().select('a');
    input.key({ key, shift, ctrl: false, type: 'down' });
    expect((entities()[0] as { points: Point[] }).points[0]).toEqual(first);
  });

  it('a pipette click on nothing says so', () => {
    st().setTool('pipette');
    click(20000, 20000);
    expect(notices).toEqual([MSG_NO_OBJECT]);
  });

  it('a right click selects the entity under it and asks for the menu', () => {
    input.contextMenu(sheet({ x: 3000, y: 500 }), { x: 5, y: 6 });
    expect([st().selection, cb.onContextMenu.mock.lastCall]).toEqual([['b'], [5, 6]]);
  });
});

describe('typed coordinates and the view', () => {
  beforeEach(() => start([], 'line'));

  it.each([
    ['@1;0', false, null],
    ['2,5;1', true, { x: 2500, y: 1000 }],
    ['x', false, null],
  ])('%s', (text, ok, point) => {
    expect(input.submit(text)).toBe(ok);
    expect(input.points()[0] ?? null).toEqual(point);
  });

  it('a polar point follows the last one; the segment angle runs counter-clockwise', () => {
    input.submit('0;0');
    expect(input.submit('@2<90')).toBe(true);
    expect(last()).toMatchObject({
      points: [
        { x: 0, y: 0 },
        { x: expect.closeTo(0, 6), y: -2000 },
      ],
    });
    click(0, 0);
    input.move(at(0, -1000));
    expect(input.status().segment).toEqual({ length: 1000, angle: 90 });
    expect(input.status().hint).toBe('Strecke: Anfangs- und Endpunkt');
  });

  it('one wheel step keeps the sheet point under the pointer; the width stays within its limits', () => {
    const anchor = { x: 100, y: 80 };
    const doc = st().doc;
    const v0 = viewOf(current());
    input.wheel(-1, anchor);
    const v1 = viewOf(current());
    expect((anchor.x - v1.x) / v1.w).toBeCloseTo((anchor.x - v0.x) / v0.w);
    for (let i = 0; i < 80; i++) input.wheel(-1, anchor);
    expect(viewOf(current()).w).toBeCloseTo(10);
    for (let i = 0; i < 80; i++) input.wheel(1, anchor);
    expect(viewOf(current()).w).toBeCloseTo(4 * 420);
    expect(st().dirty).toBe(false);
    expect(st().doc).toBe(doc);
  });
});

describe('counting the presses of a double click', () => {
  const before: LastPress = { time: 1000, x: 50, y: 50, count: 1 };
  it.each([
    ['the browser gives its own count', 2, 1100, 50, 50, null, 2],
    ['a first press without a count', 0, 1100, 50, 50, null, 1],
    ['a second press soon at the same place', 0, 1300, 52, 49, before, 2],
    ['a second press too late', 0, 1501, 50, 50, before, 1],
    ['a second press too far away', 0, 1100, 55, 50, before, 1],
  ])('%s', (_what, detail, time, x, y, last, count) => {
    expect(pressCount(detail, time, x, y, last).count).toBe(count);
  });
});
