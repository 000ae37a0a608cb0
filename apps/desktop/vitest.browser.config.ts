import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

// Browser tests: Debian's Chromium, driven by playwright-core, against the real host through
// build/bin/skarvell-bridge serving the built bundle in dist/. The tests run in Node; each file
// starts its own bridge on a free port, so files may run side by side.
export default defineConfig({
  // Tests may use the UI's own modules to build what the page would send.
  resolve: { alias: { '@': fileURLToPath(new URL('./src', import.meta.url)) } },
  test: {
    environment: 'node',
    include: ['e2e/**/*.e2e.ts'],
    testTimeout: 60_000,
    hookTimeout: 60_000,
    maxWorkers: 4,
  },
});
