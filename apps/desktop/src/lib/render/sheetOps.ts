// One page as draw operations in sheet millimetres: the sheet, the world drawing clipped to the
// drawing area, the legend, the title block and the sheet tab. The sheet border, the drawing-area
// frame and the trace page are screen aids that the export leaves out.

import type { LegendSign, Page, Rect, SheetTab, TitleBlock, TitleField } from '@/app/types';
import { drawingArea, sheetSize } from '@/lib/sheet';
import { LEGEND_TEXT_SIZE, legendTitle, visibleItems } from '@/lib/legend';
import { dashPattern } from './pen';
import { safeColor, safeId, safeImageUri, xmlText } from './safety';
import {
  mmPerUnitOf,
  PAGE_FONT,
  ROUTE_COLOR,
  TEXT_COLOR,
  type AssetMap,
  type ClipDef,
  type GroupOp,
  type LayerOp,
  type Op,
  type Style,
  type TextOp,
} from './ops';

const FRAME = '#334155';

const rectOp = (r: Rect, st: Style): Op => ({ k: 'rect', x: r.x, y: r.y, w: r.w, h: r.h, st });
const text = (x: number, y: number, t: string, st: Style, turn?: TextOp['turn']): TextOp => ({
  k: 'text',
  x,
  y,
  text: t,
  st,
  turn,
});
const labelled = (label: string, ops: Op[]): GroupOp => ({
  k: 'group',
  a: { 'aria-label': label },
  ops,
  opacity: 1,
});
const plain = (ops: Op[]): GroupOp => ({ k: 'group', a: {}, ops, opacity: 1 });

/** The world transform of a page: drawing-area origin, then one sheet mm per `ratio` world mm. */
export function worldTransform(page: Page): {
  a: string;
  m: readonly [number, number, number, number, number, number];
} {
  const a = drawingArea(page.setup);
  const k = 1 / page.setup.scale.ratio;
  return { a: `translate(${a.x} ${a.y}) scale(${k})`, m: [k, 0, 0, k, a.x, a.y] };
}

// ---------------------------------------------------------------------------------------------------
// Title block

/** A generous width of one letter of the page font, in em: enough to tell a value that runs long. */
const EM_PER_LETTER = 0.6;
/** A long text is drawn smaller down to this share of its size; what is still too long is cut off. */
const LEAST_SHRINK = 0.5;

/** The text size at which a text fits its room, or its least shrunk size. */
export function fittedSize(t: string, size: number, room: number): number {
  const need = t.length * EM_PER_LETTER * size;
  if (need <= room) return size;
  return Math.max(size * LEAST_SHRINK, Math.max(0, room) / (t.length * EM_PER_LETTER));
}

/**
 * What is drawn in a cell is cut at the cell's edge, so no value runs into the next cell or off the
 * sheet. `id` must be unique in the picture: the page's id goes into it.
 */
function inCell(id: string, r: Rect, ops: Op[]): Op[] {
  const clip: ClipDef = { k: 'clip', id, x: r.x, y: r.y, w: Math.max(0, r.w), h: Math.max(0, r.h) };
  return [
    clip,
    {
      k: 'group',
      a: { clipPath: `url(#${id})` },
      ops,
      opacity: 1,
      clip: { x: clip.x, y: clip.y, w: clip.w, h: clip.h },
    },
  ];
}

function fieldCell(field: TitleField, clipId: string): Op {
  const r = field.rect;
  const room = r.w - 2.4;
  return plain([
    rectOp(r, { fill: 'none', stroke: '#94a3b8', strokeWidth: 0.15 }),
    ...inCell(clipId, r, [
      text(r.x + 1.2, r.y + 2.3, xmlText(field.label), {
        fontSize: fittedSize(field.label, 1.7, room),
        fill: '#64748b',
        fontFamily: PAGE_FONT,
      }),
      text(r.x + 1.2, r.y + r.h - 1.4, xmlText(field.value), {
        fontSize: fittedSize(field.value, field.fontSize, room),
        fill: TEXT_COLOR,
        fontFamily: PAGE_FONT,
      }),
    ]),
  ]);
}

const cell = (r: Rect) => rectOp(r, { fill: 'none', stroke: FRAME, strokeWidth: 0.25 });

const blocks = new WeakMap<TitleBlock, { prefix: string; op: Op }>();

/** `clipPrefix` makes the ids of the cells' clips unique in the picture. */
export function titleBlockOps(block: TitleBlock, clipPrefix: string): Op {
  const known = blocks.get(block);
  if (known && known.prefix === clipPrefix) return known.op;
  const { rect, logoRect: l, title } = block;
  const inset = { x: l.x + 2, y: l.y + 2, w: Math.max(0, l.w - 4), h: Math.max(0, l.h - 4) };
  const logo = block.logo?.kind === 'dataUri' ? safeImageUri(block.logo.dataUri) : null;
  const ops: Op[] = [rectOp(rect, { fill: '#fff', stroke: FRAME, strokeWidth: 0.5 }), cell(l)];
  if (logo) ops.push({ k: 'image', href: logo, ...inset, fit: 'xMidYMid meet' });
  else
    ops.push(
      rectOp(inset, { fill: '#f1f5f9', stroke: '#94a3b8', strokeWidth: 0.2, strokeDasharray: '1.5 0.8' }),
      text(l.x + l.w / 2, l.y + l.h / 2 + 1.2, 'LOGO', {
        fontSize: 3.5,
        fill: '#64748b',
        textAnchor: 'middle',
        fontFamily: PAGE_FONT,
      }),
    );
  ops.push(
    cell(title.rect),
    ...inCell(`${clipPrefix}-title`, title.rect, [
      text(title.rect.x + 3, title.rect.y + title.rect.h / 2 + 0.35 * title.fontSize, xmlText(title.value), {
        fontSize: fittedSize(title.value, title.fontSize, title.rect.w - 6),
        fontWeight: 700,
        fill: TEXT_COLOR,
        fontFamily: PAGE_FONT,
      }),
    ]),
  );
  (block.fields ?? []).forEach((f, i) => ops.push(fieldCell(f, `${clipPrefix}-f${i}`)));
  const op = labelled('Schriftfeld', ops);
  blocks.set(block, { prefix: clipPrefix, op });
  return op;
}

// ---------------------------------------------------------------------------------------------------
// Legend

/** One legend sign in a box of edge s whose upper left corner is (x, y). */
export function legendSignOps(sign: LegendSign, x: number, y: number, s: number): Op[] {
  const cy = y + s / 2;
  switch (sign.kind) {
    case 'symbol':
      return [{ k: 'sign', id: sign.symbolId, x: x + s / 2, y: cy, size: s, rotation: 0 }];
    case 'escapeRoute':
      return [
        {
          k: 'seg',
          x1: x,
          y1: cy,
          x2: x + s,
          y2: cy,
          st: { stroke: ROUTE_COLOR, strokeWidth: 0.24 * s, markerEnd: 'url(#arrow-legend)' },
        },
      ];
    case 'area': {
      const c = safeColor(sign.color, '#94a3b8');
      return [
        rectOp(
          { x, y: y + 0.1 * s, w: s, h: 0.8 * s },
          { fill: c, fillOpacity: 0.5, stroke: c, strokeWidth: 0.25 },
        ),
      ];
    }
    case 'line': {
      const pattern = dashPattern(sign.dash);
      return [
        {
          k: 'seg',
          x1: x,
          y1: cy,
          x2: x + s,
          y2: cy,
          st: {
            stroke: safeColor(sign.color, '#1f2937'),
            strokeWidth: 0.5,
            strokeDasharray: pattern ? pattern.map((v) => v * 0.5).join(' ') : undefined,
          },
        },
      ];
    }
    default:
      return [];
  }
}

export interface LegendMetrics {
  textSize: number;
  box: number;
  row: number;
  columns: number;
  columnWidth: number;
  capacity: number;
}

export function legendMetrics(rect: Rect, columns?: number, textSize?: number): LegendMetrics {
  const t = textSize !== undefined && textSize > 0 ? textSize : LEGEND_TEXT_SIZE;
  const s = 1.9 * t;
  const r = s + 0.8 * t;
  const c = Math.max(1, columns ?? Math.floor(rect.w / 60));
  const capacity = c * Math.max(0, Math.floor((rect.h - 9) / r));
  return { textSize: t, box: s, row: r, columns: c, columnWidth: rect.w / c, capacity };
}

export function legendOps(rect: Rect, page: Page): Op {
  const content = page.titleBlock.legend;
  const items = visibleItems(page);
  const m = legendMetrics(rect, content?.columns, content?.textSize);
  const ops: Op[] = [
    rectOp(rect, { fill: '#fff', stroke: FRAME, strokeWidth: 0.4 }),
    text(rect.x + 3, rect.y + 6, xmlText(legendTitle(page)), {
      fontSize: 3.6,
      fontWeight: 700,
      fontFamily: PAGE_FONT,
    }),
  ];
  if (items.length === 0)
    ops.push(
      text(rect.x + 3, rect.y + 13, 'Wird aus den eingefügten Symbolen erzeugt.', {
        fontSize: 2.4,
        fill: '#94a3b8',
        fontFamily: PAGE_FONT,
      }),
    );
  items.slice(0, m.capacity).forEach((item, i) => {
    const x = rect.x + 3 + (i % m.columns) * m.columnWidth;
    const y = rect.y + 9 + Math.floor(i / m.columns) * m.row;
    ops.push(
      plain([
        ...legendSignOps(item, x, y, m.box),
        text(x + m.box + 0.9 * m.textSize, y + m.box / 2 + 0.35 * m.textSize, xmlText(item.label), {
          fontSize: m.textSize,
          fontFamily: PAGE_FONT,
        }),
      ]),
    );
  });
  if (items.length > m.capacity)
    ops.push(
      text(rect.x + rect.w - 3, rect.y + rect.h - 2, `+ ${items.length - m.capacity} weitere`, {
        fontSize: 2,
        fill: '#b91c1c',
        textAnchor: 'end',
      }),
    );
  return labelled('Legende', ops);
}

const shownEntries = new WeakMap<Page['layers'], { block: TitleBlock; entries: string }>();

/** What the legend lists, as a text to compare: most edits change entities, not the signs in use. */
function legendEntries(page: Page): string {
  const known = shownEntries.get(page.layers);
  if (known && known.block === page.titleBlock) return known.entries;
  const entries = JSON.stringify(visibleItems(page));
  shownEntries.set(page.layers, { block: page.titleBlock, entries });
  return entries;
}

let lastLegend: { rect: Rect; block: TitleBlock; page: Page; op: Op } | null = null;

/** Made again only when the rectangle, the title block or what the legend lists changes. */
function keptLegend(rect: Rect, page: Page): Op {
  const l = lastLegend;
  if (
    l &&
    l.rect === rect &&
    l.block === page.titleBlock &&
    (l.page.layers === page.layers || legendEntries(l.page) === legendEntries(page))
  )
    return l.op;
  const op = legendOps(rect, page);
  lastLegend = { rect, block: page.titleBlock, page, op };
  return op;
}

// ---------------------------------------------------------------------------------------------------
// Sheet tab

export function sheetTabRect(tab: SheetTab, sheetW: number, sheetH: number): Rect {
  const len = Math.max(20, 4 * [...tab.text].length + 8);
  const edgeLen = tab.edge === 'left' || tab.edge === 'right' ? sheetH : sheetW;
  const along = Math.min(Math.max(0, tab.offset), Math.max(0, edgeLen - len));
  switch (tab.edge) {
    case 'top':
      return { x: along, y: 0, w: len, h: 9 };
    case 'bottom':
      return { x: along, y: sheetH - 9, w: len, h: 9 };
    case 'left':
      return { x: 0, y: along, w: 9, h: len };
    default:
      return { x: sheetW - 9, y: along, w: 9, h: len };
  }
}

const tabs = new WeakMap<SheetTab, { w: number; h: number; op: Op }>();

export function sheetTabOps(tab: SheetTab, sheetW: number, sheetH: number): Op {
  const known = tabs.get(tab);
  if (known && known.w === sheetW && known.h === sheetH) return known.op;
  const r = sheetTabRect(tab, sheetW, sheetH);
  const cx = r.x + r.w / 2;
  const cy = r.y + r.h / 2;
  const upright = tab.edge === 'left' || tab.edge === 'right';
  const op = labelled('Blattreiter', [
    rectOp(r, { fill: safeColor(tab.color, '#b91c1c'), stroke: 'none' }),
    text(
      cx,
      cy + 1.8,
      xmlText(tab.text),
      { fontSize: 5, fontWeight: 700, fill: '#ffffff', textAnchor: 'middle', fontFamily: PAGE_FONT },
      upright ? { deg: -90, x: cx, y: cy } : undefined,
    ),
  ]);
  tabs.set(tab, { w: sheetW, h: sheetH, op });
  return op;
}

// ---------------------------------------------------------------------------------------------------
// The page

export interface SheetOptions {
  assets?: AssetMap;
  /** Entities the canvas draws itself while they move. */
  hiddenIds?: ReadonlySet<string>;
  forExport?: boolean;
  /** Another page shown faded and grey underneath; screen only. */
  trace?: { page: Page; opacity: number };
  /** Leave out the entities that lie wholly outside the drawing area. */
  cull?: boolean;
}

const frames = new Map<string, Op[]>();

/** The clip, sheet and frame rectangles, the same objects for the same page frame. */
function frameOps(page: Page, forExport: boolean): Op[] {
  const [w, h] = sheetSize(page.setup.format, page.setup.orientation);
  const a = drawingArea(page.setup);
  const clipId = `area-${safeId(page.id)}`;
  const key = `${clipId}|${w}|${h}|${a.x}|${a.y}|${a.w}|${a.h}|${forExport}`;
  let ops = frames.get(key);
  if (!ops) {
    ops = [
      { k: 'clip', id: clipId, x: a.x, y: a.y, w: a.w, h: a.h },
      rectOp(
        { x: 0, y: 0, w, h },
        { fill: '#fff', stroke: forExport ? 'none' : '#cbd5e1', strokeWidth: 0.3 },
      ),
    ];
    if (!forExport)
      ops.push(rectOp(a, { fill: 'none', stroke: '#e2e8f0', strokeWidth: 0.2, strokeDasharray: '2 1' }));
    if (frames.size > 64) frames.clear();
    frames.set(key, ops);
  }
  return ops;
}

export function sheetOps(
  page: Page,
  { assets, hiddenIds, forExport = false, trace, cull = false }: SheetOptions = {},
): Op[] {
  const [w, h] = sheetSize(page.setup.format, page.setup.orientation);
  const a = drawingArea(page.setup);
  const ratio = page.setup.scale.ratio;
  const mm = mmPerUnitOf(page.setup.units?.length);
  const clipId = `area-${safeId(page.id)}`;
  const block = page.titleBlock;
  const tab = page.sheetTab;
  const holds = (ids: ReadonlySet<string>, entities: readonly { id: string }[]) =>
    entities.some((e) => ids.has(e.id));
  const world: Op[] = [];
  if (!forExport && trace) {
    const greyId = `trace-grey-${safeId(page.id)}`;
    const tmm = mmPerUnitOf(trace.page.setup.units?.length);
    world.push({ k: 'grey', id: greyId });
    world.push({
      k: 'group',
      a: { opacity: trace.opacity, filter: `url(#${greyId})`, pointerEvents: 'none' },
      ops: trace.page.layers
        .filter((l) => l.visible)
        .map((l): LayerOp => ({ k: 'layer', layer: l, ratio, mm: tmm, assets, hidden: undefined })),
      opacity: trace.opacity,
      grey: true,
    });
  }
  for (const l of page.layers) {
    if (!l.visible) continue;
    const hidden = hiddenIds && hiddenIds.size > 0 && holds(hiddenIds, l.entities) ? hiddenIds : undefined;
    const op: LayerOp = { k: 'layer', layer: l, ratio, mm, assets, hidden };
    if (cull) op.within = { x: 0, y: 0, w: a.w * ratio, h: a.h * ratio };
    world.push(op);
  }
  const wt = worldTransform(page);
  const ops: Op[] = [
    ...frameOps(page, forExport),
    {
      k: 'group',
      a: { clipPath: `url(#${clipId})` },
      clip: { x: a.x, y: a.y, w: a.w, h: a.h },
      opacity: 1,
      ops: [{ k: 'group', a: { transform: wt.a }, m: wt.m, opacity: 1, ops: world }],
    },
  ];
  if (block.legendRect) ops.push(keptLegend(block.legendRect, page));
  ops.push(titleBlockOps(block, `cell-${safeId(page.id)}`));
  if (tab && tab.text !== '') ops.push(sheetTabOps(tab, w, h));
  return ops;
}
