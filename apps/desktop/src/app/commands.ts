// Typed wrappers of the host's named commands. Each sends exactly one call and adds nothing: no retry,
// no caching, no conversion; a rejection reaches the caller as the host sent it.

import { invoke, type CallOptions } from './host';
import type {
  AutosaveInfo,
  AvailableUpdate,
  CommandError,
  DwgConverter,
  DxfExportResult,
  DxfImport,
  ImportedImage,
  LockOwner,
  NewPlanDraft,
  PageSvg,
  PlanDocument,
  PlanWithPictures,
  PrimitiveLayer,
  Project,
  SavedPlan,
  StartupAction,
  SymbolLibrary,
  Table,
  TavoInfo,
  TavoSession,
  Template,
  TemplateSummary,
  UpdateConfig,
  WalkInfo,
  WalkUploads,
} from './types';

export { inDesktopHost } from './host';

export const commands = {
  takeStartupAction: () => invoke<StartupAction>('take_startup_action'),
  listTemplates: () => invoke<TemplateSummary[]>('list_templates'),
  getTemplate: (id: string) => invoke<Template>('get_template', { id }),
  saveTemplate: (template: Template) => invoke<TemplateSummary[]>('save_template', { template }),
  deleteTemplate: (id: string) => invoke<TemplateSummary[]>('delete_template', { id }),
  writeAutosave: (key: string, originalPath: string | null, document: PlanDocument) =>
    invoke<string>('write_autosave', { key, originalPath, document }),
  listAutosaves: () => invoke<AutosaveInfo[]>('list_autosaves'),
  loadAutosave: (key: string) => invoke<PlanDocument>('load_autosave', { key }),
  deleteAutosave: (key: string) => invoke<void>('delete_autosave', { key }),
  loadSymbolLibrary: () => invoke<SymbolLibrary>('load_symbol_library'),
  saveSymbolLibrary: (library: SymbolLibrary) => invoke<void>('save_symbol_library', { library }),
  defaultDraft: () => invoke<NewPlanDraft>('default_draft'),
  lastDraft: () => invoke<NewPlanDraft | null>('last_draft'),
  createPlan: (draft: NewPlanDraft) => invoke<PlanDocument>('create_plan', { draft }),
  createPlanWithLastSettings: () => invoke<PlanDocument>('create_plan_with_last_settings'),
  openPlan: (path: string, options?: CallOptions) => invoke<PlanDocument>('open_plan', { path }, options),
  openPlanApart: (path: string, options?: CallOptions) =>
    invoke<PlanWithPictures>('open_plan', { path, picturesApart: true }, options),
  planPicture: (pictures: string, id: string) => invoke<ArrayBuffer>('plan_picture', { pictures, id }),
  planPictureReduced: (pictures: string, id: string) =>
    invoke<ArrayBuffer>('plan_picture_reduced', { pictures, id }),
  savePlan: (path: string, document: PlanDocument, force?: boolean) =>
    invoke<SavedPlan>('save_plan', force === undefined ? { path, document } : { path, document, force }),
  lockHolder: (path: string) => invoke<LockOwner | null>('lock_holder', { path }),
  lockPlan: (path: string) => invoke<LockOwner | null>('lock_plan', { path }),
  unlockPlan: () => invoke<void>('unlock_plan'),
  tavoStart: (session: TavoSession) => invoke<TavoInfo>('tavo_start', { session }),
  tavoSetFindings: (findings: unknown) => invoke<void>('tavo_set_findings', { findings }),
  tavoStop: () => invoke<void>('tavo_stop'),
  tavoStatus: () => invoke<TavoInfo | null>('tavo_status'),
  recentFiles: () => invoke<string[]>('recent_files'),
  readPlan: (path: string) => invoke<PlanDocument>('read_plan', { path }),
  openProject: (path: string) => invoke<Project>('open_project', { path }),
  saveProject: (path: string, project: Project) => invoke<string>('save_project', { path, project }),
  importDxf: (path: string, unitlessMm?: number, options?: CallOptions) =>
    invoke<DxfImport>('import_dxf', unitlessMm === undefined ? { path } : { path, unitlessMm }, options),
  loadImage: (path: string, options?: CallOptions) => invoke<ImportedImage>('load_image', { path }, options),
  readPdf: (path: string, options?: CallOptions) => invoke<ArrayBuffer>('read_pdf', { path }, options),
  exportPdf: (path: string, pages: PageSvg[], title: string, options?: CallOptions) =>
    invoke<string>('export_pdf', { path, pages, title }, options),
  exportPng: (path: string, page: PageSvg, dpi: number, options?: CallOptions) =>
    invoke<string>('export_png', { path, page, dpi }, options),
  exportSvg: (path: string, svg: string) => invoke<string>('export_svg', { path, svg }),
  exportDxf: (path: string, layers: PrimitiveLayer[]) =>
    invoke<DxfExportResult>('export_dxf', { path, layers }),
  printPages: (pages: PageSvg[], title: string, options?: CallOptions) =>
    invoke<string>('print_pages', { pages, title }, options),
  dwgConverter: () => invoke<DwgConverter | null>('dwg_converter'),
  setDwgConverter: (path: string) => invoke<DwgConverter>('set_dwg_converter', { path }),
  importDwg: (path: string, unitlessMm?: number, options?: CallOptions) =>
    invoke<DxfImport>('import_dwg', unitlessMm === undefined ? { path } : { path, unitlessMm }, options),
  exportTable: (path: string, table: Table) => invoke<string>('export_table', { path, table }),
  updateConfig: () => invoke<UpdateConfig>('update_config'),
  setUpdateUrl: (url: string | null) => invoke<UpdateConfig>('set_update_url', { url }),
  checkUpdate: () => invoke<AvailableUpdate | null>('check_update'),
  installUpdate: () => invoke<void>('install_update'),
  walkPublish: (session: TavoSession, id: number | null) => invoke<WalkInfo>('walk_publish', { session, id }),
  walkFetch: (server: string, id: number, since: number) =>
    invoke<WalkUploads>('walk_fetch', { server, id, since }),
  walkEnd: (server: string, id: number) => invoke<void>('walk_end', { server, id }),
  walkInfo: (server: string, id: number, token: string) =>
    invoke<WalkInfo>('walk_info', { server, id, token }),
};

export type Commands = typeof commands;

/** A command body's error object, as opposed to the plain texts the command table rejects with. */
export function isCommandError(e: unknown): e is CommandError {
  return typeof e === 'object' && e !== null && 'code' in e && 'message' in e;
}

/**
 * The browser engine's own failures, by name. Their messages are English; the German cause comes
 * first and the engine's words follow in parentheses.
 */
const ENGINE_FAILURES: Record<string, string> = {
  QuotaExceededError: 'Der Speicher des Programms ist voll',
  NotAllowedError: 'Das System hat den Vorgang nicht erlaubt',
  NotReadableError: 'Die Daten konnten nicht gelesen werden',
  NotFoundError: 'Das Gesuchte ist nicht vorhanden',
  EncodingError: 'Die Daten konnten nicht dekodiert werden',
  NetworkError: 'Keine Verbindung',
  AbortError: 'Der Vorgang wurde abgebrochen',
  TimeoutError: 'Zeitüberschreitung',
  SecurityError: 'Der Vorgang ist aus Sicherheitsgründen gesperrt',
  DataCloneError: 'Die Daten lassen sich nicht weitergeben',
  InvalidStateError: 'Der Vorgang ist im jetzigen Zustand nicht möglich',
};

function engineFailure(e: unknown): string | null {
  if (typeof DOMException === 'undefined' || !(e instanceof DOMException)) return null;
  const reason = ENGINE_FAILURES[e.name] ?? 'Unerwarteter Fehler des Programms';
  const raw = e.message.trim();
  return raw ? `${reason} (${raw})` : reason;
}

/** The text to show for any failure of a call. Never throws. */
export function errorMessage(e: unknown): string {
  try {
    // A DOMException carries a code and a message too, but is no command's error.
    const engine = engineFailure(e);
    if (engine !== null) return engine;
    if (isCommandError(e)) return String(e.message);
    if (e instanceof Error) return e.message;
    return String(e);
  } catch {
    return 'Unbekannter Fehler';
  }
}
