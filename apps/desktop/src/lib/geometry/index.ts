// The geometry kernel: pure functions over immutable entities, in world millimetres with y pointing down.

export * from './basics';
export * from './counts';
export * from './numberFormat';
export * from './transform';
export * from './entityGeometry';
export * from './snap';
export * from './guides';
export * from './measure';
export * from './rulerTicks';
export * from './fach';
export * from './offset';
export * from './booleans';
export * from './modify';
export * from './duplicates';
