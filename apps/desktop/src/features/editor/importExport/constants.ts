// Fixed sizes and tables of the import and export flows.

/** Sheet mm of an imported SVG symbol's longer side, the size of the built-in signs. */
export const IMPORT_SYMBOL_PAGE_MM = 8;

/** Millimetres per drawing unit, by the unit names the DXF import answers. */
export const UNIT_MM: Readonly<Record<string, number>> = {
  Millimeter: 1,
  Zentimeter: 10,
  Dezimeter: 100,
  Meter: 1000,
  Zoll: 25.4,
  Fuß: 304.8,
};

/** A drawing's longer side from a single detail up to a whole site, world mm. */
export const PLAUSIBLE_MM = { min: 500, max: 500_000 } as const;

export const MAX_RASTER_PX = 8000;
export const PT_TO_MM = 25.4 / 72;
export const DEFAULT_DPI = 200;

export type ExportFormat = 'pdf' | 'png' | 'svg' | 'dxf';
