/* global URL */
// Loads one of the app's TypeScript modules in Node through Vite's module loader (the app's own
// aliases), hands it to `use` and closes the loader again.
import { createServer } from 'vite';
import { fileURLToPath } from 'node:url';

export async function withAppModule(path, use) {
  const server = await createServer({
    root: fileURLToPath(new URL('..', import.meta.url)),
    logLevel: 'error',
    server: { middlewareMode: true, hmr: false },
    appType: 'custom',
  });
  try {
    return await use(await server.ssrLoadModule(path));
  } finally {
    await server.close();
  }
}
