// A company logo travels as a data URI, and the host takes one of at most 4 MiB of text, header
// included (about 3 MiB of image). The file choices measure that text before they read the file, so
// a logo that the form takes is never refused when the plan is made.

export const MAX_LOGO_DATA_URI = 4 * 1024 * 1024;

/** The length of the data URI that a file of this size and type reads as (base64 in groups of 4). */
export function logoDataUriLength(size: number, type: string): number {
  return `data:${type || 'application/octet-stream'};base64,`.length + 4 * Math.ceil(size / 3);
}

export function logoTooLarge(file: { size: number; type: string }): boolean {
  return logoDataUriLength(file.size, file.type) > MAX_LOGO_DATA_URI;
}
