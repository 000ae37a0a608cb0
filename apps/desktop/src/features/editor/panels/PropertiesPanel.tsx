// The properties of what is selected, the pen for new shapes and the page's title-block fields. Every
// edit is one call into the editor state, which makes it an undoable change.

import { memo, useId, useState, type ReactNode } from 'react';
import type { Draft } from 'immer';
import { useDocumentStore } from '@/app/store/documentStore';
import { findEntity, selectPage, selectedEntities, sharedTitleFields } from '@/app/store/queries';
import type { Dash, Entity, Page, Pen, PlanDocument } from '@/app/types';
import { formatGerman, MAX_GROUP_DEPTH } from '@/lib/geometry';
import { mmPerUnitOf } from '@/lib/render';
import { MAX_TITLE_VALUE } from '@/lib/titleBlockLayout';
import { Button } from '@/shared/ui/Button';
import { ColorInput } from '@/shared/ui/ColorInput';
import { showDecimal } from '@/shared/ui/DecimalInput';
import { Field, inputClass } from '@/shared/ui/Field';
import { ABOVE_ZERO, fromTo, LiveField, NOT_A_NUMBER, type EditSession } from '@/shared/ui/LiveField';
import { WIDTHS, widthLabel } from '../workspace/MainToolbar';

export const TYPE_LABEL: Readonly<Record<Entity['type'], string>> = {
  wall: 'Wand',
  escapeRoute: 'Fluchtweg',
  area: 'Fläche',
  text: 'Text',
  symbol: 'Symbol',
  line: 'Linie',
  ellipse: 'Kreis/Ellipse',
  group: 'Gruppe',
  underlay: 'Hintergrundgrafik',
  opening: 'Öffnung',
  stair: 'Treppe/Rampe',
  scaleBar: 'Maßstabsleiste',
  fireGrid: 'Feuerwehrraster',
  dimension: 'Bemaßung',
};

export const DASH_OPTIONS: readonly { value: Dash; label: string }[] = [
  { value: 'solid', label: 'durchgezogen' },
  { value: 'dashed', label: 'gestrichelt' },
  { value: 'dotted', label: 'gepunktet' },
  { value: 'dashDot', label: 'Strich-Punkt' },
];

const SHAPE_TOOLS = ['line', 'polyline', 'rect', 'polygon', 'circle', 'ellipse', 'arc'];
const MATERIAL_KINDS: readonly Entity['type'][] = ['wall', 'escapeRoute', 'area', 'line', 'ellipse'];

/** A typed decimal number (comma or point), NaN when the text is none. */
export function typedNumber(text: string): number {
  const t = text.trim().replace(',', '.');
  return t !== '' && /^[+-]?(\d+\.?\d*|\.\d+)$/.test(t) ? Number(t) : NaN;
}

const round = (v: number, d: number) => Math.round(v * 10 ** d) / 10 ** d;

/** "2× Wand, 1× Text" in the order the kinds first occur. */
export function kindCounts(entities: readonly Entity[]): string {
  const counts = new Map<Entity['type'], number>();
  for (const e of entities) counts.set(e.type, (counts.get(e.type) ?? 0) + 1);
  return [...counts].map(([k, n]) => `${n}× ${TYPE_LABEL[k]}`).join(', ');
}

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

function textsOf(entities: readonly Entity[], out: string[] = [], depth = 0): string[] {
  for (const e of entities) {
    if (e.type === 'text') out.push(e.text);
    else if (e.type === 'group' && depth < MAX_GROUP_DEPTH) textsOf(e.children, out, depth + 1);
  }
  return out;
}

/** Sets the n-th text (in order, nested groups included) inside a group. */
function setNthText(children: Draft<Entity>[], n: number, value: string): number {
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

/** The materials named in each layer's entity list; an edit makes a new list only for its layer. */
const materialsOfList = new WeakMap<readonly Entity[], readonly string[]>();

function listMaterials(list: readonly Entity[]): readonly string[] {
  const known = materialsOfList.get(list);
  if (known) return known;
  const out = new Set<string>();
  const walk = (entities: readonly Entity[], depth: number) => {
    for (const e of entities) {
      if ('material' in e && e.material) out.add(e.material);
      if (e.type === 'group' && depth < MAX_GROUP_DEPTH) walk(e.children, depth + 1);
    }
  };
  walk(list, 0);
  const found = [...out];
  materialsOfList.set(list, found);
  return found;
}

export function allMaterials(doc: PlanDocument | null): string[] {
  const out = new Set<string>();
  for (const p of doc?.pages ?? [])
    for (const l of p.layers) for (const m of listMaterials(l.entities)) out.add(m);
  return [...out].sort();
}

/** Joins the keystrokes of one visit of a field into one undo step. */
const session: EditSession = {
  edit: (key, change) => useDocumentStore.getState().edit(key, change),
  endEdit: (key, keep) => useDocumentStore.getState().endEdit(key, keep),
};

/** The stored value for a typed number, or the short reason why it is refused. */
type Accept = (v: number) => number | string;

/**
 * A number field: every typed number that `accept` takes is applied at once, as one undo step for
 * the whole visit of the field.
 */
function NumField({
  label,
  value,
  accept,
  onValue,
  step,
  min,
}: {
  label: string;
  value: number;
  accept: Accept;
  onValue: (stored: number) => void;
  step?: number;
  min?: number;
}) {
  return (
    <LiveField
      label={label}
      shown={showDecimal(value)}
      inputMode="decimal"
      session={session}
      extra={{ 'data-step': step, 'data-min': min }}
      take={(text) => {
        const v = typedNumber(text);
        if (!Number.isFinite(v)) return NOT_A_NUMBER;
        const stored = accept(v);
        if (typeof stored === 'string') return stored;
        onValue(stored);
        return null;
      }}
    />
  );
}

const positive =
  (f: number): Accept =>
  (v) =>
    v > 0 ? v * f : ABOVE_ZERO;
const finite =
  (f: number): Accept =>
  (v) =>
    v * f;
const countIn =
  (lo: number, hi: number): Accept =>
  (v) => {
    const n = Math.round(v);
    return n >= lo && n <= hi ? n : fromTo(lo, hi);
  };

/** A length field: shown in the display unit to three decimals; above 0, stored times the unit factor. */
function UnitInput({
  mm,
  factor,
  ...rest
}: {
  label: string;
  mm: number;
  factor: number;
  onValue: (mm: number) => void;
}) {
  return <NumField {...rest} value={round(mm / factor, 3)} accept={positive(factor)} />;
}

function PenEditor({
  title,
  pen,
  onChange,
}: {
  title: string;
  pen: Pen;
  onChange: (p: Partial<Pen>) => void;
}) {
  const widths = WIDTHS.includes(pen.width) ? WIDTHS : [...WIDTHS, pen.width].sort((a, b) => a - b);
  return (
    <fieldset className="ws-pen-editor">
      <legend>{title}</legend>
      <label className="ws-row">
        Farbe{' '}
        <ColorInput value={pen.stroke} aria-label="Linienfarbe" onCommit={(stroke) => onChange({ stroke })} />
      </label>
      <label className="ws-row">
        Stärke
        <select
          className={inputClass}
          aria-label="Linienstärke"
          value={String(pen.width)}
          onChange={(e) => onChange({ width: Number(e.target.value) })}
        >
          {widths.map((w) => (
            <option key={w} value={String(w)}>
              {widthLabel(w)}
            </option>
          ))}
        </select>
      </label>
      <label className="ws-row">
        Linienart
        <select
          className={inputClass}
          aria-label="Linienart"
          value={pen.dash ?? 'solid'}
          onChange={(e) => onChange({ dash: e.target.value as Dash })}
        >
          {DASH_OPTIONS.map((d) => (
            <option key={d.value} value={d.value}>
              {d.label}
            </option>
          ))}
        </select>
      </label>
      <label className="ws-row">
        <input
          type="checkbox"
          checked={!!pen.fill}
          onChange={(e) => onChange({ fill: e.target.checked ? '#bfdbfe' : null })}
        />
        Füllung
        {pen.fill && (
          <ColorInput value={pen.fill} aria-label="Füllfarbe" onCommit={(fill) => onChange({ fill })} />
        )}
        <span className="xsmall muted">(nur geschlossene Formen)</span>
      </label>
    </fieldset>
  );
}

function MaterialField({ value, placeholder }: { value: string; placeholder?: string }) {
  // The suggestions are only wanted while the field is in use: gathering the materials of the
  // whole plan at every edit of a large one would cost each step a walk of its layers.
  const [inUse, setInUse] = useState(false);
  const doc = useDocumentStore((s) => (inUse ? s.doc : null));
  const id = useId();
  const listId = useId();
  const [text, setText] = useState(value);
  const commit = () => {
    if (text !== value) useDocumentStore.getState().setMaterialOnSelection(text.trim());
  };
  return (
    <Field
      label="Material (Auswertung)"
      htmlFor={id}
      hint="Zur Längen- bzw. Flächenermittlung in der Stückliste"
    >
      <input
        id={id}
        className={inputClass}
        list={listId}
        placeholder={placeholder ?? 'z. B. Trockenbauwand'}
        value={text}
        onChange={(e) => setText(e.target.value)}
        onFocus={() => setInUse(true)}
        onBlur={() => {
          setInUse(false);
          commit();
        }}
        onKeyDown={(e) => {
          if (e.key === 'Enter') commit();
        }}
      />
      <datalist id={listId}>
        {(doc ? allMaterials(doc) : []).map((m) => (
          <option key={m} value={m} />
        ))}
      </datalist>
    </Field>
  );
}

function TitleBlockEditor({ page }: { page: Page }) {
  const doc = useDocumentStore((s) => s.doc);
  const st = useDocumentStore.getState;
  const shared = new Set(sharedTitleFields(doc));
  const many = (doc?.pages.length ?? 0) > 1;
  const fields = [page.titleBlock.title, ...page.titleBlock.fields];
  return (
    <div className="ws-title-editor">
      <div className="ws-row">
        <strong>Schriftfeld</strong>
        <Button variant="ghost" onClick={() => st().setTitleDialogOpen('fill')}>
          Ausfüllen …
        </Button>
      </div>
      {fields.map((f) => (
        <TextField
          key={`${page.id}-${f.key}`}
          label={`${f.label}${many && shared.has(f.key) ? ' (alle Seiten)' : ''}`}
          value={f.value}
          maxLength={MAX_TITLE_VALUE}
          onChange={(v) => st().updateTitleField(f.key, v)}
        />
      ))}
      {page.titleBlock.legendRect && (
        <Button variant="ghost" onClick={() => st().setLegendEditorOpen(true)}>
          Legende bearbeiten …
        </Button>
      )}
    </div>
  );
}

/** A text field whose typing takes effect at once, one undo step per visit. */
function TextField({
  label,
  value,
  onChange,
  multiline,
  maxLength,
}: {
  label: string;
  value: string;
  onChange: (v: string) => void;
  multiline?: boolean;
  maxLength?: number;
}) {
  return (
    <LiveField
      label={label}
      shown={value}
      session={session}
      maxLength={maxLength}
      rows={multiline ? Math.min(6, Math.max(1, value.split('\n').length)) : undefined}
      take={(text) => {
        onChange(text);
        return null;
      }}
    />
  );
}

function Choice<T extends string>({
  label,
  value,
  options,
  onChange,
}: {
  label: string;
  value: T;
  options: readonly [T, string][];
  onChange: (v: T) => void;
}) {
  const id = useId();
  return (
    <Field label={label} htmlFor={id}>
      <select id={id} className={inputClass} value={value} onChange={(e) => onChange(e.target.value as T)}>
        {options.map(([v, l]) => (
          <option key={v} value={v}>
            {l}
          </option>
        ))}
      </select>
    </Field>
  );
}

function KindFields({ e, page }: { e: Entity; page: Page }) {
  const st = useDocumentStore.getState;
  const ratio = page.setup.scale.ratio;
  const unit = page.setup.units?.length ?? 'mm';
  const f = mmPerUnitOf(unit);
  const upd = (recipe: (d: Draft<Entity>) => void) => st().updateEntity(e.id, recipe);
  const len = (mm: number) => round(mm / f, 3);
  const sheet = (mm: number) => round(mm / ratio, 2);
  const out: ReactNode[] = [];
  const objectButton = (
    <Button
      key="obj"
      title="Benennung, Legendentexte, Nr., Norm, Status, Ebene und Sperren (auch per Doppelklick)"
      onClick={() => st().setObjectDialog(e.id)}
    >
      Objekt ändern …
    </Button>
  );
  const applyPen = (p: Partial<Pen>) => st().applyPenToSelection(p);
  switch (e.type) {
    case 'symbol':
      out.push(
        objectButton,
        <NumField
          key="size"
          label="Größe (Blatt-mm)"
          min={2}
          value={sheet(e.size)}
          accept={positive(ratio)}
          onValue={(v) =>
            upd((d) => {
              if (d.type === 'symbol') d.size = v;
            })
          }
        />,
        <NumField
          key="rot"
          label="Drehung (°)"
          step={15}
          value={e.rotation}
          accept={finite(1)}
          onValue={(v) =>
            upd((d) => {
              if (d.type === 'symbol') d.rotation = v;
            })
          }
        />,
      );
      break;
    case 'text':
      out.push(
        <TextField
          key="t"
          label="Text"
          multiline
          value={e.text}
          onChange={(v) =>
            upd((d) => {
              if (d.type === 'text') d.text = v;
            })
          }
        />,
        <NumField
          key="size"
          label="Größe (Blatt-mm)"
          min={1}
          step={0.5}
          value={sheet(e.size)}
          accept={positive(ratio)}
          onValue={(v) =>
            upd((d) => {
              if (d.type === 'text') d.size = v;
            })
          }
        />,
        <NumField
          key="rot"
          label="Drehung (°)"
          step={15}
          value={e.rotation ?? 0}
          accept={finite(1)}
          onValue={(v) =>
            upd((d) => {
              if (d.type === 'text') d.rotation = v;
            })
          }
        />,
      );
      break;
    case 'wall':
      out.push(
        <NumField
          key="th"
          label="Wandstärke (cm)"
          value={round(e.thickness / 10, 3)}
          accept={positive(10)}
          onValue={(v) =>
            upd((d) => {
              if (d.type === 'wall') d.thickness = v;
            })
          }
        />,
      );
      break;
    case 'ellipse':
      out.push(
        <UnitInput
          key="rx"
          label={`Radius X (${unit})`}
          mm={e.rx}
          factor={f}
          onValue={(v) =>
            upd((d) => {
              if (d.type === 'ellipse') d.rx = v;
            })
          }
        />,
        <UnitInput
          key="ry"
          label={`Radius Y (${unit})`}
          mm={e.ry}
          factor={f}
          onValue={(v) =>
            upd((d) => {
              if (d.type === 'ellipse') d.ry = v;
            })
          }
        />,
        <PenEditor key="pen" title="Stift & Füllung" pen={e} onChange={applyPen} />,
      );
      break;
    case 'line':
      out.push(<PenEditor key="pen" title="Stift & Füllung" pen={e} onChange={applyPen} />);
      break;
    case 'group': {
      const texts = textsOf(e.children);
      const penOne = firstPenEntity(e.children);
      out.push(
        objectButton,
        <TextField
          key="name"
          label="Name"
          value={e.name ?? ''}
          onChange={(v) =>
            upd((d) => {
              if (d.type === 'group') d.name = v === '' ? undefined : v;
            })
          }
        />,
        <TextField
          key="cat"
          label="Kategorie"
          value={e.category ?? ''}
          onChange={(v) =>
            upd((d) => {
              if (d.type === 'group') d.category = v === '' ? undefined : v;
            })
          }
        />,
      );
      if (texts.length > 0) {
        out.push(
          <div key="th" className="xsmall muted">
            Texte in der Gruppe
          </div>,
        );
        texts.forEach((t, i) =>
          out.push(
            <TextField
              key={`t${i}`}
              label={`Gruppentext ${i + 1}`}
              multiline
              value={t}
              onChange={(v) =>
                upd((d) => {
                  if (d.type === 'group') setNthText(d.children, i, v);
                })
              }
            />,
          ),
        );
      }
      out.push(
        <p key="n" className="xsmall">
          {e.children.length} Objekte in der Gruppe.
        </p>,
      );
      if (penOne)
        out.push(
          <PenEditor
            key="pen"
            title="Stift (Linien und Kreise der Gruppe)"
            pen={penOne}
            onChange={applyPen}
          />,
        );
      out.push(
        <Button key="ug" onClick={() => st().ungroup()}>
          Gruppierung aufheben
        </Button>,
      );
      break;
    }
    case 'underlay': {
      const pct = Math.round(e.opacity * 100);
      const m = (v: number) => formatGerman(v / 1000, 0, 2);
      out.push(
        <label key="op" className="ws-row">
          Deckkraft: {pct} %
          <input
            type="range"
            min={10}
            max={100}
            step={5}
            value={pct}
            onChange={(ev) => {
              const v = Number(ev.target.value) / 100;
              upd((d) => {
                if (d.type === 'underlay') d.opacity = v;
              });
            }}
          />
        </label>,
        <p key="note" className="xsmall muted">
          Größe: {m(e.rect.w)} × {m(e.rect.h)} m. Mit „Einmessen“ (E) den Maßstab korrigieren, danach die
          Ebene „Hintergrund“ sperren.
        </p>,
      );
      break;
    }
    case 'opening':
      out.push(
        <Choice
          key="kind"
          label="Art"
          value={e.kind}
          options={[
            ['door', 'Tür'],
            ['doubleDoor', 'Doppeltür'],
            ['window', 'Fenster'],
            ['passage', 'Durchbruch'],
          ]}
          onChange={(v) =>
            upd((d) => {
              if (d.type === 'opening') d.kind = v;
            })
          }
        />,
        <UnitInput
          key="w"
          label={`Breite (${unit})`}
          mm={e.width}
          factor={f}
          onValue={(v) =>
            upd((d) => {
              if (d.type === 'opening') d.width = v;
            })
          }
        />,
        <UnitInput
          key="dp"
          label={`Wanddicke (${unit})`}
          mm={e.depth}
          factor={f}
          onValue={(v) =>
            upd((d) => {
              if (d.type === 'opening') d.depth = v;
            })
          }
        />,
      );
      if (e.kind === 'door')
        out.push(
          <Button
            key="h"
            onClick={() =>
              upd((d) => {
                if (d.type === 'opening') d.flipHinge = !d.flipHinge;
              })
            }
          >
            Anschlag wechseln
          </Button>,
        );
      if (e.kind === 'door' || e.kind === 'doubleDoor')
        out.push(
          <Button
            key="s"
            onClick={() =>
              upd((d) => {
                if (d.type === 'opening') d.flipSwing = !d.flipSwing;
              })
            }
          >
            Aufschlagseite wechseln
          </Button>,
        );
      break;
    case 'stair':
      out.push(
        <Choice
          key="kind"
          label="Art"
          value={e.kind}
          options={[
            ['stair', 'Treppe'],
            ['ramp', 'Rampe'],
          ]}
          onChange={(v) =>
            upd((d) => {
              if (d.type === 'stair') d.kind = v;
            })
          }
        />,
        <UnitInput
          key="w"
          label={`Laufbreite (${unit})`}
          mm={e.width}
          factor={f}
          onValue={(v) =>
            upd((d) => {
              if (d.type === 'stair') d.width = v;
            })
          }
        />,
      );
      if (e.kind === 'stair')
        out.push(
          <NumField
            key="st"
            label="Stufen"
            value={e.steps}
            accept={countIn(2, 60)}
            onValue={(v) =>
              upd((d) => {
                if (d.type === 'stair') d.steps = v;
              })
            }
          />,
        );
      out.push(
        <Button
          key="rev"
          onClick={() =>
            upd((d) => {
              if (d.type === 'stair') [d.start, d.end] = [d.end, d.start];
            })
          }
        >
          Laufrichtung umkehren
        </Button>,
      );
      break;
    case 'scaleBar':
      out.push(
        <UnitInput
          key="l"
          label={`Länge (${unit})`}
          mm={e.length}
          factor={f}
          onValue={(v) =>
            upd((d) => {
              if (d.type === 'scaleBar') d.length = v;
            })
          }
        />,
        <NumField
          key="dv"
          label="Teilungen"
          value={e.divisions}
          accept={countIn(1, 20)}
          onValue={(v) =>
            upd((d) => {
              if (d.type === 'scaleBar') d.divisions = v;
            })
          }
        />,
      );
      break;
    case 'fireGrid':
      out.push(
        <UnitInput
          key="c"
          label={`Weite (${unit})`}
          mm={e.cell}
          factor={f}
          onValue={(v) =>
            upd((d) => {
              if (d.type === 'fireGrid') d.cell = v;
            })
          }
        />,
        <NumField
          key="cols"
          label="Spalten"
          value={e.cols}
          accept={countIn(1, 52)}
          onValue={(v) =>
            upd((d) => {
              if (d.type === 'fireGrid') d.cols = v;
            })
          }
        />,
        <NumField
          key="rows"
          label="Zeilen"
          value={e.rows}
          accept={countIn(1, 99)}
          onValue={(v) =>
            upd((d) => {
              if (d.type === 'fireGrid') d.rows = v;
            })
          }
        />,
        <label key="col" className="ws-row">
          Farbe{' '}
          <ColorInput
            value={e.stroke}
            aria-label="Farbe"
            onCommit={(c) =>
              upd((d) => {
                if (d.type === 'fireGrid') d.stroke = c;
              })
            }
          />
        </label>,
        <p key="n" className="xsmall muted">
          Nullpunkt = linke obere Ecke; zum Verschieben das Raster ziehen.
        </p>,
      );
      break;
    case 'dimension': {
      const angle = e.kind === 'angle';
      out.push(
        <p key="d" className="xsmall">
          {angle
            ? 'Winkelbemaßung'
            : e.points.length > 2
              ? `Kettenbemaßung mit ${e.points.length - 1} Maßen`
              : 'Bemaßung'}
        </p>,
        <NumField
          key="o"
          label={angle ? `Radius (${unit})` : `Abstand Maßlinie (${unit})`}
          value={len(e.offset)}
          accept={angle ? positive(f) : finite(f)}
          onValue={(v) =>
            upd((d) => {
              if (d.type === 'dimension') d.offset = v;
            })
          }
        />,
        <NumField
          key="dec"
          label="Nachkommastellen"
          value={e.decimals ?? 2}
          accept={countIn(0, 4)}
          onValue={(v) =>
            upd((d) => {
              if (d.type === 'dimension') d.decimals = v;
            })
          }
        />,
        <NumField
          key="ts"
          label="Schrifthöhe (Blatt-mm)"
          min={1}
          step={0.5}
          value={sheet(e.textSize)}
          accept={positive(ratio)}
          onValue={(v) =>
            upd((d) => {
              if (d.type === 'dimension') d.textSize = v;
            })
          }
        />,
      );
      break;
    }
    default:
      break;
  }
  return <>{out}</>;
}

export const PropertiesPanel = memo(function PropertiesPanel() {
  const page = useDocumentStore(selectPage);
  const selection = useDocumentStore((s) => s.selection);
  const pen = useDocumentStore((s) => s.pen);
  const tool = useDocumentStore((s) => s.tool);
  const st = useDocumentStore.getState;
  if (!page) return null;
  const selected = selectedEntities(page, selection);
  const selKey = selection.join(',');
  if (selected.length === 0) {
    return (
      <div className="ws-props">
        {SHAPE_TOOLS.includes(tool) && (
          <PenEditor title="Stift für neue Formen" pen={pen} onChange={(p) => st().setPen(p)} />
        )}
        <TitleBlockEditor page={page} />
      </div>
    );
  }
  if (selected.length > 1) {
    const penOne = firstPenEntity(selected);
    return (
      <div className="ws-props">
        <h3 className="ws-props-title">Auswahl: {selected.length} Objekte</h3>
        <p className="xsmall">{kindCounts(selected)}</p>
        {penOne && (
          <PenEditor
            title="Stift (Linien und Kreise der Auswahl)"
            pen={penOne}
            onChange={(p) => st().applyPenToSelection(p)}
          />
        )}
        <MaterialField key={selKey} value="" placeholder="für alle geeigneten Objekte setzen" />
        <div className="ws-row">
          <Button onClick={() => st().group()}>Gruppieren</Button>
          <Button variant="danger" onClick={() => st().deleteSelection()}>
            Auswahl löschen
          </Button>
        </div>
      </div>
    );
  }
  const e = selected[0];
  const layer = findEntity(page, e.id)?.layer;
  return (
    <div className="ws-props">
      <h3 className="ws-props-title">Eigenschaften: {TYPE_LABEL[e.type]}</h3>
      {layer && (
        <p className="xsmall muted">
          Ebene „{layer.name}“{layer.locked ? ' (gesperrt)' : ''}
        </p>
      )}
      {/* The store leaves entities on locked layers alone, so their fields only show the plan. */}
      <fieldset className="ws-props-fields" disabled={layer?.locked === true}>
        <KindFields key={`kind-${e.id}`} e={e} page={page} />
        {MATERIAL_KINDS.includes(e.type) && (
          <MaterialField key={`material-${selKey}`} value={'material' in e ? (e.material ?? '') : ''} />
        )}
        {e.type === 'area' && (
          <label className="ws-row">
            Farbe
            <ColorInput
              value={e.fill}
              aria-label="Farbe"
              onCommit={(c) =>
                st().updateEntity(e.id, (d) => {
                  if (d.type === 'area') d.fill = c;
                })
              }
            />
          </label>
        )}
        <Button variant="danger" onClick={() => st().deleteSelection()}>
          Objekt löschen
        </Button>
      </fieldset>
    </div>
  );
});
