// Findings in the editor: pins on the canvas, the findings list and the defect report.

export { FindingsDialog, type FindingsDialogProps } from './FindingsDialog';
export { FindingPins, pinRadius, type FindingPinsProps } from './FindingPins';
export { buildFindingsReport, exportFindingsReport, esc, wrap, type ReportOptions } from './report';
export { STATUS_COLOR, STATUS_LABEL, STATUS_ORDER } from './findings';
export { deleteFinding, setWalk, updateFinding, type FindingPatch } from './findingEdits';
