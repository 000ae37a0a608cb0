import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launchChromium, openApp, removeDataHomes, startBridge, type Bridge } from './harness';

// New plans and templates on the real command table, called from the page through the bridge.

const call = (page: Page, cmd: string, args?: Record<string, unknown>) =>
  page.evaluate(
    ([c, a]) =>
      window.__SKARVELL__!.invoke(c as string, a as Record<string, unknown> | undefined).then(
        (ok) => ({ ok }),
        (err: unknown) => ({ err }),
      ),
    [cmd, args] as const,
  );

type Draft = {
  scale: { ratio: number };
  titleBlock: { templateId: string | null; fields: Record<string, string>; legendLanguages: string[] };
};

describe('new plans and templates through the bridge', () => {
  let browser: Browser;
  const bridges: Bridge[] = [];
  let plans: string;

  beforeAll(async () => {
    browser = await launchChromium();
    plans = mkdtempSync(join(tmpdir(), 'skarvell-e2e-plans-'));
  });

  afterAll(async () => {
    await browser?.close();
    for (const b of bridges) await b.stop();
    removeDataHomes();
    rmSync(plans, { recursive: true, force: true });
  });

  const open = async (dataHome?: string) => {
    const bridge = await startBridge({ dataHome });
    bridges.push(bridge);
    const { page } = await openApp(browser, bridge);
    return { bridge, page };
  };

  it('refuses an invalid draft with its issues and remembers a created one across a restart', async () => {
    const { bridge, page } = await open();
    const { ok: draft } = (await call(page, 'default_draft')) as { ok: Draft };
    expect(await call(page, 'last_draft')).toEqual({ ok: null });

    const invalid = structuredClone(draft);
    invalid.scale.ratio = 0;
    invalid.titleBlock.legendLanguages = [];
    expect(await call(page, 'create_plan', { draft: invalid })).toEqual({
      err: {
        code: 'invalid',
        message: 'Eingaben ungültig',
        issues: [
          { field: 'scale.ratio', message: 'Maßstab muss zwischen 1:1 und 1:10000 liegen (war 1:0)' },
          { field: 'titleBlock.legendLanguages', message: 'Mindestens eine Sprache für die Legende wählen' },
        ],
      },
    });
    expect(await call(page, 'last_draft')).toEqual({ ok: null });

    const wanted = structuredClone(draft);
    wanted.titleBlock.fields = { title: '  Schule am Park  ', object: 'Haus B' };
    const created = await call(page, 'create_plan', { draft: wanted });
    expect(created).not.toHaveProperty('err');
    expect(await call(page, 'last_draft')).toEqual({ ok: wanted });

    await bridge.stop();
    const again = await open(bridge.dataHome);
    expect(await call(again.page, 'last_draft')).toEqual({ ok: wanted });
  });

  it('answers the draft issues in their order and stores no failed draft', async () => {
    const { page } = await open();
    const { ok: base } = (await call(page, 'default_draft')) as { ok: Draft };
    const logo = (dataUri: string) => ({ kind: 'dataUri', dataUri });
    const margin = 'Rand muss zwischen 0 und 50 mm liegen';
    const a4 = { format: 'A4', orientation: 'portrait' };
    const cases: [string, Record<string, unknown>, { field: string; message: string }[] | null][] = [
      [
        'Maßstab 0,5',
        { scale: { ratio: 0.5 } },
        [{ field: 'scale.ratio', message: 'Maßstab muss zwischen 1:1 und 1:10000 liegen (war 1:0.5)' }],
      ],
      ['Maßstab 1', { scale: { ratio: 1 } }, null],
      ['Maßstab 10000', { scale: { ratio: 10000 } }, null],
      [
        'A4 hoch, alle Ränder 50 mm',
        { sheet: { ...a4, margins: { top: 50, right: 50, bottom: 50, left: 50 } } },
        null,
      ],
      [
        'A4 hoch, linker Rand 80 mm',
        { sheet: { ...a4, margins: { top: 10, right: 10, bottom: 10, left: 80 } } },
        [{ field: 'sheet.margins.left', message: margin }],
      ],
      [
        'A4 hoch, linker und rechter Rand 100 mm',
        { sheet: { ...a4, margins: { top: 10, right: 100, bottom: 10, left: 100 } } },
        [
          { field: 'sheet.margins.right', message: margin },
          { field: 'sheet.margins.left', message: margin },
          {
            field: 'sheet.margins',
            message: 'Ränder sind zu groß – der Zeichenbereich wäre kleiner als 50 × 50 mm',
          },
        ],
      ],
      [
        'keine Sprache, Logo als Text',
        {
          titleBlock: { ...base.titleBlock, legendLanguages: [], logo: logo('data:text/plain;base64,QUJD') },
        },
        [
          { field: 'titleBlock.legendLanguages', message: 'Mindestens eine Sprache für die Legende wählen' },
          { field: 'titleBlock.logo', message: 'Logo muss ein Bild sein' },
        ],
      ],
      [
        'Logo genau 4 MiB',
        {
          titleBlock: {
            ...base.titleBlock,
            logo: logo('data:image/png;base64,'.padEnd(4 * 1024 * 1024, 'A')),
          },
        },
        null,
      ],
      [
        'Logo 4 MiB und ein Byte',
        {
          titleBlock: {
            ...base.titleBlock,
            logo: logo('data:image/png;base64,'.padEnd(4 * 1024 * 1024 + 1, 'A')),
          },
        },
        [{ field: 'titleBlock.logo', message: 'Logo ist größer als 3 MB' }],
      ],
    ];
    let last: unknown = null;
    for (const [name, change, issues] of cases) {
      const draft = { ...base, ...change };
      const got = await call(page, 'create_plan', { draft });
      if (issues === null) {
        expect(got, name).toHaveProperty('ok');
        last = draft;
      } else {
        expect(got, name).toEqual({ err: { code: 'invalid', message: 'Eingaben ungültig', issues } });
      }
      expect(await call(page, 'last_draft'), name).toEqual({ ok: last });
    }
  });

  it('gives back the created plan after saving and opening it', async () => {
    const { page } = await open();
    const { ok: draft } = (await call(page, 'default_draft')) as { ok: Draft };
    const { ok: created } = (await call(page, 'create_plan', { draft })) as {
      ok: {
        meta: { title: string; modified: string };
        pages: { name: string; layers: { name: string }[] }[];
      };
    };
    expect(created.meta.title).toBe('Flucht- und Rettungsplan');
    expect(created.pages[0].name).toBe('Seite 1');
    expect(created.pages[0].layers.map((l) => l.name)).toEqual([
      'Hintergrund',
      'Grundriss',
      'Flächen',
      'Fluchtwege',
      'Symbole & Text',
    ]);

    const path = join(plans, 'Neu.skplan');
    const saved = (await call(page, 'save_plan', { path, document: created })) as {
      ok: { path: string; document: { meta: { modified: string } } };
    };
    expect(saved.ok.path).toBe(path);
    expect(existsSync(path)).toBe(true);
    const opened = (await call(page, 'open_plan', { path })) as { ok: typeof created };
    await call(page, 'unlock_plan');
    // Saving stamps the modification time; the rest comes back as created.
    expect(opened.ok).toEqual({
      ...created,
      meta: { ...created.meta, modified: saved.ok.document.meta.modified },
    });
    expect(opened.ok).toEqual(saved.ok.document);
  });

  it('keeps the built-in templates read-only', async () => {
    const { page } = await open();
    const { ok: list } = (await call(page, 'list_templates')) as { ok: { id: string; builtin: boolean }[] };
    expect(list.map((t) => t.id)).toEqual([
      'escape-rescue-standard',
      'escape-rescue-compact',
      'fire-brigade-standard',
      'fire-protection-standard',
      'explosion-protection-standard',
      'custom-blank',
    ]);
    expect(list.every((t) => t.builtin)).toBe(true);
    const { ok: template } = (await call(page, 'get_template', { id: 'escape-rescue-standard' })) as {
      ok: Record<string, unknown>;
    };
    expect(await call(page, 'save_template', { template })).toEqual({
      err: {
        code: 'template',
        message: "Mitgelieferte Vorlage 'escape-rescue-standard' kann nicht geändert werden",
      },
    });
  });
});
