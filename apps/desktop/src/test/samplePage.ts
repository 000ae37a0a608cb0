// A furnished page of the kinds a planner draws, for renderer tests and for looking at the drawing.

import type { Entity, Page } from '@/app/types';

const P = (x: number, y: number) => ({ x, y });

export function sampleEntities(): Entity[] {
  return [
    {
      type: 'area',
      id: 'a1',
      points: [P(1000, 1000), P(9000, 1000), P(9000, 6000), P(1000, 6000)],
      fill: '#22c55e',
    },
    {
      type: 'wall',
      id: 'w1',
      points: [P(500, 500), P(20000, 500), P(20000, 13000), P(500, 13000), P(500, 500)],
      thickness: 300,
    },
    { type: 'wall', id: 'w2', points: [P(9500, 500), P(9500, 13000)], thickness: 175 },
    {
      type: 'opening',
      id: 'o1',
      kind: 'door',
      position: P(9500, 4000),
      width: 1010,
      depth: 175,
      rotation: 90,
      flipHinge: false,
      flipSwing: false,
    },
    {
      type: 'opening',
      id: 'o2',
      kind: 'window',
      position: P(5000, 500),
      width: 2000,
      depth: 300,
      rotation: 0,
      flipHinge: false,
      flipSwing: false,
    },
    {
      type: 'stair',
      id: 's1',
      kind: 'stair',
      start: P(15000, 9000),
      end: P(15000, 12500),
      width: 1200,
      steps: 12,
    },
    {
      type: 'escapeRoute',
      id: 'r1',
      points: [P(4000, 8000), P(9500, 8000), P(14000, 8000), P(14000, 11500)],
    },
    { type: 'symbol', id: 'y1', symbolId: 'exit', position: P(18500, 11500), size: 800, rotation: 0 },
    { type: 'symbol', id: 'y2', symbolId: 'extinguisher', position: P(2000, 9000), size: 800, rotation: 0 },
    { type: 'symbol', id: 'y3', symbolId: 'first-aid', position: P(12000, 2500), size: 800, rotation: 90 },
    { type: 'symbol', id: 'y4', symbolId: 'no-such-sign', position: P(16000, 2500), size: 800, rotation: 0 },
    {
      type: 'text',
      id: 't1',
      position: P(2000, 2500),
      text: 'Büro 1.01\n\nBrandabschnitt <A> & "B"',
      size: 350,
    },
    {
      type: 'line',
      id: 'l1',
      points: [P(11000, 6000), P(19000, 6000)],
      closed: false,
      stroke: '#dc2626',
      width: 0.5,
      dash: 'dashDot',
    },
    {
      type: 'ellipse',
      id: 'e1',
      center: P(16000, 4500),
      rx: 1200,
      ry: 700,
      rotation: 20,
      startAngle: 0,
      endAngle: 360,
      stroke: '#1d4ed8',
      width: 0.25,
      fill: '#93c5fd',
    },
    {
      type: 'group',
      id: 'g1',
      name: 'Tisch 120 × 80',
      category: 'Möblierung',
      children: [
        {
          type: 'line',
          id: 'g1a',
          points: [P(5000, 10000), P(6200, 10000), P(6200, 10800), P(5000, 10800)],
          closed: true,
          stroke: '#334155',
          width: 0.18,
          fill: '#fafaf9',
        },
      ],
    },
    {
      type: 'dimension',
      id: 'd1',
      kind: 'horizontal',
      points: [P(500, 13000), P(20000, 13000)],
      offset: 1200,
      textSize: 250,
      decimals: 2,
    },
    { type: 'scaleBar', id: 'sb1', position: P(1000, 15500), length: 5000, divisions: 5, height: 200 },
    {
      type: 'underlay',
      id: 'u1',
      assetId: 'missing',
      rect: { x: 21000, y: 500, w: 2000, h: 2000 },
      opacity: 0.6,
    },
  ];
}

export function samplePage(): Page {
  const tb = { x: 250, y: 227, w: 160, h: 60 };
  return {
    id: 'sample',
    name: 'EG',
    planType: 'escape-rescue',
    setup: {
      format: 'A3',
      orientation: 'landscape',
      margins: { top: 10, right: 10, bottom: 10, left: 10 },
      scale: { ratio: 100 },
      units: { length: 'm', angle: 'deg' },
    },
    titleBlock: {
      templateId: 'builtin-escape',
      rect: tb,
      title: {
        key: 'title',
        label: 'Titel',
        value: 'Flucht- und Rettungsplan EG',
        rect: { x: 290, y: 227, w: 120, h: 20 },
        fontSize: 5,
      },
      fields: [
        {
          key: 'building',
          label: 'Gebäude',
          value: 'Verwaltung Nord',
          rect: { x: 250, y: 247, w: 80, h: 10 },
          fontSize: 3,
        },
        {
          key: 'floor',
          label: 'Geschoss',
          value: 'Erdgeschoss',
          rect: { x: 330, y: 247, w: 80, h: 10 },
          fontSize: 3,
        },
        {
          key: 'date',
          label: 'Stand',
          value: '12/2026',
          rect: { x: 250, y: 257, w: 80, h: 10 },
          fontSize: 3,
        },
        {
          key: 'author',
          label: 'Planersteller',
          value: 'Muster & Partner',
          rect: { x: 330, y: 257, w: 80, h: 10 },
          fontSize: 3,
        },
      ],
      logoRect: { x: 250, y: 227, w: 40, h: 20 },
      logo: { kind: 'placeholder' },
      legendRect: { x: 250, y: 172, w: 160, h: 53 },
      legendLanguages: ['de', 'en'],
    },
    layers: [
      { id: 'l-bg', name: 'Hintergrund', visible: true, locked: false, entities: [] },
      { id: 'l-main', name: 'Grundriss', visible: true, locked: true, entities: sampleEntities() },
      {
        id: 'l-hidden',
        name: 'Ausgeblendet',
        visible: false,
        locked: false,
        entities: [
          { type: 'symbol', id: 'hz', symbolId: 'aed', position: P(3000, 3000), size: 800, rotation: 0 },
        ],
      },
    ],
    view: { x: 0, y: 0, w: 420, h: 297 },
    sheetTab: { text: 'EG', edge: 'right', offset: 20, color: '#1d4ed8' },
  };
}
