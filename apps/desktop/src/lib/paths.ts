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
