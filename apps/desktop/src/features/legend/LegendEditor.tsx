// "Legende bearbeiten": the current page's legend entries on a draft that reaches the plan only with
// "Übernehmen", as one undoable change.

import { useId, useMemo, useState } from 'react';
import type { Dash, LegendContent, LegendItem, LegendSign, Page } from '@/app/types';
import { useDocumentStore } from '@/app/store/documentStore';
import { selectPage } from '@/app/store/queries';
import {
  autoLegendTitle,
  defaultLabel,
  editableContent,
  LEGEND_TEXT_SIZE,
  signKey,
  usedSigns,
} from '@/lib/legend';
import { Legend, LegendSignGlyph, SvgDefs } from '@/lib/render';
import { SYMBOLS } from '@/lib/symbols';
import { Button } from '@/shared/ui/Button';
import { showDecimal } from '@/shared/ui/DecimalInput';
import { inputClass } from '@/shared/ui/Field';
import { useEscape } from '@/shared/ui/useEscape';

export const LINE_STYLES: readonly [Dash, string][] = [
  ['solid', 'durchgezogen'],
  ['dashed', 'gestrichelt'],
  ['dotted', 'gepunktet'],
  ['dashDot', 'Strich-Punkt'],
];

const TEXT_SIZE_MIN = 1.5;
const TEXT_SIZE_MAX = 8;

/** What "Übernehmen" stores: the title trimmed or absent, every label trimmed or its sign's default. */
export function contentToStore(draft: LegendContent): LegendContent {
  const out: LegendContent = {
    auto: draft.auto,
    items: draft.items.map((i) => ({ ...i, label: i.label.trim() || defaultLabel(i) })),
  };
  const title = draft.title?.trim();
  if (title) out.title = title;
  if (draft.columns !== undefined) out.columns = draft.columns;
  if (draft.textSize !== undefined) out.textSize = draft.textSize;
  return out;
}

/** Adds a sign, or shows again the entry that already has its key; gives the note to show, if any. */
export function addSign(
  draft: LegendContent,
  sign: LegendSign,
): { draft: LegendContent; note: string | null } {
  const key = signKey(sign);
  const at = draft.items.findIndex((i) => signKey(i) === key);
  if (at >= 0) {
    const items = draft.items.map((i, j) => {
      if (j !== at) return i;
      const shown = { ...i };
      delete shown.hidden;
      return shown;
    });
    return {
      draft: { ...draft, items },
      note: `„${draft.items[at].label}“ ist schon in der Legende – wieder eingeblendet.`,
    };
  }
  const item = { ...sign, label: defaultLabel(sign) } as LegendItem;
  return { draft: { ...draft, items: [...draft.items, item] }, note: null };
}

function SignBox({ sign }: { sign: LegendSign }) {
  // On the sheet's white, as in the legend itself: a dark line stays visible in the dark design.
  return (
    <svg
      width="6mm"
      height="6mm"
      viewBox="-0.6 -0.6 7.2 7.2"
      aria-hidden="true"
      style={{ background: '#fff', borderRadius: 2, flex: 'none' }}
    >
      <SvgDefs />
      <LegendSignGlyph sign={sign} x={0} y={0} s={6} />
    </svg>
  );
}

export function LegendEditor({ page, onClose }: { page: Page; onClose: () => void }) {
  const titleId = useId();
  const [draft, setDraft] = useState<LegendContent>(() => editableContent(page));
  const [note, setNote] = useState<string | null>(null);
  const [sizeText, setSizeText] = useState(showDecimal(draft.textSize ?? LEGEND_TEXT_SIZE));
  const [symbolId, setSymbolId] = useState(SYMBOLS[0].id);
  const [areaColor, setAreaColor] = useState('#22c55e');
  const [lineColor, setLineColor] = useState('#dc2626');
  const [lineDash, setLineDash] = useState<Dash>('dashed');
  const used = useMemo(() => new Set(usedSigns(page).map(signKey)), [page]);
  const languages = page.titleBlock.legendLanguages ?? [];
  const visible = draft.items.filter((i) => !i.hidden).length;
  const rect = page.titleBlock.legendRect;

  const setItems = (items: LegendItem[]) => setDraft({ ...draft, items });
  const add = (sign: LegendSign) => {
    const r = addSign(draft, sign);
    setDraft(r.draft);
    setNote(r.note);
  };
  const move = (i: number, by: -1 | 1) => {
    const items = [...draft.items];
    [items[i], items[i + by]] = [items[i + by], items[i]];
    setItems(items);
  };
  const store = () => useDocumentStore.getState();

  useEscape(onClose);

  return (
    <div className="modal-layer" role="dialog" aria-modal="true" aria-labelledby={titleId}>
      <div className="modal-panel" style={{ width: 760, maxHeight: '90vh' }}>
        {/* The entries scroll; the buttons below them stay in view. */}
        <div className="modal-body" style={{ overflowY: 'auto', minHeight: 0 }}>
          <div style={{ display: 'flex', justifyContent: 'space-between', alignItems: 'center' }}>
            <h2 id={titleId} className="modal-title">
              Legende bearbeiten
            </h2>
            <Button variant="ghost" aria-label="Legende schließen" onClick={onClose}>
              ×
            </Button>
          </div>

          <div style={{ display: 'flex', gap: 12, flexWrap: 'wrap', alignItems: 'end' }}>
            <label className="field">
              <span className="field-label">Überschrift</span>
              <input
                className={inputClass}
                value={draft.title ?? ''}
                placeholder={autoLegendTitle(languages)}
                onChange={(e) => setDraft({ ...draft, title: e.target.value })}
              />
            </label>
            <label className="field">
              <span className="field-label">Spalten</span>
              <select
                className={inputClass}
                value={draft.columns === undefined ? 'auto' : String(draft.columns)}
                onChange={(e) => {
                  const next = { ...draft };
                  if (e.target.value === 'auto') delete next.columns;
                  else next.columns = Number(e.target.value);
                  setDraft(next);
                }}
              >
                <option value="auto">automatisch</option>
                {[1, 2, 3, 4, 5, 6].map((n) => (
                  <option key={n} value={n}>
                    {n}
                  </option>
                ))}
              </select>
            </label>
            <label className="field">
              <span className="field-label">Schriftgröße (mm)</span>
              <input
                className={inputClass}
                type="text"
                inputMode="decimal"
                value={sizeText}
                onChange={(e) => {
                  setSizeText(e.target.value);
                  const v = Number(e.target.value.replace(',', '.'));
                  if (
                    e.target.value.trim() !== '' &&
                    Number.isFinite(v) &&
                    v >= TEXT_SIZE_MIN &&
                    v <= TEXT_SIZE_MAX
                  )
                    setDraft({ ...draft, textSize: v });
                }}
                onBlur={() => setSizeText(showDecimal(draft.textSize ?? LEGEND_TEXT_SIZE))}
              />
            </label>
            <label style={{ display: 'flex', gap: 6, alignItems: 'center' }}>
              <input
                type="checkbox"
                checked={draft.auto}
                onChange={(e) => setDraft({ ...draft, auto: e.target.checked })}
              />
              Neu verwendete Zeichen automatisch ergänzen
            </label>
          </div>

          <h3>{`Einträge (${visible} sichtbar)`}</h3>
          {draft.items.length === 0 ? (
            <p className="field-hint">
              Noch keine Einträge – unten hinzufügen oder Symbole in den Plan setzen.
            </p>
          ) : (
            <ul style={{ listStyle: 'none', padding: 0, margin: 0 }}>
              {draft.items.map((item, i) => {
                const inPlan = used.has(signKey(item));
                const locked = draft.auto && inPlan;
                const label = item.label;
                return (
                  <li
                    key={`${signKey(item)}#${i}`}
                    style={{ display: 'flex', gap: 6, alignItems: 'center', opacity: item.hidden ? 0.45 : 1 }}
                  >
                    <SignBox sign={item} />
                    <input
                      aria-label={`Beschriftung ${i + 1}`}
                      className={inputClass}
                      value={label}
                      onChange={(e) =>
                        setItems(draft.items.map((x, j) => (j === i ? { ...x, label: e.target.value } : x)))
                      }
                    />
                    <span className="field-hint">{inPlan ? 'im Plan' : 'manuell'}</span>
                    <Button
                      variant="ghost"
                      aria-label={item.hidden ? `${label} einblenden` : `${label} ausblenden`}
                      onClick={() =>
                        setItems(
                          draft.items.map((x, j) => {
                            if (j !== i) return x;
                            const next = { ...x };
                            if (x.hidden) delete next.hidden;
                            else next.hidden = true;
                            return next;
                          }),
                        )
                      }
                    >
                      {item.hidden ? 'Einblenden' : 'Ausblenden'}
                    </Button>
                    <Button
                      variant="ghost"
                      aria-label={`${label} nach oben`}
                      disabled={i === 0}
                      onClick={() => move(i, -1)}
                    >
                      ↑
                    </Button>
                    <Button
                      variant="ghost"
                      aria-label={`${label} nach unten`}
                      disabled={i === draft.items.length - 1}
                      onClick={() => move(i, 1)}
                    >
                      ↓
                    </Button>
                    <Button
                      variant="ghost"
                      aria-label={`${label} entfernen`}
                      disabled={locked}
                      title={locked ? 'Wird automatisch wieder ergänzt – stattdessen ausblenden' : undefined}
                      onClick={() => setItems(draft.items.filter((_, j) => j !== i))}
                    >
                      ×
                    </Button>
                  </li>
                );
              })}
            </ul>
          )}

          <h3>Hinzufügen</h3>
          <div style={{ display: 'flex', gap: 8, flexWrap: 'wrap', alignItems: 'center' }}>
            <select
              aria-label="Zeichen"
              className={inputClass}
              value={symbolId}
              onChange={(e) => setSymbolId(e.target.value)}
            >
              {SYMBOLS.map((s) => (
                <option key={s.id} value={s.id}>
                  {s.name}
                </option>
              ))}
            </select>
            <Button onClick={() => add({ kind: 'symbol', symbolId })}>Symbol</Button>
            <input
              aria-label="Flächenfarbe"
              type="color"
              value={areaColor}
              onChange={(e) => setAreaColor(e.target.value)}
            />
            <Button onClick={() => add({ kind: 'area', color: areaColor })}>Fläche</Button>
            <input
              aria-label="Linienfarbe"
              type="color"
              value={lineColor}
              onChange={(e) => setLineColor(e.target.value)}
            />
            <select
              aria-label="Linienart"
              className={inputClass}
              value={lineDash}
              onChange={(e) => setLineDash(e.target.value as Dash)}
            >
              {LINE_STYLES.map(([v, l]) => (
                <option key={v} value={v}>
                  {l}
                </option>
              ))}
            </select>
            <Button onClick={() => add({ kind: 'line', color: lineColor, dash: lineDash })}>Linie</Button>
            <Button onClick={() => add({ kind: 'escapeRoute' })}>Fluchtweg</Button>
          </div>
          {note && (
            <p className="field-hint" role="status">
              {note}
            </p>
          )}

          {rect && (
            <>
              <h3>Vorschau</h3>
              <svg
                role="img"
                aria-label="Vorschau der Legende"
                viewBox={`${rect.x - 1} ${rect.y - 1} ${rect.w + 2} ${rect.h + 2}`}
                style={{ width: '100%', maxHeight: 320, background: '#fff', flex: 'none' }}
              >
                <SvgDefs />
                {/* Drawn from what "Übernehmen" will write, so a label cleared to blanks previews as its default. */}
                <Legend
                  rect={rect}
                  page={{ ...page, titleBlock: { ...page.titleBlock, legend: contentToStore(draft) } }}
                />
              </svg>
            </>
          )}
        </div>
        <div className="modal-footer">
          <Button
            title="Bearbeitungen verwerfen; Legende wieder vollautomatisch"
            onClick={() => {
              store().setLegend(null);
              onClose();
            }}
          >
            Auf automatisch zurücksetzen
          </Button>
          <Button onClick={onClose}>Abbrechen</Button>
          <Button
            variant="primary"
            onClick={() => {
              store().setLegend(contentToStore(draft));
              onClose();
            }}
          >
            Übernehmen
          </Button>
        </div>
      </div>
    </div>
  );
}

/** The editor for the current page while the editor state asks for it. */
export function LegendEditorHost() {
  const open = useDocumentStore((s) => s.legendEditorOpen);
  const page = useDocumentStore(selectPage);
  if (!open || !page) return null;
  return (
    <LegendEditor
      key={page.id}
      page={page}
      onClose={() => useDocumentStore.getState().setLegendEditorOpen(false)}
    />
  );
}
