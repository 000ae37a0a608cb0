import { beforeEach, describe, expect, it, vi } from 'vitest';
import { initialDocumentState, useDocumentStore } from '@/app/store/documentStore';
import type { Commands } from '@/app/commands';
import type { Finding, PlanDocument } from '@/app/types';
import { page, planDoc } from '@/test/fixtures';
import { fakeDialogs } from '@/test/fakeHost';
import { buildFindingsReport, esc, exportFindingsReport, wrap } from './report';

const NOW = new Date('2026-03-04T10:00:00Z');

function finding(id: string, number: number, over: Partial<Finding> = {}): Finding {
  return {
    id,
    pageId: 'p1',
    x: 10,
    y: 20,
    number,
    title: `T${number}`,
    note: '',
    status: 'open',
    created: '',
    author: '',
    ...over,
  };
}

function doc(findings: Finding[], pages = [page('p1'), page('p2')]): PlanDocument {
  return { ...planDoc('Haus <A>', pages), findings };
}

const texts = (svg: string) => [...svg.matchAll(/<text[^>]*>(.*?)<\/text>/g)].map((m) => m[1]);

describe('wrap', () => {
  it.each([
    [
      'a 30-character word at length 8',
      'x'.repeat(30),
      16,
      4,
      ['xxxxxxxx', 'xxxxxxxx', 'xxxxxxxx', 'xxxxxx'],
    ],
    ['words fill a line up to its length', 'aa bb cc dd', 20, 4, ['aa bb cc', 'dd']],
    ['runs of blanks count once', '  aa   bb  ', 16, 4, ['aa bb']],
    ['line breaks with and without CR end paragraphs', 'a\r\n\nb', 16, 4, ['a', '', 'b']],
    ['the length never drops below 8', 'abcdefgh ij', 1, 4, ['abcdefgh', 'ij']],
    ['a long word after a short one', 'ab cdefghijkl', 16, 4, ['ab', 'cdefghij', 'kl']],
  ])('%s', (_name, text, width, size, lines) => {
    expect(wrap(text, width, size)).toEqual(lines);
  });
});

describe('esc', () => {
  it('replaces the four markup characters', () => {
    expect(esc('a & <b> "c" \'d\'')).toBe("a &amp; &lt;b&gt; &quot;c&quot; 'd'");
  });
});

describe('buildFindingsReport', () => {
  it('with only open findings and none open has one page with the head only', () => {
    const pages = buildFindingsReport(doc([finding('a', 1, { status: 'done' })]), {
      now: NOW,
      onlyOpen: true,
    });
    expect(pages).toHaveLength(1);
    expect(pages[0]).toMatchObject({ widthMm: 210, heightMm: 297 });
    expect(texts(pages[0].svg)).toEqual([
      'Mängelbericht',
      'Haus &lt;A&gt;',
      'Erstellt am 04.03.2026',
      '0 Befunde: 0 offen, 0 erledigt, 0 Hinweise',
      'Keine Befunde vorhanden.',
      'Haus &lt;A&gt; – Mängelbericht',
      'Seite 1 von 1',
    ]);
    expect(pages[0].svg).not.toContain('<svg x=');
  });

  it('counts, lists authors once and draws an overview only for pages with findings', () => {
    const svg = buildFindingsReport(
      doc([
        finding('a', 2, { author: 'Eva', status: 'note', note: 'Tür <klemmt>' }),
        finding('b', 1, { author: 'Ben', created: '2026-02-01T08:30:00Z' }),
        finding('c', 3, { author: 'Eva', status: 'done', title: '' }),
      ]),
      { now: NOW },
    )[0].svg;
    const t = texts(svg);
    expect(t).toContain('3 Befunde: 1 offen, 1 erledigt, 1 Hinweise');
    expect(t).toContain('Erfasst von: Eva, Ben');
    expect(t).toContain('Seite p1');
    expect(t).not.toContain('Seite p2');
    expect(t).toContain('Tür &lt;klemmt&gt;');
    expect(t).toContain('erfasst von Eva');
    expect(
      t.some((x) =>
        x.startsWith(
          'ohne Titel<tspan xml:space="preserve" font-weight="normal" fill="#16a34a">\u00a0· Erledigt',
        ),
      ),
    ).toBe(true);
    expect(svg.match(/<svg x=/g)).toHaveLength(1);
    // Findings of a page follow in number order: b (1) before a (2).
    expect(svg.indexOf('>T1<')).toBeLessThan(svg.indexOf('>T2<'));
  });

  it('draws a page twice as high as wide 150 mm high and centred', () => {
    const tall = page('p1');
    tall.setup.format = 'A4';
    tall.setup.orientation = 'portrait';
    const svg = buildFindingsReport(doc([finding('a', 1)], [tall]), { now: NOW })[0].svg;
    const m = /<svg x="([\d.]+)" y="[\d.]+" width="([\d.]+)" height="([\d.]+)" viewBox="0 0 210 297">/.exec(
      svg,
    )!;
    const [x, w, h] = [Number(m[1]), Number(m[2]), Number(m[3])];
    expect(h).toBe(150);
    expect(w).toBeCloseTo((210 * 150) / 297, 2);
    expect(x + w / 2).toBeCloseTo(105, 2);
    // The pin sits at the finding's sheet position scaled into the overview.
    const cx = Number(/<circle cx="([\d.]+)" cy="[\d.]+" r="2.6"/.exec(svg)![1]);
    expect(cx).toBeCloseTo(x + (10 * 150) / 297, 2);
  });

  it('continues on new pages and numbers them', () => {
    const many = Array.from({ length: 12 }, (_, i) => finding(`f${i}`, i + 1, { note: 'Zeile '.repeat(40) }));
    const pages = buildFindingsReport(doc(many), { now: NOW });
    expect(pages.length).toBeGreaterThan(1);
    pages.forEach((p, i) => expect(p.svg).toContain(`>Seite ${i + 1} von ${pages.length}<`));
    expect(pages.every((p) => p.svg.startsWith('<?xml version="1.0" encoding="UTF-8"?>'))).toBe(true);
  });

  it('puts a block taller than a page on one fresh page instead of leaving empty pages', () => {
    const huge = finding('a', 1, { note: 'Wort '.repeat(3000) });
    const pages = buildFindingsReport(doc([huge]), { now: NOW });
    expect(pages).toHaveLength(2);
    expect(texts(pages[1].svg)[1]).toContain('T1');
  });

  it('embeds existing photos fitted into their cells', () => {
    const d = {
      ...doc([finding('a', 1, { photos: ['ph-a-0', 'gone'] })]),
      assets: { 'ph-a-0': { mime: 'image/jpeg', data: 'AAAA' } },
    };
    const svg = buildFindingsReport(d, { now: NOW })[0].svg;
    expect(svg.match(/<image /g)).toHaveLength(1);
    expect(svg).toContain('preserveAspectRatio="xMidYMid meet" xlink:href="data:image/jpeg;base64,AAAA"');
  });
});

describe('exportFindingsReport', () => {
  beforeEach(() => useDocumentStore.setState(initialDocumentState()));

  function setUp(findings: Finding[], answer: Promise<string>) {
    useDocumentStore.getState().load({ ...planDoc(''), findings }, null);
    const exportPdf = vi.fn(() => answer);
    const commands = { exportPdf } as unknown as Commands;
    const dialogs = fakeDialogs();
    dialogs.pickSave.mockResolvedValue('/out/r.pdf');
    const notify = vi.fn();
    return { commands, dialogs, notify, exportPdf };
  }

  it('without findings says how to make some', async () => {
    const x = setUp([], Promise.resolve('/out/r.pdf'));
    await exportFindingsReport(x.commands, x.dialogs, x.notify);
    expect(x.dialogs.pickSave).not.toHaveBeenCalled();
    expect(x.notify).toHaveBeenCalledWith(
      'Dieser Plan hat noch keine Befunde. Mit Skarvell Tavo auf dem Handy erfassen (Begehung → Skarvell Tavo – Handy verbinden).',
    );
  });

  it('proposes the file name, exports and reports the path', async () => {
    const x = setUp([finding('a', 1, { status: 'done' })], Promise.resolve('/out/r.pdf'));
    await exportFindingsReport(x.commands, x.dialogs, x.notify, true);
    expect(x.dialogs.pickSave).toHaveBeenCalledWith('Plan - Mängelbericht.pdf', 'pdf');
    const [path, pages, title] = x.exportPdf.mock.calls[0] as unknown as [string, { svg: string }[], string];
    expect([path, title]).toEqual(['/out/r.pdf', 'Plan – Mängelbericht']);
    expect(pages[0].svg).toContain('Keine Befunde vorhanden.');
    expect(x.notify).toHaveBeenCalledWith('Mängelbericht gespeichert: /out/r.pdf');
  });

  it('reports a failed export as an error', async () => {
    const x = setUp(
      [finding('a', 1)],
      Promise.reject({ code: 'export', message: 'Platte voll', issues: [] }),
    );
    await exportFindingsReport(x.commands, x.dialogs, x.notify);
    expect(x.notify).toHaveBeenCalledWith('Mängelbericht fehlgeschlagen: Platte voll', 'error');
  });

  it('does nothing when the save dialog is cancelled', async () => {
    const x = setUp([finding('a', 1)], Promise.resolve(''));
    x.dialogs.pickSave.mockResolvedValue(null);
    await exportFindingsReport(x.commands, x.dialogs, x.notify);
    expect(x.exportPdf).not.toHaveBeenCalled();
    expect(x.notify).not.toHaveBeenCalled();
  });
});
