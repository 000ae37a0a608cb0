// The properties of what is selected, the pen for new shapes and the page's title-block fields. Every
// edit is one call into the editor state, which makes it an undoable change.

import { memo } from 'react';
import { useDocumentStore } from '@/app/store/documentStore';
import {
  firstSelectedLayer,
  selectionKey,
  selectionKinds,
  selectPage,
  selectedEntities,
} from '@/app/store/queries';
import type { Entity } from '@/app/types';
import { Button } from '@/shared/ui/Button';
import { EntityFields } from './EntityFields';
import { MaterialField } from './fieldControls';
import { firstPenEntity } from './fieldTables';
import { PenEditor } from './PenEditor';
import { TitleBlockEditor } from './TitleBlockEditor';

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

const SHAPE_TOOLS = ['line', 'polyline', 'rect', 'polygon', 'circle', 'ellipse', 'arc'];

/** "2× Wand, 1× Text" in the order the kinds first occur. */
export function kindCounts(entities: readonly Entity[]): string {
  const counts = new Map<Entity['type'], number>();
  for (const e of entities) counts.set(e.type, (counts.get(e.type) ?? 0) + 1);
  return countsText(counts);
}

/** The counts line of kinds counted in the order they first occur. */
export function countsText(counts: ReadonlyMap<Entity['type'], number>): string {
  return [...counts].map(([k, n]) => `${n}× ${TYPE_LABEL[k]}`).join(', ');
}

export const PropertiesPanel = memo(function PropertiesPanel() {
  const page = useDocumentStore(selectPage);
  const selection = useDocumentStore((s) => s.selection);
  const pen = useDocumentStore((s) => s.pen);
  const tool = useDocumentStore((s) => s.tool);
  const st = useDocumentStore.getState;
  if (!page) return null;
  const selected = selectedEntities(page, selection);
  const selKey = selectionKey(selection);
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
        <p className="xsmall">{countsText(selectionKinds(page, selection))}</p>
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
  const layer = firstSelectedLayer(page, selection);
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
        <EntityFields key={`kind-${e.id}`} e={e} page={page} />
        <Button variant="danger" onClick={() => st().deleteSelection()}>
          Objekt löschen
        </Button>
      </fieldset>
    </div>
  );
});
