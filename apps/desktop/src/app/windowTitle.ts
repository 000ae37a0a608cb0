import { fileName } from '@/lib/paths';

export interface TitleInput {
  viewKind: string;
  path: string | null;
  title: string | null | undefined;
  readOnly: boolean;
  dirty: boolean;
}

/** "EG.skplan [schreibgeschützt] • – Skarvell" in the editor, "Skarvell" elsewhere. */
export function windowTitle({ viewKind, path, title, readOnly, dirty }: TitleInput): string {
  if (viewKind !== 'editor') return 'Skarvell';
  const name = path ? fileName(path) : title || 'Unbenannt';
  return `${name}${readOnly ? ' [schreibgeschützt]' : ''}${dirty ? ' •' : ''} – Skarvell`;
}
