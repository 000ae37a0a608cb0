import { describe, expect, it } from 'vitest';
import { renderToStaticMarkup } from 'react-dom/server';
import { CATEGORY_LABELS, searchSymbols, SYMBOL_BY_ID, SymbolGlyph, SYMBOLS, type SymbolCategory } from '.';
import { textSignSize } from './pictograms';
import { SignDrawing } from './SymbolGlyph';
import { elementMarkup, signMarkup } from '@/lib/render/svg';

const parse = (markup: string) =>
  new DOMParser().parseFromString(`<svg xmlns="http://www.w3.org/2000/svg">${markup}</svg>`, 'image/svg+xml')
    .documentElement;

describe('catalogue', () => {
  it('holds 169 signs with unique lower-case ids, grouped in category order with the stated counts', () => {
    expect(SYMBOLS).toHaveLength(169);
    expect(SYMBOL_BY_ID.size).toBe(169);
    for (const s of SYMBOLS) expect(s.id).toMatch(/^[a-z0-9]+(-[a-z0-9]+)*$/);
    const counts = Object.fromEntries(Object.keys(CATEGORY_LABELS).map((c) => [c, 0])) as Record<
      SymbolCategory,
      number
    >;
    for (const s of SYMBOLS) counts[s.category]++;
    expect(counts).toEqual({
      rettung: 17,
      brandschutz: 14,
      feuerwehr: 28,
      feuerwehrschilder: 6,
      loeschwasser: 8,
      melder: 16,
      verbot: 11,
      warn: 15,
      gebot: 10,
      gefahrstoff: 9,
      barrierefrei: 6,
      pfeile: 16,
      stvo: 6,
      orientierung: 7,
    });
    // After the first eighteen the categories come in blocks, in the order of their labels.
    const order = Object.keys(CATEGORY_LABELS);
    const blocks = SYMBOLS.slice(18).map((s) => order.indexOf(s.category));
    expect([...blocks].sort((a, b) => a - b)).toEqual(blocks);
    expect(SYMBOLS.slice(0, 7).every((s) => s.keywords === undefined)).toBe(true);
  });

  it('names the first entries and the arrows as fixed', () => {
    expect(SYMBOLS.slice(0, 3).map((s) => [s.id, s.name])).toEqual([
      ['exit', 'Notausgang'],
      ['first-aid', 'Erste Hilfe'],
      ['assembly-point', 'Sammelstelle'],
    ]);
    expect(SYMBOL_BY_ID.get('arrow-rescue-ul')).toMatchObject({
      name: 'Richtungspfeil Rettungsweg links oben',
      keywords: 'Pfeil Fluchtweg grün links oben',
      category: 'pfeile',
    });
  });

  it.each([
    ['exit-left', 'E001'],
    ['fire-call-point', 'F005'],
    ['p-elevator-fire', 'P020'],
    ['w-flammable', 'W021'],
    ['m-head', 'M014'],
  ])('%s carries %s as its first search word', (id, code) => {
    expect(SYMBOL_BY_ID.get(id)!.keywords!.split(' ')[0]).toBe(code);
  });

  it('every drawing renders as well-formed markup', () => {
    for (const s of SYMBOLS) {
      const root = parse(renderToStaticMarkup(<SymbolGlyph id={s.id} x={0} y={0} size={1} />));
      expect(root.getElementsByTagName('parsererror'), s.id).toHaveLength(0);
      expect(root.querySelectorAll('*').length, s.id).toBeGreaterThan(1);
    }
  });

  it('writes every drawing, an unknown one too, as the static rendering of its elements', () => {
    for (const id of [...SYMBOLS.map((s) => s.id), 'from-the-future'])
      expect(signMarkup(id), id).toBe(renderToStaticMarkup(<SignDrawing id={id} />));
    // Escaped texts and attributes, class names, numbers and left-out values alike.
    const odd = (
      <g className="a&b" opacity={0.5} fill={undefined} data-x={'"<>\''}>
        <text x={1}>{'Tür & Tor <1>'}</text>
        {false}
        {null}
        <>
          {'x'}
          {2}
        </>
      </g>
    );
    expect(elementMarkup(odd)).toBe(renderToStaticMarkup(odd));
  });
});

describe('colours', () => {
  const colours = (id: string) =>
    new Set(renderToStaticMarkup(<SymbolGlyph id={id} x={0} y={0} size={1} />).match(/#[0-9a-f]{6}/gi) ?? []);
  const OLD = ['#15803d', '#b91c1c', '#1d4ed8'];
  const SET = ['#1f7a43', '#b3121d', '#1d5aa6', '#f4b400', '#111827', '#ffffff'];

  it('keeps the first eighteen entries in their old colours and every later one in the catalogue set', () => {
    SYMBOLS.forEach((s, i) => {
      const allowed = i < 18 ? [...OLD, '#ffffff', '#1e293b'] : SET;
      for (const c of colours(s.id)) expect(allowed, `${s.id} uses ${c}`).toContain(c.toLowerCase());
    });
  });
});

describe('search', () => {
  it.each([
    ['   ', 169],
    ['e001', ['exit-left']],
    ['notausgang', ['exit', 'exit-left', 'exit-right', 'emergency-exit-door']],
    ['NOTAUSGANG ', ['exit', 'exit-left', 'exit-right', 'emergency-exit-door']],
    ['arrow-fire', 8],
    ['loeschwasser-x', []],
  ])('%j', (query, expected) => {
    const found = searchSymbols(query);
    if (typeof expected === 'number') expect(found).toHaveLength(expected);
    else expect(found.map((s) => s.id)).toEqual(expected);
  });

  it('finds the eight fire arrows by their id', () => {
    expect(searchSymbols('arrow-fire').every((s) => s.id.startsWith('arrow-fire-'))).toBe(true);
  });
});

describe('placement', () => {
  it('writes translate, rotate, translate by half the size and scale, in this order', () => {
    const g = parse(
      renderToStaticMarkup(<SymbolGlyph id="exit" x={100} y={50} size={8} rotation={90} />),
    ).firstElementChild!;
    expect(g.getAttribute('transform')).toBe('translate(100 50) rotate(90) translate(-4 -4) scale(8)');
    const flat = parse(
      renderToStaticMarkup(<SymbolGlyph id="exit" x={1} y={2} size={3} />),
    ).firstElementChild!;
    expect(flat.getAttribute('transform')).toContain('rotate(0)');
  });

  it('covers (96, 46)–(104, 54) for size 8 at (100, 50) turned by 90 degrees, top edge facing right', () => {
    // The unit square's corners under the transform of the glyph.
    const map = (u: number, v: number) => {
      const [x, y] = [(u - 0.5) * 8, (v - 0.5) * 8];
      return [Math.round(100 - y), Math.round(50 + x)];
    };
    expect([map(0, 0), map(1, 1)]).toEqual([
      [104, 46],
      [96, 54],
    ]);
    // Top edge (v = 0) lies at x = 104, the right side.
    expect(map(0.5, 0)[0]).toBe(104);
  });

  it('draws an unknown id as the grey square with "?", turned with the entity', () => {
    const g = parse(
      renderToStaticMarkup(<SymbolGlyph id="from-the-future" x={0} y={0} size={10} rotation={30} />),
    ).firstElementChild!;
    expect(g.getAttribute('transform')).toContain('rotate(30)');
    expect(g.querySelector('rect')!.getAttribute('fill')).toBe('#e5e7eb');
    expect(g.querySelector('rect')!.getAttribute('stroke')).toBe('#6b7280');
    expect(g.querySelector('text')!.textContent).toBe('?');
  });
});

describe('text signs', () => {
  it('sizes riser-dry by its longest line and sets the first baseline from the line count', () => {
    const size = Math.min(0.34, 0.9 / 7 / 0.58, 0.4);
    expect(textSignSize(['STL', 'trocken'])).toBeCloseTo(size, 12);
    const texts = parse(
      renderToStaticMarkup(<SymbolGlyph id="riser-dry" x={0.5} y={0.5} size={1} />),
    ).querySelectorAll('text');
    expect([...texts].map((t) => t.textContent)).toEqual(['STL', 'trocken']);
    expect(Number(texts[0].getAttribute('y'))).toBeCloseTo(0.5 - 0.55 * size + 0.36 * size, 12);
    expect(Number(texts[1].getAttribute('y')) - Number(texts[0].getAttribute('y'))).toBeCloseTo(
      1.1 * size,
      12,
    );
    expect(texts[0].getAttribute('font-family')).toBe('Arial, sans-serif');
  });

  it('counts "H₂O" as three characters', () => {
    expect(textSignSize(['H₂O'])).toBe(Math.min(0.34, 0.9 / 3 / 0.58));
  });

  it.each([
    ['detector-aspirating', 'RAS', '0.24'],
    ['detector-co', 'CO', '0.34'],
  ])('%s marks "%s" at size %s', (id, mark, size) => {
    const t = parse(renderToStaticMarkup(<SymbolGlyph id={id} x={0} y={0} size={1} />)).querySelector(
      'text',
    )!;
    expect([t.textContent, t.getAttribute('font-size')]).toEqual([mark, size]);
  });
});
