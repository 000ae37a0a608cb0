// Reads a large JSON text in pieces that leave the page a turn between them. The arrays under the
// named keys (a plan's entity lists, most of its text) are parsed a run of elements at a time; the
// rest of the text, with each such array replaced by a stand-in, is parsed at once and the arrays are
// put back in. The result equals JSON.parse of the whole text, and a text JSON.parse rejects is
// rejected too.

export interface SlicedParseOptions {
  /** Arrays under these keys are read in runs; a key written with escapes is read at once. */
  keys: readonly string[];
  /** Longest stretch of reading, in ms, before the page gets a turn. */
  budgetMs?: number;
  /** Gives the page its turn. */
  pause?: () => Promise<void>;
  /** About how many characters of elements are parsed in one run. */
  runChars?: number;
}

const QUOTE = 0x22;
const BACKSLASH = 0x5c;
const COMMA = 0x2c;
const COLON = 0x3a;
const OPEN_ARRAY = 0x5b;
const CLOSE_ARRAY = 0x5d;
const OPEN_OBJECT = 0x7b;
const CLOSE_OBJECT = 0x7d;
// Elements are parsed in runs of about this many characters: long enough that the parser's start-up
// is lost in the run, short enough that a run never holds up the page for long.
const RUN_CHARS = 1 << 16;
const CHECK_EVERY = 1 << 12;

const whiteSpace = (c: number) => c === 0x20 || c === 0x0a || c === 0x0d || c === 0x09;
const now = () => (typeof performance !== 'undefined' ? performance.now() : Date.now());
// A message rather than a timer: in the web view, timer turns between the pieces of a large plan
// came so late that they added over a second to its reading; a message comes at once.
let turns: { port: MessagePort; waiting: (() => void)[] } | null = null;
function nextTurn(): Promise<void> {
  if (typeof MessageChannel === 'undefined') return new Promise((resolve) => setTimeout(resolve, 0));
  if (!turns) {
    const channel = new MessageChannel();
    const waiting: (() => void)[] = [];
    channel.port1.onmessage = () => waiting.shift()?.();
    turns = { port: channel.port2, waiting };
  }
  const t = turns;
  return new Promise((resolve) => {
    t.waiting.push(resolve);
    t.port.postMessage(0);
  });
}

/** Index just past the closing quote of the string opening at `at`; -1 when it never closes. */
function stringEnd(text: string, at: number): number {
  let from = at + 1;
  for (;;) {
    const q = text.indexOf('"', from);
    if (q < 0) return -1;
    let b = q - 1;
    while (text.charCodeAt(b) === BACKSLASH) b--;
    if ((q - 1 - b) % 2 === 0) return q + 1;
    from = q + 1;
  }
}

function skipSpace(text: string, at: number): number {
  while (at < text.length && whiteSpace(text.charCodeAt(at))) at++;
  return at;
}

function bad(): never {
  throw new SyntaxError('Ungültiges JSON');
}

// A stand-in no text brings along: a private-use character and a random tag of this reading.
function standInTag(): string {
  const words = new Uint32Array(2);
  if (typeof crypto !== 'undefined' && typeof crypto.getRandomValues === 'function')
    crypto.getRandomValues(words);
  else for (let i = 0; i < words.length; i++) words[i] = Math.floor(Math.random() * 2 ** 32);
  return `\uE000${words[0].toString(36)}${words[1].toString(36)}:`;
}

/** JSON.parse of `text`, with the arrays under `options.keys` read in runs between turns of the page. */
export async function parseJsonInSlices(text: string, options: SlicedParseOptions): Promise<unknown> {
  const keys = new Set(options.keys);
  const budget = options.budgetMs ?? 20;
  const pause = options.pause ?? nextTurn;
  const runChars = options.runChars ?? RUN_CHARS;
  const tag = standInTag();
  const arrays: unknown[][] = [];
  const outer: string[] = [];
  let copied = 0;
  let since = now();
  const breathe = async () => {
    if (now() - since < budget) return;
    await pause();
    since = now();
  };

  const take = (items: unknown[], from: number, to: number) => {
    const run = JSON.parse(`[${text.slice(from, to)}]`) as unknown[];
    for (let k = 0; k < run.length; k++) items.push(run[k]);
    return run.length;
  };

  // From `from`, at the top level of an array, the index of the first comma of that level at least
  // `least` characters on, or of the array's ']'.
  const boundary = async (from: number, least: number): Promise<number> => {
    let depth = 0;
    let steps = 0;
    let i = from;
    for (;;) {
      if (i >= text.length) bad();
      const c = text.charCodeAt(i);
      if (c === QUOTE) {
        i = stringEnd(text, i);
        if (i < 0) bad();
        continue;
      }
      if (c === OPEN_ARRAY || c === OPEN_OBJECT) depth++;
      else if (c === CLOSE_ARRAY || c === CLOSE_OBJECT) {
        if (depth === 0) {
          if (c !== CLOSE_ARRAY) bad();
          return i;
        }
        depth--;
      } else if (c === COMMA && depth === 0 && i - from >= least) return i;
      i++;
      if (++steps === CHECK_EVERY) {
        steps = 0;
        await breathe();
      }
    }
  };

  // Reads the array whose '[' stands at `open`; returns the index of its ']'. A run is cut where one
  // object ends and the next begins with the first key of the first element ('},{"type"'), which no
  // string holds, since a string's quotes are escaped; such a place may lie inside an element, but
  // then the run before it is no JSON, and when the run parses, the cut is between elements. Where
  // that fails, the text is walked character by character to the next comma between elements.
  const readArray = async (open: number): Promise<number> => {
    const items: unknown[] = [];
    let from = open + 1;
    let cut = false;
    const first = skipSpace(text, from);
    const key = text.charCodeAt(first) === OPEN_OBJECT ? skipSpace(text, first + 1) : -1;
    const keyEnd = key >= 0 && text.charCodeAt(key) === QUOTE ? stringEnd(text, key) : -1;
    const seam = keyEnd > 0 ? `},{${text.slice(key, keyEnd)}` : null;
    for (;;) {
      const guess = seam ? text.indexOf(seam, from + runChars) : -1;
      if (guess >= 0 && guess - from <= 4 * runChars) {
        let run: unknown[] | null = null;
        try {
          run = JSON.parse(`[${text.slice(from, guess + 1)}]`) as unknown[];
        } catch {
          // inside an element: walk instead
        }
        if (run) {
          for (let k = 0; k < run.length; k++) items.push(run[k]);
          from = guess + 2;
          cut = true;
          await breathe();
          continue;
        }
      }
      const at = await boundary(from, runChars);
      // After a cut an element must follow: "[1,]" is no array.
      if (take(items, from, at) === 0 && cut) bad();
      if (text.charCodeAt(at) === CLOSE_ARRAY) {
        arrays.push(items);
        return at;
      }
      from = at + 1;
      cut = true;
      await breathe();
    }
  };

  let steps = 0;
  let i = 0;
  while (i < text.length) {
    if (text.charCodeAt(i) !== QUOTE) {
      i++;
    } else {
      const end = stringEnd(text, i);
      if (end < 0) break; // JSON.parse below says what is wrong
      let after = skipSpace(text, end);
      if (text.charCodeAt(after) === COLON && keys.has(text.slice(i + 1, end - 1))) {
        after = skipSpace(text, after + 1);
        if (text.charCodeAt(after) === OPEN_ARRAY) {
          const close = await readArray(after);
          outer.push(text.slice(copied, after), JSON.stringify(tag + (arrays.length - 1)));
          copied = close + 1;
          i = close + 1;
          continue;
        }
      }
      i = end;
    }
    if (++steps === CHECK_EVERY) {
      steps = 0;
      await breathe();
    }
  }
  if (arrays.length === 0) return JSON.parse(text);
  outer.push(text.slice(copied));
  return JSON.parse(outer.join(''), function (this: unknown, key: string, value: unknown) {
    if (typeof value === 'string' && value.startsWith(tag) && keys.has(key))
      return arrays[Number(value.slice(tag.length))];
    return value;
  });
}
