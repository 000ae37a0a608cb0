// One page as SVG elements in sheet millimetres: the sheet, the world drawing clipped to the drawing
// area, the legend, the title block and the sheet tab. The canvas, every export, printing and the
// phones all show this same drawing; only the sheet border, the drawing-area frame and the trace page
// are screen aids that the export leaves out.

import { memo, type ReactElement, type ReactNode } from 'react';
import type { LegendSign, Page, Rect, SheetTab, TitleBlock, TitleField } from '@/app/types';
import { drawingArea, sheetSize } from '@/lib/sheet';
import { LEGEND_TEXT_SIZE, legendTitle, visibleItems } from '@/lib/legend';
import { SymbolGlyph } from '@/lib/symbols';
import { dashPattern } from './pen';
import { safeColor, safeId, safeImageUri, xmlText } from './safety';
import {
  LayerShapes,
  mmPerUnitOf,
  PAGE_FONT,
  ROUTE_COLOR,
  TEXT_COLOR,
  uniqueKeys,
  type AssetMap,
} from './shapes';

const FRAME = '#334155';

/** The arrowheads of escape routes on the page and in the legend; once in every picture that uses them. */
export function SvgDefs() {
  const head = <path d="M0,0 L10,5 L0,10 z" fill={ROUTE_COLOR} />;
  return (
    <defs>
      <marker
        id="arrow"
        viewBox="0 0 10 10"
        refX={5}
        refY={5}
        markerWidth={3}
        markerHeight={3}
        orient="auto-start-reverse"
      >
        {head}
      </marker>
      <marker
        id="arrow-legend"
        viewBox="0 0 10 10"
        refX={5}
        refY={5}
        markerWidth={2.5}
        markerHeight={2.5}
        orient="auto"
      >
        {head}
      </marker>
    </defs>
  );
}

/** The world transform of a page: drawing-area origin, then one sheet mm per `ratio` world mm. */
export function WorldGroup({ page, children }: { page: Page; children?: ReactNode }) {
  const a = drawingArea(page.setup);
  return <g transform={`translate(${a.x} ${a.y}) scale(${1 / page.setup.scale.ratio})`}>{children}</g>;
}

// ---------------------------------------------------------------------------------------------------
// Title block

/** A generous width of one letter of the page font, in em: enough to tell a value that runs long. */
const EM_PER_LETTER = 0.6;
/** A long text is drawn smaller down to this share of its size; what is still too long is cut off. */
const LEAST_SHRINK = 0.5;

/** The text size at which a text fits its room, or its least shrunk size. */
export function fittedSize(text: string, size: number, room: number): number {
  const need = text.length * EM_PER_LETTER * size;
  if (need <= room) return size;
  return Math.max(size * LEAST_SHRINK, Math.max(0, room) / (text.length * EM_PER_LETTER));
}

/**
 * What is drawn in a cell is cut at the cell's edge, so no value runs into the next cell or off the
 * sheet. `id` must be unique in the picture: the page's id goes into it.
 */
function InCell({ id, r, children }: { id: string; r: Rect; children: ReactNode }) {
  return (
    <>
      <clipPath id={id}>
        <rect x={r.x} y={r.y} width={Math.max(0, r.w)} height={Math.max(0, r.h)} />
      </clipPath>
      <g clipPath={`url(#${id})`}>{children}</g>
    </>
  );
}

function FieldCell({ field, clipId }: { field: TitleField; clipId: string }) {
  const r = field.rect;
  const room = r.w - 2.4;
  return (
    <g>
      <rect x={r.x} y={r.y} width={r.w} height={r.h} fill="none" stroke="#94a3b8" strokeWidth={0.15} />
      <InCell id={clipId} r={r}>
        <text
          x={r.x + 1.2}
          y={r.y + 2.3}
          fontSize={fittedSize(field.label, 1.7, room)}
          fill="#64748b"
          fontFamily={PAGE_FONT}
        >
          {xmlText(field.label)}
        </text>
        <text
          x={r.x + 1.2}
          y={r.y + r.h - 1.4}
          fontSize={fittedSize(field.value, field.fontSize, room)}
          fill={TEXT_COLOR}
          fontFamily={PAGE_FONT}
        >
          {xmlText(field.value)}
        </text>
      </InCell>
    </g>
  );
}

const cell = (r: Rect) => (
  <rect x={r.x} y={r.y} width={r.w} height={r.h} fill="none" stroke={FRAME} strokeWidth={0.25} />
);

/** `clipPrefix` makes the ids of the cells' clips unique in the picture. */
export function TitleBlockView({ block, clipPrefix }: { block: TitleBlock; clipPrefix: string }) {
  const { rect, logoRect: l, title } = block;
  const inset = { x: l.x + 2, y: l.y + 2, w: Math.max(0, l.w - 4), h: Math.max(0, l.h - 4) };
  const logo = block.logo?.kind === 'dataUri' ? safeImageUri(block.logo.dataUri) : null;
  return (
    <g aria-label="Schriftfeld">
      <rect
        x={rect.x}
        y={rect.y}
        width={rect.w}
        height={rect.h}
        fill="#fff"
        stroke={FRAME}
        strokeWidth={0.5}
      />
      {cell(l)}
      {logo ? (
        <image
          href={logo}
          x={inset.x}
          y={inset.y}
          width={inset.w}
          height={inset.h}
          preserveAspectRatio="xMidYMid meet"
        />
      ) : (
        <>
          <rect
            x={inset.x}
            y={inset.y}
            width={inset.w}
            height={inset.h}
            fill="#f1f5f9"
            stroke="#94a3b8"
            strokeWidth={0.2}
            strokeDasharray="1.5 0.8"
          />
          <text
            x={l.x + l.w / 2}
            y={l.y + l.h / 2 + 1.2}
            fontSize={3.5}
            fill="#64748b"
            textAnchor="middle"
            fontFamily={PAGE_FONT}
          >
            LOGO
          </text>
        </>
      )}
      {cell(title.rect)}
      <InCell id={`${clipPrefix}-title`} r={title.rect}>
        <text
          x={title.rect.x + 3}
          y={title.rect.y + title.rect.h / 2 + 0.35 * title.fontSize}
          fontSize={fittedSize(title.value, title.fontSize, title.rect.w - 6)}
          fontWeight={700}
          fill={TEXT_COLOR}
          fontFamily={PAGE_FONT}
        >
          {xmlText(title.value)}
        </text>
      </InCell>
      {(block.fields ?? []).map((f, i) => (
        <FieldCell key={i} field={f} clipId={`${clipPrefix}-f${i}`} />
      ))}
    </g>
  );
}

// ---------------------------------------------------------------------------------------------------
// Legend

/** One legend sign in a box of edge s whose upper left corner is (x, y). */
export function LegendSignGlyph({
  sign,
  x,
  y,
  s,
}: {
  sign: LegendSign;
  x: number;
  y: number;
  s: number;
}): ReactElement | null {
  const cy = y + s / 2;
  switch (sign.kind) {
    case 'symbol':
      return <SymbolGlyph id={sign.symbolId} x={x + s / 2} y={cy} size={s} />;
    case 'escapeRoute':
      return (
        <line
          x1={x}
          y1={cy}
          x2={x + s}
          y2={cy}
          stroke={ROUTE_COLOR}
          strokeWidth={0.24 * s}
          markerEnd="url(#arrow-legend)"
        />
      );
    case 'area': {
      const c = safeColor(sign.color, '#94a3b8');
      return (
        <rect
          x={x}
          y={y + 0.1 * s}
          width={s}
          height={0.8 * s}
          fill={c}
          fillOpacity={0.5}
          stroke={c}
          strokeWidth={0.25}
        />
      );
    }
    case 'line': {
      const pattern = dashPattern(sign.dash);
      return (
        <line
          x1={x}
          y1={cy}
          x2={x + s}
          y2={cy}
          stroke={safeColor(sign.color, '#1f2937')}
          strokeWidth={0.5}
          strokeDasharray={pattern ? pattern.map((v) => v * 0.5).join(' ') : undefined}
        />
      );
    }
    default:
      return null;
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

export function Legend({ rect, page }: { rect: Rect; page: Page }) {
  const content = page.titleBlock.legend;
  const items = visibleItems(page);
  const m = legendMetrics(rect, content?.columns, content?.textSize);
  const shown = items.slice(0, m.capacity);
  return (
    <g aria-label="Legende">
      <rect
        x={rect.x}
        y={rect.y}
        width={rect.w}
        height={rect.h}
        fill="#fff"
        stroke={FRAME}
        strokeWidth={0.4}
      />
      <text x={rect.x + 3} y={rect.y + 6} fontSize={3.6} fontWeight={700} fontFamily={PAGE_FONT}>
        {xmlText(legendTitle(page))}
      </text>
      {items.length === 0 && (
        <text x={rect.x + 3} y={rect.y + 13} fontSize={2.4} fill="#94a3b8" fontFamily={PAGE_FONT}>
          Wird aus den eingefügten Symbolen erzeugt.
        </text>
      )}
      {shown.map((item, i) => {
        const x = rect.x + 3 + (i % m.columns) * m.columnWidth;
        const y = rect.y + 9 + Math.floor(i / m.columns) * m.row;
        return (
          <g key={i}>
            <LegendSignGlyph sign={item} x={x} y={y} s={m.box} />
            <text
              x={x + m.box + 0.9 * m.textSize}
              y={y + m.box / 2 + 0.35 * m.textSize}
              fontSize={m.textSize}
              fontFamily={PAGE_FONT}
            >
              {xmlText(item.label)}
            </text>
          </g>
        );
      })}
      {items.length > m.capacity && (
        <text x={rect.x + rect.w - 3} y={rect.y + rect.h - 2} fontSize={2} fill="#b91c1c" textAnchor="end">
          {`+ ${items.length - m.capacity} weitere`}
        </text>
      )}
    </g>
  );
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

/** Redrawn only when the rectangle, the title block or what the legend lists changes. */
const MemoLegend = memo(
  function LegendOf({ rect, page }: { rect: Rect; page: Page; layers: Page['layers']; block: TitleBlock }) {
    return <Legend rect={rect} page={page} />;
  },
  (a, b) =>
    a.rect === b.rect &&
    a.block === b.block &&
    (a.layers === b.layers || legendEntries(a.page) === legendEntries(b.page)),
);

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

export function SheetTabView({ tab, sheetW, sheetH }: { tab: SheetTab; sheetW: number; sheetH: number }) {
  const r = sheetTabRect(tab, sheetW, sheetH);
  const cx = r.x + r.w / 2;
  const cy = r.y + r.h / 2;
  const upright = tab.edge === 'left' || tab.edge === 'right';
  return (
    <g aria-label="Blattreiter">
      <rect x={r.x} y={r.y} width={r.w} height={r.h} fill={safeColor(tab.color, '#b91c1c')} stroke="none" />
      <text
        x={cx}
        y={cy + 1.8}
        fontSize={5}
        fontWeight={700}
        fill="#ffffff"
        textAnchor="middle"
        fontFamily={PAGE_FONT}
        transform={upright ? `rotate(-90 ${cx} ${cy})` : undefined}
      >
        {xmlText(tab.text)}
      </text>
    </g>
  );
}

// ---------------------------------------------------------------------------------------------------
// The page

export interface SheetLayersProps {
  page: Page;
  assets?: AssetMap;
  /** Entities the canvas draws itself while they move. */
  hiddenIds?: ReadonlySet<string>;
  forExport?: boolean;
  /** Another page shown faded and grey underneath; screen only. */
  trace?: { page: Page; opacity: number };
}

export function SheetLayers({ page, assets, hiddenIds, forExport = false, trace }: SheetLayersProps) {
  const [w, h] = sheetSize(page.setup.format, page.setup.orientation);
  const a = drawingArea(page.setup);
  const ratio = page.setup.scale.ratio;
  const mm = mmPerUnitOf(page.setup.units?.length);
  const clipId = `area-${safeId(page.id)}`;
  const greyId = `trace-grey-${safeId(page.id)}`;
  const block = page.titleBlock;
  const tab = page.sheetTab;
  const layerKeys = uniqueKeys(page.layers);
  const holds = (ids: ReadonlySet<string>, entities: readonly { id: string }[]) =>
    entities.some((e) => ids.has(e.id));
  return (
    <>
      <clipPath id={clipId}>
        <rect x={a.x} y={a.y} width={a.w} height={a.h} />
      </clipPath>
      <rect
        x={0}
        y={0}
        width={w}
        height={h}
        fill="#fff"
        stroke={forExport ? 'none' : '#cbd5e1'}
        strokeWidth={0.3}
      />
      {!forExport && (
        <rect
          x={a.x}
          y={a.y}
          width={a.w}
          height={a.h}
          fill="none"
          stroke="#e2e8f0"
          strokeWidth={0.2}
          strokeDasharray="2 1"
        />
      )}
      <g clipPath={`url(#${clipId})`}>
        <WorldGroup page={page}>
          {!forExport && trace && (
            <>
              <filter id={greyId}>
                <feColorMatrix type="saturate" values="0" />
              </filter>
              <g opacity={trace.opacity} filter={`url(#${greyId})`} pointerEvents="none">
                {trace.page.layers
                  .filter((l) => l.visible)
                  .map((l, i) => (
                    <LayerShapes
                      key={`${i}:${l.id}`}
                      layer={l}
                      ratio={ratio}
                      assets={assets}
                      mmPerUnit={mmPerUnitOf(trace.page.setup.units?.length)}
                    />
                  ))}
              </g>
            </>
          )}
          {page.layers.map((l, i) =>
            l.visible ? (
              <LayerShapes
                key={layerKeys[i]}
                layer={l}
                ratio={ratio}
                assets={assets}
                mmPerUnit={mm}
                hiddenIds={
                  hiddenIds && hiddenIds.size > 0 && holds(hiddenIds, l.entities) ? hiddenIds : undefined
                }
              />
            ) : null,
          )}
        </WorldGroup>
      </g>
      {block.legendRect && (
        <MemoLegend rect={block.legendRect} page={page} layers={page.layers} block={block} />
      )}
      <TitleBlockView block={block} clipPrefix={`cell-${safeId(page.id)}`} />
      {tab && tab.text !== '' && <SheetTabView tab={tab} sheetW={w} sheetH={h} />}
    </>
  );
}
