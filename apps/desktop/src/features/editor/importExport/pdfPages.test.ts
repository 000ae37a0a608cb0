import { describe, expect, it } from 'vitest';
import { pdfErrorText } from './pdfPages';

// The renderer's exceptions carry English texts and their class in `name`. The real renderer needs a
// browser; e2e/messages.e2e.ts meets it in Chromium.
function pdfjsError(name: string, message: string): Error {
  const e = new Error(message);
  e.name = name;
  return e;
}

describe('failures of the PDF renderer in German', () => {
  it.each([
    [
      pdfjsError('InvalidPDFException', 'Invalid PDF structure.'),
      'Die Datei ist keine gültige PDF-Datei oder beschädigt (Invalid PDF structure.)',
    ],
    [
      pdfjsError('InvalidPDFException', 'The PDF file is empty, i.e. its size is zero bytes.'),
      'Die Datei ist leer.',
    ],
    [
      pdfjsError('PasswordException', 'No password given'),
      'Die PDF-Datei ist mit einem Kennwort geschützt. Bitte eine Fassung ohne Kennwort verwenden (No password given)',
    ],
    [
      pdfjsError('UnknownErrorException', 'Bad FCHECK in flate stream: 120, 253'),
      'Die PDF-Datei konnte nicht gelesen werden (Bad FCHECK in flate stream: 120, 253)',
    ],
    [
      pdfjsError('RenderingCancelledException', 'Rendering cancelled, page 1'),
      'Das Zeichnen der PDF-Seite wurde abgebrochen (Rendering cancelled, page 1)',
    ],
    [new TypeError(''), 'Die PDF-Datei konnte nicht gelesen werden (TypeError)'],
    ['Worker was terminated.', 'Die PDF-Datei konnte nicht gelesen werden (Worker was terminated.)'],
  ])('%s', (error, text) => {
    expect(pdfErrorText(error)).toBe(text);
  });
});
