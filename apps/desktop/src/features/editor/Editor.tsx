// The plan editor's window: menus and file indicator, toolbar and input line, the dock columns around
// the drawing area, page tabs, status line and the dialogs. It holds no document data of its own.

import { startTransition, useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { Home } from 'lucide-react';
import { useDocumentStore } from '@/app/store/documentStore';
import { entitiesOfOpenLayers } from '@/app/store/helpers';
import { selectPage } from '@/app/store/queries';
import { stepEntity } from '@/lib/entityStep';
import { fmtM, fmtM2 } from '@/lib/geometry';
import { mmPerUnitOf } from '@/lib/render';
import { ContextMenu } from '@/shared/ui/ContextMenu';
import { ToastSlot } from '@/shared/ui/ToastSlot';
import { MenuBar } from '@/shared/ui/Menu';
import { usePrompt } from '@/shared/ui/usePrompt';
import { useThemePref } from '@/shared/ui/useThemePref';
import { SymbolDialogs } from '@/features/symbols/SymbolDialog';
import { TitleBlockDialog } from '@/features/templates/TitleBlockDialog';
import { useSymbolLibrary } from '@/features/symbols/symbolLibrary';
import { PlanCanvas } from './canvas/PlanCanvas';
import { useRulers } from './canvas/rulersStore';
import { EMPTY_STATUS, type CanvasStatus } from './canvas/status';
import { CopyToDialog, RouteCardDialog } from './CopyToDialogs';
import { DockColumn, DragGhost, FloatingLayer, type PanelDefs } from './dock/DockViews';
import { useLayout } from './dock/layout';
import { FindReplace } from './FindReplace';
import { BusyHost, PagePickerHost } from './importExport';
import { LayersPanel } from './panels/LayersPanel';
import { PropertiesPanel } from './panels/PropertiesPanel';
import { SymbolPalette } from './panels/SymbolPalette';
import { editFlows } from './workspace/editFlows';
import { TavoDialog } from '@/features/companion/TavoDialog';
import { TavoHost } from '@/features/companion/TavoHost';
import { useTavo } from '@/features/companion/useTavo';
import { FindingsDialog } from '@/features/tavo/FindingsDialog';
import { LegendEditorHost } from '@/features/legend/LegendEditor';
import { EvaluationDialog } from './EvaluationDialog';
import { editorFlows, type IOContext } from './workspace/flows';
import { InputBar } from './workspace/InputBar';
import { MainToolbar } from './workspace/MainToolbar';
import { editorMenus, type MenuHandlers } from './workspace/menus';
import { PageTabs } from './workspace/PageTabs';
import { isTyping, modalDialogOpen, shortcutFor } from './workspace/shortcuts';
import { StatusLine } from './workspace/StatusLine';
import { ToolGroups, ToolOptions } from './tools/ToolPalette';
import './workspace/workspace.css';
import type { EditorIO, FileActions } from './editorIO';
import { PicturesArriving } from './PicturesArriving';

export interface EditorProps {
  actions: FileActions;
  io: EditorIO;
  projectName?: string | null;
  /** The shell's notice or error box, shown over the drawing area below the bars. */
  banner?: ReactNode;
}

/** The file name of a path after either kind of separator, or "Unbenannt". */
export function fileLabel(path: string | null): string {
  if (!path) return 'Unbenannt';
  const parts = path.split(/[\\/]/);
  return parts[parts.length - 1] || 'Unbenannt';
}

export function measureMessage(m: {
  kind: 'length' | 'area';
  length: number;
  area: number;
  segments: number;
}): string {
  if (m.kind === 'area') return `Gemessene Fläche: ${fmtM2(m.area)} m², Umfang ${fmtM(m.length)} m`;
  return `Gemessene Länge: ${fmtM(m.length)} m (${m.segments} Abschnitt${m.segments === 1 ? '' : 'e'})`;
}

/** F10 and Alt reach the menu bar only while no modal dialog holds the keys. */
const noModalDialog = () => !modalDialogOpen();

/**
 * Tab and Shift+Tab on the focused drawing area select the next or previous entity of the page in
 * drawing order; past the last (or before the first) they leave the drawing area as usual.
 */
function stepThroughEntities(e: React.KeyboardEvent<SVGSVGElement>): void {
  if (e.key !== 'Tab' || e.ctrlKey || e.altKey || e.metaKey) return;
  const st = useDocumentStore.getState();
  const page = selectPage(st);
  if (!page) return;
  const next = stepEntity(
    entitiesOfOpenLayers(page).map((x) => x.id),
    st.selection,
    !e.shiftKey,
  );
  if (next === null) return;
  e.preventDefault();
  st.select(next);
}

export function Editor({ actions, io, projectName, banner }: EditorProps) {
  const page = useDocumentStore(selectPage);
  const doc = useDocumentStore((s) => s.doc);
  const path = useDocumentStore((s) => s.path);
  const dirty = useDocumentStore((s) => s.dirty);
  const picturesPending = useDocumentStore((s) => s.picturesPending);
  const canUndo = useDocumentStore((s) => s.past.length > 0);
  const canRedo = useDocumentStore((s) => s.future.length > 0);
  const count = useDocumentStore((s) => s.selection.length);
  const hasClipboard = useDocumentStore((s) => s.clipboard.length > 0);
  const hasViews = useDocumentStore((s) => s.viewHistory.length > 0);
  const showGuides = useDocumentStore((s) => s.showGuides);
  const titleDialogOpen = useDocumentStore((s) => s.titleDialogOpen);
  const rulers = useRulers((s) => s.show);
  const theme = useThemePref();
  const layout = useLayout((s) => s.layout);
  const tavoRunning = useTavo((s) => s.info !== null);
  const showPins = useTavo((s) => s.showPins);
  const tavoDialog = useTavo((s) => s.dialog);
  const closeTavoDialog = useCallback(() => useTavo.getState().setDialog(null), []);
  const [promptEl, ask] = usePrompt();
  const [status, setStatus] = useState<CanvasStatus>(EMPTY_STATUS);
  const [ctxMenu, setCtxMenu] = useState<{ x: number; y: number; keyboard?: boolean } | null>(null);
  const [pageDialog, setPageDialog] = useState<'copyTo' | 'routeCard' | null>(null);
  const [find, setFind] = useState<{ mode: 'find' | 'replace'; n: number } | null>(null);
  const [evaluation, setEvaluation] = useState(false);

  const ioCtx: IOContext = useMemo(() => ({ ...io, ask }), [io, ask]);
  const editCtx = useMemo(() => ({ ask, notify: io.notify }), [ask, io.notify]);

  useEffect(() => {
    if (!useSymbolLibrary.getState().loaded) void useSymbolLibrary.getState().load(io.api);
  }, [io.api]);

  const openFind = (mode: 'find' | 'replace') => setFind((f) => ({ mode, n: (f?.n ?? 0) + 1 }));

  const h: MenuHandlers = editFlows({
    actions,
    io: ioCtx,
    editCtx,
    openFind,
    setPageDialog,
    setEvaluation,
    flows: editorFlows,
  });
  const handlers = useRef(h);
  useEffect(() => {
    handlers.current = h;
  });
  const importSvg = useCallback(() => handlers.current.importSvgSymbols(), []);
  const coordinateField = useRef<HTMLInputElement>(null);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const action = shortcutFor(e, isTyping(e.target) || modalDialogOpen());
      if (!action) return;
      const x = handlers.current;
      if (typeof action === 'object') {
        useDocumentStore.getState().setTool(action.tool);
        return;
      }
      e.preventDefault();
      const run: Record<typeof action, () => void> = {
        save: x.save,
        saveAs: x.saveAs,
        open: x.open,
        newPlan: x.newPlan,
        print: x.print,
        find: () => x.find('find'),
        replace: () => x.find('replace'),
        redo: x.redo,
        undo: x.undo,
        copy: x.copy,
        cut: x.cut,
        paste: x.paste,
        duplicate: x.duplicate,
        selectAll: x.selectAll,
        group: x.group,
        ungroup: x.ungroup,
        coordinates: () => {
          // Behind an open dialog the field is out of reach, as the rest of the editor is.
          if (modalDialogOpen()) return;
          coordinateField.current?.focus();
          coordinateField.current?.select();
        },
      };
      run[action]();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [actions, ioCtx, editCtx]);

  const unit = page?.setup.units?.length ?? 'mm';
  const mmPerUnit = mmPerUnitOf(unit);
  // Stable panel contents: the panels are redrawn only when what they show changes, not on every
  // change of the document.
  // The panels' contents come in a second pass, after the editor's frame and drawing are up: one
  // pass of everything held the window for longer than a frame may take.
  const [panelsShown, setPanelsShown] = useState(false);
  useEffect(() => startTransition(() => setPanelsShown(true)), []);
  const panels: PanelDefs = useMemo(
    () => ({
      tools: { render: () => panelsShown && <ToolGroups />, grow: true },
      options: {
        render: () => panelsShown && <ToolOptions unit={unit} mmPerUnit={mmPerUnit} />,
        grow: false,
      },
      properties: { render: () => panelsShown && <PropertiesPanel />, grow: true },
      layers: { render: () => panelsShown && <LayersPanel ask={ask} />, grow: true },
      symbols: { render: () => panelsShown && <SymbolPalette onImport={importSvg} />, grow: true },
    }),
    [unit, mmPerUnit, ask, importSvg, panelsShown],
  );

  if (!page || !doc) return null;
  const menus = editorMenus(
    {
      count,
      canUndo,
      canRedo,
      hasClipboard,
      hasViews,
      showGuides,
      rulers,
      theme,
      hasGuides: (page.guides ?? []).length > 0,
      hasLegend: page.titleBlock.legendRect !== null,
      tavoRunning,
      findings: doc.findings?.length ?? 0,
      hasWalk: !!doc.walk,
      pins: showPins,
      layout,
      hasTemplates: !!actions.templates,
      hasUpdates: !!actions.updates,
    },
    h,
  );
  const homeName = projectName ? 'Zum Projekt' : 'Startseite';
  const none = count === 0;
  return (
    <div className="frame ws-editor" aria-busy={panelsShown ? undefined : true}>
      <div className="ws-menubar">
        <button
          type="button"
          className="ws-icon-btn"
          aria-label={homeName}
          title={projectName ? `Zum Projekt „${projectName}“` : 'Startseite'}
          onClick={actions.home}
        >
          <Home size={16} />
        </button>
        <MenuBar label="Menüleiste" menus={menus} enabled={noModalDialog} />
        <span className="spacer" />
        <span className="ws-file" title={path ?? ''}>
          {fileLabel(path)} – {page.name}
          {dirty && <span className="ws-dirty"> • ungespeichert</span>}
          <span className="sr-only" data-testid="plan-title">
            {doc.meta.title || 'Unbenannt'}
          </span>
        </span>
      </div>
      <MainToolbar
        onNew={actions.newPlan}
        onOpen={actions.open}
        onSave={actions.save}
        onPrint={h.print}
        onPaste={h.paste}
        onZoomSheet={h.zoomSheet}
        onZoomAll={h.zoomAll}
        onZoomIn={() => h.zoomBy(1.5)}
        onZoomOut={() => h.zoomBy(1 / 1.5)}
      />
      <InputBar status={status} unit={unit} mmPerUnit={mmPerUnit} fieldRef={coordinateField} />
      {!find && <ToastSlot>{banner}</ToastSlot>}
      <div className="ws-middle">
        <DockColumn side="left" panels={panels} />
        <div className="ws-center">
          <div className="ws-canvas-area">
            {find && (
              <div className="ws-find">
                <FindReplace key={find.n} mode={find.mode} onClose={() => setFind(null)} />
              </div>
            )}
            {/* While the search panel is open the notice floats in the room left of it, never over it. */}
            {find && banner && <div className="ws-toast-beside-find">{banner}</div>}
            <PlanCanvas
              onStatus={setStatus}
              onCalibrate={(a, b) => void editorFlows.calibrate(ioCtx, a, b)}
              onContextMenu={(x, y) => setCtxMenu({ x, y })}
              onMeasure={(m) => io.notify(measureMessage(m), 'info')}
              onNotice={(m) => io.notify(m, 'info')}
              onKeyDown={(e) => {
                const menuKey = e.key === 'ContextMenu' || (e.key === 'F10' && e.shiftKey);
                if (!menuKey) return stepThroughEntities(e);
                // The selection's context menu from the keyboard, at the drawing area's corner.
                e.preventDefault();
                const r = e.currentTarget.getBoundingClientRect();
                setCtxMenu({ x: r.left + 24, y: r.top + 24, keyboard: true });
              }}
            />
            <FloatingLayer panels={panels} />
          </div>
          <PageTabs ask={ask} />
        </div>
        <DockColumn side="right" panels={panels} />
      </div>
      <StatusLine status={status} page={page} count={count} />
      <DragGhost />
      <PagePickerHost />
      <BusyHost />
      {ctxMenu && (
        <ContextMenu
          x={ctxMenu.x}
          y={ctxMenu.y}
          focusFirst={ctxMenu.keyboard}
          onClose={() => setCtxMenu(null)}
          items={[
            { label: 'Ausschneiden', shortcut: 'Strg+X', disabled: none, onSelect: h.cut },
            { label: 'Kopieren', shortcut: 'Strg+C', disabled: none, onSelect: h.copy },
            { label: 'Einfügen', shortcut: 'Strg+V', disabled: !hasClipboard, onSelect: h.paste },
            { label: 'Duplizieren', shortcut: 'Strg+D', disabled: none, onSelect: h.duplicate },
            { label: 'Löschen', shortcut: 'Entf', disabled: none, onSelect: h.remove },
            'separator',
            { label: 'Drehen …', disabled: none, onSelect: h.rotate },
            { label: 'Spiegeln links ↔ rechts', disabled: none, onSelect: () => h.mirror('vertical') },
            { label: 'Skalieren …', disabled: none, onSelect: h.scale },
            'separator',
            { label: 'Gruppieren', shortcut: 'Strg+G', disabled: count < 2, onSelect: h.group },
            { label: 'Gruppierung aufheben', disabled: none, onSelect: h.ungroup },
            { label: 'Objekt ändern …', disabled: count !== 1, onSelect: h.objectDialog },
            { label: 'Als eigenes Symbol speichern …', disabled: none, onSelect: h.saveAsSymbol },
            { label: 'Ganz nach vorne', disabled: none, onSelect: () => h.stack('front') },
            { label: 'Ganz nach hinten', disabled: none, onSelect: () => h.stack('back') },
            'separator',
            { label: 'Alles auswählen', shortcut: 'Strg+A', onSelect: h.selectAll },
            { label: 'Auf Auswahl zoomen', disabled: none, onSelect: h.zoomSelection },
          ]}
        />
      )}
      {pageDialog === 'copyTo' && <CopyToDialog io={io} onClose={() => setPageDialog(null)} />}
      {pageDialog === 'routeCard' && <RouteCardDialog io={io} onClose={() => setPageDialog(null)} />}
      <SymbolDialogs notify={io.notify} />
      {evaluation && (
        <EvaluationDialog
          api={io.api}
          dialogs={io.dialogs}
          notify={io.notify}
          onClose={() => setEvaluation(false)}
        />
      )}
      <LegendEditorHost />
      <TavoHost commands={io.api} notify={io.notify} />
      {tavoDialog === 'connect' && (
        <TavoDialog commands={io.api} notify={io.notify} onClose={closeTavoDialog} />
      )}
      {tavoDialog === 'findings' && (
        <FindingsDialog commands={io.api} dialogs={io.dialogs} notify={io.notify} onClose={closeTavoDialog} />
      )}
      {titleDialogOpen && (
        <TitleBlockDialog
          initialTab={titleDialogOpen}
          api={io.api}
          onClose={() => useDocumentStore.getState().setTitleDialogOpen(false)}
        />
      )}
      {promptEl}
      {picturesPending && <PicturesArriving />}
    </div>
  );
}
