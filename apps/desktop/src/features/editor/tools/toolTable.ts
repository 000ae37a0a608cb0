// Every tool of the editor, one row each: its name, palette group, shortcut letter, hint and how the
// canvas takes its input. The `Tool` type, the palette, the menus' tool entries, the status line's hint
// and the canvas's and store's questions about a tool are all read from here.
//
// How a tool takes its input: with `points` (ends at that many) or `minPoints` (ends with a double
// click or Enter, once there are that many) it collects points; otherwise `input` says what one click
// does; a row with neither leaves presses to the canvas itself (select, pan, pipette).
// Icons live beside the palette (toolDefs.tsx), so that the store can read this table.

import type { OpeningKind } from '@/app/types';

export const TOOL_GROUP_TITLES = [
  'Auswahl',
  'Bauteile',
  'Fluchtplan',
  'Einrichtung',
  'Markieren',
  'Zeichnen',
  'Ändern',
  'Hilfslinien',
  'Bemaßen & Messen',
] as const;
export type ToolGroup = (typeof TOOL_GROUP_TITLES)[number];

interface Row {
  readonly id: string;
  /** The name on the palette button, in the menus and over the tool's options. */
  readonly label: string;
  /** The palette group; none for tools chosen elsewhere (toolbar, symbol library). */
  readonly group?: ToolGroup;
  readonly key?: string;
  /** Shown in the status line and under the tool's options. */
  readonly hint: string;
  /** The note beside the tool's menu entry. */
  readonly menuHint?: string;
  readonly points?: number;
  readonly minPoints?: number;
  /** click: builds one entity where clicked; opening: sits in the wall clicked; place: text, symbol, scale bar. */
  readonly input?: 'click' | 'opening' | 'place';
  /** The points build no entity (they measure, set the view, place a guide or pick), so nothing is previewed. */
  readonly noPreview?: true;
  /** The points pick what lies under them: no snapping and no crosshair. */
  readonly picks?: true;
  readonly guide?: true;
  /** Choosing the tool keeps the selection: it works on it or changes only the view. */
  readonly keepsSelection?: true;
}

const ROWS = [
  {
    id: 'select',
    label: 'Auswahl',
    group: 'Auswahl',
    key: 'V',
    keepsSelection: true,
    hint: 'Klicken wählt aus · Umschalt+Klick ergänzt · Rahmen ziehen: links→rechts umschließend, rechts→links berührend',
  },
  {
    id: 'pan',
    label: 'Verschieben',
    group: 'Auswahl',
    key: 'H',
    keepsSelection: true,
    hint: 'Ziehen verschiebt die Ansicht',
  },
  {
    id: 'zoomWindow',
    label: 'Ausschnitt',
    points: 2,
    noPreview: true,
    keepsSelection: true,
    hint: 'Rahmen um den Bereich ziehen, der vergrößert werden soll',
  },
  {
    id: 'calibrate',
    label: 'Einmessen',
    group: 'Auswahl',
    key: 'E',
    points: 2,
    noPreview: true,
    keepsSelection: true,
    hint: 'Einmessen: zwei Punkte mit bekanntem Abstand anklicken',
  },
  {
    id: 'wall',
    label: 'Wand',
    group: 'Bauteile',
    key: 'W',
    minPoints: 2,
    hint: 'Wand: Punkte setzen · Doppelklick/Enter/Rechtsklick beendet · Umschalt = rechtwinklig',
  },
  {
    id: 'door',
    label: 'Tür',
    group: 'Bauteile',
    key: 'D',
    input: 'opening',
    menuHint: 'rastet in die Wand ein',
    hint: 'Tür: auf eine Wand klicken – rastet in Achse, Richtung und Wanddicke ein',
  },
  {
    id: 'doubleDoor',
    label: 'Doppeltür',
    group: 'Bauteile',
    input: 'opening',
    hint: 'Doppeltür: auf eine Wand klicken',
  },
  {
    id: 'window',
    label: 'Fenster',
    group: 'Bauteile',
    input: 'opening',
    hint: 'Fenster: auf eine Wand klicken',
  },
  {
    id: 'passage',
    label: 'Wanddurchbruch',
    group: 'Bauteile',
    input: 'opening',
    hint: 'Wanddurchbruch: auf eine Wand klicken',
  },
  {
    id: 'stair',
    label: 'Treppe',
    group: 'Bauteile',
    key: 'S',
    points: 2,
    hint: 'Treppe: Anfangs- und Endpunkt der Lauflinie (Pfeil zeigt aufwärts)',
  },
  {
    id: 'ramp',
    label: 'Rampe',
    group: 'Bauteile',
    points: 2,
    hint: 'Rampe: Anfangs- und Endpunkt (Pfeil zeigt aufwärts)',
  },
  {
    id: 'escapeRoute',
    label: 'Fluchtweg',
    group: 'Fluchtplan',
    key: 'R',
    minPoints: 2,
    hint: 'Fluchtweg: Punkte setzen, Doppelklick/Enter beendet (Pfeil am Ende)',
  },
  {
    id: 'area',
    label: 'Fläche',
    group: 'Fluchtplan',
    key: 'F',
    minPoints: 3,
    hint: 'Fläche: mindestens 3 Punkte, Doppelklick/Enter schließt',
  },
  {
    id: 'text',
    label: 'Text',
    group: 'Fluchtplan',
    key: 'T',
    input: 'place',
    hint: 'Klicken setzt Text – Inhalt rechts unter „Eigenschaften“ ändern',
  },
  { id: 'symbol', label: 'Symbol', input: 'place', hint: 'Klicken setzt das gewählte Symbol' },
  {
    id: 'scaleBar',
    label: 'Maßstabsleiste',
    group: 'Fluchtplan',
    input: 'place',
    hint: 'Maßstabsleiste: Position der linken oberen Ecke anklicken',
  },
  {
    id: 'fireGrid',
    label: 'Feuerwehrraster',
    group: 'Fluchtplan',
    points: 2,
    menuHint: 'Orientierungsraster nach DIN 14095',
    hint: 'Feuerwehrraster: zwei Ecken des Bereichs anklicken',
  },
  {
    id: 'furniture',
    label: 'Möbel',
    group: 'Einrichtung',
    key: 'O',
    input: 'click',
    menuHint: 'aus der Bibliothek „Möbel & Einrichtung“',
    hint: 'Möbel: Möbelstück rechts in der Bibliothek wählen, dann klicken · Drehung in den Optionen',
  },
  {
    id: 'seatingRect',
    label: 'Reihenbestuhlung',
    group: 'Einrichtung',
    points: 2,
    hint: 'Reihenbestuhlung: zwei Ecken des Bereichs anklicken (Blickrichtung nach oben)',
  },
  {
    id: 'seatingCircle',
    label: 'Runde Bestuhlung',
    group: 'Einrichtung',
    points: 2,
    hint: 'Runde Bestuhlung: Mittelpunkt, dann Abstand der Stühle (Tisch wird automatisch ergänzt)',
  },
  {
    id: 'customSymbol',
    label: 'Eigenes Symbol',
    group: 'Einrichtung',
    input: 'click',
    hint: 'Eigenes Symbol: in der Bibliothek unter „Eigene Symbole“ wählen, dann klicken',
  },
  {
    id: 'revisionCloud',
    label: 'Revisionswolke',
    group: 'Markieren',
    points: 2,
    hint: 'Revisionswolke: zwei Ecken des markierten Bereichs anklicken',
  },
  {
    id: 'callout',
    label: 'Positionslinie',
    group: 'Markieren',
    points: 2,
    hint: 'Positionslinie: Zielpunkt, dann Lage des Textes anklicken',
  },
  {
    id: 'numbering',
    label: 'Nummerierung',
    group: 'Markieren',
    key: 'Z',
    input: 'click',
    hint: 'Nummerierung: jeder Klick setzt die nächste Nummer (Präfix und Startwert in den Optionen)',
  },
  {
    id: 'line',
    label: 'Strecke',
    group: 'Zeichnen',
    key: 'L',
    points: 2,
    hint: 'Strecke: Anfangs- und Endpunkt',
  },
  {
    id: 'polyline',
    label: 'Polylinie',
    group: 'Zeichnen',
    key: 'P',
    minPoints: 2,
    hint: 'Polylinie: Punkte setzen, Doppelklick/Enter beendet',
  },
  {
    id: 'rect',
    label: 'Rechteck',
    group: 'Zeichnen',
    key: 'Q',
    points: 2,
    hint: 'Rechteck: zwei gegenüberliegende Ecken',
  },
  {
    id: 'polygon',
    label: 'n-Eck',
    group: 'Zeichnen',
    key: 'N',
    points: 2,
    hint: 'n-Eck: Mittelpunkt, dann eine Ecke',
  },
  {
    id: 'circle',
    label: 'Kreis',
    group: 'Zeichnen',
    key: 'C',
    points: 2,
    hint: 'Kreis: Mittelpunkt, dann Punkt auf dem Umfang',
  },
  {
    id: 'ellipse',
    label: 'Ellipse',
    group: 'Zeichnen',
    points: 2,
    hint: 'Ellipse: Mittelpunkt, dann Ecke des umschließenden Rechtecks',
  },
  {
    id: 'arc',
    label: 'Kreisbogen',
    group: 'Zeichnen',
    key: 'A',
    points: 3,
    hint: 'Kreisbogen: Mittelpunkt, Anfangspunkt, Endpunkt (im Uhrzeigersinn)',
  },
  {
    id: 'split',
    label: 'Teilen',
    group: 'Ändern',
    points: 1,
    noPreview: true,
    picks: true,
    menuHint: 'Linienzug an einer Stelle auftrennen',
    hint: 'Teilen: Linie, Polylinie, Wand oder Fluchtweg an der gewünschten Stelle anklicken',
  },
  {
    id: 'trim',
    label: 'Trimmen',
    group: 'Ändern',
    key: 'X',
    points: 1,
    noPreview: true,
    picks: true,
    menuHint: 'Stück bis zu den Schnittkanten entfernen',
    hint: 'Trimmen: das Stück anklicken, das bis zu den nächsten Schnittkanten entfernt werden soll',
  },
  {
    id: 'extend',
    label: 'Verlängern',
    group: 'Ändern',
    points: 1,
    noPreview: true,
    picks: true,
    menuHint: 'bis zum nächsten Objekt',
    hint: 'Verlängern: nahe dem Ende anklicken – verlängert bis zum nächsten Objekt',
  },
  {
    id: 'corner',
    label: 'Ecke bilden',
    group: 'Ändern',
    points: 2,
    noPreview: true,
    picks: true,
    menuHint: 'zwei Linien bis zum Schnittpunkt',
    hint: 'Ecke: erste Linie, dann zweite Linie anklicken – jeweils auf der Seite, die bleiben soll',
  },
  {
    id: 'fillet',
    label: 'Abrunden',
    group: 'Ändern',
    points: 2,
    noPreview: true,
    picks: true,
    menuHint: 'zwei Linien oder Rechteckecke',
    hint: 'Abrunden: zwei Linien oder zwei angrenzende Seiten (z. B. Rechteckecke) anklicken – Radius in den Optionen',
  },
  {
    id: 'chamfer',
    label: 'Fasen',
    group: 'Ändern',
    points: 2,
    noPreview: true,
    picks: true,
    hint: 'Fasen: zwei Linien oder zwei angrenzende Seiten anklicken – Abstand in den Optionen',
  },
  {
    id: 'pipette',
    label: 'Pipette (Eigenschaften übertragen)',
    group: 'Ändern',
    key: 'I',
    hint: 'Pipette: Objekt anklicken, um Farbe, Linienart, Stärke und Füllung aufzunehmen – dann Zielobjekte anklicken (Umschalt+Klick nimmt neu auf)',
  },
  {
    id: 'guideH',
    label: 'Waagerechte Hilfslinie',
    group: 'Hilfslinien',
    points: 1,
    noPreview: true,
    guide: true,
    hint: 'Waagerechte Hilfslinie: Punkt anklicken (fängt End-, Schnittpunkte …)',
  },
  {
    id: 'guideV',
    label: 'Senkrechte Hilfslinie',
    group: 'Hilfslinien',
    points: 1,
    noPreview: true,
    guide: true,
    hint: 'Senkrechte Hilfslinie: Punkt anklicken',
  },
  {
    id: 'guide',
    label: 'Hilfslinie durch 2 Punkte',
    group: 'Hilfslinien',
    points: 2,
    noPreview: true,
    guide: true,
    hint: 'Hilfslinie: zwei Punkte anklicken, durch die sie läuft',
  },
  {
    id: 'guideDelete',
    label: 'Hilfslinie löschen',
    group: 'Hilfslinien',
    points: 1,
    noPreview: true,
    picks: true,
    guide: true,
    hint: 'Hilfslinie löschen: Hilfslinie anklicken',
  },
  {
    id: 'dimAligned',
    label: 'Bemaßung',
    group: 'Bemaßen & Messen',
    key: 'M',
    points: 3,
    hint: 'Bemaßung: zwei Messpunkte, dann Lage der Maßlinie anklicken',
  },
  {
    id: 'dimHorizontal',
    label: 'Horizontal bemaßen',
    group: 'Bemaßen & Messen',
    points: 3,
    hint: 'Horizontale Bemaßung: zwei Messpunkte, dann Lage der Maßlinie',
  },
  {
    id: 'dimVertical',
    label: 'Vertikal bemaßen',
    group: 'Bemaßen & Messen',
    points: 3,
    hint: 'Vertikale Bemaßung: zwei Messpunkte, dann Lage der Maßlinie',
  },
  {
    id: 'dimChain',
    label: 'Kettenbemaßung',
    group: 'Bemaßen & Messen',
    minPoints: 3,
    hint: 'Kettenbemaßung: Messpunkte setzen, mit Doppelklick die Lage der Maßlinie festlegen',
  },
  {
    id: 'dimAngle',
    label: 'Winkelbemaßung',
    group: 'Bemaßen & Messen',
    points: 4,
    hint: 'Winkelbemaßung: Scheitel, Punkt auf Schenkel 1, Punkt auf Schenkel 2, dann Radius',
  },
  {
    id: 'measure',
    label: 'Länge messen',
    group: 'Bemaßen & Messen',
    key: 'K',
    minPoints: 2,
    noPreview: true,
    keepsSelection: true,
    hint: 'Länge messen: Punkte setzen, Doppelklick/Enter zeigt das Ergebnis',
  },
  {
    id: 'measureArea',
    label: 'Fläche messen',
    group: 'Bemaßen & Messen',
    minPoints: 3,
    noPreview: true,
    keepsSelection: true,
    hint: 'Fläche messen: Eckpunkte setzen, Doppelklick/Enter zeigt Fläche und Umfang',
  },
] as const satisfies readonly Row[];

type AnyRow = (typeof ROWS)[number];
export type Tool = AnyRow['id'];
export type ToolRow = Omit<Row, 'id'> & { readonly id: Tool };
/** The tools with a button on the palette. */
export type PaletteTool = Extract<AnyRow, { group: ToolGroup }>['id'];
/** The tools that change the chains under their clicks. */
export type ModifyTool = Exclude<Extract<AnyRow, { picks: true }>, { guide: true }>['id'];
type OpeningTool = Extract<AnyRow, { input: 'opening' }>['id'];

export const TOOL_TABLE: readonly ToolRow[] = ROWS;

const BY_ID = new Map<Tool, ToolRow>(TOOL_TABLE.map((r) => [r.id, r]));

export const toolRow = (tool: Tool): ToolRow => BY_ID.get(tool)!;
export const toolLabel = (tool: Tool): string => toolRow(tool).label;
export const toolHint = (tool: Tool): string => toolRow(tool).hint;

/** The palette's groups in order, each with its tools in table order. */
export const PALETTE_GROUPS: readonly {
  title: ToolGroup;
  tools: readonly (ToolRow & { id: PaletteTool })[];
}[] = TOOL_GROUP_TITLES.map((title) => ({
  title,
  tools: TOOL_TABLE.filter((r): r is ToolRow & { id: PaletteTool } => r.group === title),
}));

const KEY_ROWS = TOOL_TABLE.filter((r) => r.key);

export function toolForKey(key: string): Tool | null {
  const k = key.toLowerCase();
  return KEY_ROWS.find((r) => r.key!.toLowerCase() === k)?.id ?? null;
}

export const isPointTool = (t: Tool): boolean => {
  const r = toolRow(t);
  return r.points !== undefined || r.minPoints !== undefined;
};
export const isClickTool = (t: Tool): boolean => toolRow(t).input === 'click';
/** Whether the points set so far, with the cursor, show what the tool will build. */
export const showsPreview = (t: Tool): boolean => isPointTool(t) && !toolRow(t).noPreview;
export const picksObjects = (t: Tool): boolean => toolRow(t).picks === true;
export const isModifyTool = (t: Tool): t is ModifyTool => picksObjects(t) && !toolRow(t).guide;
export const keepsSelection = (t: Tool): boolean => toolRow(t).keepsSelection === true;

export function openingKind(t: Tool): OpeningKind | undefined {
  return toolRow(t).input === 'opening' ? (t as OpeningTool) : undefined;
}

/** Tools that show the crosshair at the cursor: all that place something on the sheet. */
export const isDrawingTool = (t: Tool): boolean =>
  (isPointTool(t) && !picksObjects(t)) || toolRow(t).input !== undefined;
