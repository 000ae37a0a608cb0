import type { Entity, NewPlanDraft, Page, PlanDocument } from '@/app/types';

export type LineEntity = Extract<Entity, { type: 'line' }>;

export function line(id: string, x = 0): LineEntity {
  return {
    type: 'line',
    id,
    points: [
      { x, y: 0 },
      { x: x + 1000, y: 0 },
    ],
    closed: false,
    stroke: '#1f2937',
    width: 0.35,
  };
}

export function page(id: string, entities: Entity[] = []): Page {
  const rect = { x: 0, y: 0, w: 10, h: 10 };
  return {
    id,
    name: `Seite ${id}`,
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
      rect,
      title: { key: 'title', label: 'Titel', value: '', rect, fontSize: 5 },
      fields: [],
      logoRect: rect,
      logo: { kind: 'placeholder' },
      legendRect: null,
      legendLanguages: ['de'],
    },
    layers: [{ id: `${id}-l1`, name: 'Grundriss', visible: true, locked: false, entities }],
    view: { x: 0, y: 0, w: 420, h: 297 },
  };
}

export function planDoc(title = 'EG', pages: Page[] = [page('p1', [line('e1')]), page('p2')]): PlanDocument {
  return {
    schemaVersion: 1,
    meta: { title, created: '2026-01-01T00:00:00Z', modified: '2026-01-01T00:00:00Z', appVersion: '0.11.0' },
    pages,
  };
}

export function draft(): NewPlanDraft {
  return {
    planType: 'escape-rescue',
    sheet: { format: 'A3', orientation: 'landscape', margins: { top: 10, right: 10, bottom: 10, left: 10 } },
    scale: { ratio: 100 },
    units: { length: 'm', angle: 'deg' },
    titleBlock: { templateId: null, logo: { kind: 'placeholder' }, fields: {}, legendLanguages: ['de'] },
  };
}
