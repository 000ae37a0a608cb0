// Plans that hold the window's drawing to the printed one: a page of every entity kind and every
// catalogue sign, and one big layer whose order decides what is seen (translucent rooms overlapping
// in both corner orders, covers over texts and signs, doors cutting walls drawn before them).

import type { Entity, Page, PlanDocument } from '@/app/types';
import { SYMBOLS } from '@/lib/symbols/catalog';
import { planDoc } from './fixtures';
import { samplePage } from './samplePage';

/** A 4 × 4 pixel PNG, for an underlay that is really drawn. */
export const PIXEL_PNG =
  'iVBORw0KGgoAAAANSUhEUgAAAAQAAAAECAIAAAAmkwkpAAAAKUlEQVR4nA3HMQEAAAzCMIRVGHIqAoFbviSR2LiYIFgcn0ptXT+T2bl52WMVQdoc98MAAAAASUVORK5CYII=';
const P = (x: number, y: number) => ({ x, y });

/** The sample page with a layer of every catalogue sign and one of the kinds it lacks. */
export function everyKindPage(): Page {
  const base = samplePage();
  const signs: Entity[] = SYMBOLS.map((s, i) => ({
    type: 'symbol',
    id: `sign-${i}`,
    symbolId: s.id,
    position: P(24500 + (i % 13) * 1180, 1000 + Math.floor(i / 13) * 1180),
    size: 1000,
    rotation: i % 7 === 3 ? 30 : 0,
  }));
  const more: Entity[] = [
    { type: 'fireGrid', id: 'fg', origin: P(1000, 17000), cell: 2000, cols: 4, rows: 3, stroke: '#b91c1c' },
    {
      type: 'area',
      id: 'holed',
      points: [P(11000, 17000), P(19000, 17000), P(19000, 23000), P(11000, 23000)],
      holes: [[P(13000, 19000), P(16000, 19000), P(16000, 21000), P(13000, 21000)]],
      fill: '#f59e0b',
    },
    {
      type: 'line',
      id: 'closed',
      points: [P(1000, 24000), P(6000, 24000), P(6000, 26500)],
      closed: true,
      stroke: '#7c3aed',
      width: 0.7,
      fill: '#ddd6fe',
      dash: 'dashed',
    },
    {
      type: 'line',
      id: 'dotted',
      points: [P(7000, 24000), P(10000, 26500)],
      closed: false,
      stroke: '#0f766e',
      width: 0,
      dash: 'dotted',
    },
    {
      type: 'ellipse',
      id: 'arc',
      center: P(21000, 20000),
      rx: 1500,
      ry: 1500,
      rotation: 0,
      startAngle: 200,
      endAngle: 340,
      stroke: '#be123c',
      width: 0.35,
    },
    { type: 'text', id: 'turned', position: P(20000, 24000), text: 'Gedreht', size: 500, rotation: -30 },
    {
      type: 'underlay',
      id: 'pic',
      assetId: 'png',
      rect: { x: 11000, y: 24000, w: 4000, h: 2500 },
      opacity: 0.8,
    },
  ];
  return {
    ...base,
    layers: [
      ...base.layers,
      { id: 'l-signs', name: 'Zeichen', visible: true, locked: false, entities: signs },
      { id: 'l-more', name: 'Weiteres', visible: true, locked: false, entities: more },
    ],
  };
}

export function everyKindPlan(): PlanDocument {
  return {
    ...planDoc('Pixelvergleich', [everyKindPage()]),
    assets: { png: { mime: 'image/png', data: PIXEL_PNG } },
  };
}

const BLUE = '#93c5fd';
const AMBER = '#fde68a';

/** A room's area, its corners walked clockwise or the other way round. */
function room(
  id: string,
  x: number,
  y: number,
  w: number,
  h: number,
  fill: string,
  clockwise: boolean,
): Entity {
  const ring = [P(x, y), P(x + w, y), P(x + w, y + h), P(x, y + h)];
  return { type: 'area', id, points: clockwise ? ring : ring.reverse(), fill };
}

/**
 * One layer of more than 600 entities on the sample sheet. On the left, rows of cells, each drawn as
 * a planner would: its room (overlapping its neighbours, 35 % filled), its walls, then the door in
 * the wall, a name, a sign and furniture lines. The left half of the cells is of one colour, the
 * right half alternates two; neighbouring rooms are walked in opposite corner orders. In the middle
 * of the sheet, where the window zooms in: a white area over a text, a dark area over a sign, a sign
 * in front of a room, and two rooms of one colour over each other in opposite corner orders.
 */
export function bigLayerPage(): Page {
  const base = samplePage();
  const out: Entity[] = [];
  const cols = 8;
  const rows = 9;
  const pitchX = 1900;
  const pitchY = 2000;
  for (let r = 0; r < rows; r++)
    for (let c = 0; c < cols; c++) {
      const n = r * cols + c;
      const x = 1000 + c * pitchX;
      const y = 1000 + r * pitchY;
      const fill = c < cols / 2 ? BLUE : n % 2 === 0 ? AMBER : BLUE;
      out.push(room(`room-${n}`, x, y, 2700, 2800, fill, (r + c) % 2 === 0));
      out.push({ type: 'wall', id: `wl-${n}`, points: [P(x, y), P(x, y + 1800)], thickness: 175 });
      out.push({ type: 'wall', id: `wt-${n}`, points: [P(x, y), P(x + 1800, y)], thickness: 115 });
      out.push({
        type: 'opening',
        id: `door-${n}`,
        kind: n % 5 === 0 ? 'doubleDoor' : n % 4 === 1 ? 'window' : 'door',
        position: P(x + 900, y),
        width: n % 5 === 0 ? 1200 : 800,
        depth: 115,
        rotation: 0,
        flipHinge: n % 2 === 1,
        flipSwing: n % 3 === 1,
      });
      out.push({
        type: 'text',
        id: `name-${n}`,
        position: P(x + 250, y + 700),
        text: `Raum ${n}`,
        size: 260,
      });
      out.push({
        type: 'symbol',
        id: `sign-${n}`,
        symbolId: ['extinguisher', 'exit-left', 'detector-smoke', 'first-aid'][n % 4],
        position: P(x + 1400, y + 1300),
        size: 500,
        rotation: 0,
      });
      for (let k = 0; k < 3; k++)
        out.push({
          type: 'line',
          id: `desk-${n}-${k}`,
          points: [
            P(x + 300 + k * 450, y + 1700),
            P(x + 600 + k * 450, y + 1700),
            P(x + 600 + k * 450, y + 2100),
          ],
          closed: false,
          stroke: k === 2 ? '#b91c1c' : '#334155',
          width: 0.25,
        });
    }
  const x0 = 18000;
  out.push({
    type: 'text',
    id: 'under-white',
    position: P(x0 + 300, 10300),
    text: 'VERDECKT WEISS',
    size: 700,
  });
  out.push(room('white', x0, 9200, 5600, 1600, '#ffffff', true));
  out.push({
    type: 'symbol',
    id: 'under-dark',
    symbolId: 'exit',
    position: P(x0 + 1100, 12000),
    size: 1400,
    rotation: 0,
  });
  out.push(room('dark', x0, 11200, 2200, 1600, '#1e293b', false));
  out.push(room('behind', x0 + 3000, 11200, 2600, 1600, '#dc2626', true));
  out.push({
    type: 'symbol',
    id: 'front',
    symbolId: 'first-aid',
    position: P(x0 + 4300, 12000),
    size: 1400,
    rotation: 0,
  });
  out.push(room('same-a', x0, 13400, 3400, 1800, AMBER, true));
  out.push(room('same-b', x0 + 1800, 13900, 3400, 1800, AMBER, false));
  out.push(room('two-a', x0 + 500, 16200, 2600, 1600, BLUE, false));
  out.push(room('two-b', x0 + 1900, 16600, 2600, 1600, AMBER, true));
  return {
    ...base,
    layers: [
      { id: 'l-bg', name: 'Hintergrund', visible: true, locked: false, entities: [] },
      { id: 'l-big', name: 'Grundriss', visible: true, locked: false, entities: out },
    ],
  };
}

export function bigLayerPlan(): PlanDocument {
  return planDoc('Große Ebene', [bigLayerPage()]);
}

/**
 * Rows of text whose lengths the window must print: three sizes at whole sheet, the middle one
 * alone in the middle of the sheet, where four times the whole sheet still shows all of it. The
 * title block and legend lie right of them.
 */
export function textsPage(): Page {
  const base = samplePage();
  const text = (id: string, x: number, y: number, size: number, words: string): Entity => ({
    type: 'text',
    id,
    position: P(x, y),
    text: words,
    size,
  });
  return {
    ...base,
    layers: [
      {
        id: 'l-texts',
        name: 'Texte',
        visible: true,
        locked: false,
        entities: [
          text('big', 2000, 4000, 1000, 'Sammelstelle Parkplatz Nord'),
          text('middle', 16000, 15000, 500, 'Flucht- und Rettungsplan'),
          text('small', 2000, 22000, 250, 'Brandschutzordnung nach DIN 14096 – Aushang im Treppenhaus'),
        ],
      },
    ],
  };
}

export function textsPlan(): PlanDocument {
  return planDoc('Textlängen', [textsPage()]);
}
