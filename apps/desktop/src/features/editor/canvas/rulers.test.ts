import { beforeEach, describe, expect, it } from 'vitest';
import { niceStep, rulerLabel, rulerTicks } from '@/lib/geometry';
import { RULERS_KEY, readRulers, rulerMapping, useRulers } from './rulersStore';
import type { PageSetup } from '@/app/types';

const setup: PageSetup = {
  format: 'A3',
  orientation: 'landscape',
  margins: { top: 10, right: 10, bottom: 10, left: 20 },
  scale: { ratio: 100 },
  units: { length: 'm', angle: 'deg' },
};

describe('rulers setting', () => {
  beforeEach(() => localStorage.clear());
  it('is shown without a stored value and flips between "0" and "1"', () => {
    expect(readRulers()).toBe(true);
    useRulers.setState({ show: true });
    useRulers.getState().toggle();
    expect(localStorage.getItem(RULERS_KEY)).toBe('0');
    useRulers.getState().toggle();
    expect(localStorage.getItem(RULERS_KEY)).toBe('1');
    localStorage.setItem(RULERS_KEY, 'yes');
    expect(readRulers()).toBe(true);
  });
});

describe('ruler mapping and ticks', () => {
  // 1 sheet mm drawn as 4 px at 1:100.
  const m = rulerMapping({ x: 0, y: 0, w: 200, h: 150 }, { width: 800, height: 600 }, setup);
  it('maps world to pixels and back', () => {
    expect(m.pxPerWorldMm).toBeCloseTo(0.04);
    expect(m.toPxX(0)).toBeCloseTo(80);
    expect(m.toWorldX(m.toPxX(1234))).toBeCloseTo(1234);
    expect(m.toWorldY(40)).toBeCloseTo(0);
  });

  it('steps 2000 world mm apart with 10 minor ticks of 8 px; labels in m', () => {
    expect(niceStep(m.pxPerWorldMm)).toBe(2000);
    const ticks = rulerTicks(m.toWorldX(20), m.toWorldX(800), m.pxPerWorldMm, m.toPxX);
    const majors = ticks.filter((t) => t.major);
    expect(majors[1].pos - majors[0].pos).toBeCloseTo(80);
    expect(ticks[1].pos - ticks[0].pos).toBeCloseTo(8);
    expect(majors.slice(0, 3).map((t) => rulerLabel(t.value, 1000, 2000))).toEqual(['0', '2', '4']);
  });
});
