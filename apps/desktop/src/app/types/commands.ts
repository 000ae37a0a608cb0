// Arguments and results of the host's commands, under the names the user interface uses for them.
// Declarations only: the host and the page agree through the JSON alone.

import type {
  CustomSymbol,
  Asset,
  Entity,
  LengthUnit,
  AngleUnit,
  LogoRef,
  Margins,
  Orientation,
  PaperFormat,
  PlanDocument,
  PlanType,
  Point,
  Rect,
} from './document';

// ---------------------------------------------------------------------------------------------------
// Errors, locks, autosaves, start-up

export interface DraftIssue {
  /** Path of the draft member, such as "scale.ratio". */
  field: string;
  message: string;
}

export type CommandErrorCode =
  | 'io'
  | 'import'
  | 'export'
  | 'template'
  | 'invalid'
  | 'library'
  | 'autosave'
  | 'locked'
  | 'changed'
  | 'dwg-converter'
  | 'dwg-converter-missing'
  | 'tavo'
  | 'walk'
  | 'unknown_walk'
  | 'update';

/** The rejection of a failed command body; `issues` only comes with code "invalid". */
export interface CommandError {
  code: CommandErrorCode | string;
  message: string;
  issues?: DraftIssue[];
}

export interface LockOwner {
  user: string;
  computer: string;
  /** RFC 3339, UTC; empty when the lock file could not be read. */
  since: string;
  sameComputer: boolean;
}

export interface AutosaveInfo {
  key: string;
  originalPath?: string | null;
  title: string;
  /** RFC 3339, UTC. */
  savedAt: string;
}

/**
 * An opened plan whose pictures come apart from it: every asset's data is the empty text until its
 * bytes are fetched with `plan_picture` under the key `pictures`.
 */
export interface PlanWithPictures {
  document: PlanDocument;
  pictures: string;
}

export interface SavedPlan {
  path: string;
  document: PlanDocument;
  /** Something the user should know about a save that succeeded (the file had further names). */
  notice?: string;
}

export type StartupAction =
  { kind: 'none' } | { kind: 'new' } | { kind: 'open'; path: string } | { kind: 'lastSession' };

export interface SymbolLibrary {
  symbols: CustomSymbol[];
  assets: Record<string, Asset>;
}

export interface DwgConverter {
  kind: 'libreDwg' | 'oda';
  path: string;
  bundled: boolean;
}

// ---------------------------------------------------------------------------------------------------
// Projects

export interface ProjectPlan {
  path: string;
  label?: string | null;
}

export interface Project {
  schemaVersion: number;
  name: string;
  /** Title-block field key → value shared by the project's plans. */
  fields: Record<string, string>;
  plans: ProjectPlan[];
}

// ---------------------------------------------------------------------------------------------------
// Templates and new plans

export interface FieldSpec {
  key: string;
  label: string;
  wide?: boolean;
}

export interface TitleBlockLayout {
  width: number;
  titleHeight: number;
  rowHeight: number;
  logoWidth: number;
  columns: number;
  fontSize: number;
  titleFontSize: number;
  fields: FieldSpec[];
}

export interface LegendLayout {
  width: number;
  height: number;
}

export interface Template {
  id: string;
  planType: PlanType;
  name: string;
  defaultTitle: string;
  titleBlock: TitleBlockLayout;
  legend: LegendLayout | null;
}

export interface TemplateSummary {
  id: string;
  planType: PlanType;
  name: string;
  defaultTitle: string;
  hasLegend: boolean;
  fields: FieldSpec[];
  builtin: boolean;
}

export interface SheetDraft {
  format: PaperFormat;
  orientation: Orientation;
  margins: Margins;
}

export interface TitleBlockDraft {
  templateId: string | null;
  logo: LogoRef;
  fields: Record<string, string>;
  legendLanguages: string[];
}

export interface NewPlanDraft {
  planType: PlanType;
  sheet: SheetDraft;
  scale: { ratio: number };
  units: { length: LengthUnit; angle: AngleUnit };
  titleBlock: TitleBlockDraft;
}

// ---------------------------------------------------------------------------------------------------
// Import and export

export interface ImportedLayer {
  name: string;
  entities: Entity[];
}

export interface DxfImport {
  layers: ImportedLayer[];
  /** World mm. */
  bounds: Rect;
  unit: string;
  entityCount: number;
  warnings: string[];
}

export interface ImportedImage {
  mime: string;
  /** Standard base64. */
  data: string;
  widthPx: number;
  heightPx: number;
}

/** A rendered page in sheet millimetres. */
export interface PageSvg {
  svg: string;
  widthMm: number;
  heightMm: number;
}

export type Primitive =
  | { kind: 'polyline'; points: Point[]; closed: boolean; width?: number }
  | { kind: 'text'; position: Point; text: string; size: number; rotation?: number };

export interface PrimitiveLayer {
  name: string;
  visible: boolean;
  items: Primitive[];
}

export interface DxfExportResult {
  path: string;
  report: { entityCount: number; warnings: string[] };
}

export type Cell = string | number;

export interface Table {
  title: string;
  headers: string[];
  rows: Cell[][];
}

// ---------------------------------------------------------------------------------------------------
// On-site companion

export interface TavoPage {
  id: string;
  name: string;
  svg: string;
  widthMm: number;
  heightMm: number;
}

export interface TavoSession {
  planId: string;
  title: string;
  pages: TavoPage[];
  findings?: unknown;
}

/** A finding as a phone sends it; only id, pageId, x and y are certain to be there. */
export interface TavoFinding {
  id: string;
  pageId: string;
  /** Sheet mm on the page. */
  x: number;
  y: number;
  number?: number;
  title?: string;
  note?: string;
  status?: string;
  created?: string;
  author?: string;
  photos?: string[];
}

export interface TavoInfo {
  url: string;
  port: number;
  qrSvg: string;
}

export interface WalkInfo {
  server: string;
  id: number;
  token: string;
  url: string;
  qrSvg: string;
}

export interface WalkUploads {
  planId: string;
  findings: TavoFinding[];
  /** Counter to pass to the next fetch. */
  since: number;
}

// ---------------------------------------------------------------------------------------------------
// Updates

export interface UpdateConfig {
  currentVersion: string;
  url?: string | null;
  source?: 'builtIn' | 'custom' | null;
}

export interface AvailableUpdate {
  version: string;
  currentVersion: string;
  notes: string | null;
  date: string | null;
}
