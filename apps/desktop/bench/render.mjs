// Loads the render benchmark through Vite's module loader (same aliases as the app) and runs it.
import { withAppModule } from '../scripts/appModule.mjs';

await withAppModule('/bench/render.bench.ts', (mod) => mod.run());
