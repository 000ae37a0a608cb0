export * from './document';
export * from './commands';
