// Binds every menu entry of the editor window to its call: the file actions, the editor state, the
// editing commands and the flows of import, export and the companion.

import { errorMessage } from '@/app/commands';
import { useDocumentStore } from '@/app/store/documentStore';
import { setThemePref } from '@/app/theme';
import * as edit from '../editCommands';
import type { FileActions } from '../editorIO';
import type { EditContext } from '../editCommands';
import { useLayout } from '../dock/layout';
import { useRulers } from '../canvas/rulersStore';
import { findDuplicates, editSheetTab, insertFireOrder } from '../planCommands';
import { useTavo } from '@/features/companion/useTavo';
import type { EditorFlows, IOContext } from './flows';
import type { MenuHandlers } from './menus';

export interface FlowDeps {
  actions: FileActions;
  io: IOContext;
  editCtx: EditContext;
  openFind: (mode: 'find' | 'replace') => void;
  setPageDialog: (d: 'copyTo' | 'routeCard' | null) => void;
  setEvaluation: (open: boolean) => void;
  flows: EditorFlows;
}

const st = () => useDocumentStore.getState();
const noop = () => {};

export function editFlows({
  actions,
  io,
  editCtx,
  openFind,
  setPageDialog,
  setEvaluation,
  flows,
}: FlowDeps): MenuHandlers {
  const L = () => useLayout.getState();
  return {
    newPlan: actions.newPlan,
    open: actions.open,
    save: actions.save,
    saveAs: actions.saveAs,
    print: () => void flows.printDocument(io),
    copyTo: () => setPageDialog('copyTo'),
    templates: actions.templates ?? noop,
    undo: () => st().undo(),
    redo: () => st().redo(),
    cut: () => st().cutSelection(),
    copy: () => st().copySelection(),
    paste: () => edit.paste(editCtx),
    duplicate: () => edit.duplicate(editCtx),
    remove: () => st().deleteSelection(),
    find: openFind,
    findDuplicates: () => void findDuplicates(editCtx),
    selectAll: () => st().selectAll(),
    invertSelection: () => st().invertSelection(),
    selectNone: () => st().select(null),
    zoomSheet: () => edit.zoomSheet(),
    zoomAll: () => edit.zoomAllObjects(editCtx),
    zoomSelection: () => edit.zoomSelection(editCtx),
    zoomBy: (f) => edit.zoomBy(f),
    previousView: () => st().previousView(),
    toggleGuides: () => st().toggleGuides(),
    toggleRulers: () => useRulers.getState().toggle(),
    setTheme: (t) => setThemePref(t),
    setTool: (t) => st().setTool(t),
    northArrow: () => st().setActiveSymbol('north'),
    titleDialog: (tab) => st().setTitleDialogOpen(tab),
    legendEditor: () => st().setLegendEditorOpen(true),
    routeCard: () => setPageDialog('routeCard'),
    sheetTab: () => void editSheetTab(editCtx),
    fireOrder: () => insertFireOrder(editCtx),
    toggleAngleSnap: () => st().toggleAngleSnap(),
    clearGuides: () => st().clearGuides(),
    parallelPath: () => void edit.parallelPath(editCtx),
    combine: (op) => edit.combineAreas(editCtx, op),
    moveBy: () => void edit.moveBy(editCtx),
    rotate: () => void edit.rotateSelection(editCtx),
    mirror: (axis) => edit.mirrorSelection(editCtx, axis),
    scale: () => void edit.scaleSelection(editCtx),
    evaluation: () => setEvaluation(true),
    checkRoutes: () => void edit.checkRoutes(editCtx),
    tavo: (d) => useTavo.getState().setDialog(d),
    fetchWalk: () => void flows.fetchWalk(io.api, io.notify),
    findingsReport: () => void flows.exportFindingsReport(io.api, io.dialogs, io.notify),
    togglePins: () => useTavo.getState().togglePins(),
    align: (k) => st().align(k),
    distribute: (a) => st().distribute(a),
    stack: (k) => st().stack(k),
    group: () => st().group(),
    ungroup: () => st().ungroup(),
    objectDialog: () => edit.openObjectDialog(io.notify),
    saveAsSymbol: () => st().setSymbolDialog({ mode: 'create' }),
    importPdf: () => void flows.importPdf(io),
    importImage: () => void flows.importImage(io),
    importDxf: () => void flows.importDxf(io),
    importDwg: () => void flows.importDwg(io),
    importSvgSymbols: () => void flows.importSvgSymbols(io),
    chooseDwgConverter: () => {
      // The flow lets a refused program out: its message is the whole error text.
      void Promise.resolve()
        .then(() => flows.chooseDwgConverter(io))
        .catch((e: unknown) => io.notify(errorMessage(e), 'error'));
    },
    exportAs: (k) => void flows.exportAs(io, k),
    togglePanel: (id) => L().togglePanel(id),
    toggleDock: (side) => L().toggleDock(side),
    showAll: () => L().showAll(),
    resetLayout: () => L().reset(),
    updates: actions.updates ?? noop,
  };
}
