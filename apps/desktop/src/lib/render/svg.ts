// Draw operations written as SVG markup: attribute names in their SVG form, values and texts escaped
// for XML, numbers as the shortest text that reads back to the same value.

import { createElement, Fragment, isValidElement, type ReactNode } from 'react';
import type { Entity, Point } from '@/app/types';
import { boundsOfEntity, meets } from './bounds';
import { SignDrawing, signTransform } from '@/lib/symbols/SymbolGlyph';
import {
  layerContent,
  MARKER_BOX,
  MARKER_HEAD,
  MARKER_REF,
  MARKERS,
  ROUTE_COLOR,
  type Op,
  type Style,
  type Turn,
} from './ops';
import { xmlText } from './safety';

const ESCAPES: Record<string, string> = {
  '&': '&amp;',
  '<': '&lt;',
  '>': '&gt;',
  '"': '&quot;',
  "'": '&#x27;',
};
const SPECIAL = /["&'<>]/;
const SPECIALS = /["&'<>]/g;

export function escapeXml(s: string): string {
  return SPECIAL.test(s) ? s.replace(SPECIALS, (c) => ESCAPES[c]) : s;
}

/** Attribute names written as they stand; every other camelCase name is written with hyphens. */
const AS_IS = new Set(['viewBox', 'preserveAspectRatio', 'refX', 'refY', 'markerWidth', 'markerHeight']);
const names = new Map<string, string>();

function svgName(name: string): string {
  let n = names.get(name);
  if (n === undefined) {
    n = AS_IS.has(name) ? name : name.replace(/[A-Z]/g, (c) => `-${c.toLowerCase()}`);
    names.set(name, n);
  }
  return n;
}

const attr = (name: string, v: string | number): string => ` ${name}="${escapeXml(String(v))}"`;

function attrs(st: Style): string {
  let s = '';
  for (const k in st) {
    const v = st[k];
    if (v !== undefined && v !== null) s += attr(svgName(k), v);
  }
  return s;
}

const turn = (t: Turn | undefined): string => (t ? attr('transform', `rotate(${t.deg} ${t.x} ${t.y})`) : '');

function points(pts: readonly Point[]): string {
  let s = '';
  for (let i = 0; i < pts.length; i++) s += (i === 0 ? '' : ' ') + `${pts[i].x},${pts[i].y}`;
  return s;
}

function ring(r: readonly Point[]): string {
  let s = '';
  for (let i = 0; i < r.length; i++) s += `${i === 0 ? 'M' : ' L'}${r[i].x},${r[i].y}`;
  return s + ' Z';
}

/** The markup of both arrowheads, once in every picture that uses them. */
export function svgDefs(): string {
  const head = `<path d="${MARKER_HEAD}" fill="${ROUTE_COLOR}"></path>`;
  let s = '<defs>';
  for (const [id, m] of Object.entries(MARKERS))
    s +=
      `<marker id="${id}" viewBox="0 0 ${MARKER_BOX} ${MARKER_BOX}" refX="${MARKER_REF}" refY="${MARKER_REF}"` +
      ` markerWidth="${m.size}" markerHeight="${m.size}" orient="${m.orient}">${head}</marker>`;
  return s + '</defs>';
}

/**
 * Elements of the sign drawings written as markup, as a static rendering of them gives it: element
 * functions called with their props, fragments flattened, attributes in their SVG names, values and
 * texts escaped, handlers and empty values left out.
 */
export function elementMarkup(node: ReactNode, depth = 0): string {
  if (node === null || node === undefined || typeof node === 'boolean') return '';
  if (typeof node === 'string' || typeof node === 'number') return escapeXml(String(node));
  if (depth > 64) return '';
  if (Array.isArray(node)) {
    let s = '';
    for (const child of node) s += elementMarkup(child as ReactNode, depth + 1);
    return s;
  }
  if (!isValidElement(node)) return '';
  const props = node.props as Record<string, unknown> & { children?: ReactNode };
  const type = node.type;
  if (type === Fragment) return elementMarkup(props.children, depth + 1);
  if (typeof type === 'function') return elementMarkup((type as (p: unknown) => ReactNode)(props), depth + 1);
  if (typeof type !== 'string') return '';
  let s = `<${type}`;
  for (const k in props) {
    const v = props[k];
    if (k === 'children' || v === undefined || v === null || typeof v === 'boolean') continue;
    if (typeof v !== 'string' && typeof v !== 'number') continue;
    s += attr(k === 'className' ? 'class' : svgName(k), v);
  }
  return `${s}>${elementMarkup(props.children, depth + 1)}</${type}>`;
}

const signInner = new Map<string, string>();

/** A catalogue sign's drawing in its unit square, as markup. */
export function signMarkup(id: string): string {
  let s = signInner.get(id);
  if (s === undefined) {
    s = elementMarkup(createElement(SignDrawing, { id }));
    if (signInner.size > 4096) signInner.clear();
    signInner.set(id, s);
  }
  return s;
}

/**
 * The paths of merged lines are cut before they grow beyond this many characters of path data: the
 * XML reader of common SVG programs gives up on large files with much longer attributes ("Huge input
 * lookup"), where it reads a 100 MB drawing of paths this long.
 */
export const MAX_PATH_DATA = 1 << 16;

function write(op: Op, out: string[]): void {
  switch (op.k) {
    case 'poly': {
      const tag = op.closed ? 'polygon' : 'polyline';
      out.push(`<${tag} points="${escapeXml(points(op.pts))}"${attrs(op.st)}></${tag}>`);
      return;
    }
    case 'rings':
      out.push(`<path d="${escapeXml(op.rings.map(ring).join(' '))}"${attrs(op.st)}></path>`);
      return;
    case 'lines': {
      // A very long pen's path is split (see MAX_PATH_DATA).
      const st = attrs(op.st);
      let d = '';
      for (const l of op.lines) {
        const p = l.points;
        let piece = 'M' + p[0].x + ' ' + p[0].y;
        for (let i = 1; i < p.length; i++) piece += 'L' + p[i].x + ' ' + p[i].y;
        if (l.closed) piece += 'Z';
        if (d.length > 0 && d.length + piece.length > MAX_PATH_DATA) {
          out.push(`<path d="${escapeXml(d)}"${st}></path>`);
          d = '';
        }
        d += piece;
      }
      out.push(`<path d="${escapeXml(d)}"${st}></path>`);
      return;
    }
    case 'ellipse':
      out.push(
        `<ellipse${attr('cx', op.cx)}${attr('cy', op.cy)}${attr('rx', op.rx)}${attr('ry', op.ry)}${turn(op.turn)}${attrs(op.st)}></ellipse>`,
      );
      return;
    case 'rect':
      out.push(
        `<rect${attr('x', op.x)}${attr('y', op.y)}${attr('width', op.w)}${attr('height', op.h)}${attrs(op.st)}></rect>`,
      );
      return;
    case 'seg':
      out.push(
        `<line${attr('x1', op.x1)}${attr('y1', op.y1)}${attr('x2', op.x2)}${attr('y2', op.y2)}${attrs(op.st)}></line>`,
      );
      return;
    case 'text': {
      let body = '';
      if (op.spans)
        for (const s of op.spans)
          body += `<tspan${attr('x', op.x)}${attr('dy', s.dy)}>${escapeXml(s.text)}</tspan>`;
      else body = escapeXml(op.text);
      out.push(`<text${attr('x', op.x)}${attr('y', op.y)}${attrs(op.st)}${turn(op.turn)}>${body}</text>`);
      return;
    }
    case 'image':
      out.push(
        `<image${attr('href', op.href)}${attr('x', op.x)}${attr('y', op.y)}${attr('width', op.w)}${attr('height', op.h)}` +
          `${attr('preserveAspectRatio', op.fit)}${op.opacity !== undefined ? attr('opacity', op.opacity) : ''}></image>`,
      );
      return;
    case 'sign':
      out.push(
        `<g${attr('transform', signTransform(op.x, op.y, op.size, op.rotation))}>${signMarkup(op.id)}</g>`,
      );
      return;
    case 'group':
      out.push(`<g${attrs(op.a)}>`);
      for (const o of op.ops) write(o, out);
      out.push('</g>');
      return;
    case 'clip':
      out.push(
        `<clipPath${attr('id', op.id)}><rect${attr('x', op.x)}${attr('y', op.y)}${attr('width', op.w)}${attr('height', op.h)}></rect></clipPath>`,
      );
      return;
    case 'grey':
      out.push(
        `<filter${attr('id', op.id)}><feColorMatrix type="saturate" values="0"></feColorMatrix></filter>`,
      );
      return;
    case 'layer': {
      out.push(`<g${attr('data-layer', xmlText(op.layer.name))}>`);
      const within = op.within;
      const keep = within
        ? (e: Entity) => {
            const b = boundsOfEntity(e, op.ratio, op.mm, op.assets);
            return b.w >= 0 && meets(b, within);
          }
        : undefined;
      for (const o of layerContent(op, keep)) write(o, out);
      out.push('</g>');
      return;
    }
  }
}

/** The markup of a list of operations. */
export function opsToSvg(ops: readonly Op[]): string {
  const out: string[] = [];
  for (const o of ops) write(o, out);
  return out.join('');
}
