// The exported drawing of each golden page, byte for byte. After a deliberate change of the drawing,
// write the files again with SKARVELL_WRITE_GOLDEN=1 and look at the difference before committing it.

import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { pageToSvg } from '../pageToSvg';
import { GOLDEN_ASSETS, goldenPages } from './pages';

// Tests run from the user interface's folder.
const file = (name: string) => join('src/lib/render/golden', `${name}.svg`);

describe('exported page drawing', () => {
  for (const [name, page] of Object.entries(goldenPages())) {
    it(`${name} stays as kept`, () => {
      const svg = pageToSvg(page, GOLDEN_ASSETS).svg;
      if (process.env.SKARVELL_WRITE_GOLDEN === '1') writeFileSync(file(name), svg);
      expect(svg).toBe(readFileSync(file(name), 'utf8'));
    });
  }
});
