import {
  ArrowDownToLine,
  ArrowUpToLine,
  ClipboardPaste,
  Copy,
  FilePlus,
  FolderOpen,
  Group,
  Maximize,
  Printer,
  Redo2,
  Save,
  Scissors,
  ScanSearch,
  Trash2,
  Undo2,
  Ungroup,
  ZoomIn,
  ZoomOut,
  History,
  Shapes,
} from 'lucide-react';
import type { Dash, Pen } from '@/app/types';
import { useDocumentStore } from '@/app/store/documentStore';
import { formatGerman } from '@/lib/geometry';
import { ColorPicker } from '../tools/ColorPicker';
import { IconButton, Sep } from './IconButton';

export const WIDTHS: readonly number[] = [0, 0.13, 0.18, 0.25, 0.35, 0.5, 0.7, 1, 1.4, 2];
export const DASHES: readonly { value: Dash; label: string }[] = [
  { value: 'solid', label: 'Volllinie' },
  { value: 'dashed', label: 'Strichlinie' },
  { value: 'dotted', label: 'Punktlinie' },
  { value: 'dashDot', label: 'Strich-Punkt' },
];

export function widthLabel(w: number): string {
  return w === 0 ? 'Haarlinie' : `${formatGerman(w, 0, 4, false)} mm`;
}

/** New shapes take the change; a selection takes it as one undoable change. */
export function changePen(change: Partial<Pen>): void {
  const s = useDocumentStore.getState();
  s.setPen(change);
  if (s.selection.length > 0) s.applyPenToSelection(change);
}

export interface MainToolbarProps {
  onNew: () => void;
  onOpen: () => void;
  onSave: () => void;
  onPrint: () => void;
  onPaste: () => void;
  onZoomSheet: () => void;
  onZoomAll: () => void;
  onZoomIn: () => void;
  onZoomOut: () => void;
}

export function MainToolbar(p: MainToolbarProps) {
  const pen = useDocumentStore((s) => s.pen);
  const tool = useDocumentStore((s) => s.tool);
  const count = useDocumentStore((s) => s.selection.length);
  const canUndo = useDocumentStore((s) => s.past.length > 0);
  const canRedo = useDocumentStore((s) => s.future.length > 0);
  const hasClip = useDocumentStore((s) => s.clipboard.length > 0);
  const hasViews = useDocumentStore((s) => s.viewHistory.length > 0);
  const s = useDocumentStore.getState;
  const widths = WIDTHS.includes(pen.width) ? WIDTHS : [...WIDTHS, pen.width].sort((a, b) => a - b);
  return (
    <div role="toolbar" aria-label="Symbolleiste" className="ws-toolbar">
      <IconButton label="Neu" shortcut="Strg+N" onClick={p.onNew}>
        <FilePlus size={18} />
      </IconButton>
      <IconButton label="Öffnen" shortcut="Strg+O" onClick={p.onOpen}>
        <FolderOpen size={18} />
      </IconButton>
      <IconButton label="Speichern" shortcut="Strg+S" onClick={p.onSave}>
        <Save size={18} />
      </IconButton>
      <IconButton label="Drucken" shortcut="Strg+P" onClick={p.onPrint}>
        <Printer size={18} />
      </IconButton>
      <Sep />
      <select
        className="input ws-select"
        aria-label="Strichstärke"
        title="Strichstärke"
        value={String(pen.width)}
        onChange={(e) => changePen({ width: Number(e.target.value) })}
      >
        {widths.map((w) => (
          <option key={w} value={String(w)}>
            {widthLabel(w)}
          </option>
        ))}
      </select>
      <select
        className="input ws-select"
        aria-label="Linienart"
        title="Linienart"
        value={pen.dash ?? 'solid'}
        onChange={(e) => changePen({ dash: e.target.value as Dash })}
      >
        {DASHES.map((d) => (
          <option key={d.value} value={d.value}>
            {d.label}
          </option>
        ))}
      </select>
      <ColorPicker value={pen.stroke} onChange={(stroke) => changePen({ stroke })} />
      <Sep />
      <IconButton label="Rückgängig" shortcut="Strg+Z" disabled={!canUndo} onClick={() => s().undo()}>
        <Undo2 size={18} />
      </IconButton>
      <IconButton label="Wiederholen" shortcut="Strg+Y" disabled={!canRedo} onClick={() => s().redo()}>
        <Redo2 size={18} />
      </IconButton>
      <Sep />
      <IconButton
        label="Ausschneiden"
        shortcut="Strg+X"
        disabled={count === 0}
        onClick={() => s().cutSelection()}
      >
        <Scissors size={18} />
      </IconButton>
      <IconButton
        label="Kopieren"
        shortcut="Strg+C"
        disabled={count === 0}
        onClick={() => s().copySelection()}
      >
        <Copy size={18} />
      </IconButton>
      <IconButton label="Einfügen" shortcut="Strg+V" disabled={!hasClip} onClick={p.onPaste}>
        <ClipboardPaste size={18} />
      </IconButton>
      <IconButton
        label="Löschen"
        shortcut="Entf"
        disabled={count === 0}
        onClick={() => s().deleteSelection()}
      >
        <Trash2 size={18} />
      </IconButton>
      <Sep />
      <IconButton
        label="Ausschnitt vergrößern"
        active={tool === 'zoomWindow'}
        onClick={() => s().setTool('zoomWindow')}
      >
        <ScanSearch size={18} />
      </IconButton>
      <IconButton label="Ganzes Blatt" onClick={p.onZoomSheet}>
        <Maximize size={18} />
      </IconButton>
      <IconButton label="Alle Objekte" onClick={p.onZoomAll}>
        <Shapes size={18} />
      </IconButton>
      <IconButton label="Darstellung größer" onClick={p.onZoomIn}>
        <ZoomIn size={18} />
      </IconButton>
      <IconButton label="Darstellung kleiner" onClick={p.onZoomOut}>
        <ZoomOut size={18} />
      </IconButton>
      <IconButton label="Letzter Ausschnitt" disabled={!hasViews} onClick={() => s().previousView()}>
        <History size={18} />
      </IconButton>
      <Sep />
      <IconButton label="Ganz nach vorne" disabled={count === 0} onClick={() => s().stack('front')}>
        <ArrowUpToLine size={18} />
      </IconButton>
      <IconButton label="Ganz nach hinten" disabled={count === 0} onClick={() => s().stack('back')}>
        <ArrowDownToLine size={18} />
      </IconButton>
      <IconButton label="Gruppieren" shortcut="Strg+G" disabled={count < 2} onClick={() => s().group()}>
        <Group size={18} />
      </IconButton>
      <IconButton
        label="Gruppierung aufheben"
        shortcut="Strg+Umschalt+G"
        disabled={count === 0}
        onClick={() => s().ungroup()}
      >
        <Ungroup size={18} />
      </IconButton>
    </div>
  );
}
