import { describe, expect, it } from 'vitest';
import type { Entity, LegendItem, Page } from '@/app/types';
import { samplePage } from '@/test/samplePage';
import {
  line,
  pt,
  pts,
  wall,
  area,
  dimension,
  fireGrid,
  opening,
  scaleBar,
  stair,
} from '@/lib/geometry/testing';
import { fachParts } from '@/lib/geometry';
import {
  entityOps,
  legendOps,
  MAX_PATH_DATA,
  MERGE_THRESHOLD,
  mergeLines,
  opsToSvg,
  pageToSvg,
  sheetOps,
  sheetTabRect,
  svgDefs,
  type AssetMap,
  type MergedLines,
  type SheetOptions,
} from '.';

/** Parses markup as XML, as the export's readers do; a parse error fails the test. */
function xml(markup: string): Document {
  const doc = new DOMParser().parseFromString(markup, 'image/svg+xml');
  expect(doc.getElementsByTagName('parsererror')).toHaveLength(0);
  return doc;
}

const svgOf = (markup: string) =>
  xml(`<svg xmlns="http://www.w3.org/2000/svg">${markup}</svg>`).documentElement;

const entitySvg = (
  e: Entity,
  ratio: number,
  o: { mmPerUnit?: number; assets?: AssetMap; ghost?: boolean } = {},
) => opsToSvg(entityOps(e, ratio, o.assets, o.mmPerUnit, o.ghost));

const sheet = (page: Page, o: SheetOptions = {}) => opsToSvg(sheetOps(page, o));

const layerSvg = (layer: Page['layers'][number], ratio: number) =>
  opsToSvg([{ k: 'layer', layer, ratio, mm: 1000, assets: undefined, hidden: undefined }]);

/** The path data a pen's merged lines are written as. */
const dOf = (m: MergedLines) => /d="([^"]*)"/.exec(opsToSvg([{ k: 'lines', lines: m.lines, st: m.st }]))![1];

const shape = (e: Entity, ratio = 100, mmPerUnit?: number) =>
  svgOf(entitySvg(e, ratio, { mmPerUnit })).firstElementChild!;

const all = (root: Element, sel: string) => [...root.querySelectorAll(sel)];

function withLayers(page: Page, ...layers: Page['layers']): Page {
  return { ...page, layers };
}

function bare(): Page {
  const p = samplePage();
  return withLayers({ ...p, sheetTab: null, titleBlock: { ...p.titleBlock, legendRect: null } });
}

describe('page placement and export frame', () => {
  it('puts world (5000, 2000) at sheet (60, 30) at 1:100 with 10 mm margins, clipped to the drawing area', () => {
    const page = withLayers(bare(), {
      id: 'l',
      name: 'L',
      visible: true,
      locked: false,
      entities: [line(pts(5000, 2000, 90000, 2000), { id: 'a' })],
    });
    const root = svgOf(sheet(page));
    const world = root.querySelector('g[clip-path] > g')!;
    expect(world.getAttribute('transform')).toBe('translate(10 10) scale(0.01)');
    const clip = root.querySelector('clipPath#area-sample rect')!;
    expect(['x', 'y', 'width', 'height'].map((k) => clip.getAttribute(k))).toEqual([
      '10',
      '10',
      '400',
      '277',
    ]);
    expect(root.querySelector('g[clip-path]')!.getAttribute('clip-path')).toBe('url(#area-sample)');
  });

  it('reports an A3 landscape page as 420 × 297 mm with the matching svg frame', () => {
    const out = pageToSvg(samplePage(), {});
    expect([out.widthMm, out.heightMm]).toEqual([420, 297]);
    expect(out.svg.startsWith('<?xml version="1.0" encoding="UTF-8"?>\n<svg ')).toBe(true);
    expect(out.svg.endsWith('</svg>')).toBe(true);
    expect(out.svg.match(/<svg[\s>]/g)).toHaveLength(1);
    const root = xml(out.svg).documentElement;
    expect(root.getAttribute('width')).toBe('420mm');
    expect(root.getAttribute('height')).toBe('297mm');
    expect(root.getAttribute('viewBox')).toBe('0 0 420 297');
    expect(root.namespaceURI).toBe('http://www.w3.org/2000/svg');
  });

  it('leaves the screen aids out of the export', () => {
    const page = samplePage();
    const trace = { page: { ...page, layers: [{ ...page.layers[1], id: 'traced' }] }, opacity: 0.35 };
    const screen = svgOf(sheet(page, { trace }));
    const exported = xml(pageToSvg(page).svg).documentElement;
    expect(screen.querySelector('rect[stroke-dasharray="2 1"]')).not.toBeNull();
    expect(screen.querySelector('filter')).not.toBeNull();
    expect(exported.querySelector('rect[stroke-dasharray="2 1"]')).toBeNull();
    expect(exported.querySelector('filter')).toBeNull();
    expect(exported.querySelector('svg > rect')!.getAttribute('stroke')).toBe('none');
  });

  it('draws locked layers and leaves hidden ones out entirely', () => {
    const root = xml(pageToSvg(samplePage()).svg).documentElement;
    const names = all(root, 'g[data-layer]').map((g) => g.getAttribute('data-layer'));
    expect(names).toEqual(['Hintergrund', 'Grundriss']);
    expect(root.innerHTML).not.toContain('Ausgeblendet');
  });

  it('draws legend, title block and sheet tab over the drawing, in this order', () => {
    const root = xml(pageToSvg(samplePage()).svg).documentElement;
    const labels = all(root, '[aria-label]').map((g) => g.getAttribute('aria-label'));
    expect(labels).toEqual(['Legende', 'Schriftfeld', 'Blattreiter']);
  });

  it('keeps a long title-block value inside its cell: smaller, and cut at the cell edge', () => {
    const p = samplePage();
    const [first] = p.titleBlock.fields;
    const long = 'Sehr lange Adresse '.repeat(11);
    const page: Page = {
      ...p,
      titleBlock: {
        ...p.titleBlock,
        title: { ...p.titleBlock.title, value: long },
        fields: [
          { ...first, value: long },
          ...p.titleBlock.fields.slice(1).map((f) => ({ ...f, value: 'kurz' })),
        ],
      },
    };
    const root = xml(pageToSvg(page).svg).documentElement;
    const block = root.querySelector('[aria-label="Schriftfeld"]')!;
    const valueOf = (text: string) =>
      all(block, 'text')
        .filter((t) => t.textContent === text)
        .map((t) => t.closest('g[clip-path]')!);
    const [titleClip, fieldClip] = valueOf(long);
    const clipRect = (g: Element) => {
      const id = /^url\(#(.+)\)$/.exec(g.getAttribute('clip-path')!)![1];
      const r = root.querySelector(`clipPath[id="${id}"] rect`)!;
      return ['x', 'y', 'width', 'height'].map((k) => Number(r.getAttribute(k)));
    };
    const { rect: tr } = page.titleBlock.title;
    expect(clipRect(titleClip)).toEqual([tr.x, tr.y, tr.w, tr.h]);
    expect(clipRect(fieldClip)).toEqual([first.rect.x, first.rect.y, first.rect.w, first.rect.h]);
    const size = (g: Element) => Number(g.querySelector('text:last-of-type')!.getAttribute('font-size'));
    expect(size(fieldClip)).toBe(first.fontSize * 0.5);
    expect(size(valueOf('kurz')[0])).toBe(p.titleBlock.fields[1].fontSize);
    // Every clip of the picture has an id of its own.
    const ids = all(root, 'clipPath').map((c) => c.getAttribute('id'));
    expect(new Set(ids).size).toBe(ids.length);
  });

  it('hands the ids being moved only to the layers that hold them', () => {
    const page = samplePage();
    const root = svgOf(sheet(page, { hiddenIds: new Set(['w1']) }));
    expect(root.querySelector('polyline[stroke-width="300"]')).toBeNull();
    expect(root.querySelector('polyline[stroke-width="175"]')).not.toBeNull();
  });
});

describe('what the export leaves out', () => {
  const inside = line(pts(1000, 1000, 2000, 1000), { id: 'in' });
  // Reaches in from the left of the drawing area, and lies wholly beyond its right edge.
  const across = line(pts(-5000, 500, 100, 500), { id: 'across' });
  const beyond = line(pts(41000, 500, 45000, 500), { id: 'beyond' });
  const far = { type: 'text' as const, id: 'far', position: pt(0, 60000), text: 'Außerhalb', size: 300 };

  it.each([
    ['a small layer', 3],
    ['a layer of merged lines', MERGE_THRESHOLD],
  ])('entities wholly outside the drawing area, from %s', (_, n) => {
    const filler = Array.from({ length: n - 3 }, (_, i) =>
      line(pts(3000, 3000 + i, 4000, 3000 + i), { id: `f${i}` }),
    );
    const page = withLayers(bare(), {
      id: 'l',
      name: 'L',
      visible: true,
      locked: false,
      entities: [inside, across, beyond, far, ...filler],
    });
    const out = pageToSvg(page).svg;
    expect(out).toContain('1000');
    expect(out).toContain('-5000');
    expect(out).not.toContain('41000');
    expect(out).not.toContain('Außerhalb');
    // The screen draws them all.
    expect(sheet(page)).toContain('41000');
  });

  it('splits the path of a pen whose lines run to megabytes, keeping every line', () => {
    const es = Array.from({ length: 60000 }, (_, i) =>
      line(pts(1000 + (i % 300) * 100.123456789, 1000 + Math.floor(i / 300) * 100.987654321, 1200, 1500), {
        id: `l${i}`,
      }),
    );
    const page = withLayers(bare(), { id: 'l', name: 'L', visible: true, locked: false, entities: es });
    const root = xml(pageToSvg(page).svg).documentElement;
    const ds = all(root, 'g[data-layer] path').map((p) => p.getAttribute('d')!);
    expect(ds.length).toBeGreaterThan(1);
    expect(Math.max(...ds.map((d) => d.length))).toBeLessThanOrEqual(MAX_PATH_DATA);
    expect(ds.join('').split('M').length - 1).toBe(es.length);
  });
});

describe('pens', () => {
  it.each([
    ['hairline at 1:200', { width: 0 }, 200, { 'stroke-width': '36', 'stroke-linecap': 'butt' }],
    ['dotted', { dash: 'dotted' as const }, 100, { 'stroke-dasharray': '40 100', 'stroke-linecap': 'round' }],
    ['dash-dot', { dash: 'dashDot' as const }, 100, { 'stroke-dasharray': '300 100 40 100' }],
    ['dashed', { dash: 'dashed' as const }, 50, { 'stroke-dasharray': '150 75' }],
    ['open with fill', { fill: '#ff0000' }, 100, { fill: 'none', 'fill-opacity': null }],
    ['closed with fill', { closed: true, fill: '#ff0000' }, 100, { fill: '#ff0000', 'fill-opacity': '0.5' }],
  ])('%s', (_, over, ratio, expected) => {
    const el = shape(line(pts(0, 0, 10, 0), over), ratio);
    for (const [k, v] of Object.entries(expected)) expect(el.getAttribute(k)).toBe(v);
    expect(el.getAttribute('stroke-linejoin')).toBe('round');
  });

  it('uses a polygon for closed lines and a polyline for open ones', () => {
    expect(shape(line(pts(0, 0, 10, 0, 10, 10), { closed: true })).tagName).toBe('polygon');
    expect(shape(line(pts(0, 0, 10, 0))).tagName).toBe('polyline');
  });
});

describe('entities', () => {
  it('draws walls with their thickness, mitre joins and square caps', () => {
    const el = shape(wall(pts(0, 0, 1000, 0), 240));
    expect(el.getAttribute('stroke-width')).toBe('240');
    expect(el.getAttribute('stroke-linejoin')).toBe('miter');
    expect(el.getAttribute('stroke-linecap')).toBe('square');
  });

  it('draws an escape route as the green dashed band with the arrow marker', () => {
    const el = shape({ type: 'escapeRoute', id: 'r', points: pts(0, 0, 1000, 0) }, 50);
    expect(el.getAttribute('stroke')).toBe('#16a34a');
    expect(el.getAttribute('stroke-width')).toBe('60');
    expect(el.getAttribute('stroke-dasharray')).toBe('200 75');
    expect(el.getAttribute('marker-end')).toBe('url(#arrow)');
  });

  it('draws an area without holes as a polygon and with a hole as an even-odd path', () => {
    const outer = pts(0, 0, 100, 0, 100, 100);
    expect(shape(area(outer, { holes: [] })).tagName).toBe('polygon');
    const el = shape(area(outer, { holes: [pts(10, 10, 20, 10, 20, 20)] }));
    expect(el.tagName).toBe('path');
    expect(el.getAttribute('fill-rule')).toBe('evenodd');
    expect(el.getAttribute('d')).toBe('M0,0 L100,0 L100,100 Z M10,10 L20,10 L20,20 Z');
    expect(el.getAttribute('fill-opacity')).toBe('0.35');
  });

  it('splits text at line feeds and keeps empty lines with a no-break space', () => {
    const el = shape({ type: 'text', id: 't', position: pt(5, 6), text: 'a\n\nb', size: 10 });
    const spans = all(el, 'tspan');
    expect(spans.map((s) => s.textContent)).toEqual(['a', '\u00a0', 'b']);
    expect(spans.map((s) => s.getAttribute('dy'))).toEqual(['0', '12', '12']);
    expect(spans.every((s) => s.getAttribute('x') === '5')).toBe(true);
    expect(el.getAttribute('font-family')).toBe('Segoe UI, sans-serif');
  });

  it.each([
    ['full turn without rotation', 0, 360, 0, 'ellipse', null],
    ['full turn rotated', 0, 360, 30, 'ellipse', 'rotate(30 0 0)'],
    ['arc of 359 degrees', 0, 359, 0, 'polyline', null],
  ])('ellipse: %s', (_, startAngle, endAngle, rotation, tag, transform) => {
    const el = shape({
      type: 'ellipse',
      id: 'e',
      center: pt(0, 0),
      rx: 10,
      ry: 5,
      rotation,
      startAngle,
      endAngle,
      stroke: '#000',
      width: 0.25,
      fill: '#ff0000',
    });
    expect(el.tagName).toBe(tag);
    expect(el.getAttribute('transform')).toBe(transform);
    expect(el.getAttribute('fill')).toBe(tag === 'ellipse' ? '#ff0000' : 'none');
  });

  it.each([
    ['door', opening()],
    ['stair', stair()],
    ['scale bar', scaleBar()],
    ['fire grid', fireGrid()],
    ['dimension', dimension(pts(0, 0, 2500, 0))],
  ])('draws the kernel parts of a %s in their order', (_, e) => {
    const parts = fachParts(e, 50, 1000);
    const g = svgOf(entitySvg(e, 50)).firstElementChild!;
    const kids = [...g.children];
    expect(kids).toHaveLength(parts.length);
    parts.forEach((p, i) => {
      const el = kids[i];
      if (p.kind === 'mask') {
        expect([el.tagName, el.getAttribute('fill'), el.getAttribute('stroke')]).toEqual([
          'polygon',
          '#ffffff',
          'none',
        ]);
      } else if (p.kind === 'poly') {
        expect(el.tagName).toBe(p.closed ? 'polygon' : 'polyline');
        expect(el.getAttribute('stroke-width')).toBe(String(p.width));
        expect(el.getAttribute('stroke-linejoin')).toBe('round');
        expect(el.getAttribute('fill')).toBe(p.fill ?? 'none');
      } else {
        expect([el.tagName, el.textContent, el.getAttribute('text-anchor')]).toEqual([
          'text',
          p.text,
          p.anchor,
        ]);
        expect(el.getAttribute('font-weight')).toBe(p.bold ? '700' : '400');
        expect(el.getAttribute('transform')).toBe(
          p.rotation ? `rotate(${p.rotation} ${p.position.x} ${p.position.y})` : null,
        );
      }
    });
  });

  it('shows a dimension inside a group with the same value as outside it', () => {
    const d = dimension(pts(0, 0, 2500, 0));
    const text = (e: Entity) =>
      svgOf(entitySvg(e, 100, { mmPerUnit: 10 })).querySelector('text')!.textContent;
    expect(text({ type: 'group', id: 'g', children: [d] })).toBe(text(d));
    expect(text(d)).toContain('250');
  });

  it('draws an underlay whose asset is missing or not a picture as the pale red box', () => {
    const u: Entity = {
      type: 'underlay',
      id: 'u',
      assetId: 'img',
      rect: { x: 0, y: 0, w: 10, h: 10 },
      opacity: 0.6,
    };
    expect(shape(u).getAttribute('fill')).toBe('#fee2e2');
    const html = { img: { mime: 'text/html', data: 'PHNjcmlwdD4=' } };
    expect(svgOf(entitySvg(u, 100, { assets: html })).querySelector('image')).toBeNull();
    const png = { img: { mime: 'image/png', data: 'iVBORw0KGgo=' } };
    const img = svgOf(entitySvg(u, 100, { assets: png })).querySelector('image')!;
    expect(img.getAttribute('href')).toBe('data:image/png;base64,iVBORw0KGgo=');
    expect(img.getAttribute('opacity')).toBe('0.6');
    expect(img.getAttribute('preserveAspectRatio')).toBe('none');
  });

  it('draws a ghost at half opacity', () => {
    const el = svgOf(entitySvg(line(pts(0, 0, 1, 1)), 1, { ghost: true })).firstElementChild!;
    expect(el.getAttribute('opacity')).toBe('0.5');
  });

  it('draws nothing of groups nested deeper than a plan may hold', () => {
    let e: Entity = line(pts(0, 0, 1, 1), { id: 'deep' });
    for (let i = 0; i < 200; i++) e = { type: 'group', id: `g${i}`, children: [e] };
    const root = svgOf(entitySvg(e, 1));
    expect(root.querySelector('polyline')).toBeNull();
    expect(root.querySelectorAll('g').length).toBe(128);
  });
});

describe('merge rule', () => {
  const layerOf = (entities: Entity[]) => ({ id: 'l', name: 'DWG', visible: true, locked: false, entities });
  const lines = (n: number, pen = {}) =>
    Array.from({ length: n }, (_, i) => line(pts(0, i, 10, i), { id: `l${i}`, ...pen }));

  it.each([
    [MERGE_THRESHOLD - 1, MERGE_THRESHOLD - 1, 0],
    [MERGE_THRESHOLD, 0, 2],
  ])('a layer of %i unfilled lines yields %i polylines and %i paths', (n, polylines, paths) => {
    const es = [...lines(n - 1), line(pts(0, 0, 5, 5), { id: 'red', stroke: '#ff0000' })];
    const root = svgOf(layerSvg(layerOf(es), 100));
    expect(root.querySelectorAll('polyline')).toHaveLength(polylines);
    expect(root.querySelectorAll('path')).toHaveLength(paths);
  });

  it('keeps closed filled lines, texts and one-point lines separate, after all merged paths', () => {
    const filled = line(pts(0, 0, 1, 0, 1, 1), { id: 'f', closed: true, fill: '#00ff00' });
    const text: Entity = { type: 'text', id: 't', position: pt(0, 0), text: 'x', size: 1 };
    const dot = line([pt(0, 0)], { id: 'p' });
    const es = [filled, ...lines(250), text, dot, ...lines(250)];
    const { merged, rest } = mergeLines(es, 100);
    expect(merged).toHaveLength(1);
    expect(rest.map((e) => e.id)).toEqual(['f', 't', 'p']);
    const kids = [...svgOf(layerSvg(layerOf(es), 100)).firstElementChild!.children];
    expect(kids.map((k) => k.tagName)).toEqual(['path', 'polygon', 'text', 'polyline']);
  });

  it('writes one path per pen with plain numbers, close commands and no fill', () => {
    const es = [
      line(pts(0, 0, 10, 0), { id: 'a' }),
      line(pts(1, 1, 2, 2, 3, 1), { id: 'b', closed: true }),
      line(pts(5, 5, 6, 6), { id: 'c', dash: 'solid' }),
      line(pts(7, 7, 8, 8), { id: 'd', dash: 'dashed' }),
    ];
    const { merged } = mergeLines(es, 100, new Set(['c']));
    expect(merged.map(dOf)).toEqual(['M0 0L10 0M1 1L2 2L3 1Z', 'M7 7L8 8']);
  });

  it('joins a line to its pen when lines of other pens came between', () => {
    const es = [
      line(pts(0, 0, 1, 0), { id: 'a' }),
      line(pts(2, 0, 3, 0), { id: 'b', dash: 'dashed' }),
      line(pts(4, 0, 5, 0), { id: 'c', width: 0.7 }),
      line(pts(6, 0, 7, 0), { id: 'd' }),
    ];
    const { merged } = mergeLines(es, 100);
    const pen = (m: MergedLines) => m.key.split('|');
    expect(merged.map((m) => [pen(m)[2], Number(pen(m)[1]), dOf(m)])).toEqual([
      ['solid', 0.35, 'M0 0L1 0M6 0L7 0'],
      ['dashed', 0.35, 'M2 0L3 0'],
      ['solid', 0.7, 'M4 0L5 0'],
    ]);
  });
});

describe('legend box', () => {
  const rect = (w: number, h: number) => ({ x: 0, y: 0, w, h });
  const items = (n: number): LegendItem[] =>
    Array.from({ length: n }, (_, i) => ({ kind: 'area', color: `#00000${i % 10}`, label: `F${i}` }));
  const pageWith = (list: LegendItem[], extra: { columns?: number } = {}) => {
    const p = bare();
    return { ...p, titleBlock: { ...p.titleBlock, legend: { auto: false, items: list, ...extra } } };
  };
  const labels = (root: Element) => all(root, 'g[aria-label="Legende"] > g > text').map((t) => t.textContent);
  const note = (root: Element) => root.querySelector('text[text-anchor="end"]')?.textContent ?? null;
  // Row height at the default size: 1.9 × 2.6 + 0.8 × 2.6.
  const row = 2.7 * 2.6;

  it('counts every item in the note when not even one row fits', () => {
    const root = svgOf(opsToSvg([legendOps(rect(60, 9 + row - 0.01), pageWith(items(3)))]));
    expect(labels(root)).toEqual([]);
    expect(note(root)).toBe('+ 3 weitere');
  });

  it('fills two rows of 2.5 row heights, row by row, and counts the rest', () => {
    const root = svgOf(opsToSvg([legendOps(rect(130, 9 + 2.5 * row), pageWith(items(5)))]));
    expect(labels(root)).toEqual(['F0', 'F1', 'F2', 'F3']);
    expect(note(root)).toBe('+ 1 weitere');
    const firstRects = all(root, 'g[aria-label="Legende"] > g > rect').map((r) => r.getAttribute('x'));
    expect(firstRects.slice(0, 2)).toEqual(['3', '68']);
  });

  it.each([
    [undefined, 2],
    [0, 1],
    [3, 3],
  ])('columns %s on a 130 mm box give %i columns', (columns, expected) => {
    const root = svgOf(opsToSvg([legendOps(rect(130, 100), pageWith(items(6), { columns }))]));
    const xs = new Set(all(root, 'g[aria-label="Legende"] > g > rect').map((r) => r.getAttribute('x')));
    expect(xs.size).toBe(expected);
  });

  it('shows the hint when empty', () => {
    const root = svgOf(opsToSvg([legendOps(rect(100, 50), pageWith([]))]));
    expect(root.textContent).toContain('Wird aus den eingefügten Symbolen erzeugt.');
  });

  it('draws the legend signs of every kind', () => {
    const list: LegendItem[] = [
      { kind: 'escapeRoute', label: 'Fluchtweg' },
      { kind: 'line', color: '#dc2626', dash: 'dashed', label: 'L' },
      { kind: 'symbol', symbolId: 'exit', label: 'N' },
    ];
    const root = svgOf(svgDefs() + opsToSvg([legendOps(rect(100, 60), pageWith(list))]));
    const [route, dashed] = all(root, 'line');
    expect(route.getAttribute('marker-end')).toBe('url(#arrow-legend)');
    expect(dashed.getAttribute('stroke-dasharray')).toBe('1.5 0.75');
    expect(root.querySelector('marker#arrow-legend')!.getAttribute('markerWidth')).toBe('2.5');
  });
});

describe('sheet tab', () => {
  it.each([
    [
      'two characters, right edge, offset beyond the end',
      'EG',
      'right' as const,
      1000,
      { x: 411, y: 277, w: 9, h: 20 },
    ],
    ['long text on the top edge', 'Treppenhaus', 'top' as const, 30, { x: 30, y: 0, w: 52, h: 9 }],
    ['negative offset on the left edge', 'A', 'left' as const, -5, { x: 0, y: 0, w: 9, h: 20 }],
    ['bottom edge', 'OG', 'bottom' as const, 10, { x: 10, y: 288, w: 20, h: 9 }],
  ])('%s', (_, text, edge, offset, expected) => {
    expect(sheetTabRect({ text, edge, offset, color: '#000' }, 420, 297)).toEqual(expected);
  });

  it('draws no tab for an empty text and turns upright tabs to read upwards', () => {
    const p = samplePage();
    const none = svgOf(sheet({ ...p, sheetTab: { ...p.sheetTab!, text: '' } }));
    expect(none.querySelector('[aria-label="Blattreiter"]')).toBeNull();
    const tab = svgOf(sheet(p)).querySelector('[aria-label="Blattreiter"] text')!;
    expect(tab.getAttribute('transform')).toMatch(/^rotate\(-90 /);
  });
});

describe('outside input cannot change the markup', () => {
  const evil = '</text><script>alert(1)</script><text>\u0001\u0007';
  function craftedPage(): Page {
    const p = samplePage();
    return {
      ...p,
      id: 'x") onload="alert(1)',
      sheetTab: { text: evil, edge: 'top', offset: 0, color: 'url(https://example.invalid/x)' },
      titleBlock: {
        ...p.titleBlock,
        title: { ...p.titleBlock.title, value: evil },
        logo: { kind: 'dataUri', dataUri: 'data:text/html;base64,PHNjcmlwdD4=' },
        legendLanguages: ['constructor', evil],
      },
      layers: [
        {
          id: 'l',
          name: '"><script>alert(1)</script>',
          visible: true,
          locked: false,
          entities: [
            { type: 'text', id: 't', position: pt(0, 0), text: evil, size: 300 },
            { type: 'area', id: 'a', points: pts(0, 0, 10, 0, 10, 10), fill: 'red;} * { fill: url(#x)' },
            line(pts(0, 0, 1, 1), { id: 'l', stroke: 'url(http://example.invalid/p)' }),
            { type: 'symbol', id: 's', symbolId: evil, position: pt(0, 0), size: 10, rotation: 0 },
          ],
        },
      ],
    };
  }

  it('parses as XML without script elements, foreign links or control characters', () => {
    const out = pageToSvg(craftedPage(), {}).svg;
    const doc = xml(out);
    expect(doc.getElementsByTagName('script')).toHaveLength(0);
    expect(out).not.toMatch(/url\((?!#)/);
    expect(out).not.toContain('data:text/html');
    // eslint-disable-next-line no-control-regex
    expect(out).not.toMatch(/[\u0001\u0007]/);
    expect(doc.documentElement.textContent).toContain('<script>alert(1)</script>');
    expect(doc.querySelector('clipPath')!.getAttribute('id')).toBe('area-x___onload__alert_1_');
    expect(doc.querySelector('[aria-label="Legende"] text')!.textContent).toContain('constructor / ');
  });
});
