import { describe, expect, it } from 'vitest';
import { line, page } from '@/test/fixtures';
import { fakeContext } from '@/test/editContext';
import { current, layer, open, pageWith, st } from '@/test/storeFixtures';
import type { Entity, Page } from '@/app/types';
import {
  buildFireOrder,
  editSheetTab,
  findDuplicates,
  insertFireOrder,
  MSG_FIRE_ORDER_LOCKED,
} from './planCommands';

type Group = Extract<Entity, { type: 'group' }>;
type Text = Extract<Entity, { type: 'text' }>;

/** A page whose free height above the title block is `height` sheet mm (area top at 10). */
function withHeight(height: number, ratio = 100): Page {
  const p = page('p1');
  return {
    ...p,
    setup: { ...p.setup, scale: { ratio } },
    titleBlock: { ...p.titleBlock, rect: { x: 200, y: 10 + height + 4, w: 200, h: 30 } },
  };
}

describe('buildFireOrder', () => {
  it.each([
    [80, true],
    [79.9, false],
  ])('free height %s gives a notice: %s', (h, expected) => {
    expect(buildFireOrder(withHeight(h)) !== null).toBe(expected);
  });

  it.each([
    [200, 4],
    [100, 2.8],
    [160, 3.5],
  ])('free height %s gives body size %s', (h, s) => {
    const g = buildFireOrder(withHeight(h), () => 'x') as Group;
    expect((g.children[6] as Text).size).toBeCloseTo(s * 100);
  });

  it('makes 19 children with the heading at sheet size 8', () => {
    const g = buildFireOrder(withHeight(200, 200)) as Group;
    expect(g).toMatchObject({ name: 'Brandschutzordnung', category: 'Aushang' });
    expect(g.children).toHaveLength(19);
    expect(g.children[2]).toMatchObject({
      text: 'Brandschutzordnung',
      size: 1600,
      rotation: 0,
      position: { x: 800, y: 2200 },
    });
    expect(g.children[0]).toMatchObject({
      type: 'line',
      closed: true,
      width: 0.5,
      fill: null,
      stroke: '#1e293b',
    });
    expect(g.children[1]).toMatchObject({ width: 0, fill: '#b91c1c', stroke: '#b91c1c' });
    expect((g.children[6] as Text).text.split('\n')[0]).toBe('• Rauchen und offenes Feuer verboten');
  });

  it('adds the notice to the text layer and selects it', () => {
    open([pageWith('p1', [layer('g', 'Grundriss'), layer('s', 'Symbole & Text')])]);
    useTitleTop(250);
    const ctx = fakeContext();
    insertFireOrder(ctx);
    const [added] = current().layers[1].entities;
    expect(added).toMatchObject({ type: 'group', name: 'Brandschutzordnung' });
    expect(st().selection).toEqual([added.id]);
    expect(ctx.notes[0].kind).toBe('info');
  });

  it('says so instead of reporting success when the target layer is locked', () => {
    open([pageWith('p1', [layer('s', 'Symbole & Text', [], { locked: true })])]);
    useTitleTop(250);
    const ctx = fakeContext();
    insertFireOrder(ctx);
    expect(ctx.notes).toEqual([{ message: MSG_FIRE_ORDER_LOCKED, kind: 'error' }]);
    expect(st().past).toHaveLength(1);
  });

  it('reports too little room', () => {
    open([pageWith('p1', [layer('s', 'Symbole & Text')])]);
    useTitleTop(40);
    const ctx = fakeContext();
    insertFireOrder(ctx);
    expect(ctx.notes[0]).toEqual({
      message:
        'Zu wenig Platz über dem Schriftfeld. Für die Brandschutzordnung ein A4-Hochformat-Blatt verwenden.',
      kind: 'error',
    });
  });
});

function useTitleTop(y: number) {
  st().apply((d) => {
    d.pages[0].titleBlock.rect = { x: 0, y, w: 10, h: 10 };
  });
}

describe('editSheetTab', () => {
  it('sets, edits keeping offset and colour, and removes on a blank answer', async () => {
    open();
    await editSheetTab(fakeContext(['MG 12', 'top']));
    expect(current().sheetTab).toEqual({ text: 'MG 12', edge: 'top', offset: 15, color: '#dc2626' });
    st().apply((d) => {
      d.pages[0].sheetTab = { text: 'MG 12', edge: 'top', offset: 40, color: '#2563eb' };
    });
    const ctx = fakeContext(['MG 13', 'left']);
    await editSheetTab(ctx);
    expect(ctx.asked[0].defaultValue).toBe('MG 12');
    expect(current().sheetTab).toEqual({ text: 'MG 13', edge: 'left', offset: 40, color: '#2563eb' });
    await editSheetTab(fakeContext(['   ']));
    expect(current().sheetTab).toBeNull();
  });

  it('changes nothing when the second prompt is cancelled', async () => {
    open();
    await editSheetTab(fakeContext(['X', null]));
    expect(st().past).toHaveLength(0);
  });
});

describe('findDuplicates', () => {
  const short: Entity = {
    ...line('s'),
    points: [
      { x: 100, y: 0 },
      { x: 200, y: 0 },
    ],
  };

  it('reports identical and covered lines and deletes exactly the duplicates', async () => {
    open([
      pageWith('p1', [
        layer('a', 'A', [line('a'), line('b'), short]),
        layer('k', 'K', [line('k')], { locked: true }),
      ]),
    ]);
    const ctx = fakeContext(['delete']);
    await findDuplicates(ctx);
    expect(ctx.asked[0].label).toBe(
      '2 doppelte Linien gefunden (1 exakt gleich, 1 von längeren Linien überdeckt). Was soll passieren?',
    );
    expect(current().layers[0].entities.map((e) => e.id)).toEqual(['a']);
    expect(ctx.notes[0].message).toBe('2 doppelte Linien gelöscht.');
    expect(current().layers[1].entities).toHaveLength(1);
  });

  it('marks a single duplicate', async () => {
    open([pageWith('p1', [layer('a', 'A', [line('a'), line('b')])])]);
    st().setTool('line');
    const ctx = fakeContext(['select']);
    await findDuplicates(ctx);
    expect(ctx.asked[0].label).toBe('1 doppelte Linie gefunden (1 exakt gleich). Was soll passieren?');
    expect(st().tool).toBe('select');
    expect(st().selection).toEqual(['b']);
    expect(ctx.notes[0].message).toBe('1 doppelte Linie ist markiert. Mit Entf löschen.');
  });

  it('says when there are none', async () => {
    open([pageWith('p1', [layer('a', 'A', [line('a')], { visible: false }), layer('b', 'B', [line('b')])])]);
    const ctx = fakeContext();
    await findDuplicates(ctx);
    expect(ctx.notes[0].message).toBe('Keine doppelten Linien gefunden.');
  });
});
