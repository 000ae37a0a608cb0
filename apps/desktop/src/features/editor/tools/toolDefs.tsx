// The palette's buttons (the tool table's groups with their icons), the usual pen colours and their
// German names.

import type { ComponentType } from 'react';
import { Circle, Hand, Hexagon, MousePointer2, Pipette, Ruler, Square, Type } from 'lucide-react';
import * as I from '@/shared/ui/cadIcons';
import { PALETTE_GROUPS, type PaletteTool, type ToolRow } from './toolTable';

export type ToolDef = ToolRow & { id: PaletteTool; icon: ComponentType<{ size?: number }> };

const ICONS: Record<PaletteTool, ToolDef['icon']> = {
  select: MousePointer2,
  pan: Hand,
  calibrate: I.CalibrateIcon,
  wall: I.WallIcon,
  door: I.DoorIcon,
  doubleDoor: I.DoubleDoorIcon,
  window: I.WindowIcon,
  passage: I.PassageIcon,
  stair: I.StairIcon,
  ramp: I.RampIcon,
  escapeRoute: I.EscapeRouteIcon,
  area: I.AreaIcon,
  text: Type,
  scaleBar: I.ScaleBarIcon,
  fireGrid: I.FireGridIcon,
  furniture: I.ChairIcon,
  seatingRect: I.SeatingRowsIcon,
  seatingCircle: I.SeatingRoundIcon,
  customSymbol: I.CustomSymbolIcon,
  revisionCloud: I.CloudIcon,
  callout: I.CalloutIcon,
  numbering: I.NumberingIcon,
  line: I.LineIcon,
  polyline: I.PolylineIcon,
  rect: Square,
  polygon: Hexagon,
  circle: Circle,
  ellipse: I.EllipseIcon,
  arc: I.ArcIcon,
  split: I.SplitIcon,
  trim: I.TrimIcon,
  extend: I.ExtendIcon,
  corner: I.CornerIcon,
  fillet: I.FilletIcon,
  chamfer: I.ChamferIcon,
  pipette: Pipette,
  guideH: I.GuideHIcon,
  guideV: I.GuideVIcon,
  guide: I.GuideIcon,
  guideDelete: I.GuideDeleteIcon,
  dimAligned: I.DimAlignedIcon,
  dimHorizontal: I.DimHorizontalIcon,
  dimVertical: I.DimVerticalIcon,
  dimChain: I.DimChainIcon,
  dimAngle: I.DimAngleIcon,
  measure: Ruler,
  measureArea: I.MeasureAreaIcon,
};

export const TOOL_GROUPS: readonly { title: string; tools: readonly ToolDef[] }[] = PALETTE_GROUPS.map(
  (g) => ({
    title: g.title,
    tools: g.tools.map((r) => ({ ...r, icon: ICONS[r.id] })),
  }),
);

export const PEN_COLORS: readonly { value: string; name: string }[] = [
  { value: '#000000', name: 'Schwarz' },
  { value: '#1f2937', name: 'Anthrazit' },
  { value: '#808080', name: 'Grau' },
  { value: '#c0c0c0', name: 'Hellgrau' },
  { value: '#dc2626', name: 'Rot' },
  { value: '#ea580c', name: 'Orange' },
  { value: '#ca8a04', name: 'Ocker' },
  { value: '#eab308', name: 'Gelb' },
  { value: '#16a34a', name: 'Grün' },
  { value: '#0d9488', name: 'Türkis' },
  { value: '#2563eb', name: 'Blau' },
  { value: '#1e3a8a', name: 'Dunkelblau' },
  { value: '#7c3aed', name: 'Violett' },
  { value: '#db2777', name: 'Magenta' },
  { value: '#92400e', name: 'Braun' },
  { value: '#ffffff', name: 'Weiß' },
];

export function colorLabel(color: string): string {
  const c = color.toLowerCase();
  return PEN_COLORS.find((p) => p.value === c)?.name ?? color.toUpperCase();
}
