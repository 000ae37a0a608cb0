// Path texts come from Windows and POSIX alike, so both separators count everywhere.

/** The text after the last "\" or "/"; the whole text when it has neither. */
export function fileName(path: string): string {
  const cut = Math.max(path.lastIndexOf('\\'), path.lastIndexOf('/'));
  return cut < 0 ? path : path.slice(cut + 1);
}

/** The path without its last "\" or "/" and what follows; unchanged when it has neither. */
export function dirName(path: string): string {
  const cut = Math.max(path.lastIndexOf('\\'), path.lastIndexOf('/'));
  return cut < 0 ? path : path.slice(0, cut);
}

export function isProjectPath(path: string): boolean {
  return path.toLowerCase().endsWith('.skproj');
}

/**
 * The host's key of a plan path: "\" and "/" alike, repeated separators and "." components
 * ignored, a drive letter in either case; every other character counts as it stands, so on Linux two
 * plans whose names differ only in case stay two plans. Mirrors the host's own comparison of plan paths.
 */
export function planPathKey(path: string): string {
  const rooted = path.startsWith('/') || path.startsWith('\\');
  const parts = path.split(/[\\/]/).filter((p) => p !== '' && p !== '.');
  if (!rooted && parts.length > 0 && /^[A-Za-z]:$/.test(parts[0])) parts[0] = parts[0].toLowerCase();
  return (rooted ? '/' : '') + parts.join('/');
}
