export * from './safety';
export * from './pen';
export * from './shapes';
export * from './sheet';
export * from './pageToSvg';
