// PDF pages rasterised into PNG underlays. The PDF renderer is a large module with its own worker, so
// it is loaded the first time a PDF is imported and then kept.

import { DEFAULT_DPI, MAX_RASTER_PX, PT_TO_MM } from './constants';
import { abortError } from './busy';

export interface RasterizedPdfPage {
  /** PNG in base64 without a data-URI prefix. */
  data: string;
  widthPx: number;
  heightPx: number;
  widthMm: number;
  heightMm: number;
  pageCount: number;
}

type PdfJs = typeof import('pdfjs-dist');

let loading: Promise<PdfJs> | null = null;

function pdfjs(): Promise<PdfJs> {
  loading ??= (async () => {
    const [lib, worker] = await Promise.all([
      import('pdfjs-dist'),
      import('pdfjs-dist/build/pdf.worker.min.mjs?url'),
    ]);
    lib.GlobalWorkerOptions.workerSrc = worker.default;
    return lib;
  })().catch((e: unknown) => {
    // A failed load may succeed on the next try.
    loading = null;
    throw e;
  });
  return loading;
}

/** A failure worded by this module itself, shown as it is. */
class PdfPageError extends Error {}

function rawText(e: unknown): string {
  try {
    const text = e instanceof Error ? e.message : String(e);
    return text.trim() || (e instanceof Error ? e.name : '') || 'ohne Angabe';
  } catch {
    return 'ohne Angabe';
  }
}

/**
 * What the user reads when the PDF renderer fails: its own messages are English ("Invalid PDF
 * structure."), so the cause is said in German and the renderer's words follow in parentheses.
 */
export function pdfErrorText(e: unknown): string {
  if (e instanceof PdfPageError) return e.message;
  const name = typeof e === 'object' && e !== null && 'name' in e ? String(e.name) : '';
  const raw = rawText(e);
  switch (name) {
    case 'InvalidPDFException':
      return /\bempty\b/i.test(raw)
        ? 'Die Datei ist leer.'
        : `Die Datei ist keine gültige PDF-Datei oder beschädigt (${raw})`;
    case 'PasswordException':
      return `Die PDF-Datei ist mit einem Kennwort geschützt. Bitte eine Fassung ohne Kennwort verwenden (${raw})`;
    case 'RenderingCancelledException':
      return `Das Zeichnen der PDF-Seite wurde abgebrochen (${raw})`;
    default:
      return `Die PDF-Datei konnte nicht gelesen werden (${raw})`;
  }
}

async function withDocument<T>(
  bytes: Uint8Array,
  withDoc: (doc: Awaited<ReturnType<PdfJs['getDocument']>['promise']>) => Promise<T>,
): Promise<T> {
  let lib: PdfJs;
  try {
    lib = await pdfjs();
  } catch (e) {
    throw new Error(`Der PDF-Leser konnte nicht geladen werden (${rawText(e)})`, { cause: e });
  }
  // The renderer takes over the buffer it is given; the caller keeps its own.
  const task = lib.getDocument({ data: bytes.slice() });
  try {
    const doc = await task.promise;
    return await withDoc(doc);
  } catch (e) {
    throw new Error(pdfErrorText(e), { cause: e });
  } finally {
    await task.destroy();
  }
}

export function pdfPageCount(bytes: Uint8Array): Promise<number> {
  return withDocument(bytes, async (doc) => doc.numPages);
}

/** The scale from points to pixels: the dpi, unless the longer side would exceed the raster limit. */
export function rasterScale(widthPt: number, heightPt: number, dpi = DEFAULT_DPI): number {
  return Math.min(dpi / 72, MAX_RASTER_PX / Math.max(widthPt, heightPt));
}

function toBase64(bytes: Uint8Array): string {
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
}

function canvasPng(canvas: HTMLCanvasElement): Promise<string> {
  return new Promise((resolve, reject) => {
    canvas.toBlob((blob) => {
      if (!blob) {
        reject(new PdfPageError('Bild konnte nicht erzeugt werden'));
        return;
      }
      blob
        .arrayBuffer()
        .then((b) => resolve(toBase64(new Uint8Array(b))))
        .catch(reject);
    }, 'image/png');
  });
}

/** Aborting the signal stops the renderer where it is and rejects with an AbortError. */
export function rasterizePdfPage(
  bytes: Uint8Array,
  pageNumber: number,
  dpi = DEFAULT_DPI,
  signal?: AbortSignal,
): Promise<RasterizedPdfPage> {
  return withDocument(bytes, async (doc) => {
    if (signal?.aborted) throw abortError();
    const count = doc.numPages;
    if (!Number.isInteger(pageNumber) || pageNumber < 1 || pageNumber > count) {
      throw new PdfPageError(`Seite ${pageNumber} gibt es nicht (1–${count})`);
    }
    const page = await doc.getPage(pageNumber);
    const base = page.getViewport({ scale: 1 });
    const scale = rasterScale(base.width, base.height, dpi);
    const viewport = page.getViewport({ scale });
    const canvas = document.createElement('canvas');
    canvas.width = Math.round(viewport.width);
    canvas.height = Math.round(viewport.height);
    const context = canvas.getContext('2d');
    if (!context) throw new PdfPageError('Canvas nicht verfügbar');
    context.fillStyle = '#fff';
    context.fillRect(0, 0, canvas.width, canvas.height);
    const rendering = page.render({ canvas, canvasContext: context, viewport });
    const stop = () => rendering.cancel();
    signal?.addEventListener('abort', stop, { once: true });
    try {
      await rendering.promise;
    } catch (e) {
      if (signal?.aborted) throw abortError();
      throw e;
    } finally {
      signal?.removeEventListener('abort', stop);
    }
    if (signal?.aborted) throw abortError();
    return {
      data: await canvasPng(canvas),
      widthPx: canvas.width,
      heightPx: canvas.height,
      widthMm: base.width * PT_TO_MM,
      heightMm: base.height * PT_TO_MM,
      pageCount: count,
    };
  });
}
