// The platform's file choosers behind one small interface, so flows can be run with another one.

import { shell } from './host';

export type OpenKind = 'plan' | 'project' | 'svg' | 'image' | 'pdf' | 'dxf' | 'dwg' | 'exe';
export type SaveKind = 'plan' | 'project' | 'pdf' | 'png' | 'svg' | 'dxf' | 'xlsx' | 'csv';

export interface FileFilter {
  name: string;
  extensions: string[];
}

export const FILTERS: Record<OpenKind | SaveKind, FileFilter[]> = {
  plan: [{ name: 'Skarvell-Plan', extensions: ['skplan'] }],
  project: [{ name: 'Skarvell-Projekt', extensions: ['skproj'] }],
  image: [{ name: 'Bilder', extensions: ['png', 'jpg', 'jpeg', 'tif', 'tiff', 'bmp', 'gif', 'webp'] }],
  pdf: [{ name: 'PDF', extensions: ['pdf'] }],
  dxf: [{ name: 'DXF-Zeichnung', extensions: ['dxf'] }],
  dwg: [{ name: 'DWG-Zeichnung', extensions: ['dwg'] }],
  // Programs here carry no extension: the chooser shows every file.
  exe: [],
  png: [{ name: 'PNG-Bild', extensions: ['png'] }],
  svg: [{ name: 'SVG-Grafik', extensions: ['svg'] }],
  xlsx: [{ name: 'Excel-Tabelle', extensions: ['xlsx'] }],
  csv: [{ name: 'CSV-Tabelle (Semikolon)', extensions: ['csv'] }],
};

export interface Dialogs {
  /** A path, or null when the user cancels. */
  pickOpen(kind?: OpenKind): Promise<string | null>;
  /** The chosen path, or null when the user cancels. */
  pickSave(suggested: string, kind?: SaveKind): Promise<string | null>;
  /** Optional; callers fall back to one `pickOpen`. Empty when the user cancels. */
  pickOpenMany?(kind: OpenKind): Promise<string[]>;
}

export const realDialogs: Dialogs = {
  async pickOpen(kind = 'plan') {
    const answer = await shell.openDialog({ filters: FILTERS[kind], multiple: false, directory: false });
    return typeof answer === 'string' ? answer : null;
  },
  async pickSave(suggested, kind = 'plan') {
    const answer = await shell.saveDialog({ filters: FILTERS[kind], defaultPath: suggested });
    return typeof answer === 'string' ? answer : null;
  },
  async pickOpenMany(kind) {
    const answer = await shell.openDialog({ filters: FILTERS[kind], multiple: true, directory: false });
    if (Array.isArray(answer)) return answer.filter((p): p is string => typeof p === 'string');
    if (typeof answer === 'string') return [answer];
    return [];
  },
};
