// The fields of one selected entity, as the table of its kind lists them.

import type { Draft } from 'immer';
import { useDocumentStore } from '@/app/store/documentStore';
import type { Entity, Page } from '@/app/types';
import { mmPerUnitOf } from '@/lib/render';
import { Button } from '@/shared/ui/Button';
import { ColorInput } from '@/shared/ui/ColorInput';
import { Choice, MaterialField, NumField, TextField } from './fieldControls';
import {
  fieldsOf,
  labelOf,
  readKey,
  setNthText,
  shownNumber,
  storedNumber,
  storedText,
  textsOf,
  writeKey,
  type EntityField,
  type FieldPage,
} from './fieldTables';
import { PenEditor } from './PenEditor';

export function EntityFields({ e, page }: { e: Entity; page: Page }) {
  const unit = page.setup.units?.length ?? 'mm';
  const at: FieldPage = { ratio: page.setup.scale.ratio, unit, mmPerUnit: mmPerUnitOf(unit) };
  // Keyed by the place in the table, so a field that comes or goes leaves the others as they are.
  return (
    <>
      {fieldsOf(e).map((f, i) =>
        f.when && !f.when(e) ? null : <FieldControl key={i} f={f} e={e} page={at} />,
      )}
    </>
  );
}

function FieldControl({ f, e, page }: { f: EntityField; e: Entity; page: FieldPage }) {
  const st = useDocumentStore.getState;
  const edit = (recipe: (d: Draft<Entity>) => void) =>
    st().updateEntity(e.id, (d) => {
      if (d.type === e.type) recipe(d);
    });
  const set = (key: string, value: unknown) => edit((d) => writeKey(d, key, value));
  const label = labelOf(f, e, page);
  switch (f.control) {
    case 'number':
      return (
        <NumField
          label={label}
          value={shownNumber(f, e, page)}
          accept={(v) => storedNumber(f, e, page, v)}
          onValue={(v) => set(f.key, v)}
          step={f.step}
          min={f.min}
        />
      );
    case 'text':
      return (
        <TextField
          label={label}
          multiline={f.multiline}
          value={(readKey(e, f.key) as string | undefined) ?? ''}
          onChange={(v) => set(f.key, storedText(f, v))}
        />
      );
    case 'select':
      return (
        <Choice
          label={label}
          value={readKey(e, f.key) as string}
          options={f.options}
          onChange={(v) => set(f.key, v)}
        />
      );
    case 'colour':
      return (
        <label className="ws-row">
          {label}{' '}
          <ColorInput
            value={readKey(e, f.key) as string}
            aria-label={label}
            onCommit={(c) => set(f.key, c)}
          />
        </label>
      );
    case 'percent': {
      const pct = Math.round((readKey(e, f.key) as number) * 100);
      return (
        <label className="ws-row">
          {label}: {pct} %
          <input
            type="range"
            min={f.lo}
            max={f.hi}
            step={f.step}
            value={pct}
            onChange={(ev) => set(f.key, Number(ev.target.value) / 100)}
          />
        </label>
      );
    }
    case 'flip':
      return (
        <Button onClick={() => edit((d) => writeKey(d, f.key, !readKey(d as Entity, f.key)))}>{label}</Button>
      );
    case 'action':
      return <Button onClick={() => edit(f.edit)}>{label}</Button>;
    case 'command':
      return (
        <Button
          title={f.title}
          onClick={() => (f.command === 'ungroup' ? st().ungroup() : st().setObjectDialog(e.id))}
        >
          {label}
        </Button>
      );
    case 'note':
      return <p className={f.muted ? 'xsmall muted' : 'xsmall'}>{label}</p>;
    case 'pen': {
      const pen = f.pen(e);
      return pen && <PenEditor title={label} pen={pen} onChange={(p) => st().applyPenToSelection(p)} />;
    }
    case 'material':
      return <MaterialField value={(readKey(e, 'material') as string | undefined) ?? ''} />;
    case 'groupTexts': {
      const texts = e.type === 'group' ? textsOf(e.children) : [];
      if (texts.length === 0) return null;
      return (
        <>
          <div className="xsmall muted">{label}</div>
          {texts.map((t, i) => (
            <TextField
              key={i}
              label={`Gruppentext ${i + 1}`}
              multiline
              value={t}
              onChange={(v) =>
                edit((d) => {
                  if (d.type === 'group') setNthText(d.children, i, v);
                })
              }
            />
          ))}
        </>
      );
    }
  }
}
