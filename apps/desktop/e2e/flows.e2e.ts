import { existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import { planDoc } from '../src/test/fixtures';
import { launchChromium, openApp, removeDataHomes, startBridge, type Bridge } from './harness';

// The program as a new user meets it: the start page, opening, saving, the lock question, closing the
// window and crash recovery, against the real command table. A command a flow needs that the host no
// longer answers fails the flow.

// The start page comes up without the start commands too (with the failure in its error line), so
// opening and saving need only their own; a notice or the recovery list needs a start without error.
const START = ['list_templates', 'recent_files', 'last_draft', 'take_startup_action'];
const SAVE = ['open_plan', 'lock_holder', 'lock_plan', 'unlock_plan', 'save_plan'];
const AUTOSAVE = [...START, ...SAVE, 'write_autosave', 'list_autosaves', 'load_autosave', 'delete_autosave'];

async function missing(bridge: Bridge, names: string[]): Promise<string[]> {
  const absent: string[] = [];
  for (const name of names) {
    const r = await bridge.call(name, {});
    if (r.err === `Command ${name} not found`) absent.push(name);
  }
  return absent;
}

const heading = (page: Page) => page.getByRole('heading', { name: 'Skarvell', exact: true });

/** Every button of a question dialog lies wholly inside its panel, however long the labels are. */
async function expectButtonsInside(dialog: Locator) {
  const panel = (await dialog.locator('.modal-panel').boundingBox())!;
  for (const button of await dialog.getByRole('button').all()) {
    const b = (await button.boundingBox())!;
    expect(b.x, await button.innerText()).toBeGreaterThanOrEqual(panel.x);
    expect(b.x + b.width).toBeLessThanOrEqual(panel.x + panel.width);
    expect(b.y + b.height).toBeLessThanOrEqual(panel.y + panel.height);
  }
}

describe('the program in Chromium against the host', () => {
  let browser: Browser;
  const bridges: Bridge[] = [];
  const folders: string[] = [];

  const folder = (prefix: string) => {
    const d = mkdtempSync(join(tmpdir(), prefix));
    folders.push(d);
    return d;
  };

  /** A data folder whose settings list the given recent files. */
  const dataHomeWith = (recentFiles: string[]) => {
    const home = folder('skarvell-e2e-home-');
    const appDir = join(home, 'app.skarvell.desktop');
    mkdirSync(appDir);
    writeFileSync(
      join(appDir, 'settings.json'),
      JSON.stringify({ lastDraft: null, recentFiles, dwgConverter: null, updateUrl: null }, null, 2),
    );
    return home;
  };

  const bridgeFor = async (dataHome?: string) => {
    const b = await startBridge({ dataHome });
    bridges.push(b);
    return b;
  };

  /** A plan file written by the host itself. */
  const planFile = async (bridge: Bridge, path: string, title = 'Erdgeschoss') => {
    const r = await bridge.call('save_plan', { path, document: planDoc(title) });
    expect(r.err).toBeUndefined();
    await bridge.call('unlock_plan', {});
  };

  beforeAll(async () => {
    browser = await launchChromium();
  });

  afterAll(async () => {
    await browser?.close();
    for (const b of bridges) await b.stop();
    removeDataHomes();
    for (const d of folders) rmSync(d, { recursive: true, force: true });
  });

  it('starts on the start page; the window follows the chosen design', async () => {
    const bridge = await bridgeFor();
    const { page, problems } = await openApp(browser, bridge);
    await heading(page).waitFor();
    await expect.poll(async () => (await bridge.state()).title).toBe('Skarvell');
    await expect.poll(async () => (await bridge.state()).theme).toBe('light');
    await page.getByRole('radio', { name: 'Design: Dunkel' }).click();
    await expect.poll(async () => (await bridge.state()).theme).toBe('dark');
    expect(await page.evaluate(() => document.documentElement.classList.contains('dark'))).toBe(true);
    expect(problems).toEqual([]);
  });

  it('closes the window at once when nothing is unsaved', async () => {
    const bridge = await bridgeFor();
    const { page } = await openApp(browser, bridge);
    await heading(page).waitFor();
    await expect.poll(async () => (await bridge.state()).closeListening).toBe(true);
    await bridge.requestClose();
    await expect.poll(async () => (await bridge.state()).destroyed).toBe(true);
  });

  it('lists the recent files the host returns', async () => {
    const plans = folder('skarvell-e2e-plans-');
    const kept = join(plans, 'Haus.skplan');
    writeFileSync(kept, 'x');
    const bridge = await bridgeFor(dataHomeWith([kept]));
    expect(await missing(bridge, START)).toEqual([]);
    const { page } = await openApp(browser, bridge);
    await page.getByRole('button', { name: /Haus\.skplan/ }).waitFor();
    await expect(page.getByText(kept, { exact: true }).count()).resolves.toBe(1);
  });

  it('opens a plan through the file dialog, shows it with its window title, and saves it', async () => {
    const bridge = await bridgeFor();
    expect(await missing(bridge, SAVE)).toEqual([]);
    const plans = folder('skarvell-e2e-plans-');
    const path = join(plans, 'EG.skplan');
    await planFile(bridge, path);
    const { page } = await openApp(browser, bridge);
    await heading(page).waitFor();
    await bridge.queueDialogs([{ op: 'dialog.open', answer: path }]);
    await page.getByRole('button', { name: /^Öffnen…/ }).click();
    await page.getByTestId('plan-title').filter({ hasText: 'Erdgeschoss' }).waitFor();
    await expect.poll(async () => (await bridge.state()).title).toBe('EG.skplan – Skarvell');

    const before = statSync(path).mtimeMs;
    await page.getByLabel('Titel', { exact: true }).fill('Erdgeschoss Nord');
    await expect.poll(async () => (await bridge.state()).title).toBe('EG.skplan • – Skarvell');
    await page.getByRole('button', { name: 'Speichern', exact: true }).click();
    await expect.poll(async () => (await bridge.state()).title).toBe('EG.skplan – Skarvell');
    expect(statSync(path).mtimeMs).toBeGreaterThanOrEqual(before);
    const reread = await bridge.call('read_plan', { path });
    if (!(reread.err === 'Command read_plan not found'))
      expect((reread.ok as { meta: { title: string } }).meta.title).toBe('Erdgeschoss Nord');
  });

  it('a plan whose pictures come apart from its drawing saves every picture byte for byte', async () => {
    const bridge = await bridgeFor();
    const plans = folder('skarvell-e2e-pictures-');
    const path = join(plans, 'Bilder.skplan');
    // Every byte value, a large PNG-typed picture and a small one; an underlay refers to each.
    const bytes = (n: number, k: number) =>
      Buffer.from(Array.from({ length: n }, (_, i) => (i * k + 3) & 0xff));
    const assets = {
      big: { mime: 'image/png', data: bytes(3_000_000, 7).toString('base64') },
      small: { mime: 'image/jpeg', data: bytes(513, 11).toString('base64') },
    };
    const base = planDoc('Bilder');
    const under = (id: string) => ({
      type: 'underlay',
      id: `u-${id}`,
      assetId: id,
      rect: { x: 0, y: 0, w: 10, h: 10 },
      opacity: 1,
    });
    const layers = base.pages[0].layers.map((l, i) =>
      i === 0 ? { ...l, entities: [under('big'), under('small')] } : l,
    );
    const document = { ...base, pages: [{ ...base.pages[0], layers }], assets };
    expect((await bridge.call('save_plan', { path, document })).err).toBeUndefined();
    await bridge.call('unlock_plan', {});
    const { page } = await openApp(browser, bridge);
    await heading(page).waitFor();
    await bridge.queueDialogs([{ op: 'dialog.open', answer: path }]);
    await page.getByRole('button', { name: /^Öffnen…/ }).click();
    await page.getByTestId('plan-title').filter({ hasText: 'Bilder' }).waitFor();
    await page.getByLabel('Titel', { exact: true }).fill('Bilder Nord');
    await expect.poll(async () => (await bridge.state()).title).toBe('Bilder.skplan • – Skarvell');
    await page.getByRole('button', { name: 'Speichern', exact: true }).click();
    await expect.poll(async () => (await bridge.state()).title).toBe('Bilder.skplan – Skarvell');
    const reread = (await bridge.call('read_plan', { path })).ok as {
      meta: { title: string };
      assets: unknown;
    };
    expect(reread.meta.title).toBe('Bilder Nord');
    expect(reread.assets).toEqual(assets);
  });

  it('a second save asked for while the first runs waits for it, and its plan is the one on disk', async () => {
    const bridge = await bridgeFor();
    expect(await missing(bridge, SAVE)).toEqual([]);
    const plans = folder('skarvell-e2e-plans-');
    const path = join(plans, 'UG.skplan');
    await planFile(bridge, path, 'Untergeschoss');
    const { page } = await openApp(browser, bridge);
    await heading(page).waitFor();
    await bridge.queueDialogs([{ op: 'dialog.open', answer: path }]);
    await page.getByRole('button', { name: /^Öffnen…/ }).click();
    await page.getByTestId('plan-title').filter({ hasText: 'Untergeschoss' }).waitFor();

    const save = page.getByRole('button', { name: 'Speichern', exact: true });
    await page.getByLabel('Titel', { exact: true }).fill('Untergeschoss A');
    await save.click();
    await page.getByLabel('Titel', { exact: true }).fill('Untergeschoss B');
    await save.click();
    await expect.poll(async () => (await bridge.state()).title).toBe('UG.skplan – Skarvell');
    const reread = await bridge.call('read_plan', { path });
    expect((reread.ok as { meta: { title: string } }).meta.title).toBe('Untergeschoss B');
    expect(await page.getByRole('alert').count()).toBe(0);
  });

  it('a plan that another window holds asks first; overwriting saves with force', async () => {
    const other = await bridgeFor();
    const bridge = await bridgeFor();
    expect(await missing(bridge, [...START, ...SAVE])).toEqual([]);
    const plans = folder('skarvell-e2e-plans-');
    const path = join(plans, 'OG.skplan');
    await planFile(bridge, path, 'Obergeschoss');
    expect((await other.call('lock_plan', { path })).ok).toBeNull();

    const { page } = await openApp(browser, bridge);
    await heading(page).waitFor();
    await bridge.queueDialogs([{ op: 'dialog.open', answer: path }]);
    await page.getByRole('button', { name: /^Öffnen…/ }).click();
    const question = page.getByRole('alertdialog', { name: 'Plan wird gerade bearbeitet' });
    await question.waitFor();
    await expectButtonsInside(question);
    await question.getByRole('button', { name: 'Trotzdem bearbeiten' }).click();
    await page.getByText(/^Achtung: „OG\.skplan“ ist auch bei /).waitFor();

    await page.getByLabel('Titel', { exact: true }).fill('Obergeschoss neu');
    await page.getByRole('button', { name: 'Speichern', exact: true }).click();
    const conflict = page.getByRole('alertdialog', { name: 'Speichern – Konflikt' });
    await conflict.waitFor();
    await expectButtonsInside(conflict);
    await conflict.getByRole('button', { name: 'Trotzdem überschreiben' }).click();
    await expect.poll(async () => (await bridge.state()).title).toBe('OG.skplan – Skarvell');
  });

  it('closing with unsaved changes asks, and "Abbrechen" keeps the window', async () => {
    const bridge = await bridgeFor();
    expect(await missing(bridge, SAVE)).toEqual([]);
    const plans = folder('skarvell-e2e-plans-');
    const path = join(plans, 'Keller.skplan');
    await planFile(bridge, path, 'Keller');
    const { page } = await openApp(browser, bridge);
    await heading(page).waitFor();
    await bridge.queueDialogs([{ op: 'dialog.open', answer: path }]);
    await page.getByRole('button', { name: /^Öffnen…/ }).click();
    await page.getByLabel('Titel', { exact: true }).fill('Keller Ost');
    await bridge.requestClose();
    const question = page.getByRole('alertdialog', { name: 'Änderungen speichern?' });
    await question.waitFor();
    await question.getByRole('button', { name: 'Abbrechen' }).click();
    await question.waitFor({ state: 'detached' });
    expect((await bridge.state()).destroyed).toBe(false);
  });

  it('the notice and the error line float below the bars, which stay usable while they are shown', async () => {
    const bridge = await bridgeFor();
    expect(await missing(bridge, [...SAVE, 'load_image'])).toEqual([]);
    const plans = folder('skarvell-e2e-plans-');
    const path = join(plans, 'EG.skplan');
    await planFile(bridge, path);
    const good = join(plans, 'Ausgang.svg');
    writeFileSync(
      good,
      "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'><rect width='20' height='10'/></svg>",
    );
    const broken = join(plans, 'kaputt.svg');
    writeFileSync(broken, 'kein svg');
    const { page, problems } = await openApp(browser, bridge);
    await heading(page).waitFor();
    await bridge.queueDialogs([{ op: 'dialog.open', answer: path }]);
    await page.getByRole('button', { name: /^Öffnen…/ }).click();
    await page.getByTestId('plan-title').filter({ hasText: 'Erdgeschoss' }).waitFor();

    const bars = [
      page.getByRole('menubar', { name: 'Menüleiste' }),
      page.getByRole('toolbar', { name: 'Symbolleiste' }),
      page.getByRole('toolbar', { name: 'Eingabezeile' }),
    ];
    // Every control of the bars is the topmost element at its centre, and the box starts below them.
    const expectBarsFree = async (box: Locator) => {
      const boxTop = (await box.boundingBox())!.y;
      for (const bar of bars) {
        const r = (await bar.boundingBox())!;
        expect(boxTop).toBeGreaterThanOrEqual(r.y + r.height);
        const covered = await bar.evaluate((el) =>
          [...el.querySelectorAll('button, input, select')]
            .filter((c) => {
              const b = c.getBoundingClientRect();
              if (b.width === 0 || b.height === 0) return false;
              const top = document.elementFromPoint(b.x + b.width / 2, b.y + b.height / 2);
              return !top || !c.contains(top);
            })
            .map((c) => c.getAttribute('aria-label') ?? c.textContent),
        );
        expect(covered).toEqual([]);
      }
    };
    const importSvg = async (paths: string[]) => {
      await bridge.queueDialogs([{ op: 'dialog.open', answer: paths }]);
      await page.getByRole('menuitem', { name: 'Import', exact: true }).click();
      await page.getByRole('menuitem', { name: /^Symbole aus SVG…/ }).click();
    };

    await importSvg([broken]);
    const error = page.getByRole('alert').filter({ hasText: /^Nicht lesbar: kaputt / });
    await error.waitFor();
    await expectBarsFree(error);
    await error.getByRole('button', { name: 'Schließen' }).click();

    await importSvg([good]);
    const notice = page.getByRole('status').filter({ hasText: /^1 Symbol\(e\) importiert/ });
    await notice.waitFor();
    await expectBarsFree(notice);
    // The menus open while the notice stays.
    await page.getByRole('menuitem', { name: 'Transformieren', exact: true }).click();
    await page.getByRole('menu', { name: 'Transformieren' }).waitFor();
    await page.keyboard.press('Escape');
    expect(await notice.isVisible()).toBe(true);
    await notice.getByRole('button', { name: 'Hinweis schließen' }).click();
    await notice.waitFor({ state: 'detached' });
    expect(problems).toEqual([]);
  });

  it('a number prompt takes a decimal comma whatever the browser reads numbers with', async () => {
    const bridge = await bridgeFor();
    expect(await missing(bridge, [...SAVE, 'read_plan'])).toEqual([]);
    const plans = folder('skarvell-e2e-plans-');
    const path = join(plans, 'EG.skplan');
    await planFile(bridge, path);
    const { page, problems } = await openApp(browser, bridge);
    await heading(page).waitFor();
    await bridge.queueDialogs([{ op: 'dialog.open', answer: path }]);
    await page.getByRole('button', { name: /^Öffnen…/ }).click();
    await page.getByTestId('plan-title').filter({ hasText: 'Erdgeschoss' }).waitFor();

    await page.getByRole('menuitem', { name: 'Bearbeiten', exact: true }).click();
    await page.getByRole('menuitem', { name: /^Alles auswählen/ }).click();
    await page.getByRole('menuitem', { name: 'Transformieren', exact: true }).click();
    await page.getByRole('menuitem', { name: /^Drehen …/ }).click();
    const prompt = page.getByRole('dialog', { name: 'Drehen' });
    const angle = prompt.getByLabel('Winkel in Grad (im Uhrzeigersinn)');
    await angle.fill('');
    // Typed key by key, as the user does: a number input of an English-reading browser drops the comma.
    await angle.pressSequentially('22,5');
    expect(await angle.inputValue()).toBe('22,5');
    await prompt.getByRole('button', { name: 'OK' }).click();
    await prompt.waitFor({ state: 'detached' });

    await page.getByRole('button', { name: 'Speichern', exact: true }).click();
    await expect.poll(async () => (await bridge.state()).title).toBe('EG.skplan – Skarvell');
    const saved = (await bridge.call('read_plan', { path })).ok as {
      pages: { layers: { entities: { points: { x: number; y: number }[] }[] }[] }[];
    };
    const [a, b] = saved.pages[0].layers[0].entities[0].points;
    expect((Math.atan2(b.y - a.y, b.x - a.x) * 180) / Math.PI).toBeCloseTo(22.5, 6);
    expect(problems).toEqual([]);
  });

  /**
   * A program that opens the plan, changes its title and is killed once its crash copy is on disk;
   * answers its data folder.
   */
  const crashAfterChange = async (path: string, title: string, changedTitle: string) => {
    const dataHome = folder('skarvell-e2e-home-');
    const first = await bridgeFor(dataHome);
    expect(await missing(first, AUTOSAVE)).toEqual([]);
    await planFile(first, path, title);
    const page = await browser.newPage();
    // The copy is written two minutes after the first change; the page's clock is moved on instead.
    await page.clock.install();
    await page.goto(first.url);
    await heading(page).waitFor();
    await first.queueDialogs([{ op: 'dialog.open', answer: path }]);
    await page.getByRole('button', { name: /^Öffnen…/ }).click();
    await page.getByLabel('Titel', { exact: true }).fill(changedTitle);
    await page.clock.runFor(120_000);
    // The host offers only copies that no running program holds, so the copy is looked for on disk.
    const copies = join(dataHome, 'app.skarvell.desktop', 'autosave');
    await expect
      .poll(() => (existsSync(copies) ? readdirSync(copies).filter((f) => f.endsWith('.json')) : []))
      .toHaveLength(1);
    await first.stop('SIGKILL');
    await page.close();
    return dataHome;
  };

  it('after a crash the recovery dialog offers the autosave copy and restores it', async () => {
    const dataHome = await crashAfterChange(
      join(folder('skarvell-e2e-plans-'), 'Halle.skplan'),
      'Halle',
      'Halle mit Änderung',
    );

    const second = await bridgeFor(dataHome);
    const { page: again } = await openApp(browser, second);
    const dialog = again.getByRole('dialog', { name: 'Ungespeicherte Änderungen wiederherstellen?' });
    await dialog.waitFor();
    await dialog.getByText('Halle.skplan', { exact: true }).waitFor();
    await dialog.getByRole('button', { name: /wiederherstellen$/ }).click();
    await again
      .getByText(
        '„Halle mit Änderung“ wiederhergestellt. Bitte speichern – erst dann ist die Datei „Halle.skplan“ aktuell.',
      )
      .waitFor();
    await again.getByTestId('plan-title').filter({ hasText: 'Halle mit Änderung' }).waitFor();
    await expect.poll(async () => (await second.state()).title).toBe('Halle.skplan • – Skarvell');
  });

  it('a restored copy asks before Ctrl+S replaces what a colleague saved after the crash', async () => {
    const path = join(folder('skarvell-e2e-plans-'), 'Lager.skplan');
    const dataHome = await crashAfterChange(path, 'Lager', 'Lager meins');

    // A colleague saves the plan while this program is down.
    const colleague = await bridgeFor();
    await planFile(colleague, path, 'Lager des Kollegen');

    const second = await bridgeFor(dataHome);
    const { page: again } = await openApp(browser, second);
    const dialog = again.getByRole('dialog', { name: 'Ungespeicherte Änderungen wiederherstellen?' });
    await dialog.getByRole('button', { name: /wiederherstellen$/ }).click();
    await again.getByTestId('plan-title').filter({ hasText: 'Lager meins' }).waitFor();
    await again.keyboard.press('Control+s');
    const conflict = again.getByRole('alertdialog', { name: 'Speichern – Konflikt' });
    await conflict
      .getByText('„Lager.skplan“ wurde inzwischen von jemand anderem geändert und gespeichert.')
      .waitFor();
    await conflict.getByRole('button', { name: 'Abbrechen' }).click();
    const onDisk = await second.call('read_plan', { path });
    expect((onDisk.ok as { meta: { title: string } }).meta.title).toBe('Lager des Kollegen');
  });
});
