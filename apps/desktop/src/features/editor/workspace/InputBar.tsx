import { useState, type KeyboardEvent, type Ref } from 'react';
import { Magnet } from 'lucide-react';
import { useDocumentStore } from '@/app/store/documentStore';
import type { SnapKind } from '@/app/store/editing';
import { formatGerman } from '@/lib/geometry';
import * as I from '@/shared/ui/cadIcons';
import type { CanvasStatus } from '../canvas/status';
import { IconButton, Sep } from './IconButton';
import { COORDINATE_FIELD_KEY } from './shortcuts';

export const SNAP_BUTTONS: readonly { kind: SnapKind; label: string; icon: typeof I.SnapEndIcon }[] = [
  { kind: 'end', label: 'Endpunkt fangen', icon: I.SnapEndIcon },
  { kind: 'mid', label: 'Mittelpunkt fangen', icon: I.SnapMidIcon },
  { kind: 'intersection', label: 'Schnittpunkt fangen', icon: I.SnapIntersectionIcon },
  { kind: 'perpendicular', label: 'Lotpunkt fangen', icon: I.SnapPerpIcon },
  { kind: 'center', label: 'Kreismittelpunkt fangen', icon: I.SnapCenterIcon },
  { kind: 'quadrant', label: 'Quadrantenpunkt fangen', icon: I.SnapQuadrantIcon },
  { kind: 'insert', label: 'Einfügepunkt fangen', icon: I.SnapInsertIcon },
];

type Box = 'x' | 'y' | 'w' | 'l';

/** The live values of the four boxes: no thousands separator, so a shown value can be submitted. */
export function liveValues(status: CanvasStatus, mmPerUnit: number): Record<Box, string> {
  const c = status.cursorWorld;
  const g = status.segment;
  const f = (v: number, d: number) => formatGerman(v, d, d, false);
  return {
    x: c ? f(c.x / mmPerUnit, 3) : '',
    y: c ? f(c.y / mmPerUnit, 3) : '',
    w: g ? f(g.angle, 2) : '',
    l: g ? f(g.length / mmPerUnit, 3) : '',
  };
}

/** The text that Enter in a box submits: an absolute point for x or y, a polar one for w or l. */
export function boxCommand(box: Box, typed: Partial<Record<Box, string>>, live: Record<Box, string>): string {
  const v = (b: Box) => (typed[b] ?? live[b]).trim();
  return box === 'x' || box === 'y' ? `${v('x')};${v('y')}` : `@${v('l')}<${v('w')}`;
}

/**
 * Hands Enter or Escape on to the drawing area, as if pressed outside the line: the drawing area
 * takes its keys on the whole window but leaves alone what goes to a text field.
 */
function passToDrawing(key: 'Enter' | 'Escape'): void {
  window.dispatchEvent(new globalThis.KeyboardEvent('keydown', { key }));
}

export interface InputBarProps {
  status: CanvasStatus;
  unit: string;
  mmPerUnit: number;
  /** The free coordinate field, for the editor's key that brings the focus there. */
  fieldRef?: Ref<HTMLInputElement>;
}

export function InputBar({ status, unit, mmPerUnit, fieldRef }: InputBarProps) {
  const snap = useDocumentStore((s) => s.snap);
  const objectSnap = useDocumentStore((s) => s.objectSnap);
  const snapKinds = useDocumentStore((s) => s.snapKinds);
  const angleSnap = useDocumentStore((s) => s.angleSnap);
  const [typed, setTyped] = useState<Partial<Record<Box, string>>>({});
  const [free, setFree] = useState('');
  const [invalid, setInvalid] = useState(false);
  const st = useDocumentStore.getState;
  const live = liveValues(status, mmPerUnit);

  const boxes: { box: Box; tip: string }[] = [
    { box: 'x', tip: `x-Koordinate (${unit})` },
    { box: 'y', tip: `y-Koordinate (${unit})` },
    { box: 'w', tip: 'Winkel (Grad, 0° = rechts, 90° = oben)' },
    { box: 'l', tip: `Länge (${unit})` },
  ];
  const onBoxKey = (box: Box) => (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      const ok = st().submitCoordinate(boxCommand(box, typed, live));
      setInvalid(!ok);
      if (ok) setTyped({});
    } else if (e.key === 'Escape') {
      setTyped({});
      setInvalid(false);
      passToDrawing('Escape');
    }
  };
  // Enter on the empty field finishes the running input (a wall, route or polyline has no point
  // count of its own); Escape drops what is typed and cancels the drawing.
  const onFreeKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Escape') {
      setFree('');
      setInvalid(false);
      passToDrawing('Escape');
      return;
    }
    if (e.key !== 'Enter') return;
    e.preventDefault();
    if (free.trim() === '') {
      setInvalid(false);
      passToDrawing('Enter');
      return;
    }
    const ok = st().submitCoordinate(free);
    setInvalid(!ok);
    if (ok) setFree('');
  };
  const freeTip = `x;y = absolut · @dx;dy = relativ · @Länge<Winkel = polar · leer + Enter beendet, Esc bricht ab (${COORDINATE_FIELD_KEY})`;
  return (
    <div role="toolbar" aria-label="Eingabezeile" className="ws-inputbar">
      {boxes.map(({ box, tip }) => (
        <label key={box} className="ws-input-box" title={tip}>
          <span>{box}:</span>
          <input
            className={`input ws-coord${invalid ? ' is-invalid' : typed[box] !== undefined ? ' is-typed' : ''}`}
            aria-label={tip}
            aria-invalid={invalid}
            inputMode="decimal"
            value={typed[box] ?? live[box]}
            onChange={(e) => setTyped((t) => ({ ...t, [box]: e.target.value }))}
            onKeyDown={onBoxKey(box)}
          />
        </label>
      ))}
      <label className="ws-input-box" title={freeTip}>
        <span>Koordinate:</span>
        <input
          ref={fieldRef}
          className={`input ws-coord-free${invalid ? ' is-invalid' : ''}`}
          placeholder="x;y · @dx;dy · @l<w"
          aria-label="Koordinate:"
          aria-keyshortcuts={COORDINATE_FIELD_KEY}
          aria-invalid={invalid}
          value={free}
          onChange={(e) => setFree(e.target.value)}
          onKeyDown={onFreeKey}
        />
        <kbd className="ws-key" aria-hidden="true">
          {COORDINATE_FIELD_KEY}
        </kbd>
      </label>
      <Sep />
      <IconButton label="Objektfang ein/aus" active={objectSnap} onClick={() => st().toggleObjectSnap()}>
        <Magnet size={18} />
      </IconButton>
      {SNAP_BUTTONS.map(({ kind, label, icon: Icon }) => (
        <IconButton
          key={kind}
          label={label}
          active={objectSnap && snapKinds.includes(kind)}
          disabled={!objectSnap}
          onClick={() => st().toggleSnapKind(kind)}
        >
          <Icon size={18} />
        </IconButton>
      ))}
      <IconButton label="Rasterpunkt fangen" active={snap} onClick={() => st().toggleSnap()}>
        <I.SnapGridIcon size={18} />
      </IconButton>
      <IconButton label="Winkelfang 15°" active={angleSnap} onClick={() => st().toggleAngleSnap()}>
        <I.AngleSnapIcon size={18} />
      </IconButton>
      <span className="xsmall muted">Umschalt = rechtwinklig</span>
    </div>
  );
}
