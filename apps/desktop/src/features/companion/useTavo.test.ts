import { beforeEach, describe, expect, it, vi } from 'vitest';
import { FINDING_PINS_KEY, readShowPins, useTavo } from './useTavo';

describe('useTavo', () => {
  beforeEach(() => {
    localStorage.clear();
    vi.restoreAllMocks();
  });

  it('reads the pin switch as on unless "0" is stored', () => {
    expect(readShowPins()).toBe(true);
    localStorage.setItem(FINDING_PINS_KEY, '0');
    expect(readShowPins()).toBe(false);
    localStorage.setItem(FINDING_PINS_KEY, 'no');
    expect(readShowPins()).toBe(true);
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('blocked');
    });
    expect(readShowPins()).toBe(true);
  });

  it('toggles the pins and stores the switch; a failed store still switches', () => {
    useTavo.setState({ showPins: true });
    useTavo.getState().togglePins();
    expect(useTavo.getState().showPins).toBe(false);
    expect(localStorage.getItem(FINDING_PINS_KEY)).toBe('0');
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('full');
    });
    useTavo.getState().togglePins();
    expect(useTavo.getState().showPins).toBe(true);
    useTavo.getState().setDialog('findings');
    expect(useTavo.getState().dialog).toBe('findings');
  });
});
