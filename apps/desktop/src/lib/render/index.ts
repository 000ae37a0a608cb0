export * from './safety';
export * from './pen';
export * from './ops';
export * from './sheetOps';
export * from './svg';
export * from './elements';
export * from './pageToSvg';
