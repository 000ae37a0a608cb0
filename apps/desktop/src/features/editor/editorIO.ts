// What the editor window is given by the shell: the file actions of its menus and the means to reach
// the host, the native dialogs and the notice line.

import type { Commands } from '@/app/commands';
import type { Dialogs } from '@/app/dialogs';

export interface FileActions {
  home: () => void;
  newPlan: () => void;
  open: () => void;
  save: () => void;
  saveAs: () => void;
  templates?: () => void;
  updates?: () => void;
}

export type NotifyKind = 'info' | 'error';

export interface EditorIO {
  api: Commands;
  dialogs: Dialogs;
  notify: (message: string, kind?: NotifyKind) => void;
}
