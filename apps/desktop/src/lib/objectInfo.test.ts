import { describe, expect, it } from 'vitest';
import type { Entity, ObjectInfo } from '@/app/types';
import { page as pageOf } from '@/test/fixtures';
import {
  baseName,
  catalogCode,
  cleanInfo,
  countSame,
  evaluationName,
  infoWithDefaults,
  legendText,
  type InfoEntity,
} from './objectInfo';

const P = { x: 0, y: 0 };
const sign = (symbolId: string, info?: ObjectInfo): InfoEntity => ({
  type: 'symbol',
  id: symbolId,
  symbolId,
  position: P,
  size: 800,
  rotation: 0,
  ...(info ? { info } : {}),
});
const group = (name?: string, children: Entity[] = []): InfoEntity => ({
  type: 'group',
  id: 'g',
  children,
  ...(name !== undefined ? { name } : {}),
});

describe('names and codes', () => {
  it.each([
    [sign('doctor'), 'Arzt'],
    [sign('kommt-noch'), 'kommt-noch'],
    [group('  Tisch  '), 'Tisch'],
    [group('  '), 'Gruppe'],
    [group(), 'Gruppe'],
  ])('base name of %j', (e, name) => expect(baseName(e)).toBe(name));

  it.each([
    ['doctor', 'E009'],
    ['m-general', 'M001'],
    ['stairs', undefined],
    ['unknown', undefined],
  ])('catalogue code of %s', (id, code) => expect(catalogCode(id)).toBe(code));
});

describe('defaults and cleaning', () => {
  it('confirming an untouched doctor sign stores name, legend text, code and standard', () => {
    expect(cleanInfo(infoWithDefaults(sign('doctor')))).toEqual({
      description: 'Arzt',
      legendTexts: { de: 'Arzt' },
      number: 'E009',
      norm: 'DIN EN ISO 7010',
    });
  });

  it('stores only description and German legend text for a sign without code', () => {
    expect(cleanInfo(infoWithDefaults(sign('stairs')))).toEqual({
      description: 'Treppe',
      legendTexts: { de: 'Treppe' },
    });
  });

  it('keeps stored values over the defaults, a stored German legend text included', () => {
    const d = infoWithDefaults(
      sign('doctor', { number: '7', legendTexts: { de: 'Betriebsarzt', en: 'Doctor' } }),
    );
    expect(d).toMatchObject({
      number: '7',
      norm: 'DIN EN ISO 7010',
      legendTexts: { de: 'Betriebsarzt', en: 'Doctor' },
    });
  });

  it('keeps flags only where they differ from their meaning when absent, and drops blank pairs', () => {
    expect(
      cleanInfo({
        description: '  ',
        status: ' Neu ',
        legendTexts: { de: ' ', en: ' Exit ' },
        useForEvaluation: false,
        useForLegend: false,
        noMirror: true,
        noScale: false,
        extra: [
          { label: ' ', value: '' },
          { label: 'Prüfung', value: ' 2026 ' },
        ],
      }),
    ).toEqual({
      status: 'Neu',
      legendTexts: { en: 'Exit' },
      useForEvaluation: false,
      noMirror: true,
      extra: [{ label: 'Prüfung', value: ' 2026 ' }],
    });
  });

  it('gives none when nothing remains', () => {
    expect(cleanInfo({ description: ' ', useForEvaluation: true, legendTexts: {} })).toBeUndefined();
  });
});

describe('readings', () => {
  it.each([
    [{ useForLegend: true, legendTexts: { de: 'Ausgang', en: ' ' } }, ['de', 'en'], 'Ausgang'],
    [{ useForLegend: true, legendTexts: { de: 'Ausgang', en: 'Exit' } }, ['en', 'de'], 'Exit / Ausgang'],
    [{ useForLegend: true, legendTexts: { de: 'Ausgang', en: 'Exit' } }, [], 'Ausgang'],
    [{ legendTexts: { de: 'Ausgang' } }, ['de'], undefined],
    [{ useForLegend: true, legendTexts: { fr: 'Sortie' } }, ['de'], undefined],
  ])('legend text of %j for %j', (info, langs, expected) => expect(legendText(info, langs)).toBe(expected));

  it.each([
    [sign('doctor', { description: ' Betriebsarzt ' }), 'Betriebsarzt'],
    [sign('doctor', { description: 'Betriebsarzt', useForEvaluation: false }), 'Arzt'],
    [sign('doctor', { description: '  ' }), 'Arzt'],
  ])('evaluation name', (e, name) => expect(evaluationName(e)).toBe(name));

  it('counts a sign on every layer, hidden ones and groups included', () => {
    const p = pageOf('p', [sign('exit'), group('G', [sign('exit')])]);
    const withHidden = {
      ...p,
      layers: [...p.layers, { id: 'h', name: 'h', visible: false, locked: false, entities: [sign('exit')] }],
    };
    expect(countSame(withHidden, sign('exit'))).toBe(3);
    expect(countSame(withHidden, group())).toBe(1);
    expect(countSame(withHidden, group('G'))).toBe(1);
    expect(countSame(withHidden, sign('aed'))).toBe(1);
  });
});
