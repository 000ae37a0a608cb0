export * from './constants';
export * from './ioFlows';
export * from './pageRange';
export * from './PagePicker';
export * from './pdfPages';
