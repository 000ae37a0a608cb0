import { describe, expect, it } from 'vitest';
import { parseJsonInSlices } from './slicedJson';

const keys = ['entities'];
// Cuts after every element and a turn at every check, so the cut and resume paths run on small texts.
const tight = { keys, runChars: 1, budgetMs: 0 };

describe('parseJsonInSlices', () => {
  it.each([
    [
      'a plan',
      '{"pages":[{"layers":[{"id":"l1","entities":[{"id":"a","p":[1,2]},{"id":"b","t":"x]},{"}]}]}]}',
    ],
    ['empty and nested lists', '{"entities":[],"x":{"entities":[[1,[2]],{"entities":[3]}]}}'],
    ['space around the key', '{ "entities" :\n [ 1 , 2 ,\t3 ] }'],
    [
      'escaped quotes and backslashes',
      '{"entities":["a\\"],[","b\\\\",{"k":"\\\\\\"]"}],"t":"\\"entities\\":[9]"}',
    ],
    ['a key that only ends like the name', '{"x \\"entities":[1,2],"entities":[3]}'],
    ['the name as a value', '{"a":"entities","entities":"entities","b":["entities",1]}'],
    ['an envelope', '{"ok":{"entities":[{"ok":1}],"err":null}}'],
    [
      'objects within elements',
      '{"entities":[{"p":[{"x":1},{"x":2}]},{"p":[{"x":3},{"y":4}]},[{"z":5},{"z":6}]]}',
    ],
    ['an object boundary written in a string', '{"entities":[{"t":"},{\\"x"},{"t":"},{"},{"t":"b"}]}'],
    ['no such key', '[1,"two",{"three":3}]'],
    ['unicode', '{"entities":["Fluchtweg \u2192 Ausgang","\\u00fc"]}'],
  ])('reads %s as JSON.parse does', async (_name, text) => {
    expect(await parseJsonInSlices(text, tight)).toEqual(JSON.parse(text));
    expect(await parseJsonInSlices(text, { keys })).toEqual(JSON.parse(text));
  });

  it.each([
    ['a trailing comma after a cut', '{"entities":[1,2,]}'],
    ['a leading comma', '{"entities":[,1,2]}'],
    ['a doubled comma', '{"entities":[1,,2]}'],
    ['a brace closing the list', '{"entities":[1,2}}'],
    ['an unclosed list', '{"entities":[1,2'],
    ['an unclosed string', '{"entities":["a,b]}'],
    ['broken outer text', '{"entities":[1] "x":2}'],
    ['a bad element', '{"entities":[1,tru,3]}'],
  ])('rejects %s', async (_name, text) => {
    expect(() => JSON.parse(text)).toThrow();
    await expect(parseJsonInSlices(text, tight)).rejects.toThrow();
  });

  it('gives the page turns while it reads a large list, and the list comes whole', async () => {
    const entities = Array.from({ length: 5000 }, (_, i) => ({
      id: `e${i}`,
      kind: 'line',
      points: [
        [i, i + 0.5],
        [i * 2, 3],
      ],
      label: `"${i}" ]`,
    }));
    const text = JSON.stringify({ pages: [{ layers: [{ id: 'l', entities }] }], title: 'Plan' });
    let turns = 0;
    const value = await parseJsonInSlices(text, {
      keys,
      runChars: 4096,
      budgetMs: 0,
      pause: async () => {
        turns++;
      },
    });
    expect(value).toEqual(JSON.parse(text));
    expect(turns).toBeGreaterThan(20);
  });
});
