// Commands that serve the plan as a document: the fire-order notice above the title block, the sheet
// tab of the page, and the search for duplicate lines.

import type { Entity, Page, SheetEdge } from '@/app/types';
import { currentPage, useDocumentStore } from '@/app/store/documentStore';
import { findDuplicateLines } from '@/lib/geometry';
import { drawingArea, newId } from '@/lib/sheet';
import type { EditContext } from './editCommands';

export interface FireOrderSection {
  title: string;
  color: string;
  lines: string[];
}

export const FIRE_ORDER_SECTIONS: readonly FireOrderSection[] = [
  {
    title: 'Brände verhüten',
    color: '#b91c1c',
    lines: [
      'Rauchen und offenes Feuer verboten',
      'Elektrische Geräte nach Gebrauch ausschalten',
      'Brennbare Abfälle nur in geeigneten Behältern sammeln',
    ],
  },
  { title: 'Verhalten im Brandfall', color: '#b91c1c', lines: ['Ruhe bewahren'] },
  {
    title: 'Brand melden',
    color: '#b91c1c',
    lines: [
      'Brandmelder betätigen',
      'Notruf 112: Wer meldet? Was ist passiert? Wo? Wie viele Betroffene?',
      'Auf Rückfragen warten',
    ],
  },
  {
    title: 'In Sicherheit bringen',
    color: '#15803d',
    lines: [
      'Gefährdete Personen warnen und Hilflose mitnehmen',
      'Türen schließen',
      'Gekennzeichneten Fluchtwegen folgen – Aufzug nicht benutzen',
      'Sammelstelle aufsuchen und auf Anweisungen achten',
    ],
  },
  {
    title: 'Löschversuch unternehmen',
    color: '#b91c1c',
    lines: ['Feuerlöscher oder Wandhydrant benutzen', 'Sich selbst nicht in Gefahr bringen'],
  },
];

const FRAME_STROKE = '#1e293b';

export const MSG_FIRE_ORDER_LOCKED =
  'Die Brandschutzordnung konnte nicht eingefügt werden: Die Zielebene ist gesperrt.';
const HEAD_COLOR = '#b91c1c';

/** The notice as one group in the free space above the title block (and legend); null without room. */
export function buildFireOrder(page: Page, makeId: () => string = newId): Entity | null {
  const a = drawingArea(page.setup);
  const r = page.setup.scale.ratio;
  const tb = page.titleBlock;
  const bottom = Math.min(tb.rect.y, tb.legendRect ? tb.legendRect.y : Infinity) - 4;
  const height = bottom - a.y;
  if (!(height >= 80) || !(a.w >= 100)) return null;
  const world = (x: number, y: number) => ({ x: (x - a.x) * r, y: (y - a.y) * r });
  const box = (
    x: number,
    y: number,
    w: number,
    h: number,
    fill: string | null,
    stroke = FRAME_STROKE,
  ): Entity => ({
    type: 'line',
    id: makeId(),
    points: [world(x, y), world(x + w, y), world(x + w, y + h), world(x, y + h)],
    closed: true,
    stroke,
    width: fill ? 0 : 0.5,
    fill,
  });
  const text = (x: number, y: number, content: string, size: number): Entity => ({
    type: 'text',
    id: makeId(),
    position: world(x, y),
    text: content,
    size: size * r,
    rotation: 0,
  });
  const x0 = a.x;
  const w = a.w;
  const children: Entity[] = [
    box(x0, a.y, w, height, null),
    box(x0, a.y, w, 16, HEAD_COLOR, HEAD_COLOR),
    text(x0 + 4, a.y + 11, 'Brandschutzordnung', 8),
    text(x0 + w - 50, a.y + 10.5, 'nach DIN 14096 Teil A', 3.2),
  ];
  const s = Math.min(4, Math.max(2.8, (height - 20) / 40));
  const hd = 2.1 * s;
  const lh = 1.45 * s;
  let y = a.y + 20;
  for (const section of FIRE_ORDER_SECTIONS) {
    children.push(box(x0 + 4, y, w - 8, hd, section.color, section.color));
    children.push(text(x0 + 7, y + 0.72 * hd, section.title, 1.2 * s));
    y += hd + 0.9 * lh;
    children.push(text(x0 + 9, y, section.lines.map((l) => `• ${l}`).join('\n'), s));
    y += lh * section.lines.length + 2;
  }
  return { type: 'group', id: makeId(), name: 'Brandschutzordnung', category: 'Aushang', children };
}

const store = () => useDocumentStore.getState();

export function insertFireOrder(ctx: EditContext): void {
  const page = currentPage();
  if (!page) return;
  const group = buildFireOrder(page);
  if (!group) {
    ctx.notify(
      'Zu wenig Platz über dem Schriftfeld. Für die Brandschutzordnung ein A4-Hochformat-Blatt verwenden.',
      'error',
    );
    return;
  }
  store().addEntity(group);
  if (!store().selection.includes(group.id)) {
    // The layer for groups is locked: saying "eingefügt" here would report a success that did not happen.
    ctx.notify(MSG_FIRE_ORDER_LOCKED, 'error');
    return;
  }
  ctx.notify(
    'Brandschutzordnung eingefügt. Die Texte lassen sich rechts unter „Eigenschaften → Texte in der Gruppe“ anpassen.',
  );
}

const EDGES: { value: SheetEdge; label: string }[] = [
  { value: 'right', label: 'rechts' },
  { value: 'top', label: 'oben' },
  { value: 'left', label: 'links' },
  { value: 'bottom', label: 'unten' },
];

export async function editSheetTab(ctx: EditContext): Promise<void> {
  const page = currentPage();
  if (!page) return;
  const tab = page.sheetTab ?? null;
  const text = await ctx.ask({
    title: 'Blattreiter',
    label: 'Beschriftung (leer = entfernen)',
    hint: 'z. B. Meldergruppe „MG 12“ bei Laufkarten',
    defaultValue: tab?.text ?? '',
  });
  if (text === null) return;
  const index = store().pageIndex;
  const trimmed = text.trim();
  if (!trimmed) {
    store().apply((d) => {
      if (d.pages[index]) d.pages[index].sheetTab = null;
    });
    return;
  }
  const edge = await ctx.ask({
    title: 'Blattreiter',
    label: 'Blattkante',
    options: EDGES,
    defaultValue: tab?.edge ?? 'right',
  });
  if (edge === null) return;
  const known = EDGES.find((e) => e.value === edge)?.value ?? 'right';
  store().apply((d) => {
    if (!d.pages[index]) return;
    d.pages[index].sheetTab = {
      text: trimmed,
      edge: known,
      offset: tab?.offset ?? 15,
      color: tab?.color ?? '#dc2626',
    };
  });
}

export async function findDuplicates(ctx: EditContext): Promise<void> {
  const page = currentPage();
  if (!page) return;
  const entities = page.layers.filter((l) => l.visible && !l.locked).flatMap((l) => l.entities);
  const { ids, identical } = findDuplicateLines(entities);
  const n = ids.length;
  if (n === 0) {
    ctx.notify('Keine doppelten Linien gefunden.');
    return;
  }
  const covered = n - identical;
  const detail = [
    identical > 0 ? `${identical} exakt gleich` : null,
    covered > 0 ? `${covered} von längeren Linien überdeckt` : null,
  ]
    .filter((p) => p !== null)
    .join(', ');
  const one = n === 1;
  const choice = await ctx.ask({
    title: 'Doppelte Linien',
    label: `${n} doppelte ${one ? 'Linie' : 'Linien'} gefunden (${detail}). Was soll passieren?`,
    options: [
      { value: 'select', label: 'Nur markieren (zum Ansehen)' },
      { value: 'delete', label: 'Doppelte Linien löschen (Rückgängig mit Strg+Z)' },
    ],
    defaultValue: 'select',
    confirmLabel: 'Ausführen',
  });
  if (choice === 'select') {
    store().setTool('select');
    store().select(ids);
    ctx.notify(
      one
        ? `${n} doppelte Linie ist markiert. Mit Entf löschen.`
        : `${n} doppelte Linien sind markiert. Mit Entf löschen.`,
    );
  } else if (choice === 'delete') {
    store().deleteEntities(ids);
    ctx.notify(one ? `${n} doppelte Linie gelöscht.` : `${n} doppelte Linien gelöscht.`);
  }
}
