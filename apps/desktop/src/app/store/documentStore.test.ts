import { beforeEach, describe, expect, it, vi } from 'vitest';
import { HISTORY_LIMIT, initialDocumentState, useDocumentStore, VIEW_HISTORY_LIMIT } from './documentStore';
import { line, page, planDoc } from '@/test/fixtures';
import type { Entity } from '../types';
import { viewOf } from './camera';
import { sceneOf } from '@/lib/scene/pageScene';

const store = useDocumentStore;
const st = () => store.getState();

beforeEach(() => {
  store.setState(initialDocumentState());
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});

function loaded() {
  const doc = planDoc();
  st().load(doc, '/plans/EG.skplan');
  return doc;
}

function rename(title: string) {
  return st().apply((d) => {
    d.meta.title = title;
  });
}

describe('apply', () => {
  it('records a step, marks dirty and keeps untouched records by identity', () => {
    const doc = loaded();
    st().apply((d) => {
      (d.pages[0].layers[0].entities[0] as Extract<Entity, { type: 'line' }>).stroke = '#dc2626';
    });
    const next = st().doc!;
    expect(next).not.toBe(doc);
    expect(st().past).toEqual([doc]);
    expect(st().dirty).toBe(true);
    expect(next.pages[1]).toBe(doc.pages[1]);
    expect(next.meta).toBe(doc.meta);
    expect(next.pages[0].setup).toBe(doc.pages[0].setup);
    expect(next.pages[0].titleBlock).toBe(doc.pages[0].titleBlock);
    expect(next.pages[0].layers[0].entities[0]).not.toBe(doc.pages[0].layers[0].entities[0]);
  });

  it.each([
    [
      'writing back the same number',
      (d: ReturnType<typeof planDoc>) => void (d.pages[0].setup.scale.ratio = 100),
      false,
    ],
    ['writing the same text', (d: ReturnType<typeof planDoc>) => void (d.meta.title = 'EG'), false],
    ['deleting an absent key', (d: ReturnType<typeof planDoc>) => void delete d.walk, false],
    [
      'a new list with the same entities',
      (d: ReturnType<typeof planDoc>) => {
        d.pages[0].layers[0].entities = [...d.pages[0].layers[0].entities];
      },
      true,
    ],
    [
      'adding an absent key with none',
      (d: ReturnType<typeof planDoc>) => void (d.pages[0].trace = null),
      true,
    ],
    [
      'a different number',
      (d: ReturnType<typeof planDoc>) => void (d.pages[0].setup.scale.ratio = 200),
      true,
    ],
  ])('%s: recorded = %s', (_n, recipe, recorded) => {
    const doc = loaded();
    rename('X');
    st().undo();
    const before = st();
    expect(st().apply(recipe)).toBe(recorded);
    if (!recorded) {
      expect(st().doc).toBe(doc);
      expect(st().past).toBe(before.past);
      expect(st().future).toBe(before.future);
      expect(st().future).toHaveLength(1); // the redo that was possible stays possible
      expect(st().dirty).toBe(before.dirty);
    } else {
      expect(st().future).toEqual([]);
    }
  });

  it.each([NaN, Infinity, -Infinity])('refuses a change that would store %s', (bad) => {
    const doc = loaded();
    const recorded = st().apply((d) => {
      d.pages[0].layers[0].entities.push({
        ...line('e2'),
        points: [
          { x: 0, y: 0 },
          { x: bad, y: 1 },
        ],
      });
    });
    expect(recorded).toBe(false);
    expect(st().doc).toBe(doc);
    expect(st().past).toEqual([]);
    expect(st().dirty).toBe(false);
  });

  it('finds a non-finite number nested deep in a new group', () => {
    loaded();
    let group: Entity = line('g0');
    for (let i = 0; i < 5000; i++)
      group = { type: 'group', id: `g${i}`, children: [group], name: '', category: '' } as Entity;
    const deep = group;
    expect(st().apply((d) => void d.pages[0].layers[0].entities.push(deep))).toBe(true);
    let bad: Entity = { ...line('x'), width: NaN };
    for (let i = 0; i < 5000; i++)
      bad = { type: 'group', id: `b${i}`, children: [bad], name: '', category: '' } as Entity;
    const deepBad = bad;
    expect(st().apply((d) => void d.pages[0].layers[0].entities.unshift(deepBad))).toBe(false);
  });

  it('leaves the store unchanged when the recipe throws', () => {
    const doc = loaded();
    expect(() =>
      st().apply((d) => {
        d.meta.title = 'halb';
        throw new Error('kaputt');
      }),
    ).toThrow('kaputt');
    expect(st().doc).toBe(doc);
    expect(st().dirty).toBe(false);
  });

  it('does nothing without a document', () => {
    expect(rename('X')).toBe(false);
    st().undo();
    expect(st().doc).toBeNull();
    expect(st().past).toEqual([]);
  });

  it('keeps the selection, page and active layer as they were', () => {
    loaded();
    store.setState({ selection: ['e1'], pageIndex: 1, activeLayerId: 'p2-l1' });
    rename('X');
    expect(st().selection).toEqual(['e1']);
    expect(st().pageIndex).toBe(1);
    expect(st().activeLayerId).toBe('p2-l1');
  });
});

describe('history', () => {
  it('keeps 200 snapshots of 201 changes; the loaded state is gone', () => {
    loaded();
    for (let i = 1; i <= HISTORY_LIMIT + 1; i++) rename(`T${i}`);
    expect(st().past).toHaveLength(200);
    for (let i = 0; i < 250; i++) st().undo();
    expect(st().doc!.meta.title).toBe('T1');
    expect(st().future).toHaveLength(200);
  });

  it('a new change after undo empties the redo list', () => {
    loaded();
    rename('A');
    rename('B');
    st().undo();
    rename('C');
    expect(st().future).toEqual([]);
    st().redo();
    expect(st().doc!.meta.title).toBe('C');
  });

  it('undo right after saving marks dirty; redo back to the saved state stays dirty', () => {
    loaded();
    rename('A');
    const saved = { ...st().doc!, meta: { ...st().doc!.meta, modified: '2026-02-02T00:00:00Z' } };
    st().markSaved('/plans/EG.skplan', saved);
    expect(st().dirty).toBe(false);
    expect(st().doc).toBe(saved);
    st().undo();
    expect(st().dirty).toBe(true);
    st().redo();
    expect(st().doc).toBe(saved);
    expect(st().dirty).toBe(true);
  });

  it('undo and redo empty the selection', () => {
    loaded();
    rename('A');
    store.setState({ selection: ['e1'] });
    st().undo();
    expect(st().selection).toEqual([]);
    store.setState({ selection: ['e1'] });
    st().redo();
    expect(st().selection).toEqual([]);
  });

  it('undoing an added last page moves the active page onto the restored last page', () => {
    loaded();
    st().apply((d) => void d.pages.push(page('p3')));
    store.setState({ pageIndex: 2 });
    st().undo();
    expect(st().pageIndex).toBe(1);
  });

  it('brings back the view a page had when the change was made', () => {
    loaded();
    st().setView({ x: 5, y: 5, w: 100, h: 70 });
    rename('A');
    st().setView({ x: 50, y: 50, w: 10, h: 7 });
    st().undo();
    expect(st().doc!.pages[0].view).toEqual({ x: 5, y: 5, w: 100, h: 70 });
    expect(viewOf(st().doc!.pages[0])).toEqual({ x: 5, y: 5, w: 100, h: 70 });
    st().redo();
    expect(viewOf(st().doc!.pages[0])).toEqual({ x: 50, y: 50, w: 10, h: 7 });
  });
});

describe('pictures that come after the plan', () => {
  it('are put into the plan and every undo step, without a step or the dirty mark, once', () => {
    const doc = {
      ...planDoc(),
      assets: { a: { mime: 'image/png', data: '' }, b: { mime: 'image/png', data: 'QUJD' } },
    };
    st().load(doc, '/plans/EG.skplan', true);
    expect(st().picturesPending).toBe(true);
    // Steps from elsewhere meanwhile (a finding from the phone), one of them undone.
    rename('Eins');
    rename('Zwei');
    st().undo();
    st().fillPictures({ a: { mime: 'image/png', data: 'AQID' } });
    const all = [st().doc!, ...st().past, ...st().future];
    expect(all.map((d) => d.assets)).toEqual(
      Array(3).fill({ a: { mime: 'image/png', data: 'AQID' }, b: { mime: 'image/png', data: 'QUJD' } }),
    );
    expect(all.map((d) => d.meta.title)).toEqual(['Eins', planDoc().meta.title, 'Zwei']);
    expect(st()).toMatchObject({ picturesPending: false, dirty: true });
    // Once in, they are not put in again; a plan loaded plainly waits for none.
    const filled = st().doc;
    st().fillPictures({ a: { mime: 'image/png', data: 'BBBB' } });
    expect(st().doc).toBe(filled);
    loaded();
    expect(st().picturesPending).toBe(false);
  });
});

describe('edits of one field', () => {
  const typeIn = (key: string, ...titles: string[]) => {
    for (const t of titles) st().edit(key, () => rename(t));
  };

  it('joins the steps of one edit into one, the next edit starts its own', () => {
    const doc = loaded();
    typeIn('f#1', '3', '36', '365');
    st().endEdit('f#1', true);
    expect(st().past).toEqual([doc]);
    typeIn('f#1', 'again');
    expect(st().past).toHaveLength(2);
    st().undo();
    expect(st().doc!.meta.title).toBe('365');
    st().undo();
    expect(st().doc).toBe(doc);
  });

  it('a step from elsewhere or an undo in between ends the joining', () => {
    loaded();
    typeIn('f#1', 'A');
    rename('other');
    typeIn('f#1', 'AB');
    expect(st().past).toHaveLength(3);
    st().undo();
    typeIn('f#1', 'ABC');
    expect(st().past).toHaveLength(3);
    expect(st().future).toEqual([]);
  });

  it('an edit that ends where it began, or refused, leaves no step and no dirty mark', () => {
    const doc = loaded();
    typeIn('f#1', 'A', '');
    st().endEdit('f#1', false);
    expect([st().doc, st().past, st().dirty]).toEqual([doc, [], false]);
    rename('kept');
    typeIn('f#2', 'x');
    st().endEdit('f#2', false);
    expect([st().doc!.meta.title, st().past.length, st().dirty]).toEqual(['kept', 1, true]);
  });

  it('changes outside an edit are steps of their own', () => {
    loaded();
    typeIn('f#1', 'A');
    rename('B');
    rename('C');
    expect(st().past).toHaveLength(3);
  });
});

describe('views', () => {
  it('a view change keeps the document; an undo step, a page switch and keepView store it', () => {
    const doc = loaded();
    st().setView({ x: 1, y: 2, w: 3, h: 4 });
    expect(st().doc).toBe(doc);
    expect(viewOf(st().doc!.pages[0])).toEqual({ x: 1, y: 2, w: 3, h: 4 });
    expect(st().past).toEqual([]);
    expect(st().dirty).toBe(false);
    st().keepView();
    expect(st().doc!.pages[0].view).toEqual({ x: 1, y: 2, w: 3, h: 4 });
    expect(st().doc!.pages[1]).toBe(doc.pages[1]);
    expect(st().doc!.pages[0].layers).toBe(doc.pages[0].layers);
    expect(st().past).toEqual([]);
    expect(st().dirty).toBe(false);
    st().setView({ x: 7, y: 2, w: 3, h: 4 });
    st().setPage(1);
    expect(st().doc!.pages[0].view.x).toBe(7);
    st().setView({ x: 9, y: 9, w: 3, h: 4 });
    expect(viewOf(st().doc!.pages[0])).toEqual({ x: 7, y: 2, w: 3, h: 4 });
    expect(viewOf(st().doc!.pages[1]).x).toBe(9);
  });

  it('refuses a non-finite view', () => {
    const doc = loaded();
    st().setView({ x: NaN, y: 0, w: 1, h: 1 });
    st().zoomTo({ x: 0, y: 0, w: Infinity, h: 1 });
    expect(st().doc).toBe(doc);
    expect(st().viewHistory).toEqual([]);
  });

  it('keeps the 30 most recent views; previousView walks back and stops', () => {
    loaded();
    for (let i = 1; i <= 31; i++) st().zoomTo({ x: i, y: 0, w: 10, h: 10 });
    expect(st().viewHistory).toHaveLength(VIEW_HISTORY_LIMIT);
    expect(st().viewHistory[0].x).toBe(1);
    st().previousView();
    expect(viewOf(st().doc!.pages[0]).x).toBe(30);
    for (let i = 0; i < 40; i++) st().previousView();
    expect(st().viewHistory).toEqual([]);
    expect(viewOf(st().doc!.pages[0]).x).toBe(1);
  });
});

describe('load and close', () => {
  it('load resets the plan state and keeps the user settings', () => {
    loaded();
    rename('A');
    const clip = [line('c1')];
    const pen = { stroke: '#dc2626', width: 1 };
    store.setState({
      clipboard: clip,
      pen,
      snap: false,
      tool: 'wall',
      activeSymbolId: 'fire',
      selection: ['e1'],
    });
    const next = planDoc('OG');
    st().load(next, null);
    const s = st();
    expect([s.doc, s.path, s.dirty, s.past, s.future, s.tool, s.activeSymbolId, s.selection]).toEqual([
      next,
      null,
      false,
      [],
      [],
      'select',
      'exit',
      [],
    ]);
    expect(s.clipboard).toBe(clip);
    expect(s.pen).toBe(pen);
    expect(s.snap).toBe(false);
  });

  it.each(['load', 'close'] as const)('lets go of the scenes of the plan before on %s', (how) => {
    loaded();
    const shown = st().doc!.pages[0];
    const scene = sceneOf(shown);
    expect(sceneOf(shown)).toBe(scene);
    if (how === 'load') st().load(planDoc('OG'), null);
    else st().close();
    expect(sceneOf(shown)).not.toBe(scene);
  });

  it('after close document actions record nothing', () => {
    loaded();
    st().close();
    expect(st().apply((d) => void d.pages.push(page('p9')))).toBe(false);
    st().undo();
    expect(st().doc).toBeNull();
    expect(st().past).toEqual([]);
  });
});
