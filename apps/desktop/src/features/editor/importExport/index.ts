export * from './constants';
export * from './ioFlows';
export * from './pageRange';
export * from './PagePicker';
export * from './pdfPages';
export * from './busy';
export { BusyHost } from './BusyHost';
