// The fields the properties panel shows for each kind of entity, each said once: its label, the key of
// the entity it reads and writes, its control and the values it takes. The panel knows nothing else
// about the kinds; a field added here shows, reads and writes without more code.

import type { Draft } from 'immer';
import type { Entity, Pen } from '@/app/types';
import { formatGerman, MAX_GROUP_DEPTH } from '@/lib/geometry';
import { ABOVE_ZERO, fromTo } from '@/shared/ui/LiveField';

type Kind = Entity['type'];
export type EntityOf<K extends Kind> = Extract<Entity, { type: K }>;
/** The keys of E that hold a V (or nothing yet). */
type KeyOf<E, V> = { [P in keyof E]-?: Exclude<E[P], undefined> extends V ? P : never }[keyof E] & string;

/** What a page lends its fields: the scale's ratio and the length unit with its size in mm. */
export interface FieldPage {
  ratio: number;
  unit: string;
  mmPerUnit: number;
}

/**
 * How a stored number is shown: as a size on the sheet at the page's scale, in the page's length
 * unit, in centimetres, in degrees, or as it is. It also names the unit behind the label.
 */
export type Shown = 'sheet' | 'length' | 'cm' | 'deg' | 'plain';

/** The typed numbers a field takes: above zero, any, or the whole numbers from lo to hi. */
export type Takes = 'aboveZero' | 'any' | readonly [lo: number, hi: number];

interface Common<E> {
  label: string | ((e: E) => string);
  /** Shown only for the entities this holds for. */
  when?: (e: E) => boolean;
}

export type FieldDef<E extends Entity> = Common<E> &
  (
    | {
        control: 'number';
        key: KeyOf<E, number>;
        shown: Shown;
        /** Above zero for sizes, any for angles and plain numbers, unless said here. */
        takes?: Takes | ((e: E) => Takes);
        /** What an optional number counts as while the entity has none. */
        missing?: number;
        step?: number;
        min?: number;
      }
    /** `optional`: an empty text stores nothing. */
    | { control: 'text'; key: KeyOf<E, string>; multiline?: boolean; optional?: boolean }
    | { control: 'select'; key: KeyOf<E, string>; options: readonly (readonly [string, string])[] }
    | { control: 'colour'; key: KeyOf<E, string> }
    /** A slider over a fraction, shown in per cent. */
    | { control: 'percent'; key: KeyOf<E, number>; lo: number; hi: number; step: number }
    /** A button that turns a yes/no of the entity over. */
    | { control: 'flip'; key: KeyOf<E, boolean> }
    /** A button that makes one edit of the entity. */
    | { control: 'action'; edit: (d: Draft<E>) => void }
    /** A button for a command of the editor on the selection; `title` is its tooltip. */
    | { control: 'command'; command: 'objectDialog' | 'ungroup'; title?: string }
    /** A line of text about the entity (the label is the text). */
    | { control: 'note'; muted?: boolean }
    /** The pen of the entity, or of the first line or circle in it (none: no field); set on the selection. */
    | { control: 'pen'; pen: (e: E) => Pen | null }
    /** The material for the bill of quantities, set on the whole selection. */
    | { control: 'material' }
    /** The texts inside a group, each as its own field. */
    | { control: 'groupTexts' }
  );

type Tables = { readonly [K in Kind]: readonly FieldDef<EntityOf<K>>[] };

const objectDialog: FieldDef<Entity> = {
  control: 'command',
  command: 'objectDialog',
  label: 'Objekt ändern …',
  title: 'Benennung, Legendentexte, Nr., Norm, Status, Ebene und Sperren (auch per Doppelklick)',
};
const material = { control: 'material', label: 'Material (Auswertung)' } as const;
const ownPen = { control: 'pen', label: 'Stift & Füllung', pen: (e: Pen) => e } as const;
const rotation = { control: 'number', key: 'rotation', label: 'Drehung', shown: 'deg', step: 15 } as const;

export const FIELDS: Tables = {
  wall: [{ control: 'number', key: 'thickness', label: 'Wandstärke', shown: 'cm' }, material],
  escapeRoute: [material],
  area: [material, { control: 'colour', key: 'fill', label: 'Farbe' }],
  text: [
    { control: 'text', key: 'text', label: 'Text', multiline: true },
    { control: 'number', key: 'size', label: 'Größe', shown: 'sheet', min: 1, step: 0.5 },
    { ...rotation, missing: 0 },
  ],
  symbol: [
    objectDialog,
    { control: 'number', key: 'size', label: 'Größe', shown: 'sheet', min: 2 },
    rotation,
  ],
  line: [ownPen, material],
  ellipse: [
    { control: 'number', key: 'rx', label: 'Radius X', shown: 'length' },
    { control: 'number', key: 'ry', label: 'Radius Y', shown: 'length' },
    ownPen,
    material,
  ],
  group: [
    objectDialog,
    { control: 'text', key: 'name', label: 'Name', optional: true },
    { control: 'text', key: 'category', label: 'Kategorie', optional: true },
    { control: 'groupTexts', label: 'Texte in der Gruppe' },
    { control: 'note', label: (e) => `${e.children.length} Objekte in der Gruppe.` },
    {
      control: 'pen',
      label: 'Stift (Linien und Kreise der Gruppe)',
      pen: (e) => firstPenEntity(e.children),
    },
    { control: 'command', command: 'ungroup', label: 'Gruppierung aufheben' },
  ],
  underlay: [
    { control: 'percent', key: 'opacity', label: 'Deckkraft', lo: 10, hi: 100, step: 5 },
    {
      control: 'note',
      muted: true,
      label: (e) =>
        `Größe: ${metres(e.rect.w)} × ${metres(e.rect.h)} m. Mit „Einmessen“ (E) den Maßstab ` +
        'korrigieren, danach die Ebene „Hintergrund“ sperren.',
    },
  ],
  opening: [
    {
      control: 'select',
      key: 'kind',
      label: 'Art',
      options: [
        ['door', 'Tür'],
        ['doubleDoor', 'Doppeltür'],
        ['window', 'Fenster'],
        ['passage', 'Durchbruch'],
      ],
    },
    { control: 'number', key: 'width', label: 'Breite', shown: 'length' },
    { control: 'number', key: 'depth', label: 'Wanddicke', shown: 'length' },
    { control: 'flip', key: 'flipHinge', label: 'Anschlag wechseln', when: (e) => e.kind === 'door' },
    {
      control: 'flip',
      key: 'flipSwing',
      label: 'Aufschlagseite wechseln',
      when: (e) => e.kind === 'door' || e.kind === 'doubleDoor',
    },
  ],
  stair: [
    {
      control: 'select',
      key: 'kind',
      label: 'Art',
      options: [
        ['stair', 'Treppe'],
        ['ramp', 'Rampe'],
      ],
    },
    { control: 'number', key: 'width', label: 'Laufbreite', shown: 'length' },
    {
      control: 'number',
      key: 'steps',
      label: 'Stufen',
      shown: 'plain',
      takes: [2, 60],
      when: (e) => e.kind === 'stair',
    },
    {
      control: 'action',
      label: 'Laufrichtung umkehren',
      edit: (d) => {
        [d.start, d.end] = [d.end, d.start];
      },
    },
  ],
  scaleBar: [
    { control: 'number', key: 'length', label: 'Länge', shown: 'length' },
    { control: 'number', key: 'divisions', label: 'Teilungen', shown: 'plain', takes: [1, 20] },
  ],
  fireGrid: [
    { control: 'number', key: 'cell', label: 'Weite', shown: 'length' },
    { control: 'number', key: 'cols', label: 'Spalten', shown: 'plain', takes: [1, 52] },
    { control: 'number', key: 'rows', label: 'Zeilen', shown: 'plain', takes: [1, 99] },
    { control: 'colour', key: 'stroke', label: 'Farbe' },
    {
      control: 'note',
      muted: true,
      label: 'Nullpunkt = linke obere Ecke; zum Verschieben das Raster ziehen.',
    },
  ],
  dimension: [
    {
      control: 'note',
      label: (e) =>
        e.kind === 'angle'
          ? 'Winkelbemaßung'
          : e.points.length > 2
            ? `Kettenbemaßung mit ${e.points.length - 1} Maßen`
            : 'Bemaßung',
    },
    {
      control: 'number',
      key: 'offset',
      label: (e) => (e.kind === 'angle' ? 'Radius' : 'Abstand Maßlinie'),
      shown: 'length',
      takes: (e) => (e.kind === 'angle' ? 'aboveZero' : 'any'),
    },
    {
      control: 'number',
      key: 'decimals',
      label: 'Nachkommastellen',
      shown: 'plain',
      takes: [0, 4],
      missing: 2,
    },
    { control: 'number', key: 'textSize', label: 'Schrifthöhe', shown: 'sheet', min: 1, step: 0.5 },
  ],
};

/** A field of the entity's own kind, typed for any entity. */
export type EntityField = FieldDef<Entity>;

/** The fields of the entity's kind, in the order the panel shows them. */
export function fieldsOf(e: Entity): readonly EntityField[] {
  // Each table holds the fields of its own kind, and it is only read for entities of that kind.
  return FIELDS[e.type] as unknown as readonly EntityField[];
}

const UNIT_SUFFIX: Readonly<Record<Exclude<Shown, 'length'>, string>> = {
  sheet: ' (Blatt-mm)',
  cm: ' (cm)',
  deg: ' (°)',
  plain: '',
};

/** The field's label as shown; a number's label names its unit. */
export function labelOf(f: EntityField, e: Entity, page: FieldPage): string {
  const label = typeof f.label === 'string' ? f.label : f.label(e);
  if (f.control !== 'number') return label;
  return label + (f.shown === 'length' ? ` (${page.unit})` : UNIT_SUFFIX[f.shown]);
}

const round = (v: number, d: number) => Math.round(v * 10 ** d) / 10 ** d;

/** How many stored units one shown unit is, and to how many decimals the value is shown. */
function scaleOf(shown: Shown, page: FieldPage): { factor: number; decimals?: number } {
  switch (shown) {
    case 'sheet':
      return { factor: page.ratio, decimals: 2 };
    case 'length':
      return { factor: page.mmPerUnit, decimals: 3 };
    case 'cm':
      return { factor: 10, decimals: 3 };
    default:
      return { factor: 1 };
  }
}

type NumberDef = Extract<EntityField, { control: 'number' }>;

export const readKey = (e: Entity, key: string): unknown => (e as unknown as Record<string, unknown>)[key];

/** Sets one key of the entity in an edit. */
export function writeKey(d: Draft<Entity>, key: string, value: unknown): void {
  (d as unknown as Record<string, unknown>)[key] = value;
}

/** The number a field shows for the entity. */
export function shownNumber(f: NumberDef, e: Entity, page: FieldPage): number {
  const stored = (readKey(e, f.key) as number | undefined) ?? f.missing ?? 0;
  const { factor, decimals } = scaleOf(f.shown, page);
  return decimals === undefined ? stored / factor : round(stored / factor, decimals);
}

/** The value a typed number stores, or the short reason why the field does not take it. */
export function storedNumber(f: NumberDef, e: Entity, page: FieldPage, typed: number): number | string {
  const takes =
    (typeof f.takes === 'function' ? f.takes(e) : f.takes) ??
    (f.shown === 'deg' || f.shown === 'plain' ? 'any' : 'aboveZero');
  const { factor } = scaleOf(f.shown, page);
  if (takes === 'any') return typed * factor;
  if (takes === 'aboveZero') return typed > 0 ? typed * factor : ABOVE_ZERO;
  const [lo, hi] = takes;
  const n = Math.round(typed);
  return n >= lo && n <= hi ? n : fromTo(lo, hi);
}

/** What a typed text stores: nothing for an optional text left empty. */
export const storedText = (f: Extract<EntityField, { control: 'text' }>, typed: string) =>
  f.optional && typed === '' ? undefined : typed;

const metres = (mm: number) => formatGerman(mm / 1000, 0, 2);

type PenEntity = Extract<Entity, { type: 'line' | 'ellipse' }>;
export function firstPenEntity(entities: readonly Entity[], depth = 0): PenEntity | null {
  for (const e of entities) {
    if (e.type === 'line' || e.type === 'ellipse') return e;
    if (e.type === 'group' && depth < MAX_GROUP_DEPTH) {
      const inner = firstPenEntity(e.children, depth + 1);
      if (inner) return inner;
    }
  }
  return null;
}

/** The texts inside a group, in order, nested groups included. */
export function textsOf(entities: readonly Entity[], out: string[] = [], depth = 0): string[] {
  for (const e of entities) {
    if (e.type === 'text') out.push(e.text);
    else if (e.type === 'group' && depth < MAX_GROUP_DEPTH) textsOf(e.children, out, depth + 1);
  }
  return out;
}

/** Sets the n-th text (in order, nested groups included) inside a group. */
export function setNthText(children: Draft<Entity>[], n: number, value: string): number {
  let i = n;
  for (const c of children) {
    if (c.type === 'text') {
      if (i === 0) {
        c.text = value;
        return -1;
      }
      i -= 1;
    } else if (c.type === 'group') {
      i = setNthText(c.children, i, value);
      if (i < 0) return -1;
    }
  }
  return i;
}
