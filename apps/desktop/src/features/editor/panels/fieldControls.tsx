// The controls of the properties panel. Every edit is one call into the editor state, which makes it
// an undoable change; the keystrokes of one visit of a field are one step.

import { useId, useState } from 'react';
import { useDocumentStore } from '@/app/store/documentStore';
import type { Entity, PlanDocument } from '@/app/types';
import { MAX_GROUP_DEPTH } from '@/lib/geometry';
import { showDecimal } from '@/shared/ui/DecimalInput';
import { Field, inputClass } from '@/shared/ui/Field';
import { LiveField, NOT_A_NUMBER, type EditSession } from '@/shared/ui/LiveField';

/** A typed decimal number (comma or point), NaN when the text is none. */
export function typedNumber(text: string): number {
  const t = text.trim().replace(',', '.');
  return t !== '' && /^[+-]?(\d+\.?\d*|\.\d+)$/.test(t) ? Number(t) : NaN;
}

/** Joins the keystrokes of one visit of a field into one undo step. */
const session: EditSession = {
  edit: (key, change) => useDocumentStore.getState().edit(key, change),
  endEdit: (key, keep) => useDocumentStore.getState().endEdit(key, keep),
};

/**
 * A number field: every typed number that `accept` takes (it answers the stored value, or the short
 * reason why not) is applied at once, as one undo step for the whole visit of the field.
 */
export function NumField({
  label,
  value,
  accept,
  onValue,
  step,
  min,
}: {
  label: string;
  value: number;
  accept: (v: number) => number | string;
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

/** A text field whose typing takes effect at once, one undo step per visit. */
export function TextField({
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

export function Choice<T extends string>({
  label,
  value,
  options,
  onChange,
}: {
  label: string;
  value: T;
  options: readonly (readonly [T, string])[];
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

/** The material of the selection; it is set on leaving the field or on Enter. */
export function MaterialField({ value, placeholder }: { value: string; placeholder?: string }) {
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
