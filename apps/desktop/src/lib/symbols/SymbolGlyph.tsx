import { memo } from 'react';
import { SYMBOL_BY_ID } from './catalog';

export interface SymbolGlyphProps {
  id: string;
  x: number;
  y: number;
  /** Edge length in the caller's units. */
  size: number;
  /** Degrees clockwise; written even when 0 so every sign carries the same transform. */
  rotation?: number;
}

/** Where a sign's unit square goes: centred on (x, y), edge `size`, turned clockwise. */
export function signTransform(x: number, y: number, size: number, rotation: number): string {
  return `translate(${x} ${y}) rotate(${rotation}) translate(${-size / 2} ${-size / 2}) scale(${size})`;
}

/** A catalogue sign's drawing in its unit square; an unknown id draws the "?" square. */
export function SignDrawing({ id }: { id: string }) {
  const def = SYMBOL_BY_ID.get(id);
  if (def) return <>{def.draw}</>;
  return (
    <>
      <rect x={0} y={0} width={1} height={1} fill="#e5e7eb" stroke="#6b7280" strokeWidth={0.04} />
      <text x={0.5} y={0.62} fontSize={0.4} textAnchor="middle">
        ?
      </text>
    </>
  );
}

/** A catalogue sign centred on (x, y) in any coordinate system. */
export const SymbolGlyph = memo(function SymbolGlyph({ id, x, y, size, rotation = 0 }: SymbolGlyphProps) {
  return (
    <g transform={signTransform(x, y, size, rotation)}>
      <SignDrawing id={id} />
    </g>
  );
});
