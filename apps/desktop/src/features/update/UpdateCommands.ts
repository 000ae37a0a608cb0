import type { Commands } from '@/app/commands';

/** What the update dialogs may call of the command set. */
export type UpdateCommands = Pick<
  Commands,
  'updateConfig' | 'setUpdateUrl' | 'checkUpdate' | 'installUpdate'
>;
export type InstallCommands = Pick<Commands, 'installUpdate'>;

/**
 * Asks to save first; then installs. On success the host ends and restarts the program, so only a
 * failure comes back (as its message).
 */
export async function installAfterSaving(
  api: InstallCommands,
  canLeave: () => Promise<boolean>,
  onStart: () => void,
): Promise<'cancelled' | 'started'> {
  if (!(await canLeave())) return 'cancelled';
  onStart();
  await api.installUpdate();
  return 'started';
}
