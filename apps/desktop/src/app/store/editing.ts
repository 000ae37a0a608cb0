// The editing context that lives beside the open document: tools, pen, snaps and tool settings.

import type { OpeningKind, Pen } from '../types';

export type { Tool } from '@/features/editor/tools/toolTable';

export type SnapKind =
  'end' | 'mid' | 'center' | 'quadrant' | 'intersection' | 'perpendicular' | 'insert' | 'grid';

/** Every object-snap kind the user can switch; "grid" follows the grid-snap switch instead. */
export const ALL_SNAP_KINDS: readonly SnapKind[] = [
  'end',
  'mid',
  'center',
  'quadrant',
  'intersection',
  'perpendicular',
  'insert',
];

export const DEFAULT_PEN: Pen = { stroke: '#1f2937', width: 0.35, dash: 'solid', fill: null };

export interface ToolOptions {
  polygonSides: number;
  /** World mm per opening kind. */
  openingWidth: Record<OpeningKind, number>;
  stairWidth: number;
  gridCell: number;
  furnitureId: string;
  furnitureRotation: number;
  customSymbolId: string | null;
  seatWidth: number;
  rowDistance: number;
  /** Sheet mm. */
  cloudArc: number;
  calloutText: string;
  numberPrefix: string;
  numberNext: number;
  filletRadius: number;
  chamferDistance: number;
}

export const DEFAULT_TOOL_OPTIONS: ToolOptions = {
  polygonSides: 6,
  openingWidth: { door: 1000, doubleDoor: 1800, window: 1200, passage: 1000 },
  stairWidth: 1200,
  gridCell: 10000,
  furnitureId: 'chair',
  furnitureRotation: 0,
  customSymbolId: null,
  seatWidth: 550,
  rowDistance: 900,
  cloudArc: 8,
  calloutText: 'Hinweis',
  numberPrefix: '',
  numberNext: 1,
  filletRadius: 500,
  chamferDistance: 300,
};
