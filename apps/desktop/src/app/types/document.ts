// Shapes of the plan document as the host exchanges it. Member names are the JSON keys; a member the
// host leaves out when empty or absent is optional here, and readers treat a missing list or map as empty.

export interface Point {
  x: number;
  y: number;
}

export interface Rect {
  x: number;
  y: number;
  w: number;
  h: number;
}

// ---------------------------------------------------------------------------------------------------
// Enumerations

export type PlanType =
  'escape-rescue' | 'fire-brigade' | 'fire-protection' | 'explosion-protection' | 'custom';
export type PaperFormat = 'A0' | 'A1' | 'A2' | 'A3' | 'A4';
export type Orientation = 'portrait' | 'landscape';
export type LengthUnit = 'mm' | 'cm' | 'm';
export type AngleUnit = 'deg' | 'rad' | 'gon';
export type SheetEdge = 'top' | 'right' | 'bottom' | 'left';
export type Dash = 'solid' | 'dashed' | 'dotted' | 'dashDot';
export type DimensionKind = 'aligned' | 'horizontal' | 'vertical' | 'angle';
export type OpeningKind = 'door' | 'doubleDoor' | 'window' | 'passage';
export type StairKind = 'stair' | 'ramp';
export type FindingStatus = 'open' | 'done' | 'note';

// ---------------------------------------------------------------------------------------------------
// Document root

export interface DocumentMeta {
  title: string;
  created: string;
  modified: string;
  appVersion: string;
}

export interface Asset {
  mime: string;
  /** Standard base64 with "=" padding; empty inside a stored plan file. */
  data: string;
}

export interface CustomSymbol {
  id: string;
  name: string;
  children: Entity[];
  info?: ObjectInfo;
}

export interface PlanDocument {
  schemaVersion: number;
  meta: DocumentMeta;
  pages: Page[];
  assets?: Record<string, Asset>;
  customSymbols?: CustomSymbol[];
  /** Absent: every title field except "title" is shared; an empty list shares none. */
  sharedTitleFields?: string[];
  findings?: Finding[];
  walk?: WalkRef;
}

// ---------------------------------------------------------------------------------------------------
// Page and page setup

export interface Margins {
  top: number;
  right: number;
  bottom: number;
  left: number;
}

export interface Scale {
  /** The n of the scale 1:n. */
  ratio: number;
}

export interface Units {
  length: LengthUnit;
  angle: AngleUnit;
}

export interface PageSetup {
  format: PaperFormat;
  orientation: Orientation;
  margins: Margins;
  scale: Scale;
  units: Units;
}

export interface Page {
  id: string;
  name: string;
  planType: PlanType;
  setup: PageSetup;
  titleBlock: TitleBlock;
  layers: Layer[];
  /** Visible section of the sheet, sheet mm. */
  view: Rect;
  sheetTab?: SheetTab | null;
  guides?: Guide[];
  trace?: TraceSettings | null;
}

// ---------------------------------------------------------------------------------------------------
// Layers, guides, trace and sheet tab

export interface Layer {
  id: string;
  name: string;
  visible: boolean;
  locked: boolean;
  entities: Entity[];
}

export interface Guide {
  id: string;
  /** World mm. */
  point: Point;
  /** Degrees from the world x axis, clockwise on the sheet. */
  angle: number;
}

export interface TraceSettings {
  pageId: string;
  opacity: number;
  snap: boolean;
}

export interface SheetTab {
  text: string;
  edge: SheetEdge;
  offset: number;
  color: string;
}

// ---------------------------------------------------------------------------------------------------
// Entities (world millimetres; pen widths in sheet millimetres)

interface WallEntity {
  type: 'wall';
  id: string;
  points: Point[];
  thickness: number;
  material?: string;
}

interface EscapeRouteEntity {
  type: 'escapeRoute';
  id: string;
  points: Point[];
  material?: string;
}

interface AreaEntity {
  type: 'area';
  id: string;
  points: Point[];
  fill: string;
  holes?: Point[][];
  material?: string;
}

interface TextEntity {
  type: 'text';
  id: string;
  position: Point;
  text: string;
  size: number;
  /** Missing means 0. */
  rotation?: number;
}

interface SymbolEntity {
  type: 'symbol';
  id: string;
  position: Point;
  symbolId: string;
  size: number;
  rotation: number;
  info?: ObjectInfo;
}

interface LineEntity {
  type: 'line';
  id: string;
  points: Point[];
  closed: boolean;
  stroke: string;
  width: number;
  /** Missing means "solid". */
  dash?: Dash;
  /** Missing or null: unfilled. */
  fill?: string | null;
  material?: string;
}

interface EllipseEntity {
  type: 'ellipse';
  id: string;
  center: Point;
  rx: number;
  ry: number;
  rotation: number;
  startAngle: number;
  endAngle: number;
  stroke: string;
  width: number;
  /** Missing means "solid". */
  dash?: Dash;
  /** Missing or null: unfilled. */
  fill?: string | null;
  material?: string;
}

interface GroupEntity {
  type: 'group';
  id: string;
  children: Entity[];
  name?: string;
  category?: string;
  info?: ObjectInfo;
}

interface OpeningEntity {
  type: 'opening';
  id: string;
  kind: OpeningKind;
  position: Point;
  width: number;
  depth: number;
  rotation: number;
  flipHinge: boolean;
  flipSwing: boolean;
}

interface StairEntity {
  type: 'stair';
  id: string;
  kind: StairKind;
  start: Point;
  end: Point;
  width: number;
  steps: number;
}

interface ScaleBarEntity {
  type: 'scaleBar';
  id: string;
  position: Point;
  length: number;
  divisions: number;
  height: number;
}

interface FireGridEntity {
  type: 'fireGrid';
  id: string;
  origin: Point;
  cell: number;
  cols: number;
  rows: number;
  stroke: string;
}

interface DimensionEntity {
  type: 'dimension';
  id: string;
  kind: DimensionKind;
  points: Point[];
  offset: number;
  textSize: number;
  /** Missing means 2. */
  decimals?: number;
}

interface UnderlayEntity {
  type: 'underlay';
  id: string;
  assetId: string;
  rect: Rect;
  opacity: number;
}

export type Entity =
  | WallEntity
  | EscapeRouteEntity
  | AreaEntity
  | TextEntity
  | SymbolEntity
  | LineEntity
  | EllipseEntity
  | GroupEntity
  | OpeningEntity
  | StairEntity
  | ScaleBarEntity
  | FireGridEntity
  | DimensionEntity
  | UnderlayEntity;

/** Stroke style shared by line and ellipse entities, so either can be used as a pen. */
export interface Pen {
  stroke: string;
  width: number;
  /** Missing means "solid". */
  dash?: Dash;
  /** Missing or null means unfilled. */
  fill?: string | null;
}

// ---------------------------------------------------------------------------------------------------
// Title block and legend

export interface TitleField {
  key: string;
  label: string;
  value: string;
  rect: Rect;
  fontSize: number;
}

export type LogoRef = { kind: 'placeholder' } | { kind: 'dataUri'; dataUri: string };

export type LegendSign =
  | { kind: 'symbol'; symbolId: string }
  | { kind: 'escapeRoute' }
  | { kind: 'area'; color: string }
  | { kind: 'line'; color: string; dash: Dash };

export type LegendItem = LegendSign & {
  label: string;
  hidden?: boolean;
};

export interface LegendContent {
  auto: boolean;
  items: LegendItem[];
  title?: string;
  columns?: number;
  textSize?: number;
}

export interface TitleBlock {
  templateId: string;
  rect: Rect;
  title: TitleField;
  fields: TitleField[];
  logoRect: Rect;
  logo: LogoRef;
  /** Null: the page has no legend area. */
  legendRect: Rect | null;
  legendLanguages: string[];
  legend?: LegendContent;
}

// ---------------------------------------------------------------------------------------------------
// Object information

export interface InfoField {
  label: string;
  value: string;
}

export interface ObjectInfo {
  description?: string;
  legendTexts?: Record<string, string>;
  number?: string;
  sortKey?: string;
  norm?: string;
  status?: string;
  position?: string;
  /** Not set reads as true. */
  useForEvaluation?: boolean;
  /** Not set reads as false. */
  useForLegend?: boolean;
  noMirror?: boolean;
  noRotate?: boolean;
  noScale?: boolean;
  ownSnapOnly?: boolean;
  extra?: InfoField[];
}

// ---------------------------------------------------------------------------------------------------
// Findings and walk link

export interface Finding {
  id: string;
  pageId: string;
  /** Sheet mm from the sheet's top-left corner. */
  x: number;
  y: number;
  number: number;
  title: string;
  note: string;
  status: FindingStatus;
  photos?: string[];
  created: string;
  author: string;
}

export interface WalkRef {
  server: string;
  id: number;
  token: string;
  since: number;
}
