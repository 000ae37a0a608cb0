import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { viewOf } from '@/app/store/camera';
import { fitView } from '@/lib/sheet';
import { line, page } from '@/test/fixtures';
import { current, open, st } from '@/test/storeFixtures';
import { frameOf } from '@/lib/geometry';
import { PlanCanvas } from './PlanCanvas';

vi.mock('@/lib/geometry', async (load) => {
  const real = await load<typeof import('@/lib/geometry')>();
  return { ...real, frameOf: vi.fn(real.frameOf) };
});

afterEach(() => vi.restoreAllMocks());

describe('PlanCanvas wheel zoom', () => {
  it('zooms about the cursor step after step with the one wheel listener it added', () => {
    open([page('p1', [line('e1')])]);
    const add = vi.spyOn(EventTarget.prototype, 'addEventListener');
    render(<PlanCanvas />);
    const area = screen.getByRole('application', { name: 'Zeichenfläche' });
    // The unit tests' drawing area keeps its default 800 × 600 pixels, at the page's left top.
    const sheetAt = (px: number, py: number) => {
      const v = fitView(viewOf(current()), 800 / 600, 0);
      return { x: v.x + (px * v.w) / 800, y: v.y + (py * v.w) / 800, w: v.w };
    };
    const before = sheetAt(200, 150);
    for (let i = 0; i < 3; i++) fireEvent.wheel(area, { deltaY: -100, clientX: 200, clientY: 150 });
    const after = sheetAt(200, 150);
    expect(after.w).toBeCloseTo(before.w / 1.15 ** 3, 6);
    expect(after.x).toBeCloseTo(before.x, 6);
    expect(after.y).toBeCloseTo(before.y, 6);
    expect(add.mock.calls.filter((c, i) => c[0] === 'wheel' && add.mock.contexts[i] === area)).toHaveLength(
      1,
    );
  });
});

describe('PlanCanvas with a selection', () => {
  it('keeps the frame of the selection through zoom steps without working it out again', () => {
    open([page('p1', [line('e1'), line('e2')])]);
    st().select('e1');
    const { container } = render(<PlanCanvas />);
    const area = screen.getByRole('application', { name: 'Zeichenfläche' });
    const drawnFrame = () => container.querySelector('rect[stroke="#0ea5e9"]');
    expect(drawnFrame()).not.toBeNull();
    vi.mocked(frameOf).mockClear();
    for (let i = 0; i < 3; i++) fireEvent.wheel(area, { deltaY: 100, clientX: 200, clientY: 150 });
    expect(drawnFrame()).not.toBeNull();
    expect(frameOf).not.toHaveBeenCalled();
    act(() => st().select('e2'));
    expect(frameOf).toHaveBeenCalledTimes(1);
  });
});
