// The defect report: an A4 portrait document with an overview plan per page and every finding with
// its text and photos, as SVG pages for the PDF export.

import type { Commands } from '@/app/commands';
import { errorMessage } from '@/app/commands';
import type { Dialogs } from '@/app/dialogs';
import { useDocumentStore } from '@/app/store/documentStore';
import type { Finding, FindingStatus, PageSvg, PlanDocument } from '@/app/types';
import { pageToSvg } from '@/lib/render';
import type { Notify } from '@/features/companion/flows';
import { photoUrl } from '@/lib/companion';
import { STATUS_COLOR, STATUS_LABEL } from './findings';

const PAGE_W = 210;
const PAGE_H = 297;
const MARGIN = 15;
const CONTENT_W = 180;
const CONTENT_END = 279;
const FONT = 'font-family="Segoe UI, Arial, sans-serif"';
const CELL_W = (CONTENT_W - 10 - 6) / 3;
const CELL_H = 42;

export function esc(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

/** Lines of at most max(8, ⌊width ÷ (half the size)⌋) characters, breaking at blanks. */
export function wrap(text: string, widthMm: number, sizeMm: number): string[] {
  const length = Math.max(8, Math.floor(widthMm / (0.5 * sizeMm)));
  const lines: string[] = [];
  for (const paragraph of text.split(/\r?\n/)) {
    let line = '';
    for (const word of paragraph.split(/\s+/).filter((w) => w !== '')) {
      if (line === '') line = word;
      else if (line.length + 1 + word.length <= length) line += ` ${word}`;
      else {
        lines.push(line);
        line = word;
      }
      while (line.length > length) {
        lines.push(line.slice(0, length));
        line = line.slice(length);
      }
    }
    lines.push(line);
  }
  return lines;
}

const n = (v: number) => String(Math.round(v * 1000) / 1000);

function textEl(
  x: number,
  y: number,
  size: number,
  content: string,
  opts: { bold?: boolean; fill?: string; anchor?: string } = {},
): string {
  const attrs = [`x="${n(x)}"`, `y="${n(y)}"`, `font-size="${n(size)}"`, FONT];
  if (opts.bold) attrs.push('font-weight="bold"');
  if (opts.fill) attrs.push(`fill="${opts.fill}"`);
  if (opts.anchor) attrs.push(`text-anchor="${opts.anchor}"`);
  return `<text ${attrs.join(' ')}>${content}</text>`;
}

function pin(x: number, y: number, r: number, f: Finding): string {
  return (
    `<circle cx="${n(x)}" cy="${n(y)}" r="${n(r)}" fill="${STATUS_COLOR[f.status]}" stroke="#fff" ` +
    `stroke-width="${n(0.18 * r)}"/>` +
    textEl(x, y + 0.36 * r, 1.05 * r, String(f.number), { bold: true, fill: '#fff', anchor: 'middle' })
  );
}

/** Everything between the end of the opening svg tag and the last closing one. */
function svgInner(svg: string): string {
  const open = svg.indexOf('<svg');
  const openEnd = open < 0 ? -1 : svg.indexOf('>', open);
  const close = svg.lastIndexOf('</svg>');
  if (openEnd < 0 || close < 0 || close < openEnd) return '';
  return svg.slice(openEnd + 1, close);
}

function validDate(stamp: string): Date | null {
  if (!stamp) return null;
  const d = new Date(stamp);
  return Number.isNaN(d.getTime()) ? null : d;
}

// Made once: a formatter per call costs more than the rest of a finding's row or report entry.
const SHORT = new Intl.DateTimeFormat('de-DE', { dateStyle: 'short', timeStyle: 'short' });
const MEDIUM = new Intl.DateTimeFormat('de-DE', { dateStyle: 'medium', timeStyle: 'short' });

export function formatShortDateTime(stamp: string): string | null {
  const d = validDate(stamp);
  return d ? SHORT.format(d) : null;
}

function formatMediumDateTime(stamp: string): string | null {
  const d = validDate(stamp);
  return d ? MEDIUM.format(d) : null;
}

export interface ReportOptions {
  now?: Date;
  onlyOpen?: boolean;
}

export function reportTitle(doc: PlanDocument): string {
  return doc.meta.title || 'Plan';
}

export function buildFindingsReport(doc: PlanDocument, options: ReportOptions = {}): PageSvg[] {
  const now = options.now ?? new Date();
  const all = doc.findings ?? [];
  const findings = options.onlyOpen ? all.filter((f) => f.status === 'open') : all;
  const title = reportTitle(doc);
  const pages: string[][] = [[]];
  let out = pages[0];
  let y = MARGIN;
  const reserve = (h: number) => {
    // A block taller than a whole page goes onto a fresh page once and runs past the end there.
    if (y + h > CONTENT_END && y > MARGIN) {
      out = [];
      pages.push(out);
      y = MARGIN;
    }
  };

  out.push(textEl(MARGIN, y + 8, 8, 'Mängelbericht', { bold: true, fill: '#065f46' }));
  y += 14;
  out.push(textEl(MARGIN, y + 4, 5, esc(title)));
  y += 8;
  const count = (s: FindingStatus) => findings.filter((f) => f.status === s).length;
  const authors = [...new Set(findings.map((f) => f.author).filter((a) => a !== ''))];
  const info = [
    `Erstellt am ${now.toLocaleDateString('de-DE', { dateStyle: 'medium' })}`,
    `${findings.length} Befunde: ${count('open')} offen, ${count('done')} erledigt, ${count('note')} Hinweise`,
  ];
  if (authors.length > 0) info.push(`Erfasst von: ${authors.join(', ')}`);
  for (const line of info) {
    out.push(textEl(MARGIN, y + 3.5, 3.5, esc(line), { fill: '#334155' }));
    y += 5.5;
  }
  y += 4;
  if (findings.length === 0) out.push(textEl(MARGIN, y + 4, 4, 'Keine Befunde vorhanden.'));

  for (const page of doc.pages) {
    const own = findings.filter((f) => f.pageId === page.id).sort((a, b) => a.number - b.number);
    if (own.length === 0) continue;
    const drawn = pageToSvg(page, doc.assets);
    const w = drawn.widthMm;
    const h = drawn.heightMm;
    const scale = CONTENT_W / w;
    const planH = Math.min(h * scale, 150);
    const k = Math.min(scale, planH / h);
    const dw = w * k;
    const dh = h * k;
    reserve(10 + planH + 6);
    out.push(textEl(MARGIN, y + 5, 5, esc(page.name), { bold: true }));
    y += 9;
    const x0 = MARGIN + (CONTENT_W - dw) / 2;
    out.push(
      `<rect x="${n(x0)}" y="${n(y)}" width="${n(dw)}" height="${n(dh)}" fill="#fff" stroke="#94a3b8" stroke-width="0.2"/>`,
      `<svg x="${n(x0)}" y="${n(y)}" width="${n(dw)}" height="${n(dh)}" viewBox="0 0 ${n(w)} ${n(h)}">` +
        `${svgInner(drawn.svg)}</svg>`,
    );
    for (const f of own) out.push(pin(x0 + f.x * k, y + f.y * k, 2.6, f));
    y += dh + 8;

    for (const f of own) {
      const noteLines = f.note ? wrap(f.note, 168, 3.4) : [];
      const photos = (f.photos ?? [])
        .map((id) => photoUrl(doc, id))
        .filter((u): u is string => u !== undefined);
      const rows = Math.ceil(photos.length / 3);
      reserve(8 + 4.6 * noteLines.length + 6 + (rows > 0 ? 45 : 0));
      out.push(
        `<line x1="${MARGIN}" y1="${n(y)}" x2="${MARGIN + CONTENT_W}" y2="${n(y)}" stroke="#cbd5e1" stroke-width="0.25"/>`,
      );
      y += 3;
      out.push(pin(18.5, y + 3.5, 3.5, f));
      out.push(
        textEl(
          25,
          y + 5,
          4.2,
          // The PDF renderer drops a leading no-break space from a span unless told to keep it.
          `${esc(f.title || 'ohne Titel')}<tspan xml:space="preserve" font-weight="normal" ` +
            `fill="${STATUS_COLOR[f.status]}">` +
            `\u00a0· ${esc(STATUS_LABEL[f.status])}</tspan>`,
          { bold: true },
        ),
      );
      y += 9;
      for (const line of noteLines) {
        out.push(textEl(25, y + 3, 3.4, esc(line)));
        y += 4.6;
      }
      const details: string[] = [];
      if (f.author) details.push(`erfasst von ${f.author}`);
      const when = formatMediumDateTime(f.created);
      if (when) details.push(when);
      if (details.length > 0) {
        out.push(textEl(25, y + 2.6, 2.8, esc(details.join(', ')), { fill: '#64748b' }));
        y += 5;
      }
      for (let row = 0; row < rows; row++) {
        reserve(45);
        photos.slice(row * 3, row * 3 + 3).forEach((url, i) => {
          const cx = 25 + i * (CELL_W + 3);
          out.push(
            `<rect x="${n(cx)}" y="${n(y)}" width="${n(CELL_W)}" height="${CELL_H}" fill="#f1f5f9"/>`,
            `<image x="${n(cx)}" y="${n(y)}" width="${n(CELL_W)}" height="${CELL_H}" ` +
              `preserveAspectRatio="xMidYMid meet" xlink:href="${esc(url)}"/>`,
          );
        });
        y += 45;
      }
      y += 2;
    }
  }

  return pages.map((content, i) => ({
    svg:
      '<?xml version="1.0" encoding="UTF-8"?>\n' +
      `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" ` +
      `width="${PAGE_W}mm" height="${PAGE_H}mm" viewBox="0 0 ${PAGE_W} ${PAGE_H}">` +
      `<rect x="0" y="0" width="${PAGE_W}" height="${PAGE_H}" fill="#fff"/>` +
      content.join('') +
      textEl(MARGIN, 289, 2.8, esc(`${title} – Mängelbericht`), { fill: '#64748b' }) +
      textEl(MARGIN + CONTENT_W, 289, 2.8, `Seite ${i + 1} von ${pages.length}`, {
        fill: '#64748b',
        anchor: 'end',
      }) +
      '</svg>',
    widthMm: PAGE_W,
    heightMm: PAGE_H,
  }));
}

export async function exportFindingsReport(
  commands: Commands,
  dialogs: Dialogs,
  notify: Notify,
  onlyOpen = false,
): Promise<void> {
  const doc = useDocumentStore.getState().doc;
  if (!doc) return;
  if (!doc.findings?.length) {
    notify(
      'Dieser Plan hat noch keine Befunde. Mit Skarvell Tavo auf dem Handy erfassen (Begehung → Skarvell Tavo – Handy verbinden).',
    );
    return;
  }
  const title = reportTitle(doc);
  const target = await dialogs.pickSave(`${title} - Mängelbericht.pdf`, 'pdf');
  if (!target) return;
  try {
    const written = await commands.exportPdf(
      target,
      buildFindingsReport(doc, { onlyOpen }),
      `${title} – Mängelbericht`,
    );
    notify(`Mängelbericht gespeichert: ${typeof written === 'string' && written ? written : target}`);
  } catch (e) {
    notify(`Mängelbericht fehlgeschlagen: ${errorMessage(e)}`, 'error');
  }
}
