// The own-symbol dialog (create and edit) and the host of every object-information dialog, driven by
// the editor state's dialog flags.

import { useMemo, useState } from 'react';
import type { Entity, ObjectInfo } from '@/app/types';
import { useDocumentStore } from '@/app/store/documentStore';
import { selectedEntities, selectPage } from '@/app/store/queries';
import { unionBounds } from '@/lib/geometry';
import { cleanInfo } from '@/lib/objectInfo';
import { EntityShape, SvgDefs, uniqueKeys, type AssetMap } from '@/lib/render';
import { Button } from '@/shared/ui/Button';
import { DialogFrame, EvalTab, ObjectTab } from './infoTabs';
import { ObjectDialog } from './ObjectDialog';
import { useSymbolLibrary } from './symbolLibrary';

/** A 96 px square of the members, pen widths growing with the symbol so that it reads at any size. */
export function SymbolPreview({ entities, assets }: { entities: readonly Entity[]; assets?: AssetMap }) {
  const b = unionBounds(entities);
  const m = Math.max(b.w, b.h, 1);
  const pad = 0.08 * m;
  const cx = b.x + b.w / 2;
  const cy = b.y + b.h / 2;
  const side = m + 2 * pad;
  const keys = uniqueKeys(entities);
  return (
    <svg
      role="img"
      aria-label="Vorschau des Symbols"
      width={96}
      height={96}
      viewBox={`${cx - side / 2} ${cy - side / 2} ${side} ${side}`}
      style={{ background: '#fff', border: '1px solid #cbd5e1', borderRadius: 4 }}
    >
      <SvgDefs />
      {entities.map((e, i) => (
        <EntityShape key={keys[i]} entity={e} ratio={m / 6} assets={assets} />
      ))}
    </svg>
  );
}

export interface SymbolDialogResult {
  name: string;
  info: ObjectInfo | undefined;
  toLibrary: boolean;
}

export interface SymbolDialogProps {
  title: string;
  initialName: string;
  initialInfo?: ObjectInfo;
  initialLibrary: boolean;
  preview: readonly Entity[];
  /** Where the preview finds the images of underlay members. */
  previewAssets?: AssetMap;
  onOk: (result: SymbolDialogResult) => void;
  onCancel: () => void;
}

const TABS = ['Objekt', 'Auswertung'] as const;
type Tab = (typeof TABS)[number];

export function SymbolDialog({
  title,
  initialName,
  initialInfo,
  initialLibrary,
  preview,
  previewAssets,
  onOk,
  onCancel,
}: SymbolDialogProps) {
  const [tab, setTab] = useState<Tab>('Objekt');
  const [name, setName] = useState(initialName);
  const [toLibrary, setToLibrary] = useState(initialLibrary);
  const [info, setInfo] = useState<ObjectInfo>(() => ({
    useForEvaluation: true,
    ...initialInfo,
    legendTexts: { de: initialName, ...initialInfo?.legendTexts },
  }));
  const trimmed = name.trim();
  const confirm = () => {
    const description = info.description?.trim() || trimmed;
    onOk({ name: trimmed, info: cleanInfo({ ...info, description }), toLibrary });
  };
  const footer = (
    <>
      <Button onClick={onCancel}>Abbrechen</Button>
      <Button variant="primary" disabled={trimmed === ''} onClick={confirm}>
        OK
      </Button>
    </>
  );
  return (
    <DialogFrame title={title} tabs={TABS} tab={tab} onTab={setTab} onClose={onCancel} footer={footer}>
      {tab === 'Objekt' ? (
        <ObjectTab name={name} nameEditable onName={setName} info={info} onInfo={setInfo}>
          {trimmed === '' && (
            <p className="field-error" role="alert" style={{ color: 'var(--danger-text)' }}>
              Bitte einen Namen eingeben.
            </p>
          )}
          <label style={{ display: 'flex', gap: 6, alignItems: 'center', margin: '8px 0' }}>
            <input type="checkbox" checked={toLibrary} onChange={(e) => setToLibrary(e.target.checked)} />
            In meiner Symbolbibliothek speichern (in allen Plänen verfügbar)
          </label>
          <SymbolPreview entities={preview} assets={previewAssets} />
        </ObjectTab>
      ) : (
        <EvalTab info={info} onInfo={setInfo} />
      )}
    </DialogFrame>
  );
}

export type Notify = (message: string, kind?: 'info' | 'error') => void;

function CreateSymbol({ notify, onClose }: { notify: Notify; onClose: () => void }) {
  const page = useDocumentStore(selectPage);
  const selection = useDocumentStore((s) => s.selection);
  const assets = useDocumentStore((s) => s.doc?.assets);
  const preview = useMemo(() => selectedEntities(page, selection), [page, selection]);
  return (
    <SymbolDialog
      title="Neues eigenes Symbol"
      initialName="Eigenes Symbol"
      initialLibrary
      preview={preview}
      previewAssets={assets}
      onCancel={onClose}
      onOk={({ name, info, toLibrary }) => {
        onClose();
        const store = useDocumentStore.getState();
        const id = store.saveSelectionAsSymbol(name, info ?? null);
        if (id === null) {
          notify('Bitte zuerst die Objekte markieren, aus denen das Symbol bestehen soll.');
          return;
        }
        const doc = useDocumentStore.getState().doc;
        const made = doc?.customSymbols?.find((s) => s.id === id);
        if (toLibrary && made) void useSymbolLibrary.getState().put(made, doc?.assets ?? {});
        notify(
          `„${name}“ gespeichert – zu finden unter „Eigene Symbole“${
            toLibrary ? ' (in allen Plänen verfügbar)' : ' (nur in diesem Plan)'
          }.`,
        );
      }}
    />
  );
}

function EditSymbol({ id, notify, onClose }: { id: string; notify: Notify; onClose: () => void }) {
  const inPlan = useDocumentStore((s) => s.doc?.customSymbols?.find((c) => c.id === id));
  const inLibrary = useSymbolLibrary((s) => s.library.symbols.find((c) => c.id === id));
  const planAssets = useDocumentStore((s) => s.doc?.assets);
  const libraryAssets = useSymbolLibrary((s) => s.library.assets);
  const symbol = inPlan ?? inLibrary;
  if (!symbol) return null;
  return (
    <SymbolDialog
      title="Eigenes Symbol bearbeiten"
      initialName={symbol.name}
      initialInfo={symbol.info}
      initialLibrary={inLibrary !== undefined}
      preview={symbol.children}
      previewAssets={inPlan ? planAssets : libraryAssets}
      onCancel={onClose}
      onOk={({ name, info, toLibrary }) => {
        onClose();
        const library = useSymbolLibrary.getState();
        if (inPlan) {
          useDocumentStore.getState().updateCustomSymbol(id, name, info ?? null);
          const doc = useDocumentStore.getState().doc;
          const updated = doc?.customSymbols?.find((c) => c.id === id);
          if (toLibrary && updated) void library.put(updated, doc?.assets ?? {});
        } else if (toLibrary && inLibrary) {
          const copy = { ...structuredClone(inLibrary), name: name || inLibrary.name };
          if (info) copy.info = info;
          else delete copy.info;
          void library.put(copy, library.library.assets);
        }
        if (inLibrary && !toLibrary) {
          void library.remove(id);
          notify(
            `„${name}“ aus deiner Symbolbibliothek entfernt${inPlan ? ' – im Plan bleibt es erhalten' : ''}.`,
          );
        } else if (toLibrary) {
          notify(
            `„${name}“ in deiner Symbolbibliothek gespeichert. Bereits eingefügte Exemplare behalten ihre Angaben.`,
          );
        }
      }}
    />
  );
}

/** Shows whichever of "Objekt ändern" and the own-symbol dialog the editor state asks for. */
export function SymbolDialogs({ notify }: { notify: Notify }) {
  const objectDialogId = useDocumentStore((s) => s.objectDialogId);
  const symbolDialog = useDocumentStore((s) => s.symbolDialog);
  const closeObject = () => useDocumentStore.getState().setObjectDialog(null);
  const closeSymbol = () => useDocumentStore.getState().setSymbolDialog(null);
  return (
    <>
      {objectDialogId !== null && (
        <ObjectDialog key={objectDialogId} entityId={objectDialogId} onClose={closeObject} />
      )}
      {symbolDialog?.mode === 'create' && <CreateSymbol notify={notify} onClose={closeSymbol} />}
      {symbolDialog?.mode === 'edit' && (
        <EditSymbol key={symbolDialog.id} id={symbolDialog.id} notify={notify} onClose={closeSymbol} />
      )}
    </>
  );
}
