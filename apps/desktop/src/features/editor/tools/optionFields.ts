// The adjustable values of each tool as fields of the options panel: what each shows and which typed
// texts it takes. A text that is not taken leaves the option as it was, and the field says why.

import type { Tool, ToolOptions } from '@/app/store/editing';
import type { OpeningKind } from '@/app/types';
import { ABOVE_ZERO, fromTo, NOT_A_NUMBER } from '@/shared/ui/LiveField';
import { showDecimal } from '@/shared/ui/DecimalInput';
import { openingKind } from './toolTable';

export interface OptionFieldDef {
  key: string;
  label: string;
  /** The value as the field shows it. */
  shown: (o: ToolOptions) => number | string;
  /** The options change for a typed text, or the short reason why the text is not taken. */
  read: (text: string, o: ToolOptions) => Partial<ToolOptions> | string;
}

/** A decimal number; the first comma counts as the decimal point. */
export function decimal(text: string): number {
  const t = text.trim().replace(',', '.');
  if (t === '' || !/^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(t)) return NaN;
  return Number(t);
}

/** The number the text begins with (a comma ends it), as parseFloat reads it. */
export function leadingNumber(text: string): number {
  return Number.parseFloat(text);
}

/** A length typed in the display unit, in world mm, or the reason why it is none. */
export function lengthOf(text: string, mmPerUnit: number): number | string {
  const v = decimal(text);
  if (!Number.isFinite(v)) return NOT_A_NUMBER;
  return v > 0 ? v * mmPerUnit : ABOVE_ZERO;
}

/** A whole number from the text's leading number, rounded, or the reason why it is none. */
function countOf(text: string, lo: number, hi: number): number | string {
  const n = Math.round(leadingNumber(text));
  if (!Number.isFinite(n)) return NOT_A_NUMBER;
  return n >= lo && n <= hi ? n : fromTo(lo, hi);
}

const shownLength = (mm: number, mmPerUnit: number) => Math.round((mm / mmPerUnit) * 1000) / 1000;

export function optionFields(tool: Tool, unit: string, mmPerUnit: number): OptionFieldDef[] {
  const length = (
    key: string,
    label: string,
    get: (o: ToolOptions) => number,
    set: (mm: number, o: ToolOptions) => Partial<ToolOptions>,
    min = 0,
  ): OptionFieldDef => ({
    key,
    label,
    shown: (o) => shownLength(get(o), mmPerUnit),
    read: (text, o) => {
      const mm = lengthOf(text, mmPerUnit);
      if (typeof mm === 'string') return mm;
      return mm >= min ? set(mm, o) : `Mindestens ${showDecimal(shownLength(min, mmPerUnit))} ${unit}.`;
    },
  });
  const opening: OpeningKind | undefined = openingKind(tool);
  if (opening) {
    return [
      length(
        'openingWidth',
        `Breite (${unit})`,
        (o) => o.openingWidth[opening],
        (mm, o) => ({ openingWidth: { ...o.openingWidth, [opening]: mm } }),
      ),
    ];
  }
  switch (tool) {
    case 'polygon':
      return [
        {
          key: 'polygonSides',
          label: 'Ecken',
          shown: (o) => o.polygonSides,
          read: (text) => {
            const n = countOf(text, 3, 64);
            return typeof n === 'string' ? n : { polygonSides: n };
          },
        },
      ];
    case 'stair':
    case 'ramp':
      return [
        length(
          'stairWidth',
          `Laufbreite (${unit})`,
          (o) => o.stairWidth,
          (mm) => ({ stairWidth: mm }),
        ),
      ];
    case 'fireGrid':
      return [
        length(
          'gridCell',
          `Rasterweite (${unit})`,
          (o) => o.gridCell,
          (mm) => ({ gridCell: mm }),
        ),
      ];
    case 'furniture':
    case 'customSymbol':
      return [
        {
          key: 'furnitureRotation',
          label: 'Drehung (°)',
          shown: (o) => o.furnitureRotation,
          read: (text) => {
            const v = decimal(text);
            return Number.isFinite(v) ? { furnitureRotation: v } : NOT_A_NUMBER;
          },
        },
      ];
    case 'seatingRect':
    case 'seatingCircle': {
      const seat = length(
        'seatWidth',
        `Platzbreite (${unit})`,
        (o) => o.seatWidth,
        (mm) => ({ seatWidth: mm }),
        300,
      );
      if (tool === 'seatingCircle') return [seat];
      return [
        seat,
        length(
          'rowDistance',
          `Reihenabstand (${unit})`,
          (o) => o.rowDistance,
          (mm) => ({ rowDistance: mm }),
          400,
        ),
      ];
    }
    case 'fillet':
      return [
        length(
          'filletRadius',
          `Radius (${unit})`,
          (o) => o.filletRadius,
          (mm) => ({ filletRadius: mm }),
        ),
      ];
    case 'chamfer':
      return [
        length(
          'chamferDistance',
          `Abstand (${unit})`,
          (o) => o.chamferDistance,
          (mm) => ({ chamferDistance: mm }),
        ),
      ];
    case 'revisionCloud':
      return [
        {
          key: 'cloudArc',
          label: 'Bogen (Blatt-mm)',
          shown: (o) => o.cloudArc,
          read: (text) => {
            const v = decimal(text);
            if (!Number.isFinite(v)) return NOT_A_NUMBER;
            return v >= 2 && v <= 50 ? { cloudArc: v } : fromTo(2, 50);
          },
        },
      ];
    case 'callout':
      return [
        {
          key: 'calloutText',
          label: 'Text',
          shown: (o) => o.calloutText,
          read: (text) => ({ calloutText: text }),
        },
      ];
    case 'numbering':
      return [
        {
          key: 'numberPrefix',
          label: 'Präfix',
          shown: (o) => o.numberPrefix,
          read: (text) => ({ numberPrefix: text }),
        },
        {
          key: 'numberNext',
          label: 'Nächste Nr.',
          shown: (o) => o.numberNext,
          read: (text) => {
            const n = Math.round(leadingNumber(text));
            return Number.isFinite(n) ? { numberNext: n } : NOT_A_NUMBER;
          },
        },
      ];
    default:
      return [];
  }
}
