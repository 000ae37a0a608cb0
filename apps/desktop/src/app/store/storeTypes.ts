// The shape of the editor's document store: its state and the actions of each of its parts. The
// parts (./contextActions.ts and the others) and the store itself (./documentStore.ts) take their
// types from here, so none of them imports back from the store.

import type { Draft } from 'immer';
import type {
  Asset,
  CustomSymbol,
  Entity,
  Guide,
  ImportedLayer,
  LegendContent,
  ObjectInfo,
  Page,
  Pen,
  PlanDocument,
  Point,
  Rect,
  TraceSettings,
} from '../types';
import type { Mat } from '@/lib/geometry';
import type { SearchOptions, TextMatch } from '@/lib/textSearch';
import type { TitleBlockDesign } from '@/lib/titleBlockLayout';
import type { SnapKind, Tool, ToolOptions } from './editing';

export type TitleDialogTab = false | 'fill' | 'design';

export type SymbolDialog = null | { mode: 'create' } | { mode: 'edit'; id: string };

export interface DocumentState {
  doc: PlanDocument | null;
  path: string | null;
  dirty: boolean;
  /**
   * The plan is shown before its pictures are in: their assets' data is still empty, so nothing may
   * change, save, copy or export it yet.
   */
  picturesPending: boolean;
  past: PlanDocument[];
  future: PlanDocument[];
  pageIndex: number;
  selection: string[];
  tool: Tool;
  activeSymbolId: string;
  legendEditorOpen: boolean;
  titleDialogOpen: TitleDialogTab;
  pipettePen: Pen | null;
  objectDialogId: string | null;
  symbolDialog: SymbolDialog;
  activeLayerId: string | null;
  clipboard: Entity[];
  viewHistory: Rect[];
  snap: boolean;
  objectSnap: boolean;
  pen: Pen;
  toolOptions: ToolOptions;
  snapKinds: SnapKind[];
  angleSnap: boolean;
  showGuides: boolean;
  coordinateHandler: ((text: string) => boolean) | null;
}

/** Changes a working copy of the document; it may read the rest of the state. */
export type Recipe = (draft: Draft<PlanDocument>, state: DocumentState) => void;

export interface DocumentActions {
  /** Takes a plan; with `picturesPending` its pictures come later, by `fillPictures`. */
  load(doc: PlanDocument, path: string | null, picturesPending?: boolean): void;
  /**
   * Puts in the pictures a plan loaded with them pending came without: in the plan shown and in each
   * of its undo steps, without an undo step or the dirty mark.
   */
  fillPictures(pictures: Record<string, Asset>): void;
  close(): void;
  /**
   * Records one undo step when the recipe changed something; answers whether it did. With `always`
   * the step is recorded even when the recipe found nothing to change (the plan is then one equal to
   * the one before, sharing all its parts).
   */
  apply(recipe: Recipe, always?: boolean): boolean;
  /**
   * Runs `change` as part of the edit `key` (one field being typed in): its steps join the step that
   * the same edit made last, as long as no other step came in between, so the live
   * preview of every keystroke leaves one undo step.
   */
  edit(key: string, change: () => void): void;
  /**
   * Ends the edit `key`; a later change under the same key starts a step of its own. Without `keep`
   * (the field ends where it began, or on a refused text) the edit's step is taken back, and with it
   * the dirty mark.
   */
  endEdit(key: string, keep: boolean): void;
  undo(): void;
  redo(): void;
  markSaved(path: string, doc: PlanDocument): void;
  /** Writes the live view into the active page, without an undo step or the dirty mark. */
  keepView(): void;
  setView(view: Rect): void;
  zoomTo(view: Rect): void;
  previousView(): void;
}

export type DocumentStore = DocumentState &
  DocumentActions &
  ContextActions &
  EntityActions &
  PageActions &
  TitleActions &
  SelectionActions;

export interface ContextActions {
  select(ids: string | string[] | null): void;
  toggleSelect(id: string): void;
  selectAll(): void;
  invertSelection(): void;
  selectInRect(rect: Rect, crossing: boolean, additive: boolean): void;
  copySelection(): void;
  cutSelection(): void;
  /** Answers how many copies were left out because every layer they could go to is locked. */
  paste(offset: Point): number;
  duplicate(offset: Point): void;
  setTool(tool: Tool): void;
  setActiveSymbol(id: string): void;
  setActiveFurniture(id: string): void;
  setActiveCustomSymbol(id: string): void;
  setActiveLayer(id: string | null): void;
  setPen(pen: Partial<Pen>): void;
  setPipettePen(pen: Pen | null): void;
  toggleSnap(): void;
  toggleObjectSnap(): void;
  toggleAngleSnap(): void;
  toggleGuides(): void;
  toggleSnapKind(kind: SnapKind): void;
  setToolOptions(options: Partial<ToolOptions>): void;
  setCoordinateHandler(handler: ((text: string) => boolean) | null): void;
  submitCoordinate(text: string): boolean;
}

export type LayerFlag = 'visible' | 'locked';

export interface EntityChange {
  id: string;
  with: Entity[];
}

export interface EntityActions {
  addEntity(entity: Entity, layerId?: string): void;
  updateEntity(id: string, recipe: (entity: Draft<Entity>) => void): void;
  editObject(id: string, recipe: (entity: Draft<Entity>) => void, layerId?: string | null): void;
  deleteEntity(id: string): void;
  deleteEntities(ids: readonly string[]): void;
  replaceEntities(changes: readonly EntityChange[]): void;
  addLayer(name: string): void;
  renameLayer(id: string, name: string): void;
  deleteLayer(id: string): void;
  moveLayer(id: string, direction: -1 | 1): void;
  setLayerFlag(layerId: string, flag: LayerFlag, value: boolean): void;
  moveSelectionToLayer(layerId: string): void;
  importLayers(layers: readonly ImportedLayer[], prefix: string, offset: Point): number;
  addUnderlay(asset: Asset, rect: Rect): string;
}

export interface PageActions {
  setPage(index: number): void;
  addPage(): void;
  insertPages(pages: readonly Page[]): void;
  removePage(index: number): void;
  movePage(from: number, to: number): void;
  duplicatePage(index: number): void;
  renamePage(index: number, name: string): void;
  setTrace(trace: TraceSettings | null): void;
  addGuide(guide: Guide): void;
  removeGuide(id: string): void;
  clearGuides(): void;
}

export type AlignKind = 'left' | 'centerX' | 'right' | 'top' | 'centerY' | 'bottom';

export type StackKind = 'front' | 'back' | 'forward' | 'backward';

export interface SelectionActions {
  deleteSelection(): void;
  transformSelection(m: Mat): number;
  align(kind: AlignKind): void;
  distribute(axis: 'x' | 'y'): void;
  stack(kind: StackKind): void;
  group(): void;
  ungroup(): void;
  setMaterialOnSelection(material: string | null): void;
  applyPenToSelection(pen: Partial<Pen>): void;
  applyPenToEntity(id: string, pen: Pen): boolean;
}

export interface ImageSymbolItem {
  name: string;
  asset: Asset;
  widthPx: number;
  heightPx: number;
}

export interface TitleActions {
  updateTitleField(key: string, value: string): void;
  fillTitleBlock(values: Record<string, string>, shared: readonly string[]): void;
  setTitleBlockDesign(design: TitleBlockDesign, allPages: boolean): string[];
  setLegend(content: LegendContent | null): void;
  saveSelectionAsSymbol(name: string, info?: ObjectInfo | null): string | null;
  updateCustomSymbol(id: string, name: string, info: ObjectInfo | null): void;
  importLibrarySymbol(symbol: CustomSymbol, assets: Record<string, Asset>): void;
  addImageSymbols(items: readonly ImageSymbolItem[], sizeMm: number): string[];
  deleteCustomSymbol(id: string): void;
  replaceTexts(
    matches: readonly TextMatch[],
    query: string,
    replacement: string,
    options: SearchOptions,
  ): number;
  setTitleDialogOpen(open: boolean | 'fill' | 'design'): void;
  setLegendEditorOpen(open: boolean): void;
  setObjectDialog(id: string | null): void;
  setSymbolDialog(dialog: SymbolDialog): void;
}
