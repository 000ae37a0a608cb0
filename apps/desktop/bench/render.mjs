/* global URL */
// Loads the render benchmark through Vite's module loader (same aliases as the app) and runs it.
import { createServer } from 'vite';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('..', import.meta.url));
const server = await createServer({
  root,
  logLevel: 'error',
  server: { middlewareMode: true, hmr: false },
  appType: 'custom',
});
try {
  const mod = await server.ssrLoadModule('/bench/render.bench.ts');
  mod.run();
} finally {
  await server.close();
}
