import { describe, expect, it } from 'vitest';
import { line, page } from '@/test/fixtures';
import { current, layer, open, pageWith, st } from '@/test/storeFixtures';
import { selectPage, tracePageOf } from './queries';

const names = () => st().doc!.pages.map((p) => p.name);

describe('switching pages', () => {
  it('resets selection, active layer and view history, also on the same page', () => {
    open();
    st().select('e1');
    st().setActiveLayer('p1-l1');
    st().zoomTo({ x: 1, y: 1, w: 5, h: 5 });
    st().setPage(0);
    expect(st()).toMatchObject({ selection: [], activeLayerId: null, viewHistory: [] });
  });

  it.each([-1, 2, 0.5])('ignores the index %s', (i) => {
    open();
    st().select('e1');
    st().setPage(i);
    expect(st().selection).toEqual(['e1']);
  });
});

describe('adding, inserting and copying pages', () => {
  it('adds an empty page after the active one that traces it', () => {
    const src = pageWith('p2', [layer('a', 'Grundriss', [line('e1')], { locked: true, visible: false })]);
    open([page('p1'), src]);
    st().setPage(1);
    st().addPage();
    const added = current();
    expect(st().pageIndex).toBe(2);
    expect(added.name).toBe('Seite 3');
    expect(added.id).not.toBe('p2');
    expect(added.layers).toEqual([
      { id: added.layers[0].id, name: 'Grundriss', visible: true, locked: false, entities: [] },
    ]);
    expect(added.layers[0].id).not.toBe('a');
    expect(added.trace).toEqual({ pageId: 'p2', opacity: 0.35, snap: true });
    expect(tracePageOf(st().doc, added)?.id).toBe('p2');
  });

  it('inserts pages after the active page and switches to the first', () => {
    open([page('p1'), page('p2')]);
    st().insertPages([page('n1'), page('n2')]);
    expect(st().doc!.pages.map((p) => p.id)).toEqual(['p1', 'n1', 'n2', 'p2']);
    expect(selectPage(st())?.id).toBe('n1');
  });

  it('names copies with a free number and gives entities new ids', () => {
    const src = pageWith('p1', [layer('a', 'A', [line('e1')], { locked: true })]);
    open([src, { ...page('p2'), name: 'Seite p1 (Kopie)' }]);
    st().duplicatePage(0);
    expect(names()).toEqual(['Seite p1', 'Seite p1 (Kopie 2)', 'Seite p1 (Kopie)']);
    const copy = current();
    expect(copy.layers[0]).toMatchObject({ name: 'A', locked: true, visible: true });
    expect(copy.layers[0].entities[0].id).not.toBe('e1');
  });
});

describe('removing and moving pages', () => {
  it('never removes the only page', () => {
    open([page('p1')]);
    st().removePage(0);
    expect(st().past).toHaveLength(0);
  });

  it('ends traces of the removed page', () => {
    open([page('p1'), { ...page('p2'), trace: { pageId: 'p1', opacity: 0.5, snap: true } }]);
    st().removePage(0);
    expect(st().doc!.pages[0].trace).toBeNull();
  });

  it('keeps the index number when removing a page before the active one', () => {
    open([page('a'), page('b'), page('c'), page('d')]);
    st().setPage(2);
    st().removePage(0);
    expect(current().id).toBe('d');
  });

  it('moves the first page to the end and keeps it active', () => {
    open([page('a'), page('b'), page('c')]);
    st().select('x');
    st().movePage(0, 99);
    expect(st().doc!.pages.map((p) => p.id)).toEqual(['b', 'c', 'a']);
    expect(current().id).toBe('a');
    expect(st().selection).toEqual(['x']);
  });

  it('renames with the trimmed name only', () => {
    open();
    st().renamePage(0, '  ');
    st().renamePage(5, 'X');
    expect(st().past).toHaveLength(0);
    st().renamePage(0, ' EG ');
    expect(names()[0]).toBe('EG');
  });
});

describe('trace and guides', () => {
  it.each([
    ['the page itself', { pageId: 'p1', opacity: 0.5, snap: true }, null],
    ['an unknown page', { pageId: 'zz', opacity: 0.5, snap: true }, null],
    ['opacity 0', { pageId: 'p2', opacity: 0, snap: false }, { pageId: 'p2', opacity: 0.05, snap: false }],
    ['opacity 2', { pageId: 'p2', opacity: 2, snap: true }, { pageId: 'p2', opacity: 1, snap: true }],
  ])('trace of %s', (_, trace, expected) => {
    open();
    st().setTrace(trace);
    expect(current().trace).toEqual(expected);
  });

  it('shows hidden guides when one is added; clearing nothing records nothing', () => {
    open();
    st().clearGuides();
    expect(st().past).toHaveLength(0);
    st().toggleGuides();
    st().addGuide({ id: 'g1', point: { x: 0, y: 0 }, angle: 0 });
    expect(st().showGuides).toBe(true);
    st().removeGuide('none');
    expect(st().past).toHaveLength(2);
    st().clearGuides();
    expect(current().guides).toBeUndefined();
  });
});
