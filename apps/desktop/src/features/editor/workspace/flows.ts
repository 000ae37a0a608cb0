// The flows of import, export, printing, calibration and the companion that the editor's menus start.
// Each is reached through this one table, so the editor does not depend on where a flow lives; a flow
// that this build does not carry yet says so instead of failing silently.

import type { ReactNode } from 'react';
import { fetchWalk as fetchWalkFlow } from '@/features/companion/flows';
import { exportFindingsReport } from '@/features/tavo/report';
import type { Commands } from '@/app/commands';
import type { Dialogs } from '@/app/dialogs';
import type { Point } from '@/app/types';
import type { PromptOptions } from '@/shared/ui/usePrompt';
import type { NotifyKind } from '../Editor';

export interface IOContext {
  api: Commands;
  dialogs: Dialogs;
  notify: (message: string, kind?: NotifyKind) => void;
  ask: (options: PromptOptions) => Promise<string | null>;
}

export type ExportKind = 'pdf' | 'png' | 'svg' | 'dxf';

export interface EditorFlows {
  printDocument(io: IOContext): Promise<void> | void;
  exportAs(io: IOContext, kind: ExportKind): Promise<void> | void;
  importPdf(io: IOContext): Promise<void> | void;
  importImage(io: IOContext): Promise<void> | void;
  importDxf(io: IOContext): Promise<void> | void;
  importDwg(io: IOContext): Promise<void> | void;
  importSvgSymbols(io: IOContext): Promise<void> | void;
  /** Answers an error text when choosing failed. */
  chooseDwgConverter(io: IOContext): Promise<string | null | void> | string | null | void;
  calibrate(io: IOContext, a: Point, b: Point): Promise<void> | void;
  fetchWalk(api: Commands, notify: IOContext['notify']): Promise<void> | void;
  exportFindingsReport(api: Commands, dialogs: Dialogs, notify: IOContext['notify']): Promise<void> | void;
  /** Dialogs of other parts of the program, mounted by the editor while their flag is set. */
  renderTitleDialog?: (io: IOContext, tab: 'fill' | 'design') => ReactNode;
}

const missing =
  (what: string) =>
  (io: { notify: IOContext['notify'] } | Commands, ...rest: unknown[]) => {
    const notify =
      'notify' in io && typeof io.notify === 'function'
        ? (io.notify as IOContext['notify'])
        : (rest.find((r) => typeof r === 'function') as IOContext['notify'] | undefined);
    notify?.(`„${what}“ ist in dieser Version noch nicht verfügbar.`, 'info');
  };

/** Filled in by the import, export and companion flows as they are added. */
export const editorFlows: EditorFlows = {
  printDocument: missing('Drucken'),
  exportAs: (io, kind) => missing(`Export ${kind.toUpperCase()}`)(io),
  importPdf: missing('Grundriss aus PDF'),
  importImage: missing('Grundriss aus Bild'),
  importDxf: missing('DXF-Zeichnung'),
  importDwg: missing('DWG-Zeichnung'),
  importSvgSymbols: missing('Symbole aus SVG'),
  chooseDwgConverter: (io) => missing('DWG-Konverter einrichten')(io),
  calibrate: missing('Einmessen'),
  fetchWalk: async (api, notify) => {
    await fetchWalkFlow(api, notify);
  },
  exportFindingsReport,
};
