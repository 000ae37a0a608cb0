import { beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { openApp, type Bridge, useBrowserAndBridge } from './harness';

describe('the page in Chromium against skarvell-bridge', () => {
  let bridge: Bridge;
  let browser: Browser;
  let page: Page;
  let problems: string[];

  useBrowserAndBridge((b, br) => {
    browser = b;
    bridge = br;
  });

  beforeAll(async () => {
    ({ page, problems } = await openApp(browser, bridge));
  });

  it('gets the host interface before its own scripts run, under the desktop page policy', async () => {
    const members = await page.evaluate(() =>
      Object.entries(window.__SKARVELL__ ?? {}).map(([k, v]) => `${k}:${typeof v}`),
    );
    expect(members.sort()).toEqual(['__emit:function', 'invoke:function', 'listen:function']);
    // As in the web view, a page script can neither replace nor change it.
    const fixed = await page.evaluate(() => {
      const before = window.__SKARVELL__;
      try {
        (window as unknown as Record<string, unknown>).__SKARVELL__ = {};
      } catch {
        // a strict-mode script would land here
      }
      return window.__SKARVELL__ === before && Object.isFrozen(before);
    });
    expect(fixed).toBe(true);
    await expect(page.title()).resolves.toBe('Skarvell');
    expect(problems).toEqual([]);
  });

  it('rejects an unknown command with the shell text and a refused operation with its own', async () => {
    const rejections = await page.evaluate(async () => {
      const host = window.__SKARVELL__!;
      const reason = (p: Promise<unknown>) =>
        p.then(
          () => 'resolved',
          (e: unknown) => e,
        );
      return [
        await reason(host.invoke('no_such_command')),
        await reason(host.invoke('Open_Plan', { path: '/x' })),
        await reason(host.invoke('shell:window.close', {})),
        await reason(
          host.invoke('open_plan', new Uint8Array([1, 2, 3]) as unknown as Record<string, unknown>),
        ),
      ];
    });
    expect(rejections).toEqual([
      'Command no_such_command not found',
      'Command Open_Plan not found',
      'Die Operation „shell:window.close“ ist der Seite nicht erlaubt',
      'invalid args `path` for command `open_plan`: command open_plan expected a value for key path but the IPC call used a bytes payload',
    ]);
  });

  it("reads a JSON answer with the caller's own reading, decoded piece by piece as it arrives", async () => {
    const seen = await page.evaluate(async () => {
      const host = window.__SKARVELL__!;
      const plain = await host.invoke('default_draft', {});
      let text = '';
      const read = await host.invoke(
        'default_draft',
        {},
        {
          onProgress: () => {},
          parse: (t: string) => {
            text = t;
            return Promise.resolve(JSON.parse(t));
          },
        },
      );
      const refused = await host
        .invoke(
          'default_draft',
          {},
          {
            parse: () => {
              throw new SyntaxError('kaputt');
            },
          },
        )
        .then(
          () => 'resolved',
          (e: unknown) => e,
        );
      return { plain, read, text: text.length > 0, refused };
    });
    expect(seen.read).toEqual(seen.plain);
    expect(seen.text).toBe(true);
    expect(seen.refused).toBe('Ungültige Antwort des Hosts');
  });

  it('answers a native dialog from the queue the test filled', async () => {
    await bridge.queueDialogs([{ op: 'dialog.open', answer: '/home/planer/Pläne/Haus.skplan' }]);
    const chosen = await page.evaluate(() =>
      window.__SKARVELL__!.invoke('shell:dialog.open', {
        filters: [{ name: 'Skarvell-Plan', extensions: ['skplan'] }],
        multiple: false,
        directory: false,
      }),
    );
    expect(chosen).toBe('/home/planer/Pläne/Haus.skplan');
    const state = await bridge.state();
    expect(state.queuedAnswers).toBe(0);
    expect(state.dialogs.at(-1)).toEqual({
      op: 'dialog.open',
      args: {
        filters: [{ name: 'Skarvell-Plan', extensions: ['skplan'] }],
        multiple: false,
        directory: false,
      },
    });
    // An empty queue is a fault of the test, and says so.
    const empty = await page.evaluate(() =>
      window.__SKARVELL__!.invoke('shell:dialog.save', {}).then(
        () => 'resolved',
        (e: unknown) => e,
      ),
    );
    expect(empty).toBe('Keine Antwort für den Dialog „shell:dialog.save“ vorbereitet');
  });

  it('carries window operations and host events', async () => {
    await page.evaluate(async () => {
      const host = window.__SKARVELL__!;
      await host.invoke('shell:window.set_title', { title: 'Haus.skplan – Skarvell' });
      await host.invoke('shell:window.listen_close', {});
      const w = window as unknown as { seen: unknown[] };
      w.seen = [];
      host.listen('shell:close-requested', (p) => w.seen.push(['close', p]));
      host.listen('tavo-upload', (p) => w.seen.push(['upload', p]));
    });
    expect(await bridge.requestClose()).toEqual({ destroyed: false });
    await bridge.emit('tavo-upload', { findings: [{ id: 'f1' }] });
    await page.waitForFunction(() => (window as unknown as { seen: unknown[] }).seen.length === 2);
    expect(await page.evaluate(() => (window as unknown as { seen: unknown[] }).seen)).toEqual([
      ['close', null],
      ['upload', { findings: [{ id: 'f1' }] }],
    ]);
    const state = await bridge.state();
    expect(state).toMatchObject({ title: 'Haus.skplan – Skarvell', closeListening: true });
    await expect(page.evaluate(() => window.__SKARVELL__!.invoke('shell:app.version'))).resolves.toBe(
      '0.11.0',
    );
  });

  it('refuses calls without the token', async () => {
    const r = await fetch(`${bridge.origin}/ipc`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ cmd: 'recent_files', args: {} }),
    });
    expect(r.status).toBe(403);
    expect((await fetch(`${bridge.origin}/`)).status).toBe(403);
  });
});
