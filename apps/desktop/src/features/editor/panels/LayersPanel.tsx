import { memo, useState } from 'react';
import {
  ArrowDown,
  ArrowUp,
  Eye,
  EyeOff,
  FolderInput,
  Lock,
  LockOpen,
  Pencil,
  Plus,
  Trash2,
} from 'lucide-react';
import { useDocumentStore } from '@/app/store/documentStore';
import { selectPage } from '@/app/store/queries';
import type { PromptOptions } from '@/shared/ui/usePrompt';
import { IconButton } from '../workspace/IconButton';

export const blankName = (t: string) => (t.trim() === '' ? 'Name darf nicht leer sein' : null);

export const LayersPanel = memo(function LayersPanel({
  ask,
}: {
  ask: (o: PromptOptions) => Promise<string | null>;
}) {
  const page = useDocumentStore(selectPage);
  const activeLayerId = useDocumentStore((s) => s.activeLayerId);
  const selCount = useDocumentStore((s) => s.selection.length);
  const [marked, setMarked] = useState<string | null>(null);
  if (!page) return null;
  const st = useDocumentStore.getState;
  const layers = page.layers;
  const idx = layers.findIndex((l) => l.id === marked);
  const layer = idx >= 0 ? layers[idx] : null;

  const rename = async (id: string, name: string) => {
    const v = await ask({
      title: 'Ebene umbenennen',
      label: 'Name',
      defaultValue: name,
      validate: blankName,
    });
    if (v !== null) st().renameLayer(id, v);
  };
  const remove = async () => {
    if (!layer) return;
    const n = layer.entities.length;
    if (n > 0) {
      const v = await ask({
        title: 'Ebene löschen',
        label: `„${layer.name}“ enthält ${n} Objekt(e). Mit allen Objekten löschen?`,
        options: [{ value: 'yes', label: 'Ja, Ebene mit Inhalt löschen' }],
        confirmLabel: 'Löschen',
      });
      if (v !== 'yes') return;
    }
    st().deleteLayer(layer.id);
    setMarked(null);
  };
  return (
    <div className="ws-layers">
      <div className="ws-layer-commands">
        <IconButton
          label="Neue Ebene"
          onClick={async () => {
            const v = await ask({
              title: 'Neue Ebene',
              label: 'Name',
              defaultValue: 'Neue Ebene',
              validate: blankName,
            });
            if (v !== null) st().addLayer(v);
          }}
        >
          <Plus size={16} />
        </IconButton>
        <IconButton
          label="Ebene umbenennen"
          disabled={!layer}
          onClick={() => layer && void rename(layer.id, layer.name)}
        >
          <Pencil size={16} />
        </IconButton>
        <IconButton
          label="Ebene nach oben"
          disabled={!layer || idx === layers.length - 1}
          onClick={() => layer && st().moveLayer(layer.id, 1)}
        >
          <ArrowUp size={16} />
        </IconButton>
        <IconButton
          label="Ebene nach unten"
          disabled={!layer || idx === 0}
          onClick={() => layer && st().moveLayer(layer.id, -1)}
        >
          <ArrowDown size={16} />
        </IconButton>
        <IconButton
          label="Auswahl auf diese Ebene"
          disabled={!layer || layer.locked || selCount === 0}
          onClick={() => layer && st().moveSelectionToLayer(layer.id)}
        >
          <FolderInput size={16} />
        </IconButton>
        <IconButton
          label="Ebene löschen"
          disabled={!layer || layers.length <= 1}
          onClick={() => void remove()}
        >
          <Trash2 size={16} />
        </IconButton>
        <label className="ws-auto-layer" title="Neue Objekte automatisch nach Typ einsortieren">
          <input
            type="radio"
            name={`active-layer-${page.id}`}
            checked={activeLayerId === null}
            onChange={() => st().setActiveLayer(null)}
          />
          automatisch
        </label>
      </div>
      <table className="ws-layer-table">
        <thead>
          <tr>
            <th title="Sichtbar">
              <Eye size={12} aria-hidden="true" />
            </th>
            <th title="Gesperrt">
              <Lock size={12} aria-hidden="true" />
            </th>
            <th title="Aktive Ebene für neue Objekte">●</th>
            <th>Name</th>
          </tr>
        </thead>
        <tbody>
          {[...layers].reverse().map((l) => (
            <tr
              key={l.id}
              className={l.id === marked ? 'is-marked' : undefined}
              onClick={() => setMarked(l.id)}
              onDoubleClick={() => void rename(l.id, l.name)}
            >
              <td>
                <button
                  type="button"
                  className="ws-panel-btn"
                  aria-label={`${l.name} sichtbar`}
                  aria-pressed={l.visible}
                  onClick={(e) => {
                    e.stopPropagation();
                    st().setLayerFlag(l.id, 'visible', !l.visible);
                  }}
                >
                  {l.visible ? <Eye size={14} /> : <EyeOff size={14} />}
                </button>
              </td>
              <td>
                <button
                  type="button"
                  className="ws-panel-btn"
                  aria-label={`${l.name} gesperrt`}
                  aria-pressed={l.locked}
                  onClick={(e) => {
                    e.stopPropagation();
                    st().setLayerFlag(l.id, 'locked', !l.locked);
                  }}
                >
                  {l.locked ? <Lock size={14} /> : <LockOpen size={14} />}
                </button>
              </td>
              <td>
                <input
                  type="radio"
                  name={`active-layer-${page.id}`}
                  aria-label={`${l.name} als aktive Ebene`}
                  checked={activeLayerId === l.id}
                  onClick={(e) => e.stopPropagation()}
                  onChange={() => st().setActiveLayer(l.id)}
                />
              </td>
              <td className={l.visible ? undefined : 'muted'}>
                {l.name} ({l.entities.length})
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
});
