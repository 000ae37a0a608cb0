// Loads the geometry benchmark through Vite's module loader (same aliases as the app) and runs it.
import { withAppModule } from '../scripts/appModule.mjs';

await withAppModule('/bench/geometry.bench.ts', (mod) => mod.run());
