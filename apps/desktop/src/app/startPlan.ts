// The start action, asked for the moment the bundle runs, and the open of the plan it names,
// started at once when nobody else holds that plan: the host reads and answers while the page
// builds its first screen. The start sequence then takes that open as its own call; every check,
// lock and message stays the start sequence's, and an open it never takes is given up.

import type { CallOptions } from './host';
import { isProjectPath } from '@/lib/project';
import type { Commands } from './commands';
import { openPlan, type OpenedPlan } from './planPictures';
import type { StartupAction } from './types';

export interface StartPlan {
  /** The host's start action, asked for once. */
  action: Promise<StartupAction | null | undefined>;
  /** Settles once the plan's open is under way, or it is clear that none starts; never fails. */
  ready: Promise<void>;
  /**
   * The open of `path` already under way, taken over with the caller's signal and progress
   * listener; null when none was started for that path, or it was taken or given up already.
   */
  take(path: string, options: CallOptions): Promise<{ open: Promise<OpenedPlan> } | null>;
  /** Gives up an open that nobody took. */
  drop(): void;
}

type StartCalls = Pick<
  Commands,
  'takeStartupAction' | 'lockHolder' | 'openPlanApart' | 'planPicture' | 'planPictureReduced'
>;

export function startPlanEarly(api: StartCalls): StartPlan {
  const action = Promise.resolve().then(() => api.takeStartupAction());
  const control = new AbortController();
  let listener: CallOptions['onProgress'];
  let taken = false;
  let dropped = false;
  // The plan's path and its open, once the action names a plan that nobody else holds.
  const opening: Promise<{ path: string; open: Promise<OpenedPlan> } | null> = action
    .then(async (a) => {
      if (a?.kind !== 'open' || isProjectPath(a.path)) return null;
      const holder = await api.lockHolder(a.path);
      if (holder || dropped) return null;
      // The very open of the start sequence, with its pictures' reductions.
      const open = openPlan(api, a.path, {
        signal: control.signal,
        onProgress: (received, total) => listener?.(received, total),
      });
      // Its failure is the taker's to report; an open nobody takes fails silently.
      open.catch(() => {});
      return { path: a.path, open };
    })
    .catch(() => null);
  return {
    action,
    ready: opening.then(() => {}),
    async take(path, options) {
      const started = await opening;
      if (taken || dropped || !started || started.path !== path) return null;
      taken = true;
      listener = options.onProgress;
      const signal = options.signal;
      if (signal) {
        if (signal.aborted) control.abort();
        else signal.addEventListener('abort', () => control.abort(), { once: true });
      }
      return { open: started.open };
    },
    drop() {
      if (taken || dropped) return;
      dropped = true;
      control.abort();
    },
  };
}
