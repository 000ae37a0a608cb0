/* global console, process */
// Writes the documents of the window's screen-against-print check as JSON into the folder given
// (big-layer.json, every-kind.json, texts.json), built by the same code as the UI's own fixtures
// through Vite's module loader. scripts/smoke turns them into plan files with
// skarvell-plangen --from-json.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { withAppModule } from './appModule.mjs';

const out = process.argv[2];
if (!out) {
  console.error('usage: node scripts/pixel-plans.mjs FOLDER');
  process.exit(2);
}
await withAppModule('/src/test/pixelPlans.ts', (mod) => {
  writeFileSync(join(out, 'big-layer.json'), JSON.stringify(mod.bigLayerPlan()));
  writeFileSync(join(out, 'every-kind.json'), JSON.stringify(mod.everyKindPlan()));
  writeFileSync(join(out, 'texts.json'), JSON.stringify(mod.textsPlan()));
});
