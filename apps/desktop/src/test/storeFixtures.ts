import type { Entity, Layer, Page, PlanDocument } from '@/app/types';
import { initialDocumentState, useDocumentStore } from '@/app/store/documentStore';
import { line, page, planDoc } from './fixtures';

export const st = () => useDocumentStore.getState();

export function layer(id: string, name: string, entities: Entity[] = [], flags: Partial<Layer> = {}): Layer {
  return { id, name, visible: true, locked: false, entities, ...flags };
}

/** A page with the given layers in place of the fixture's single one. */
export function pageWith(id: string, layers: Layer[]): Page {
  return { ...page(id), layers };
}

export function rect(id: string, x: number, y: number, w: number, h: number): Entity {
  return {
    type: 'line',
    id,
    points: [
      { x, y },
      { x: x + w, y },
      { x: x + w, y: y + h },
      { x, y: y + h },
    ],
    closed: true,
    stroke: '#1f2937',
    width: 0.35,
  };
}

/** Loads a fresh store with one document; answers it. */
export function open(pages: Page[] = [page('p1', [line('e1')]), page('p2')]): PlanDocument {
  useDocumentStore.setState(initialDocumentState());
  const doc = planDoc('EG', pages);
  st().load(doc, '/plans/EG.skplan');
  return doc;
}

export const current = () => st().doc!.pages[st().pageIndex];
export const ids = (l: Layer) => l.entities.map((e) => e.id);
