export * from './catalog';
export { SymbolGlyph, type SymbolGlyphProps } from './SymbolGlyph';
