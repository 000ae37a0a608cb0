// Page ranges as typed in the page choice: "1-3, 5", "4-", "-" (all pages). Indices are 0-based.

const PART = /^(\d*)\s*[-–]\s*(\d*)$/;

/** The chosen 0-based indices ascending, or null when the text is not a valid range for `count` pages. */
export function parsePageRange(text: string, count: number): number[] | null {
  const parts = text.split(/[,;\s]+/).filter((p) => p !== '');
  if (parts.length === 0) return null;
  const chosen = new Set<number>();
  for (const part of parts) {
    let start: number;
    let end: number;
    if (/^\d+$/.test(part)) {
      start = end = Number(part);
    } else {
      const m = PART.exec(part);
      if (!m) return null;
      start = m[1] === '' ? 1 : Number(m[1]);
      end = m[2] === '' ? count : Number(m[2]);
    }
    if (start < 1 || end > count || start > end) return null;
    for (let n = start; n <= end; n++) chosen.add(n - 1);
  }
  return [...chosen].sort((a, b) => a - b);
}

/** 1-based numbers ascending, runs as "a-b", joined by ", ". */
export function formatPageRange(indices: readonly number[]): string {
  const nums = [...new Set(indices)].sort((a, b) => a - b).map((i) => i + 1);
  const out: string[] = [];
  for (let i = 0; i < nums.length;) {
    let j = i;
    while (j + 1 < nums.length && nums[j + 1] === nums[j] + 1) j++;
    out.push(j > i ? `${nums[i]}-${nums[j]}` : String(nums[i]));
    i = j + 1;
  }
  return out.join(', ');
}
