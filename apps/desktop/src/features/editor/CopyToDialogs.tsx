// "Kopieren nach …" (a region of the page as a new page or a new plan file) and "Laufkarte erstellen"
// (front and back of a fire-brigade route card). Both build pages with the copy-to builder and hand
// them to the store or to the host.

import { useEffect, useId, useMemo, useState, type ReactNode } from 'react';
import type {
  Asset,
  CustomSymbol,
  Entity,
  Orientation,
  PaperFormat,
  Page,
  PlanDocument,
  Template,
} from '@/app/types';
import { errorMessage } from '@/app/commands';
import { ORIENTATION_LABELS, PAPER_FORMATS } from '@/app/labels';
import { currentPage, useDocumentStore } from '@/app/store/documentStore';
import { viewOf } from '@/app/store/camera';
import {
  atLeast,
  contentBounds,
  NICE_SCALES,
  pageFromRegion,
  routeCardPages,
  sourceRegion,
  type SourceRegion,
} from '@/lib/copyTo';
import { formatGerman, MAX_GROUP_DEPTH } from '@/lib/geometry';
import { newId } from '@/lib/sheet';
import { Button } from '@/shared/ui/Button';
import { ErrorBanner } from '@/shared/ui/ErrorBanner';
import { Field, inputClass } from '@/shared/ui/Field';
import type { EditorIO } from './editorIO';
import { useEscape } from '@/shared/ui/useEscape';

export interface CopyDialogProps {
  io: EditorIO;
  onClose: () => void;
}

function Modal({
  title,
  children,
  footer,
  onCancel,
}: {
  title: string;
  children: ReactNode;
  footer: ReactNode;
  onCancel: () => void;
}) {
  const titleId = useId();
  useEscape(onCancel);
  return (
    <div className="modal-layer">
      <div role="dialog" aria-modal="true" aria-labelledby={titleId} className="modal-panel">
        <div className="modal-body">
          <h2 id={titleId} className="modal-title">
            {title}
          </h2>
          {children}
        </div>
        <div className="modal-footer">{footer}</div>
      </div>
    </div>
  );
}

const metres = (mm: number) => formatGerman(mm / 1000, 1, 1);

function underlayAssets(entities: readonly Entity[], out: Set<string>, depth = 0): Set<string> {
  for (const e of entities) {
    if (e.type === 'underlay') out.add(e.assetId);
    else if (e.type === 'group' && depth < MAX_GROUP_DEPTH) underlayAssets(e.children, out, depth + 1);
  }
  return out;
}

/** The open plan reduced to one page, with the images and custom symbols that page may need. */
export function planWithPage(doc: PlanDocument, page: Page, now: Date = new Date()): PlanDocument {
  const symbols: CustomSymbol[] = doc.customSymbols ?? [];
  const ids = underlayAssets(
    page.layers.flatMap((l) => l.entities),
    new Set(),
  );
  for (const s of symbols) underlayAssets(s.children, ids);
  const assets: Record<string, Asset> = {};
  for (const id of ids) if (doc.assets && Object.hasOwn(doc.assets, id)) assets[id] = doc.assets[id];
  const stamp = now.toISOString();
  const out: PlanDocument = {
    schemaVersion: doc.schemaVersion,
    meta: { ...doc.meta, title: page.titleBlock.title.value || page.name, created: stamp, modified: stamp },
    pages: [page],
  };
  if (Object.keys(assets).length > 0) out.assets = assets;
  if (symbols.length > 0) out.customSymbols = symbols;
  return out;
}

function fieldValues(page: Page): Record<string, string> {
  return Object.fromEntries(page.titleBlock.fields.map((f) => [f.key, f.value]));
}

export function CopyToDialog({ io, onClose }: CopyDialogProps) {
  const [source] = useState(() => {
    const page = currentPage();
    return page
      ? { page, region: sourceRegion(page, useDocumentStore.getState().selection, viewOf(page)) }
      : null;
  });
  const [template, setTemplate] = useState<Template | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [target, setTarget] = useState<'page' | 'file'>('page');
  const [name, setName] = useState(source ? `${source.page.name} – Ausschnitt` : '');
  const [format, setFormat] = useState<PaperFormat>('A4');
  const [orientation, setOrientation] = useState<Orientation>(
    !source || source.region.rect.w >= source.region.rect.h ? 'landscape' : 'portrait',
  );
  const [ratio, setRatio] = useState('');
  const [busy, setBusy] = useState(false);
  const ids = { name: useId(), format: useId(), orientation: useId(), ratio: useId() };

  useEffect(() => {
    if (!source) return;
    const id = source.page.titleBlock.templateId;
    let live = true;
    io.api.getTemplate(id).then(
      (t) => live && setTemplate(t),
      (e) => live && setError(`Schriftfeld-Vorlage „${id}“ nicht verfügbar: ${errorMessage(e)}`),
    );
    return () => {
      live = false;
    };
  }, [io.api, source]);

  const build = (): Page | null => {
    if (!source || !template) return null;
    return pageFromRegion(
      source.page,
      source.region.rect,
      {
        name: name.trim() || 'Ausschnitt',
        planType: source.page.planType,
        format,
        orientation,
        ratio: ratio === '' ? null : Number(ratio),
        template,
        title: source.page.titleBlock.title.value,
        values: fieldValues(source.page),
      },
      newId,
    );
  };

  const run = async () => {
    const page = build();
    if (!page) return;
    if (target === 'page') {
      useDocumentStore.getState().insertPages([page]);
      io.notify(`Ausschnitt als Seite „${page.name}“ im Maßstab 1:${page.setup.scale.ratio} angelegt.`);
      onClose();
      return;
    }
    const doc = useDocumentStore.getState().doc;
    if (!doc) return;
    const path = await io.dialogs.pickSave(`${page.name}.skplan`, 'plan');
    if (!path) return;
    setBusy(true);
    try {
      const saved = await io.api.savePlan(path, planWithPage(doc, page));
      io.notify(`Ausschnitt als neue Datei gespeichert: ${saved.path}`);
      onClose();
    } catch (e) {
      setError(`Speichern fehlgeschlagen: ${errorMessage(e)}`);
    } finally {
      setBusy(false);
    }
  };

  const region: SourceRegion | undefined = source?.region;
  return (
    <Modal
      onCancel={onClose}
      title="Kopieren nach …"
      footer={
        <>
          <Button onClick={onClose}>Abbrechen</Button>
          <Button variant="primary" disabled={!template || busy} onClick={() => void run()}>
            {target === 'page' ? 'Seite anlegen' : 'Datei speichern …'}
          </Button>
        </>
      }
    >
      {region && (
        <p className="small muted">
          {region.origin === 'selection'
            ? 'Quelle: die markierten Objekte'
            : 'Quelle: der sichtbare Ausschnitt'}{' '}
          ({metres(region.rect.w)} × {metres(region.rect.h)} m). Alle sichtbaren Objekte in diesem Bereich
          werden mit ihren Ebenen kopiert.
        </p>
      )}
      <ErrorBanner message={error} onClose={() => setError(null)} />
      <fieldset className="field">
        <legend className="field-label">Ziel</legend>
        {(
          [
            ['page', 'Neue Seite in diesem Plan'],
            ['file', 'Neue Plandatei'],
          ] as const
        ).map(([value, label]) => (
          <label key={value} className="small">
            <input
              type="radio"
              name="copy-target"
              checked={target === value}
              onChange={() => setTarget(value)}
            />{' '}
            {label}
          </label>
        ))}
      </fieldset>
      <Field label="Seitenname" htmlFor={ids.name}>
        <input id={ids.name} className={inputClass} value={name} onChange={(e) => setName(e.target.value)} />
      </Field>
      <Field label="Format" htmlFor={ids.format}>
        <select
          id={ids.format}
          className={inputClass}
          value={format}
          onChange={(e) => setFormat(e.target.value as PaperFormat)}
        >
          {PAPER_FORMATS.map((f) => (
            <option key={f} value={f}>
              {f}
            </option>
          ))}
        </select>
      </Field>
      <Field label="Ausrichtung" htmlFor={ids.orientation}>
        <select
          id={ids.orientation}
          className={inputClass}
          value={orientation}
          onChange={(e) => setOrientation(e.target.value as Orientation)}
        >
          {(['portrait', 'landscape'] as const).map((o) => (
            <option key={o} value={o}>
              {ORIENTATION_LABELS[o]}
            </option>
          ))}
        </select>
      </Field>
      <Field label="Maßstab" htmlFor={ids.ratio}>
        <select
          id={ids.ratio}
          className={inputClass}
          value={ratio}
          onChange={(e) => setRatio(e.target.value)}
        >
          <option value="">passend</option>
          {NICE_SCALES.map((n) => (
            <option key={n} value={String(n)}>
              1:{n}
            </option>
          ))}
        </select>
      </Field>
    </Modal>
  );
}

export const DETECTOR_TYPES = [
  'automatischer Melder',
  'Handfeuermelder',
  'Rauchmelder',
  'Wärmemelder',
  'Flammenmelder',
  'Linienmelder',
  'Sprinkler',
  'Zwischendeckenmelder',
  'Doppelbodenmelder',
] as const;

export function RouteCardDialog({ io, onClose }: CopyDialogProps) {
  const [source] = useState(() => {
    const page = currentPage();
    if (!page) return null;
    return {
      page,
      detail: sourceRegion(page, useDocumentStore.getState().selection, viewOf(page)),
      overview: contentBounds(page),
    };
  });
  const initial = useMemo(() => {
    const values = source ? fieldValues(source.page) : {};
    return {
      floor: values.floor ?? '',
      object: values.object || (source?.page.titleBlock.title.value ?? ''),
    };
  }, [source]);
  const [group, setGroup] = useState('');
  const [detectors, setDetectors] = useState('');
  const [detectorType, setDetectorType] = useState<string>(DETECTOR_TYPES[0]);
  const [room, setRoom] = useState('');
  const [floor, setFloor] = useState(initial.floor);
  const [object, setObject] = useState(initial.object);
  const [error, setError] = useState<string | null>(null);
  const ids = {
    group: useId(),
    detectors: useId(),
    detectorType: useId(),
    room: useId(),
    floor: useId(),
    object: useId(),
  };

  const create = () => {
    const g = group.trim();
    if (!g) {
      setError('Bitte die Meldergruppe angeben.');
      return;
    }
    if (!source || !source.overview) {
      setError('Die Seite ist leer – es gibt nichts für die Laufkarte.');
      return;
    }
    const detail = atLeast(source.detail.rect, 8000, 5000);
    const pages = routeCardPages(
      source.page,
      source.overview,
      detail,
      { group: g, detectors, detectorType, room, floor, object },
      newId,
    );
    useDocumentStore.getState().insertPages(pages);
    io.notify(
      `Laufkarte MG ${g} angelegt (Vorder- und Rückseite). Laufweg mit dem Fluchtweg-Werkzeug einzeichnen.`,
    );
    onClose();
  };

  const detailText =
    source?.detail.origin === 'view' ? 'dem sichtbaren Ausschnitt' : 'den markierten Objekten';
  const text = (label: string, id: string, value: string, set: (v: string) => void, placeholder?: string) => (
    <Field label={label} htmlFor={id}>
      <input
        id={id}
        className={inputClass}
        value={value}
        placeholder={placeholder}
        onChange={(e) => set(e.target.value)}
      />
    </Field>
  );
  return (
    <Modal
      onCancel={onClose}
      title="Laufkarte erstellen"
      footer={
        <>
          <Button onClick={onClose}>Abbrechen</Button>
          <Button variant="primary" onClick={create}>
            Laufkarte anlegen
          </Button>
        </>
      }
    >
      <p className="small muted">
        Legt zwei Seiten A4 quer an: Vorderseite mit dem ganzen Geschoss (Übersicht, Laufweg von der BMZ),
        Rückseite mit {detailText} als Detail. Der rote Blattreiter „MG …“ wird nach der Gruppennummer
        gestaffelt.
      </p>
      <ErrorBanner message={error} onClose={() => setError(null)} />
      <div className="two-columns">
        {text('Meldergruppe', ids.group, group, setGroup, 'z. B. 12')}
        {text('Melder-Nr.', ids.detectors, detectors, setDetectors, 'z. B. 1–4')}
        <Field label="Melderart" htmlFor={ids.detectorType}>
          <select
            id={ids.detectorType}
            className={inputClass}
            value={detectorType}
            onChange={(e) => setDetectorType(e.target.value)}
          >
            {DETECTOR_TYPES.map((t) => (
              <option key={t} value={t}>
                {t}
              </option>
            ))}
          </select>
        </Field>
        {text('Raum / Ort', ids.room, room, setRoom, 'z. B. Lager 0.14')}
        {text('Geschoss', ids.floor, floor, setFloor)}
        {text('Objekt', ids.object, object, setObject)}
      </div>
    </Modal>
  );
}
