// Pages whose exported drawing is kept byte for byte in the .svg files beside this one: every entity
// kind in its variants, a layer large enough for merged lines, the sheet's parts in their variants.

import type { Entity, Page } from '@/app/types';
import { samplePage } from '@/test/samplePage';
import {
  area,
  dimension,
  ellipse,
  fireGrid,
  group,
  line,
  opening,
  pt,
  pts,
  scaleBar,
  stair,
  symbol,
  text,
  underlay,
  wall,
} from '@/lib/geometry/testing';
import { SYMBOLS } from '@/lib/symbols/catalog';

// A 2 × 2 PNG.
const PNG =
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGP4z8DAwMDAxMDAwMDAAAANHQEDasKb6QAAAABJRU5ErkJggg==';

export const GOLDEN_ASSETS = { img: { mime: 'image/png', data: PNG } };

function kinds(): Entity[] {
  return [
    area(pts(0, 0, 4000, 0, 4000, 3000, 0, 3000), {
      id: 'holes',
      fill: '#f97316',
      holes: [pts(1000, 1000, 2000, 1000, 2000, 2000), pts(2500, 500, 3500, 500, 3500, 1500)],
    }),
    area(pts(5000, 0, 7000, 0, 6000, 2000), { id: 'plain', fill: 'url(#x)', holes: [] }),
    ellipse({ id: 'arc', center: pt(9000, 1500), rx: 800, ry: 500, startAngle: 30, endAngle: 250 }),
    ellipse({ id: 'round', center: pt(11000, 1500), rx: 600, ry: 600, fill: '#fde68a', dash: 'dotted' }),
    ellipse({ id: 'turned', center: pt(13000, 1500), rx: 900, ry: 300, rotation: -35, width: 0 }),
    line(pts(0, 4000, 3000, 4500, 6000, 4000), { id: 'dash', dash: 'dashed', fill: '#ff0000' }),
    line(pts(7000, 4000, 9000, 4000, 9000, 5500), { id: 'poly', closed: true, fill: '#ff0000', width: 0 }),
    line(pts(10000, 4000, 12000, 5000, 11000, 5800), { id: 'hollow', closed: true, stroke: '#0ea5e9' }),
    line(pts(13000, 4000), { id: 'one' }),
    wall(pts(0, 7000, 6000, 7000, 6000, 9000), 240, { id: 'w' }),
    opening({ id: 'door', position: pt(3000, 7000), width: 900, depth: 240, flipSwing: true }),
    opening({ id: 'win', kind: 'window', position: pt(6000, 8000), rotation: 90, depth: 240 }),
    opening({ id: 'pass', kind: 'passage', position: pt(1000, 7000), width: 800, depth: 240 }),
    stair({ id: 'ramp', kind: 'ramp', start: pt(8000, 7000), end: pt(11000, 7000) }),
    stair({ id: 'st', start: pt(8000, 8500), end: pt(8000, 11000), steps: 7 }),
    fireGrid({ id: 'grid', origin: pt(12000, 7000), cols: 3, rows: 2 }),
    dimension(pts(0, 10000, 4000, 11000), { id: 'aligned' }),
    dimension(pts(5000, 10000, 7000, 12000), { id: 'vert', kind: 'vertical', decimals: 1 }),
    scaleBar({ id: 'bar', position: pt(0, 13000), divisions: 4 }),
    text({ id: 'turn', position: pt(8000, 12000), text: 'Treppe <2>', size: 250, rotation: 30 }),
    text({ id: 'lines', position: pt(12000, 12000), text: 'a\n\u0001b\n', size: 200 }),
    symbol({ id: 'sym', symbolId: 'fire-alarm', position: pt(15000, 2000), size: 700, rotation: 45 }),
    group(
      [
        symbol({ id: 'gs', symbolId: 'exit', position: pt(15000, 5000), size: 600 }),
        group([text({ id: 'gt', position: pt(15000, 6000), text: 'innen', size: 200 })], { id: 'gg' }),
        dimension(pts(14000, 6500, 16000, 6500), { id: 'gd' }),
      ],
      { id: 'grp' },
    ),
    underlay({ id: 'pic', rect: { x: 14000, y: 9000, w: 3000, h: 2000 }, opacity: 0.4 }),
    underlay({ id: 'gone', assetId: 'nope', rect: { x: 14000, y: 11500, w: 1000, h: 1000 } }),
  ];
}

/** 520 entities: three pens of lines among texts, filled lines, one-point lines and areas. */
function large(): Entity[] {
  const out: Entity[] = [];
  const pens = [
    { stroke: '#111827', width: 0.25 },
    { stroke: '#dc2626', width: 0.5, dash: 'dashDot' as const },
    { stroke: '#111827', width: 0.25, dash: 'solid' as const },
  ];
  for (let i = 0; i < 520; i++) {
    const x = (i % 26) * 700;
    const y = Math.floor(i / 26) * 600;
    const k = i % 10;
    if (k < 6) out.push(line(pts(x, y, x + 500, y + 300), { id: `l${i}`, ...pens[k % 3] }));
    else if (k === 6)
      out.push(line(pts(x, y, x + 400, y, x + 200, y + 400), { id: `f${i}`, closed: true, fill: '#22c55e' }));
    else if (k === 7) out.push(text({ id: `t${i}`, position: pt(x, y), text: `R${i}`, size: 150 }));
    else if (k === 8)
      out.push(area(pts(x, y, x + 600, y, x + 600, y + 500, x, y + 500), { id: `a${i}`, fill: '#3b82f6' }));
    else out.push(line(pts(x, y, x + 300, y + 300), { id: `c${i}`, closed: true }));
  }
  out.push(line(pts(0, 0), { id: 'lone' }));
  return out;
}

export function goldenPages(): Record<string, Page> {
  const sample = samplePage();
  const base = { ...sample, sheetTab: null };
  const many = SYMBOLS.slice(0, 40).map((s, i) =>
    symbol({
      id: `s${i}`,
      symbolId: s.id,
      position: pt(1000 + (i % 10) * 1500, 1000 + Math.floor(i / 10) * 1500),
      size: 900,
    }),
  );
  return {
    sample,
    kinds: {
      ...base,
      id: 'kinds page',
      setup: {
        ...base.setup,
        format: 'A4',
        orientation: 'portrait',
        scale: { ratio: 100 },
        units: { length: 'cm', angle: 'deg' },
      },
      titleBlock: {
        ...base.titleBlock,
        logo: { kind: 'dataUri', dataUri: `data:image/png;base64,${PNG}` },
        legendRect: null,
      },
      sheetTab: { text: 'Bauteil A', edge: 'top', offset: 30, color: '#0f766e' },
      layers: [{ id: 'k', name: 'Alle <Arten>', visible: true, locked: false, entities: kinds() }],
    },
    large: {
      ...base,
      id: 'large',
      sheetTab: { text: 'OG', edge: 'left', offset: -5, color: 'javascript:x' },
      layers: [
        { id: 'big', name: 'Import', visible: true, locked: false, entities: large() },
        { id: 'off', name: 'Aus', visible: false, locked: false, entities: large().slice(0, 3) },
      ],
    },
    legend: {
      ...base,
      id: 'legend',
      titleBlock: {
        ...base.titleBlock,
        legendRect: { x: 250, y: 190, w: 160, h: 35 },
        legend: { auto: true, items: [], columns: 3, textSize: 2.2 },
      },
      layers: [
        {
          id: 'signs',
          name: 'Zeichen',
          visible: true,
          locked: false,
          entities: [
            ...many,
            ...kinds().slice(0, 6),
            wall(pts(0, 0, 100, 0)),
            { type: 'escapeRoute', id: 'r', points: pts(0, 6000, 5000, 6000) },
          ],
        },
      ],
    },
  };
}
