// How findings look in the plan, the findings list and the defect report.

import type { FindingStatus } from '@/app/types';

export const STATUS_LABEL: Record<FindingStatus, string> = {
  open: 'Mangel (offen)',
  done: 'Erledigt',
  note: 'Hinweis',
};

export const STATUS_COLOR: Record<FindingStatus, string> = {
  open: '#dc2626',
  done: '#16a34a',
  note: '#2563eb',
};

/** The order of the findings list's selection. */
export const STATUS_ORDER: readonly FindingStatus[] = ['open', 'done', 'note'];
