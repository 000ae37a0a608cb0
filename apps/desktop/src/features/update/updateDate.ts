/** The release date of an update as a German short date of the local time zone (5.3.2026), or null. */
export function germanShortDate(rfc3339: string | null | undefined): string | null {
  if (!rfc3339) return null;
  const d = new Date(rfc3339);
  if (Number.isNaN(d.getTime())) return null;
  return `${d.getDate()}.${d.getMonth() + 1}.${d.getFullYear()}`;
}
