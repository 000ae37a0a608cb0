// The building blocks of the dialogs that edit object information: the frame with its tab row and the
// tabs themselves, shared by "Objekt ändern" and the own-symbol dialog.

import { useId, type ReactNode } from 'react';
import type { Dash, InfoField, Layer, ObjectInfo } from '@/app/types';
import { Button } from '@/shared/ui/Button';
import { ColorInput } from '@/shared/ui/ColorInput';
import { inputClass } from '@/shared/ui/Field';
import { INFO_LANGUAGES, OBJECT_STATUS } from '@/lib/objectInfo';
import { useEscape } from '@/shared/ui/useEscape';

export interface DialogFrameProps<T extends string> {
  title: string;
  tabs: readonly T[];
  tab: T;
  onTab: (tab: T) => void;
  onClose: () => void;
  footer: ReactNode;
  children: ReactNode;
  width?: number;
}

export function DialogFrame<T extends string>({
  title,
  tabs,
  tab,
  onTab,
  onClose,
  footer,
  children,
  width = 560,
}: DialogFrameProps<T>) {
  const titleId = useId();
  useEscape(onClose);
  return (
    <div className="modal-layer" role="dialog" aria-modal="true" aria-labelledby={titleId}>
      <div className="modal-panel" style={{ width }}>
        <div className="modal-body">
          <h2 id={titleId} className="modal-title">
            {title}
          </h2>
          <div role="tablist" style={{ display: 'flex', gap: 4, marginBottom: 12 }}>
            {tabs.map((t) => (
              <Button
                key={t}
                role="tab"
                aria-selected={t === tab}
                variant={t === tab ? 'primary' : 'ghost'}
                onClick={() => onTab(t)}
              >
                {t}
              </Button>
            ))}
          </div>
          <div role="tabpanel" aria-label={tab}>
            {children}
          </div>
        </div>
        <div className="modal-footer">{footer}</div>
      </div>
    </div>
  );
}

export function Box({ title, children }: { title: string; children: ReactNode }) {
  return (
    <fieldset
      style={{
        border: '1px solid var(--border, #cbd5e1)',
        borderRadius: 6,
        padding: '8px 12px',
        margin: '0 0 10px',
      }}
    >
      <legend>{title}</legend>
      {children}
    </fieldset>
  );
}

function Check({
  label,
  checked,
  onChange,
}: {
  label: string;
  checked: boolean;
  onChange: (v: boolean) => void;
}) {
  return (
    <label style={{ display: 'flex', gap: 6, alignItems: 'center', margin: '2px 0' }}>
      <input type="checkbox" checked={checked} onChange={(e) => onChange(e.target.checked)} />
      {label}
    </label>
  );
}

export type PenColorChoice = 'keep' | 'change';
export type LineStyleChoice = 'keep' | Dash;

export const LINE_STYLE_LABELS: readonly [LineStyleChoice, string][] = [
  ['keep', 'Linienart beibehalten'],
  ['solid', 'Volllinie'],
  ['dashed', 'Strichlinie'],
  ['dotted', 'Punktlinie'],
  ['dashDot', 'Strich-Punkt'],
];

export interface GroupPen {
  color: PenColorChoice;
  newColor: string;
  lineStyle: LineStyleChoice;
}

export interface ObjectTabProps {
  name: string;
  nameEditable: boolean;
  onName: (name: string) => void;
  info: ObjectInfo;
  onInfo: (info: ObjectInfo) => void;
  /** Only groups change pens. */
  pen?: GroupPen;
  onPen?: (pen: GroupPen) => void;
  /** The scale factor field of "Objekt ändern". */
  factor?: string;
  onFactor?: (factor: string) => void;
  /** What the own-symbol dialog shows below the boxes. */
  children?: ReactNode;
}

export function ObjectTab(p: ObjectTabProps) {
  const nameId = useId();
  const factorId = useId();
  const set = (k: 'noMirror' | 'noRotate' | 'noScale' | 'ownSnapOnly') => (v: boolean) =>
    p.onInfo({ ...p.info, [k]: v });
  return (
    <div>
      <Box title="Name">
        <input
          id={nameId}
          aria-label="Name"
          className={inputClass}
          value={p.name}
          readOnly={!p.nameEditable}
          onChange={(e) => p.onName(e.target.value)}
        />
      </Box>
      {p.pen && p.onPen && (
        <Box title="Stift und Linienart">
          <select
            aria-label="Stiftfarbe"
            className={inputClass}
            value={p.pen.color}
            onChange={(e) => p.onPen!({ ...p.pen!, color: e.target.value as PenColorChoice })}
          >
            <option value="keep">Farbe beibehalten</option>
            <option value="change">Farbe ändern</option>
          </select>
          {p.pen.color === 'change' && (
            <label style={{ display: 'flex', gap: 6, alignItems: 'center', margin: '4px 0' }}>
              Neue Stiftfarbe
              <ColorInput
                aria-label="Neue Stiftfarbe"
                value={p.pen.newColor}
                onCommit={(c) => p.onPen!({ ...p.pen!, newColor: c })}
              />
            </label>
          )}
          <select
            aria-label="Linienart"
            className={inputClass}
            value={p.pen.lineStyle}
            onChange={(e) => p.onPen!({ ...p.pen!, lineStyle: e.target.value as LineStyleChoice })}
          >
            {LINE_STYLE_LABELS.map(([v, l]) => (
              <option key={v} value={v}>
                {l}
              </option>
            ))}
          </select>
        </Box>
      )}
      <Box title="Transformation">
        <Check
          label="Symbol darf nicht gespiegelt werden"
          checked={p.info.noMirror === true}
          onChange={set('noMirror')}
        />
        <Check
          label="Symbol darf nicht gedreht werden"
          checked={p.info.noRotate === true}
          onChange={set('noRotate')}
        />
        <Check
          label="Symbol darf nicht skaliert werden"
          checked={p.info.noScale === true}
          onChange={set('noScale')}
        />
        <p className="field-hint">
          Gesperrte Symbole wandern beim Drehen, Spiegeln oder Skalieren einer Auswahl nur mit, ohne sich zu
          verändern.
        </p>
      </Box>
      <Box title="Fangen">
        <Check
          label="Nur die Punkte innerhalb des Symbols fangen"
          checked={p.info.ownSnapOnly === true}
          onChange={set('ownSnapOnly')}
        />
      </Box>
      {p.factor !== undefined && p.onFactor && (
        <div className="field">
          <label className="field-label" htmlFor={factorId}>
            Symbol mit diesem Faktor skalieren (bezogen auf die aktuelle Größe):
          </label>
          <input
            id={factorId}
            className={inputClass}
            type="text"
            inputMode="decimal"
            value={p.factor}
            onChange={(e) => p.onFactor!(e.target.value)}
          />
        </div>
      )}
      {p.children}
    </div>
  );
}

export function StatusTab({ info, onInfo }: { info: ObjectInfo; onInfo: (info: ObjectInfo) => void }) {
  const listId = useId();
  return (
    <Box title="Objektstatus">
      <input
        aria-label="Objektstatus"
        className={inputClass}
        placeholder="z. B. Bestand, Neu, Entfällt"
        list={listId}
        value={info.status ?? ''}
        onChange={(e) => onInfo({ ...info, status: e.target.value })}
      />
      <datalist id={listId}>
        {OBJECT_STATUS.map((s) => (
          <option key={s} value={s} />
        ))}
      </datalist>
      <div style={{ display: 'flex', flexWrap: 'wrap', gap: 4, margin: '8px 0' }}>
        {OBJECT_STATUS.map((s) => (
          <Button key={s} variant="ghost" onClick={() => onInfo({ ...info, status: s })}>
            {s}
          </Button>
        ))}
      </div>
      <p className="field-hint">
        Der Status erscheint in der Auswertung des Objekts und hilft z. B. beim Unterscheiden von Bestand und
        Planung.
      </p>
    </Box>
  );
}

export function LayerTab({
  layers,
  value,
  onChange,
}: {
  layers: readonly Layer[];
  value: string;
  onChange: (id: string) => void;
}) {
  return (
    <Box title="Ebene">
      {layers.map((l) => (
        <label
          key={l.id}
          style={{ display: 'flex', gap: 6, alignItems: 'center', opacity: l.locked ? 0.6 : 1 }}
        >
          <input
            type="radio"
            name="object-layer"
            checked={l.id === value}
            disabled={l.locked}
            onChange={() => onChange(l.id)}
          />
          {l.name}
          {l.locked ? ' (gesperrt)' : ''}
          {!l.visible ? ' (ausgeblendet)' : ''}
        </label>
      ))}
    </Box>
  );
}

type TextKey = 'description' | 'number' | 'sortKey' | 'norm' | 'position';

export interface EvalTabProps {
  info: ObjectInfo;
  onInfo: (info: ObjectInfo) => void;
  /** "Anzahl"; only the dialog of a placed object shows it. */
  count?: number;
}

export function EvalTab({ info, onInfo, count }: EvalTabProps) {
  const extra = info.extra ?? [];
  const text = (label: string, key: TextKey) => (
    <tr key={key}>
      <td>{label}</td>
      <td>
        <input
          aria-label={label}
          className={inputClass}
          value={info[key] ?? ''}
          onChange={(e) => onInfo({ ...info, [key]: e.target.value })}
        />
      </td>
    </tr>
  );
  const setExtra = (list: InfoField[]) => onInfo({ ...info, extra: list });
  return (
    <div>
      <Check
        label="Symbolbeschreibung für die Auswertung verwenden"
        checked={info.useForEvaluation !== false}
        onChange={(v) => onInfo({ ...info, useForEvaluation: v })}
      />
      <Check
        label="Symbolbeschreibung für die Legende verwenden"
        checked={info.useForLegend === true}
        onChange={(v) => onInfo({ ...info, useForLegend: v })}
      />
      <table style={{ width: '100%', borderCollapse: 'collapse', marginTop: 8 }}>
        <thead>
          <tr>
            <th style={{ textAlign: 'left' }}>Beschreibung</th>
            <th style={{ textAlign: 'left' }}>Inhalt</th>
          </tr>
        </thead>
        <tbody>
          {count !== undefined && (
            <tr>
              <td>Anzahl</td>
              <td aria-label="Anzahl">{count}</td>
            </tr>
          )}
          {text('Benennung', 'description')}
          {INFO_LANGUAGES.map(({ code, label }) => (
            <tr key={code}>
              <td>{`Legendentext-${label}`}</td>
              <td>
                <input
                  aria-label={`Legendentext-${label}`}
                  className={inputClass}
                  value={info.legendTexts?.[code] ?? ''}
                  onChange={(e) =>
                    onInfo({ ...info, legendTexts: { ...info.legendTexts, [code]: e.target.value } })
                  }
                />
              </td>
            </tr>
          ))}
          {text('Lfd. Nr.', 'number')}
          {text('Sortierwert', 'sortKey')}
          {text('Norm', 'norm')}
          <tr>
            <td>Objektstatus</td>
            <td aria-label="Objektstatus">{info.status?.trim() ? info.status : '–'}</td>
          </tr>
          {text('Position', 'position')}
          {extra.map((f, i) => (
            <tr key={i}>
              <td>
                <input
                  aria-label={`Eigene Angabe ${i + 1} Beschreibung`}
                  className={inputClass}
                  placeholder="Beschreibung"
                  value={f.label}
                  onChange={(e) =>
                    setExtra(extra.map((x, j) => (j === i ? { ...x, label: e.target.value } : x)))
                  }
                />
              </td>
              <td style={{ display: 'flex', gap: 4 }}>
                <input
                  aria-label={`Eigene Angabe ${i + 1} Inhalt`}
                  className={inputClass}
                  value={f.value}
                  onChange={(e) =>
                    setExtra(extra.map((x, j) => (j === i ? { ...x, value: e.target.value } : x)))
                  }
                />
                <Button
                  variant="ghost"
                  aria-label={`Eigene Angabe ${i + 1} entfernen`}
                  title={`Eigene Angabe ${i + 1} entfernen`}
                  onClick={() => setExtra(extra.filter((_, j) => j !== i))}
                >
                  ×
                </Button>
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      <Button onClick={() => setExtra([...extra, { label: '', value: '' }])}>Eigene Angabe hinzufügen</Button>
    </div>
  );
}
