// The flows of import, export, printing, calibration and the companion that the editor's menus start.
// Each is reached through this one table, so the editor does not depend on where a flow lives.

import { fetchWalk as fetchWalkFlow } from '@/features/companion/flows';
import { exportFindingsReport } from '@/features/tavo/report';
import type { Commands } from '@/app/commands';
import type { Dialogs } from '@/app/dialogs';
import type { Point } from '@/app/types';
import * as io from '../importExport';

export type IOContext = io.IOContext;
export type ExportKind = io.ExportFormat;

export interface EditorFlows {
  printDocument(io: IOContext): Promise<void> | void;
  exportAs(io: IOContext, kind: ExportKind): Promise<void> | void;
  importPdf(io: IOContext): Promise<void> | void;
  importImage(io: IOContext): Promise<void> | void;
  importDxf(io: IOContext): Promise<void> | void;
  importDwg(io: IOContext): Promise<void> | void;
  importSvgSymbols(io: IOContext): Promise<void> | void;
  /** True when a converter was set up; a refused program rejects with the host's message. */
  chooseDwgConverter(io: IOContext): Promise<boolean>;
  calibrate(io: IOContext, a: Point, b: Point): Promise<void> | void;
  fetchWalk(api: Commands, notify: IOContext['notify']): Promise<void> | void;
  exportFindingsReport(api: Commands, dialogs: Dialogs, notify: IOContext['notify']): Promise<void> | void;
}

export const editorFlows: EditorFlows = {
  printDocument: io.printDocument,
  exportAs: io.exportAs,
  importPdf: io.importPdf,
  importImage: io.importImage,
  importDxf: io.importDxf,
  importDwg: io.importDwg,
  importSvgSymbols: io.importSvgSymbols,
  chooseDwgConverter: io.chooseDwgConverter,
  calibrate: io.calibrate,
  fetchWalk: async (api, notify) => {
    await fetchWalkFlow(api, notify);
  },
  exportFindingsReport,
};
