import { describe, expect, it } from 'vitest';
import { describeOwner } from './fileAccess';
import type { LockOwner } from './types';

// Local times, so the expectations hold in any time zone.
const now = new Date(2026, 2, 3, 15, 0);
const today = new Date(2026, 2, 3, 9, 14).toISOString();
const yesterday = new Date(2026, 2, 2, 9, 14).toISOString();

const owner = (o: Partial<LockOwner>): LockOwner => ({
  user: '',
  computer: '',
  since: '',
  sameComputer: false,
  ...o,
});

describe('describeOwner', () => {
  it.each([
    ['unreadable lock file', {}, 'Unbekannt'],
    [
      'another computer today',
      { user: 'anna', computer: 'PC-17', since: today },
      'anna am Rechner PC-17 seit 09:14 Uhr',
    ],
    [
      'same computer, whatever its name, yesterday',
      { user: 'anna', computer: 'PC-17', since: yesterday, sameComputer: true },
      'anna in einem anderen Skarvell-Fenster dieses Rechners seit 02.03.26, 09:14',
    ],
    ['no computer name', { user: 'bert', since: today }, 'bert seit 09:14 Uhr'],
    [
      'a since that is no date',
      { user: 'anna', computer: 'PC-17', since: 'gestern' },
      'anna am Rechner PC-17',
    ],
    ['empty user with a computer', { computer: 'PC-1' }, 'Unbekannt am Rechner PC-1'],
  ])('%s', (_name, o, text) => {
    expect(describeOwner(owner(o), now)).toBe(text);
  });
});
