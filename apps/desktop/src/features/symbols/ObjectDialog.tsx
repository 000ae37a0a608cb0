// "Objekt ändern": name, pen, size, layer and object information of one sign or group.

import { useState } from 'react';
import type { Draft } from 'immer';
import type { Entity, ObjectInfo, Page } from '@/app/types';
import { useDocumentStore } from '@/app/store/documentStore';
import { selectPage } from '@/app/store/queries';
import { entityBounds, MAX_GROUP_DEPTH, rectCenter, scaling, transformEntity } from '@/lib/geometry';
import { baseName, cleanInfo, countSame, hasInfo, infoWithDefaults, type InfoEntity } from '@/lib/objectInfo';
import { Button } from '@/shared/ui/Button';
import { DialogFrame, EvalTab, LayerTab, ObjectTab, StatusTab, type GroupPen } from './infoTabs';

const TABS = ['Objekt', 'Objektstatus', 'Ebene', 'Auswertung'] as const;
type Tab = (typeof TABS)[number];

const KEEP_PEN: GroupPen = { color: 'keep', newColor: '#000000', lineStyle: 'keep' };

/** The top-level sign or group with that id on the page, with the layer that holds it. */
export function findInfoEntity(
  page: Page | null,
  id: string,
): { entity: InfoEntity; layerId: string } | null {
  if (!page) return null;
  for (const layer of page.layers) {
    for (const e of layer.entities)
      if (e.id === id) return hasInfo(e) ? { entity: e, layerId: layer.id } : null;
  }
  return null;
}

/** Sets colour and line style on every line and ellipse inside, at any depth; other kinds keep theirs. */
export function applyGroupPen(entities: readonly Entity[], pen: GroupPen, depth = 0): Entity[] {
  if (depth >= MAX_GROUP_DEPTH) return [...entities];
  return entities.map((e) => {
    if (e.type === 'group') return { ...e, children: applyGroupPen(e.children, pen, depth + 1) };
    if (e.type !== 'line' && e.type !== 'ellipse') return e;
    const out = { ...e };
    if (pen.color === 'change') out.stroke = pen.newColor;
    if (pen.lineStyle !== 'keep') out.dash = pen.lineStyle;
    return out;
  });
}

/** Scales a sign's size or a group about its bounding-box centre, whatever locks its information sets. */
export function scaledBy(e: InfoEntity, f: number): InfoEntity {
  if (f === 1) return e;
  if (e.type === 'symbol') return { ...e, size: e.size * f };
  const bare = { ...e };
  delete bare.info;
  const c = rectCenter(entityBounds(e));
  return transformEntity(bare, scaling(f, f, c)) as InfoEntity;
}

interface DialogDraft {
  name: string;
  info: ObjectInfo;
  pen: GroupPen;
  factor: string;
  layerId: string;
}

export function ObjectDialog({ entityId, onClose }: { entityId: string; onClose: () => void }) {
  const page = useDocumentStore(selectPage);
  const found = findInfoEntity(page, entityId);
  const [tab, setTab] = useState<Tab>('Objekt');
  const [draft, setDraft] = useState<DialogDraft | null>(() =>
    found
      ? {
          name: found.entity.type === 'group' ? (found.entity.name ?? '') : baseName(found.entity),
          info: infoWithDefaults(found.entity),
          pen: KEEP_PEN,
          factor: '1',
          layerId: found.layerId,
        }
      : null,
  );
  if (!found || !draft || !page) return null;
  const { entity } = found;
  const isGroup = entity.type === 'group';
  const update = (patch: Partial<DialogDraft>) => setDraft({ ...draft, ...patch });

  function applyChanges() {
    const store = useDocumentStore.getState();
    const current = findInfoEntity(selectPage(store), entityId);
    if (!current || !draft) return;
    const info = cleanInfo(draft.info);
    const n = Number(String(draft.factor).replace(',', '.'));
    const f = Number.isFinite(n) && n > 0 ? n : 1;
    const scaled = scaledBy(current.entity, f);
    const target = store.doc?.pages[store.pageIndex]?.layers.find((l) => l.id === draft.layerId);
    const layerId = target && !target.locked && target.id !== current.layerId ? target.id : null;
    store.editObject(
      entityId,
      (d: Draft<Entity>) => {
        if (d.type === 'symbol' && scaled.type === 'symbol') d.size = scaled.size;
        if (d.type === 'group' && scaled.type === 'group') {
          const name = draft.name.trim();
          if (name) d.name = name;
          else delete d.name;
          d.children = applyGroupPen(scaled.children, draft.pen) as Draft<Entity>[];
        }
        if (d.type === 'symbol' || d.type === 'group') {
          if (info) d.info = info;
          else delete d.info;
        }
      },
      layerId,
    );
    setDraft({ ...draft, factor: '1', pen: KEEP_PEN });
  }

  const footer = (
    <>
      {isGroup && (
        <Button
          title="Gruppe in einzelne Objekte auflösen"
          onClick={() => {
            const s = useDocumentStore.getState();
            s.select(entityId);
            s.ungroup();
            onClose();
          }}
        >
          Auflösen
        </Button>
      )}
      <Button onClick={onClose}>Abbrechen</Button>
      <Button onClick={applyChanges}>Übernehmen</Button>
      <Button
        variant="primary"
        onClick={() => {
          applyChanges();
          onClose();
        }}
      >
        OK
      </Button>
    </>
  );

  return (
    <DialogFrame title="Objekt ändern" tabs={TABS} tab={tab} onTab={setTab} onClose={onClose} footer={footer}>
      {tab === 'Objekt' && (
        <ObjectTab
          name={draft.name}
          nameEditable={isGroup}
          onName={(name) => update({ name })}
          info={draft.info}
          onInfo={(info) => update({ info })}
          pen={isGroup ? draft.pen : undefined}
          onPen={isGroup ? (pen) => update({ pen }) : undefined}
          factor={draft.factor}
          onFactor={(factor) => update({ factor })}
        />
      )}
      {tab === 'Objektstatus' && <StatusTab info={draft.info} onInfo={(info) => update({ info })} />}
      {tab === 'Ebene' && (
        <LayerTab layers={page.layers} value={draft.layerId} onChange={(layerId) => update({ layerId })} />
      )}
      {tab === 'Auswertung' && (
        <EvalTab info={draft.info} onInfo={(info) => update({ info })} count={countSame(page, entity)} />
      )}
    </DialogFrame>
  );
}
