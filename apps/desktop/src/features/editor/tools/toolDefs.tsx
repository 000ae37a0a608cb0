// The tool palette's buttons in their groups, the usual pen colours and their German names.

import type { ComponentType } from 'react';
import { Circle, Hand, Hexagon, MousePointer2, Pipette, Ruler, Square, Type } from 'lucide-react';
import type { Tool } from '@/app/store/editing';
import * as I from '@/shared/ui/cadIcons';

export interface ToolDef {
  id: Tool;
  label: string;
  key?: string;
  icon: ComponentType<{ size?: number }>;
}

const t = (id: Tool, label: string, icon: ToolDef['icon'], key?: string): ToolDef =>
  key ? { id, label, icon, key } : { id, label, icon };

export const TOOL_GROUPS: readonly { title: string; tools: readonly ToolDef[] }[] = [
  {
    title: 'Auswahl',
    tools: [
      t('select', 'Auswahl', MousePointer2, 'V'),
      t('pan', 'Verschieben', Hand, 'H'),
      t('calibrate', 'Einmessen', I.CalibrateIcon, 'E'),
    ],
  },
  {
    title: 'Bauteile',
    tools: [
      t('wall', 'Wand', I.WallIcon, 'W'),
      t('door', 'Tür', I.DoorIcon, 'D'),
      t('doubleDoor', 'Doppeltür', I.DoubleDoorIcon),
      t('window', 'Fenster', I.WindowIcon),
      t('passage', 'Wanddurchbruch', I.PassageIcon),
      t('stair', 'Treppe', I.StairIcon, 'S'),
      t('ramp', 'Rampe', I.RampIcon),
    ],
  },
  {
    title: 'Fluchtplan',
    tools: [
      t('escapeRoute', 'Fluchtweg', I.EscapeRouteIcon, 'R'),
      t('area', 'Fläche', I.AreaIcon, 'F'),
      t('text', 'Text', Type, 'T'),
      t('scaleBar', 'Maßstabsleiste', I.ScaleBarIcon),
      t('fireGrid', 'Feuerwehrraster', I.FireGridIcon),
    ],
  },
  {
    title: 'Einrichtung',
    tools: [
      t('furniture', 'Möbel', I.ChairIcon, 'O'),
      t('seatingRect', 'Reihenbestuhlung', I.SeatingRowsIcon),
      t('seatingCircle', 'Runde Bestuhlung', I.SeatingRoundIcon),
      t('customSymbol', 'Eigenes Symbol', I.CustomSymbolIcon),
    ],
  },
  {
    title: 'Markieren',
    tools: [
      t('revisionCloud', 'Revisionswolke', I.CloudIcon),
      t('callout', 'Positionslinie', I.CalloutIcon),
      t('numbering', 'Nummerierung', I.NumberingIcon, 'Z'),
    ],
  },
  {
    title: 'Zeichnen',
    tools: [
      t('line', 'Strecke', I.LineIcon, 'L'),
      t('polyline', 'Polylinie', I.PolylineIcon, 'P'),
      t('rect', 'Rechteck', Square, 'Q'),
      t('polygon', 'n-Eck', Hexagon, 'N'),
      t('circle', 'Kreis', Circle, 'C'),
      t('ellipse', 'Ellipse', I.EllipseIcon),
      t('arc', 'Kreisbogen', I.ArcIcon, 'A'),
    ],
  },
  {
    title: 'Ändern',
    tools: [
      t('split', 'Teilen', I.SplitIcon),
      t('trim', 'Trimmen', I.TrimIcon, 'X'),
      t('extend', 'Verlängern', I.ExtendIcon),
      t('corner', 'Ecke bilden', I.CornerIcon),
      t('fillet', 'Abrunden', I.FilletIcon),
      t('chamfer', 'Fasen', I.ChamferIcon),
      t('pipette', 'Pipette (Eigenschaften übertragen)', Pipette, 'I'),
    ],
  },
  {
    title: 'Hilfslinien',
    tools: [
      t('guideH', 'Waagerechte Hilfslinie', I.GuideHIcon),
      t('guideV', 'Senkrechte Hilfslinie', I.GuideVIcon),
      t('guide', 'Hilfslinie durch 2 Punkte', I.GuideIcon),
      t('guideDelete', 'Hilfslinie löschen', I.GuideDeleteIcon),
    ],
  },
  {
    title: 'Bemaßen & Messen',
    tools: [
      t('dimAligned', 'Bemaßung', I.DimAlignedIcon, 'M'),
      t('dimHorizontal', 'Horizontal bemaßen', I.DimHorizontalIcon),
      t('dimVertical', 'Vertikal bemaßen', I.DimVerticalIcon),
      t('dimChain', 'Kettenbemaßung', I.DimChainIcon),
      t('dimAngle', 'Winkelbemaßung', I.DimAngleIcon),
      t('measure', 'Länge messen', Ruler, 'K'),
      t('measureArea', 'Fläche messen', I.MeasureAreaIcon),
    ],
  },
];

export const ALL_TOOLS: readonly ToolDef[] = TOOL_GROUPS.flatMap((g) => g.tools);

/** Tools with a shortcut letter, in palette order. */
export const KEY_TOOLS: readonly ToolDef[] = ALL_TOOLS.filter((d) => d.key);

export function toolForKey(key: string): Tool | null {
  const k = key.toLowerCase();
  return KEY_TOOLS.find((d) => d.key!.toLowerCase() === k)?.id ?? null;
}

export function toolLabel(tool: Tool): string {
  if (tool === 'symbol') return 'Symbol';
  if (tool === 'zoomWindow') return 'Ausschnitt';
  return ALL_TOOLS.find((d) => d.id === tool)?.label ?? tool;
}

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
