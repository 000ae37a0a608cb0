// German number texts for labels and messages. Rounding goes half away from zero on the decimal value
// the user sees (1.005 → 1,01), so binary noise of the float never flips a shown digit.

const MAX_DIGITS = 20;

/** Bounds a digit count taken from a document or a caller to what a label can show. */
export function clampDigits(digits: number, max = MAX_DIGITS): number {
  if (!Number.isFinite(digits)) return 0;
  return Math.min(max, Math.max(0, Math.round(digits)));
}

/**
 * `value` with at least `minFrac` and at most `maxFrac` fraction digits, a decimal comma and, when
 * `grouping` is set, "." between groups of thousands. Never shows a minus sign on a rounded zero.
 */
export function formatGerman(value: number, minFrac: number, maxFrac: number, grouping = true): string {
  if (!Number.isFinite(value)) return '–';
  const max = clampDigits(maxFrac);
  const min = Math.min(max, clampDigits(minFrac));
  const negative = value < 0;
  const abs = Math.abs(value);
  let digits: string;
  const scaled = abs * 10 ** max;
  if (Number.isFinite(scaled) && scaled < Number.MAX_SAFE_INTEGER) {
    const rounded = Math.round(Number(scaled.toPrecision(15)));
    digits = String(rounded).padStart(max + 1, '0');
  } else {
    // Beyond the exact integers every shown fraction digit would be noise.
    digits = BigInt(Math.round(abs)).toString() + '0'.repeat(max);
  }
  let intPart = digits.slice(0, digits.length - max);
  let frac = digits.slice(digits.length - max);
  while (frac.length > min && frac.endsWith('0')) frac = frac.slice(0, -1);
  const isZero = /^0*$/.test(intPart) && /^0*$/.test(frac);
  if (grouping) intPart = intPart.replace(/\B(?=(\d{3})+(?!\d))/g, '.');
  const text = frac.length > 0 ? `${intPart},${frac}` : intPart;
  return negative && !isZero ? `-${text}` : text;
}
