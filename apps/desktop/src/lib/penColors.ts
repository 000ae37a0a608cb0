// The pen colours offered for lines and shapes, with their German names.

export const PEN_COLORS: readonly { value: string; label: string }[] = [
  { value: '#000000', label: 'Schwarz' },
  { value: '#1f2937', label: 'Anthrazit' },
  { value: '#808080', label: 'Grau' },
  { value: '#c0c0c0', label: 'Hellgrau' },
  { value: '#dc2626', label: 'Rot' },
  { value: '#ea580c', label: 'Orange' },
  { value: '#ca8a04', label: 'Ocker' },
  { value: '#eab308', label: 'Gelb' },
  { value: '#16a34a', label: 'Grün' },
  { value: '#0d9488', label: 'Türkis' },
  { value: '#2563eb', label: 'Blau' },
  { value: '#1e3a8a', label: 'Dunkelblau' },
  { value: '#7c3aed', label: 'Violett' },
  { value: '#db2777', label: 'Magenta' },
  { value: '#92400e', label: 'Braun' },
  { value: '#ffffff', label: 'Weiß' },
];

/** The German name of a pen colour; any other colour as its text in capitals. */
export function colorLabel(color: string): string {
  const key = color.toLowerCase();
  return PEN_COLORS.find((c) => c.value === key)?.label ?? color.toUpperCase();
}
