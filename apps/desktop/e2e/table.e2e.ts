import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { planDoc } from '../src/test/fixtures';
import { removeDataHomes, startBridge, type Bridge } from './harness';

// The command table as the bridge delivers it, called from outside the page.

const invalid = (key: string, cmd: string) => `invalid args \`${key}\` for command \`${cmd}\`: `;

describe('the command table through the bridge', () => {
  const bridges: Bridge[] = [];
  let plans: string;
  let bridge: Bridge;
  const homes: string[] = [];

  const start = async (dataHome?: string, env?: Record<string, string>) => {
    const b = await startBridge({ dataHome, env });
    bridges.push(b);
    return b;
  };

  beforeAll(async () => {
    plans = mkdtempSync(join(tmpdir(), 'skarvell-e2e-plans-'));
    bridge = await start();
  });
  afterAll(async () => {
    for (const b of bridges) await b.stop();
    removeDataHomes();
    for (const d of [plans, ...homes]) rmSync(d, { recursive: true, force: true });
  });

  it('matches names byte for byte and reads arguments by their kinds', async () => {
    const path = join(plans, 'Haus.skplan');
    for (const name of ['Open_Plan', 'open_plan ', 'open-plan']) {
      expect(await bridge.call(name, { path })).toEqual({ err: `Command ${name} not found` });
    }
    expect(await bridge.call('open_plan', {})).toEqual({
      err: `${invalid('path', 'open_plan')}command open_plan missing required key path`,
    });
    const wrong = [
      await bridge.call('open_plan', { path: null }),
      await bridge.call('open_plan', { path: 12 }),
    ];
    for (const w of wrong) expect(String(w.err).startsWith(invalid('path', 'open_plan'))).toBe(true);
    // A refused argument stops the call before its body: nothing is written.
    const never = join(plans, 'Nie.skplan');
    const refused = await bridge.call('save_plan', { path: never, document: planDoc('Nie'), force: 'yes' });
    expect(String(refused.err).startsWith(invalid('force', 'save_plan'))).toBe(true);
    expect(existsSync(never)).toBe(false);
    expect(await bridge.callRaw(new Uint8Array([1, 2, 3]).buffer, { 'X-Bridge-Cmd': 'open_plan' })).toEqual({
      err: `${invalid('path', 'open_plan')}command open_plan expected a value for key path but the IPC call used a bytes payload`,
    });
    expect(await bridge.call('recent_files', { unused: [1, { deep: true }] })).toEqual({ ok: [] });
  });

  it('takes force absent or null as false, and a held lock stops the save until forced', async () => {
    const path = join(plans, 'Schule.skplan');
    const saved = await bridge.call('save_plan', { path, document: planDoc('Schule') });
    expect((saved.ok as { path: string }).path).toBe(path);
    await bridge.call('unlock_plan');
    const other = await start(undefined, { USERNAME: 'Anna Brandt', COMPUTERNAME: 'PC-OG-7' });
    expect(await other.call('lock_plan', { path })).toEqual({ ok: null });
    const holder = (await bridge.call('lock_holder', { path })).ok as Record<string, unknown>;
    expect(holder).toMatchObject({ user: 'Anna Brandt', computer: 'PC-OG-7', sameComputer: false });
    const stamp = statSync(path).mtimeMs;

    for (const force of [undefined, null, false]) {
      const args: Record<string, unknown> = { path, document: planDoc('Schule neu') };
      if (force !== undefined) args.force = force;
      const r = await bridge.call('save_plan', args);
      expect(r.err).toEqual({
        code: 'locked',
        message: '„Schule.skplan“ wird gerade von Anna Brandt auf PC-OG-7 bearbeitet.',
      });
    }
    expect(statSync(path).mtimeMs).toBe(stamp);
    const forced = await bridge.call('save_plan', { path, document: planDoc('Schule neu'), force: true });
    expect(forced.err).toBeUndefined();
    const reread = await other.call('read_plan', { path });
    expect((reread.ok as { meta: { title: string } }).meta.title).toBe('Schule neu');
  });

  it('a plan changed on disk since it was opened answers "changed"; force saves', async () => {
    const path = join(plans, 'Lager.skplan');
    const writer = await start();
    expect((await writer.call('save_plan', { path, document: planDoc('Lager') })).err).toBeUndefined();
    await writer.call('unlock_plan');
    expect((await bridge.call('open_plan', { path })).err).toBeUndefined();
    // Another program saves meanwhile; size and time now differ from what was recorded.
    const later = planDoc('Lager, von anderer Stelle geändert');
    expect((await writer.call('save_plan', { path, document: later, force: true })).err).toBeUndefined();
    await writer.call('unlock_plan');

    const refused = await bridge.call('save_plan', { path, document: planDoc('Lager neu') });
    expect(refused.err).toEqual({
      code: 'changed',
      message: '„Lager.skplan“ wurde inzwischen von jemand anderem geändert und gespeichert.',
    });
    expect(((await writer.call('read_plan', { path })).ok as { meta: { title: string } }).meta.title).toBe(
      later.meta.title,
    );
    const forced = await bridge.call('save_plan', { path, document: planDoc('Lager neu'), force: true });
    expect(forced.err).toBeUndefined();
    // The save recorded the new stamp: the next plain save goes through.
    expect((await bridge.call('save_plan', { path, document: planDoc('Lager neuer') })).err).toBeUndefined();
    await bridge.call('unlock_plan');
  });

  it('autosave copies belong to one program while it runs and outlive it when it is killed', async () => {
    const dataHome = mkdtempSync(join(tmpdir(), 'skarvell-e2e-home-'));
    homes.push(dataHome);
    const path = join(plans, 'Werk.skplan');
    const doc = planDoc('Werk mit Änderung');
    const first = await start(dataHome);
    const second = await start(dataHome);
    expect(
      (await first.call('write_autosave', { key: 'werk', originalPath: path, document: doc })).err,
    ).toBeUndefined();
    // A copy in use is no leftover: neither its own program nor another one running lists it.
    expect(await first.call('list_autosaves')).toEqual({ ok: [] });
    expect(await second.call('list_autosaves')).toEqual({ ok: [] });
    expect(await second.call('write_autosave', { key: 'werk', originalPath: path, document: doc })).toEqual({
      err: { code: 'autosave', message: 'Sicherungskopie wird von einem anderen Skarvell-Fenster benutzt' },
    });

    const copyFile = join(dataHome, 'app.skarvell.desktop', 'autosave', 'werk.skplan');
    const written = readFileSync(copyFile);

    await first.stop('SIGKILL');
    const next = await start(dataHome);
    const after = (await next.call('list_autosaves')).ok as {
      key: string;
      title: string;
      originalPath: string;
    }[];
    expect(after.map((i) => [i.key, i.title, i.originalPath])).toEqual([['werk', 'Werk mit Änderung', path]]);
    const restored = (await next.call('load_autosave', { key: 'werk' })).ok;
    expect(restored).toMatchObject(doc); // read back with its defaults written out
    expect(readFileSync(copyFile).equals(written)).toBe(true);
  });

  it('eight programs saving, opening and backing up one plan lose no write', async () => {
    const dataHome = mkdtempSync(join(tmpdir(), 'skarvell-e2e-home-'));
    const path = join(plans, 'Halle.skplan');
    const programs = await Promise.all(Array.from({ length: 8 }, () => start(dataHome)));
    const rounds = 10;
    const failures: string[] = [];
    await Promise.all(
      programs.map(async (p, n) => {
        for (let r = 0; r < rounds; r++) {
          const title = `p${n}-r${r}`;
          const saved = await p.call('save_plan', { path, document: planDoc(title), force: true });
          if (saved.err !== undefined) failures.push(`${title} save: ${JSON.stringify(saved.err)}`);
          const opened = await p.call('open_plan', { path });
          if (opened.err !== undefined) failures.push(`${title} open: ${JSON.stringify(opened.err)}`);
          const backed = await p.call('write_autosave', {
            key: `k${n}`,
            originalPath: path,
            document: planDoc(title),
          });
          if (backed.err !== undefined) failures.push(`${title} autosave: ${JSON.stringify(backed.err)}`);
        }
      }),
    );
    expect(failures).toEqual([]);

    const last = programs.map((_, n) => `p${n}-r${rounds - 1}`);
    const final = await bridge.call('read_plan', { path });
    expect(last).toContain((final.ok as { meta: { title: string } }).meta.title);
    const settings = JSON.parse(
      readFileSync(join(dataHome, 'app.skarvell.desktop', 'settings.json'), 'utf8'),
    );
    expect(settings.recentFiles).toEqual([path]);

    for (const p of programs) await p.stop();
    const next = await start(dataHome);
    const listed = (await next.call('list_autosaves')).ok as { key: string }[];
    expect(listed.map((i) => i.key).sort()).toEqual(programs.map((_, n) => `k${n}`).sort());
    for (let n = 0; n < programs.length; n++) {
      const copy = await next.call('load_autosave', { key: `k${n}` });
      expect((copy.ok as { meta: { title: string } }).meta.title).toBe(last[n]);
    }
    rmSync(dataHome, { recursive: true, force: true });
  });
});
