// The fourteen menus of the editor window as data: labels, shortcut texts, hints, disabled rules and
// what each entry calls. The window binds the handlers; the rules are tested here.

import type { Tool } from '@/app/store/editing';
import { toolRow } from '../tools/toolTable';
import { THEME_LABELS, type ThemePref } from '@/app/theme';
import type { BooleanOp, MirrorAxis } from '@/lib/geometry';
import type { MenuItem } from '@/shared/ui/Menu';
import { PANEL_IDS, PANEL_TITLES, isShown, type Layout, type PanelId, type Side } from '../dock/layout';
import type { ExportKind } from './flows';
import type { AlignKind, StackKind } from '@/app/store/storeTypes';

export interface MenuState {
  count: number;
  canUndo: boolean;
  canRedo: boolean;
  hasClipboard: boolean;
  hasViews: boolean;
  showGuides: boolean;
  rulers: boolean;
  theme: ThemePref;
  hasGuides: boolean;
  hasLegend: boolean;
  tavoRunning: boolean;
  findings: number;
  hasWalk: boolean;
  pins: boolean;
  layout: Layout;
  hasTemplates: boolean;
  hasUpdates: boolean;
}

export interface MenuHandlers {
  newPlan(): void;
  open(): void;
  save(): void;
  saveAs(): void;
  print(): void;
  copyTo(): void;
  templates(): void;
  undo(): void;
  redo(): void;
  cut(): void;
  copy(): void;
  paste(): void;
  duplicate(): void;
  remove(): void;
  find(mode: 'find' | 'replace'): void;
  findDuplicates(): void;
  selectAll(): void;
  invertSelection(): void;
  selectNone(): void;
  zoomSheet(): void;
  zoomAll(): void;
  zoomSelection(): void;
  zoomBy(f: number): void;
  previousView(): void;
  toggleGuides(): void;
  toggleRulers(): void;
  setTheme(t: ThemePref): void;
  setTool(t: Tool): void;
  northArrow(): void;
  titleDialog(tab: 'fill' | 'design'): void;
  legendEditor(): void;
  routeCard(): void;
  sheetTab(): void;
  fireOrder(): void;
  toggleAngleSnap(): void;
  clearGuides(): void;
  parallelPath(): void;
  combine(op: BooleanOp): void;
  moveBy(): void;
  rotate(): void;
  mirror(axis: MirrorAxis): void;
  scale(): void;
  evaluation(): void;
  checkRoutes(): void;
  tavo(dialog: 'connect' | 'findings'): void;
  fetchWalk(): void;
  findingsReport(): void;
  togglePins(): void;
  align(kind: AlignKind): void;
  distribute(axis: 'x' | 'y'): void;
  stack(kind: StackKind): void;
  group(): void;
  ungroup(): void;
  objectDialog(): void;
  saveAsSymbol(): void;
  importPdf(): void;
  importImage(): void;
  importDxf(): void;
  importDwg(): void;
  importSvgSymbols(): void;
  chooseDwgConverter(): void;
  exportAs(kind: ExportKind): void;
  togglePanel(id: PanelId): void;
  toggleDock(side: Side): void;
  showAll(): void;
  resetLayout(): void;
  updates(): void;
}

type Entry = MenuItem | 'separator';
const item = (label: string, onSelect: () => void, extra: Partial<MenuItem> = {}): MenuItem => ({
  label,
  onSelect,
  ...extra,
});
/** The tools' entries: name, shortcut letter and note from the tool table. */
const toolItems = (tools: readonly Tool[], h: MenuHandlers): Entry[] =>
  tools.map((tool) => {
    const { label, key, menuHint } = toolRow(tool);
    return item(label, () => h.setTool(tool), {
      ...(key ? { shortcut: key } : {}),
      ...(menuHint ? { hint: menuHint } : {}),
    });
  });

export function editorMenus(s: MenuState, h: MenuHandlers): { label: string; items: Entry[] }[] {
  const none = s.count === 0;
  const lt2 = s.count < 2;
  return [
    {
      label: 'Datei',
      items: [
        item('Neu …', h.newPlan, { shortcut: 'Strg+N' }),
        item('Öffnen …', h.open, { shortcut: 'Strg+O' }),
        item('Speichern', h.save, { shortcut: 'Strg+S' }),
        item('Speichern unter …', h.saveAs, { shortcut: 'Strg+Umschalt+S' }),
        'separator',
        item('Drucken …', h.print, { shortcut: 'Strg+P' }),
        'separator',
        item('Kopieren nach …', h.copyTo, { hint: 'Auswahl bzw. Ausschnitt als neue Seite oder Datei' }),
        'separator',
        item('Schriftfeld-Vorlagen …', h.templates, {
          hint: 'eigene Vorlagen für neue Pläne',
          disabled: !s.hasTemplates,
        }),
      ],
    },
    {
      label: 'Bearbeiten',
      items: [
        item('Rückgängig', h.undo, { shortcut: 'Strg+Z', disabled: !s.canUndo }),
        item('Wiederholen', h.redo, { shortcut: 'Strg+Y', disabled: !s.canRedo }),
        'separator',
        item('Ausschneiden', h.cut, { shortcut: 'Strg+X', disabled: none }),
        item('Kopieren', h.copy, { shortcut: 'Strg+C', disabled: none }),
        item('Einfügen', h.paste, { shortcut: 'Strg+V', disabled: !s.hasClipboard }),
        item('Duplizieren', h.duplicate, { shortcut: 'Strg+D', disabled: none }),
        item('Löschen', h.remove, { shortcut: 'Entf', disabled: none }),
        'separator',
        item('Suchen …', () => h.find('find'), { shortcut: 'Strg+F' }),
        item('Ersetzen …', () => h.find('replace'), { shortcut: 'Strg+H' }),
        item('Doppelte Linien suchen …', h.findDuplicates, {
          hint: 'Linien finden, die genau auf anderen liegen',
        }),
        'separator',
        item('Alles auswählen', h.selectAll, { shortcut: 'Strg+A' }),
        item('Auswahl umkehren', h.invertSelection),
        item('Auswahl aufheben', h.selectNone, { shortcut: 'Esc', disabled: none }),
      ],
    },
    {
      label: 'Ansicht',
      items: [
        item('Ganzes Blatt', h.zoomSheet),
        item('Alle Objekte', h.zoomAll),
        item('Auswahl', h.zoomSelection, { disabled: none }),
        item('Ausschnitt aufziehen', () => h.setTool('zoomWindow')),
        'separator',
        item('Vergrößern', () => h.zoomBy(1.5)),
        item('Verkleinern', () => h.zoomBy(1 / 1.5)),
        item('Letzter Ausschnitt', h.previousView, { disabled: !s.hasViews }),
        'separator',
        item(s.showGuides ? 'Hilfslinien ausblenden' : 'Hilfslinien einblenden', h.toggleGuides),
        item('Lineale', h.toggleRulers, {
          checked: s.rulers,
          hint: 'oben und links; aus dem Lineal ziehen legt eine Hilfslinie an',
        }),
        'separator',
        ...(['light', 'dark', 'system'] as const).map((t) =>
          item(`${s.theme === t ? '✓ ' : ''}Design: ${THEME_LABELS[t]}`, () => h.setTheme(t), {
            ...(t === 'system' ? { hint: 'folgt der Windows-Einstellung' } : {}),
          }),
        ),
      ],
    },
    {
      label: 'Zeichnen',
      items: toolItems(['line', 'polyline', 'rect', 'polygon', 'circle', 'ellipse', 'arc'], h),
    },
    {
      label: 'Plan',
      items: [
        ...toolItems(['door', 'doubleDoor', 'window', 'passage', 'stair', 'ramp', 'scaleBar', 'fireGrid'], h),
        item('Nordpfeil', h.northArrow, { hint: 'Symbol „Orientierung“' }),
        'separator',
        ...toolItems(
          ['furniture', 'seatingRect', 'seatingCircle', 'revisionCloud', 'callout', 'numbering'],
          h,
        ),
        'separator',
        item('Schriftfeld ausfüllen …', () => h.titleDialog('fill'), {
          hint: 'alle Felder, wahlweise für alle Seiten',
        }),
        item('Schriftfeld gestalten …', () => h.titleDialog('design'), {
          hint: 'Felder anlegen und verschieben, Logo, Maße',
        }),
        item(
          'Legende bearbeiten …',
          h.legendEditor,
          s.hasLegend ? {} : { disabled: true, hint: 'Vorlage ohne Legende' },
        ),
        item('Laufkarte erstellen …', h.routeCard, { hint: 'Vorder- und Rückseite A4, Blattreiter' }),
        item('Blattreiter …', h.sheetTab, { hint: 'Lasche am Blattrand, z. B. für Laufkarten' }),
        item('Brandschutzordnung Teil A einfügen', h.fireOrder, { hint: 'am besten auf A4 hoch' }),
      ],
    },
    {
      label: 'Konstruieren',
      items: [
        ...toolItems(['split', 'trim', 'extend', 'corner', 'fillet', 'chamfer'], h),
        item('Winkelfang 15° ein/aus', h.toggleAngleSnap),
        'separator',
        ...toolItems(['guideH', 'guideV', 'guide', 'guideDelete'], h),
        item('Alle Hilfslinien löschen', h.clearGuides, { disabled: !s.hasGuides }),
        'separator',
        item('Paralleler Pfad …', h.parallelPath, {
          hint: 'Kopie im Abstand – z. B. Fluchtweg entlang der Wand',
          disabled: none,
        }),
        'separator',
        item('Flächen addieren', () => h.combine('union'), {
          hint: 'mindestens 2 geschlossene Flächen',
          disabled: lt2,
        }),
        item('Flächen subtrahieren', () => h.combine('difference'), {
          hint: 'von der zuerst gewählten Fläche',
          disabled: lt2,
        }),
        item('Flächen verschneiden', () => h.combine('intersection'), {
          hint: 'gemeinsamer Teil',
          disabled: lt2,
        }),
      ],
    },
    {
      label: 'Transformieren',
      items: [
        item('Verschieben um …', h.moveBy, {
          hint: 'Abstand per Eingabe (oder Pfeiltasten)',
          disabled: none,
        }),
        item('Drehen …', h.rotate, { disabled: none }),
        item('Spiegeln: links ↔ rechts', () => h.mirror('vertical'), { disabled: none }),
        item('Spiegeln: oben ↔ unten', () => h.mirror('horizontal'), { disabled: none }),
        item('Skalieren …', h.scale, { disabled: none }),
      ],
    },
    {
      label: 'Auswertung',
      items: [
        item('Stückliste / Auswertung …', h.evaluation, {
          hint: 'Symbole, Bauteile, Längen und Flächen; Export Excel/CSV',
        }),
        item('Fluchtwege prüfen …', h.checkRoutes, { hint: 'Länge gegen Höchstwert prüfen' }),
        'separator',
        ...toolItems(['measure', 'measureArea', 'dimAligned', 'dimChain', 'dimAngle'], h),
      ],
    },
    {
      label: 'Begehung',
      items: [
        item('Skarvell Tavo – Handy verbinden …', () => h.tavo('connect'), {
          hint: s.tavoRunning ? 'eingeschaltet' : 'Befunde mit Fotos auf dem Handy erfassen',
        }),
        item('Befunde …', () => h.tavo('findings'), {
          hint: s.findings > 0 ? `${s.findings} im Plan` : 'noch keine',
        }),
        item('Befunde vom Server abholen', h.fetchWalk, {
          hint: s.hasWalk ? 'Begehung auf dem Skarvell-Server' : 'keine Begehung auf dem Server',
          disabled: !s.hasWalk,
        }),
        item('Mängelbericht als PDF …', h.findingsReport, { disabled: s.findings === 0 }),
        'separator',
        item('Befunde im Plan anzeigen', h.togglePins, { checked: s.pins }),
      ],
    },
    {
      label: 'Anordnen',
      items: [
        item('Links ausrichten', () => h.align('left'), { disabled: lt2 }),
        item('Horizontal zentrieren', () => h.align('centerX'), { disabled: lt2 }),
        item('Rechts ausrichten', () => h.align('right'), { disabled: lt2 }),
        item('Oben ausrichten', () => h.align('top'), { disabled: lt2 }),
        item('Vertikal zentrieren', () => h.align('centerY'), { disabled: lt2 }),
        item('Unten ausrichten', () => h.align('bottom'), { disabled: lt2 }),
        'separator',
        item('Horizontal verteilen', () => h.distribute('x'), {
          hint: 'mindestens 3 Objekte',
          disabled: s.count < 3,
        }),
        item('Vertikal verteilen', () => h.distribute('y'), {
          hint: 'mindestens 3 Objekte',
          disabled: s.count < 3,
        }),
        'separator',
        item('Ganz nach vorne', () => h.stack('front'), { disabled: none }),
        item('Eine Stufe nach vorne', () => h.stack('forward'), { disabled: none }),
        item('Eine Stufe nach hinten', () => h.stack('backward'), { disabled: none }),
        item('Ganz nach hinten', () => h.stack('back'), { disabled: none }),
        'separator',
        item('Gruppieren', h.group, { shortcut: 'Strg+G', disabled: lt2 }),
        item('Gruppierung aufheben', h.ungroup, { shortcut: 'Strg+Umschalt+G', disabled: none }),
        'separator',
        item('Objekt ändern …', h.objectDialog, { disabled: s.count !== 1 }),
        item('Auswahl als eigenes Symbol speichern …', h.saveAsSymbol, { disabled: none }),
      ],
    },
    {
      label: 'Import',
      items: [
        item('Grundriss aus PDF…', h.importPdf, { hint: 'PDF-Seite als Hintergrund' }),
        item('Grundriss aus Bild…', h.importImage, { hint: 'PNG, JPG, TIFF, BMP …' }),
        item('DXF-Zeichnung…', h.importDxf, { hint: 'Linien und Texte als Vektoren' }),
        item('DWG-Zeichnung…', h.importDwg, { hint: 'über ODA File Converter oder LibreDWG' }),
        item('Symbole aus SVG…', h.importSvgSymbols, {
          hint: 'z. B. lizenzierte ISO-7010-Zeichen, mehrere Dateien',
        }),
        item('DWG-Konverter einrichten…', h.chooseDwgConverter, {
          hint: 'Programm für die DWG-Umwandlung wählen',
        }),
      ],
    },
    {
      label: 'Export',
      items: [
        item('PDF…', () => h.exportAs('pdf'), { hint: 'maßstabsgetreu, Seiten wählbar' }),
        item('PNG…', () => h.exportAs('png'), { hint: 'Bild der aktuellen Seite' }),
        item('SVG…', () => h.exportAs('svg'), { hint: 'Vektorgrafik der aktuellen Seite' }),
        item('DXF…', () => h.exportAs('dxf'), { hint: 'für CAD-Programme' }),
      ],
    },
    {
      label: 'Fenster',
      items: [
        ...PANEL_IDS.map((id) =>
          item(PANEL_TITLES[id], () => h.togglePanel(id), { checked: isShown(s.layout, id) }),
        ),
        'separator',
        item('Linker Andockbereich', () => h.toggleDock('left'), { checked: s.layout.left.visible }),
        item('Rechter Andockbereich', () => h.toggleDock('right'), { checked: s.layout.right.visible }),
        'separator',
        item('Alle Fenster einblenden', h.showAll),
        item('Anordnung zurücksetzen', h.resetLayout, {
          hint: 'Werkzeuge links, Eigenschaften, Ebenen und Symbole rechts',
        }),
      ],
    },
    {
      label: 'Hilfe',
      items: [item('Nach Updates suchen …', h.updates, { disabled: !s.hasUpdates })],
    },
  ];
}
