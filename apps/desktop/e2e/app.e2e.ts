import { describe, expect, it } from 'vitest';
import type { Browser } from 'playwright-core';
import { openApp, type Bridge, useBrowserAndBridge } from './harness';

// The start page's file dialog as the host's dialog queue sees it.

describe('the open dialog of the start page', () => {
  let browser: Browser;
  let bridge: Bridge;

  useBrowserAndBridge((b, br) => {
    browser = b;
    bridge = br;
  });

  it('asks for one plan file, and a cancel keeps the start page', async () => {
    const { page, problems } = await openApp(browser, bridge);
    await bridge.queueDialogs([{ op: 'dialog.open', answer: null }]);
    await page.getByRole('button', { name: /^Öffnen…/ }).click();
    await expect.poll(async () => (await bridge.state()).dialogs.length).toBe(1);
    const asked = (await bridge.state()).dialogs[0];
    expect(asked.op).toBe('dialog.open');
    expect(asked.args).toMatchObject({ filters: [{ name: 'Skarvell-Plan', extensions: ['skplan'] }] });
    const { multiple = false, directory = false } = asked.args as { multiple?: boolean; directory?: boolean };
    expect([multiple, directory]).toEqual([false, false]);
    await page.getByRole('heading', { name: 'Skarvell', exact: true }).waitFor();
    expect((await bridge.state()).queuedAnswers).toBe(0);
    expect(problems).toEqual([]);
  });
});
