import { describe, expect, it } from 'vitest';
import { DEFAULT_PEN, DEFAULT_TOOL_OPTIONS } from '@/app/store/editing';
import { buildEntity } from './builders';
import { TOOL_GROUPS } from './toolDefs';
import { TOOL_GROUP_TITLES, TOOL_TABLE, isPointTool, showsPreview, toolForKey } from './toolTable';

// Far enough apart for every builder: the fire grid wants half a 10 m cell, seats want room.
const POINTS = [
  { x: 0, y: 0 },
  { x: 20000, y: 12000 },
  { x: 30000, y: -5000 },
  { x: 8000, y: 25000 },
];

describe('the tool table', () => {
  it('names each tool and each shortcut letter once', () => {
    const ids = TOOL_TABLE.map((r) => r.id);
    expect(new Set(ids).size).toBe(ids.length);
    const keys = TOOL_TABLE.flatMap((r) => (r.key ? [r.key.toLowerCase()] : []));
    expect(new Set(keys).size).toBe(keys.length);
    for (const r of TOOL_TABLE) if (r.key) expect(toolForKey(r.key)).toBe(r.id);
  });

  it.each(TOOL_TABLE.map((r) => [r.id, r] as const))('%s takes its input one way', (_id, r) => {
    const ways = [r.points, r.minPoints, r.input].filter((w) => w !== undefined);
    expect(ways.length).toBeLessThanOrEqual(1);
    if (!isPointTool(r.id))
      expect([r.noPreview, r.picks, r.guide]).toEqual([undefined, undefined, undefined]);
    if (r.picks) expect(r.noPreview).toBe(true);
    expect(r.hint.length).toBeGreaterThan(0);
  });

  it.each(TOOL_TABLE.filter((r) => isPointTool(r.id)).map((r) => [r.id, r] as const))(
    '%s previews exactly when its points build an entity',
    (id, r) => {
      const pts = POINTS.slice(0, r.points ?? r.minPoints);
      const built = buildEntity(id, pts, DEFAULT_PEN, 'e', DEFAULT_TOOL_OPTIONS, 100);
      expect(built !== null).toBe(showsPreview(id));
    },
  );

  it('puts every grouped tool on the palette, in table order, and leaves no group empty', () => {
    expect(TOOL_GROUPS.map((g) => g.title)).toEqual([...TOOL_GROUP_TITLES]);
    for (const g of TOOL_GROUPS) expect(g.tools.length).toBeGreaterThan(0);
    const onPalette = TOOL_GROUPS.flatMap((g) => g.tools.map((d) => d.id));
    const grouped = TOOL_TABLE.filter((r) => r.group).map((r) => r.id);
    expect([...onPalette].sort()).toEqual([...grouped].sort());
    for (const g of TOOL_GROUPS) for (const d of g.tools) expect(d.icon).toBeTruthy();
  });
});
