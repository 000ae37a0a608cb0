import type { Page, PageSvg } from '@/app/types';
import { sheetSize } from '@/lib/sheet';
import type { AssetMap } from './ops';
import { sheetOps } from './sheetOps';
import { opsToSvg, svgDefs } from './svg';

export const SVG_NS = 'http://www.w3.org/2000/svg';
export const XML_DECLARATION = '<?xml version="1.0" encoding="UTF-8"?>';

/**
 * The whole page as one SVG document for export, print and phones, without the screen aids and
 * without what the drawing area's clip hides entirely.
 */
export function pageToSvg(page: Page, assets?: AssetMap): PageSvg {
  const [w, h] = sheetSize(page.setup.format, page.setup.orientation);
  const markup =
    `<svg xmlns="${SVG_NS}" width="${w}mm" height="${h}mm" viewBox="0 0 ${w} ${h}">` +
    svgDefs() +
    opsToSvg(sheetOps(page, { assets, forExport: true, cull: true })) +
    '</svg>';
  return { svg: `${XML_DECLARATION}\n${markup}`, widthMm: w, heightMm: h };
}
