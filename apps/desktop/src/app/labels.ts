// German names of the choices the views offer, in the order in which they offer them.

import type { LengthUnit, Orientation, PaperFormat, PlanType } from './types';

export const PLAN_TYPE_LABELS: Record<PlanType, { title: string; description: string }> = {
  'escape-rescue': {
    title: 'Flucht- und Rettungsplan',
    description: 'Aushangplan mit Fluchtwegen, Rettungszeichen und Verhaltensregeln (DIN ISO 23601).',
  },
  'fire-brigade': {
    title: 'Feuerwehrplan',
    description: 'Übersichts- und Geschosspläne für Einsatzkräfte (DIN 14095).',
  },
  'fire-protection': {
    title: 'Brandschutzplan',
    description: 'Brandabschnitte, Bauteile und Brandschutzeinrichtungen.',
  },
  'explosion-protection': {
    title: 'Explosionsschutzplan',
    description: 'Ex-Zonen und zugehörige Schutzmaßnahmen.',
  },
  custom: { title: 'Freier Plan', description: 'Leerer Plan mit einfachem Schriftfeld.' },
};

export const PAPER_FORMATS: readonly PaperFormat[] = ['A0', 'A1', 'A2', 'A3', 'A4'];

export const ORIENTATION_LABELS: Record<Orientation, string> = {
  portrait: 'Hochformat',
  landscape: 'Querformat',
};

export const LENGTH_UNIT_LABELS: Record<LengthUnit, string> = {
  mm: 'Millimeter',
  cm: 'Zentimeter',
  m: 'Meter',
};

/** Ratios n of the scales 1:n offered for quick choice. */
export const COMMON_SCALES: readonly number[] = [50, 100, 200, 250, 500, 1000];

export const LEGEND_LANGUAGES: readonly { code: string; label: string }[] = [
  { code: 'de', label: 'Deutsch' },
  { code: 'en', label: 'Englisch' },
  { code: 'fr', label: 'Französisch' },
  { code: 'es', label: 'Spanisch' },
];
