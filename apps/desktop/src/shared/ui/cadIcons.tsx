// One line drawing per drawing tool, on a 20-unit square, stroked in the current text colour. The few
// colours inside follow fixed roles so that a tool's icon matches what the tool draws.

import type { ReactNode, SVGProps } from 'react';

export interface IconProps extends SVGProps<SVGSVGElement> {
  size?: number;
}

const GREEN = '#16a34a';
const GREEN_FILL = '#86efac';
const ORANGE = '#ea580c';
const RED = '#dc2626';
// Dimension blue as the sheet draws it; the dark design lightens it so it stays visible on dark bars.
const DIM = { stroke: 'var(--cad-dim, #1e3a8a)' };
const MAGENTA = '#c026d3';
const MAGENTA_FILL = '#f5d0fe';
const MAGENTA_TEXT = '#86198f';
const CYAN = '#06b6d4';
const GUIDE_DASH = '2.2 1.4';

function icon(name: string, body: ReactNode) {
  function Icon({ size = 18, ...rest }: IconProps) {
    return (
      <svg
        viewBox="0 0 20 20"
        width={size}
        height={size}
        fill="none"
        stroke="currentColor"
        strokeWidth={1.4}
        strokeLinecap="round"
        strokeLinejoin="round"
        aria-hidden="true"
        {...rest}
      >
        {body}
      </svg>
    );
  }
  Icon.displayName = name;
  return Icon;
}

/** The 45° tick that marks a measured point. */
const tick = (x: number, y: number) => (
  <line x1={x - 1.6} y1={y + 1.6} x2={x + 1.6} y2={y - 1.6} style={DIM} />
);

const label = (x: number, y: number, text: string, fill = 'currentColor', size = 6) => (
  <text x={x} y={y} fontSize={size} fill={fill} stroke="none" textAnchor="middle" fontFamily="sans-serif">
    {text}
  </text>
);

const marker = (x: number, y: number) => <circle cx={x} cy={y} r={1.4} fill={ORANGE} stroke={ORANGE} />;

// Drawing and construction

export const WallIcon = icon(
  'WallIcon',
  <>
    <path d="M3 15V5h14" />
    <path d="M6 15V8h11" />
    <path d="M3 15h3" />
  </>,
);

export const EscapeRouteIcon = icon(
  'EscapeRouteIcon',
  <>
    <path d="M3 15h9V6" stroke={GREEN} />
    <path d="M9 9l3-3 3 3" stroke={GREEN} />
  </>,
);

export const AreaIcon = icon('AreaIcon', <path d="M4 5h12l-2 10H5z" stroke={GREEN} fill={GREEN_FILL} />);

export const LineIcon = icon('LineIcon', <path d="M4 16L16 4" />);

export const PolylineIcon = icon('PolylineIcon', <path d="M3 15l4-8 5 5 5-8" />);

export const ArcIcon = icon('ArcIcon', <path d="M4 15a8 8 0 0 1 12 0" />);

export const EllipseIcon = icon('EllipseIcon', <ellipse cx="10" cy="10" rx="7" ry="4.5" />);

export const DoorIcon = icon(
  'DoorIcon',
  <>
    <path d="M3 16h3M14 16h3" />
    <path d="M6 16V6" />
    <path d="M6 6a10 10 0 0 1 8 10" strokeDasharray="1.5 1.5" />
  </>,
);

export const DoubleDoorIcon = icon(
  'DoubleDoorIcon',
  <>
    <path d="M2 16h2M16 16h2" />
    <path d="M4 16V10M16 16V10" />
    <path d="M4 10a6 6 0 0 1 6 6M16 10a6 6 0 0 0-6 6" strokeDasharray="1.5 1.5" />
  </>,
);

export const WindowIcon = icon(
  'WindowIcon',
  <>
    <path d="M2 8h3M15 8h3M2 12h3M15 12h3" />
    <rect x="5" y="8" width="10" height="4" />
    <path d="M5 10h10" />
  </>,
);

export const PassageIcon = icon(
  'PassageIcon',
  <>
    <path d="M2 7h5M13 7h5M2 13h5M13 13h5" />
    <path d="M7 7v6M13 7v6" strokeDasharray="1.5 1.5" />
  </>,
);

export const StairIcon = icon(
  'StairIcon',
  <>
    <rect x="4" y="3" width="12" height="14" />
    <path d="M4 6.5h12M4 10h12M4 13.5h12" />
    <path d="M10 15V5l-2 2M10 5l2 2" />
  </>,
);

export const RampIcon = icon(
  'RampIcon',
  <>
    <rect x="4" y="3" width="12" height="14" />
    <path d="M10 15V5l-2 2M10 5l2 2" />
  </>,
);

export const ScaleBarIcon = icon(
  'ScaleBarIcon',
  <>
    <rect x="2" y="9" width="16" height="3" />
    <path d="M6 9v3M10 9v3M14 9v3" />
    <rect x="6" y="9" width="4" height="3" fill="currentColor" />
    <rect x="14" y="9" width="4" height="3" fill="currentColor" />
  </>,
);

export const FireGridIcon = icon(
  'FireGridIcon',
  <>
    <rect x="5" y="5" width="12" height="12" stroke={RED} />
    <path d="M11 5v12M5 11h12" stroke={RED} />
    {label(8, 4, 'A', RED, 4.5)}
    {label(2.5, 9.5, '1', RED, 4.5)}
  </>,
);

export const NorthIcon = icon(
  'NorthIcon',
  <>
    <path d="M10 3l4 13-4-3-4 3z" />
    <path d="M10 3v10" />
  </>,
);

export const CalibrateIcon = icon(
  'CalibrateIcon',
  <>
    <path d="M3 14h14" />
    <path d="M3 11v6M17 11v6" />
    <path d="M6 7h8M6 7l2-2M6 7l2 2M14 7l-2-2M14 7l-2 2" />
  </>,
);

// Snapping

export const SnapEndIcon = icon(
  'SnapEndIcon',
  <>
    <path d="M3 16L14 5" />
    <rect x="12" y="3" width="4" height="4" stroke={ORANGE} />
  </>,
);

export const SnapMidIcon = icon(
  'SnapMidIcon',
  <>
    <path d="M3 15h14" />
    <path d="M10 10l3 5h-6z" stroke={ORANGE} />
  </>,
);

export const SnapIntersectionIcon = icon(
  'SnapIntersectionIcon',
  <>
    <path d="M3 3l14 14M17 3L3 17" />
    <path d="M8 8l4 4M12 8l-4 4" stroke={ORANGE} strokeWidth={2} />
  </>,
);

export const SnapPerpIcon = icon(
  'SnapPerpIcon',
  <>
    <path d="M3 16h14M10 16V4" />
    <path d="M10 12h4v4" stroke={ORANGE} />
  </>,
);

export const SnapCenterIcon = icon(
  'SnapCenterIcon',
  <>
    <circle cx="10" cy="10" r="7" />
    {marker(10, 10)}
  </>,
);

export const SnapQuadrantIcon = icon(
  'SnapQuadrantIcon',
  <>
    <circle cx="10" cy="11" r="6" />
    <path d="M10 2l3 3-3 3-3-3z" stroke={ORANGE} />
  </>,
);

export const SnapInsertIcon = icon(
  'SnapInsertIcon',
  <>
    <rect x="5" y="5" width="10" height="10" rx="1" />
    <path d="M2 2h4v4H2z" stroke={ORANGE} />
  </>,
);

export const SnapGridIcon = icon(
  'SnapGridIcon',
  <>
    <path d="M3 7h14M3 13h14M7 3v14M13 3v14" strokeDasharray="1 1.5" />
    {marker(13, 7)}
  </>,
);

// Dimensioning and measuring

export const DimAlignedIcon = icon(
  'DimAlignedIcon',
  <>
    <path d="M4 14L14 4" style={DIM} />
    {tick(4, 14)}
    {tick(14, 4)}
  </>,
);

export const DimHorizontalIcon = icon(
  'DimHorizontalIcon',
  <>
    <path d="M3 10h14M3 6v8M17 6v8" style={DIM} />
    {tick(3, 10)}
    {tick(17, 10)}
  </>,
);

export const DimVerticalIcon = icon(
  'DimVerticalIcon',
  <>
    <path d="M10 3v14M6 3h8M6 17h8" style={DIM} />
    {tick(10, 3)}
    {tick(10, 17)}
  </>,
);

export const DimChainIcon = icon(
  'DimChainIcon',
  <>
    <path d="M2 10h16M2 7v6M8 7v6M18 7v6" style={DIM} />
    {tick(2, 10)}
    {tick(8, 10)}
    {tick(18, 10)}
  </>,
);

export const DimAngleIcon = icon(
  'DimAngleIcon',
  <>
    <path d="M3 16h14M3 16L13 5" />
    <path d="M11 16a8 8 0 0 0-2.4-5.7" style={DIM} />
  </>,
);

export const MeasureAreaIcon = icon(
  'MeasureAreaIcon',
  <>
    <path d="M3 4h14v12H3z" stroke={MAGENTA} fill={MAGENTA_FILL} strokeDasharray="2 1.4" />
    {label(10, 12.5, 'm²', MAGENTA_TEXT, 6)}
  </>,
);

// Furnishing and marking

export const ChairIcon = icon(
  'ChairIcon',
  <>
    <rect x="6" y="8" width="8" height="8" rx="1" />
    <path d="M6 6h8" />
  </>,
);

export const SeatingRowsIcon = icon(
  'SeatingRowsIcon',
  <>
    <path d="M3 5h3M8.5 5h3M14 5h3M3 10h3M8.5 10h3M14 10h3M3 15h3M8.5 15h3M14 15h3" strokeWidth={2.2} />
  </>,
);

export const SeatingRoundIcon = icon(
  'SeatingRoundIcon',
  <>
    <circle cx="10" cy="10" r="4" />
    <path d="M10 2.5v1.5M10 16v1.5M2.5 10H4M16 10h1.5M4.7 4.7l1 1M14.3 14.3l1 1M4.7 15.3l1-1M14.3 5.7l1-1" />
  </>,
);

export const CloudIcon = icon(
  'CloudIcon',
  <path
    d="M5 14a2 2 0 0 1 0-4 2.5 2.5 0 0 1 3.5-3 2.5 2.5 0 0 1 4.5 0 2.5 2.5 0 0 1 2 4 2 2 0 0 1-1 3z"
    stroke={RED}
  />,
);

export const CalloutIcon = icon(
  'CalloutIcon',
  <>
    <rect x="8" y="3" width="9" height="6" rx="1" />
    <path d="M8 8L3 16" />
    <circle cx="3" cy="16" r="1" fill="currentColor" />
  </>,
);

export const NumberingIcon = icon(
  'NumberingIcon',
  <>
    <circle cx="6" cy="7" r="3.5" />
    <circle cx="14" cy="13" r="3.5" />
    {label(6, 9, '1', 'currentColor', 5)}
    {label(14, 15, '2', 'currentColor', 5)}
  </>,
);

export const CustomSymbolIcon = icon(
  'CustomSymbolIcon',
  <>
    <rect x="3" y="3" width="14" height="14" rx="2" />
    <path d="M10 6v8M6 10h8" />
  </>,
);

// Modifying

export const SplitIcon = icon(
  'SplitIcon',
  <>
    <path d="M3 10h5.5M11.5 10H17" />
    <path d="M10 5v10" stroke={ORANGE} strokeDasharray="1.5 1.5" />
  </>,
);

export const TrimIcon = icon(
  'TrimIcon',
  <>
    <path d="M12 3v14" />
    <path d="M3 10h9" />
    <path d="M12 10h5" stroke={RED} strokeDasharray="1.5 1.5" />
  </>,
);

export const ExtendIcon = icon(
  'ExtendIcon',
  <>
    <path d="M16 3v14" />
    <path d="M3 10h7" />
    <path d="M10 10h6" stroke={GREEN} strokeDasharray="1.5 1.5" />
  </>,
);

export const CornerIcon = icon(
  'CornerIcon',
  <>
    <path d="M4 16V8M8 4h8" />
    <path d="M4 8V4h4" stroke={ORANGE} />
  </>,
);

export const AngleSnapIcon = icon(
  'AngleSnapIcon',
  <>
    <path d="M3 16h14M3 16l11-9" />
    <path d="M9 16a6 6 0 0 0-1.4-3.8" stroke={ORANGE} />
    {label(14, 13.5, '15', ORANGE, 5)}
  </>,
);

export const FilletIcon = icon(
  'FilletIcon',
  <>
    <path d="M4 17V10M10 4h7" />
    <path d="M4 10a6 6 0 0 1 6-6" stroke={ORANGE} />
  </>,
);

export const ChamferIcon = icon(
  'ChamferIcon',
  <>
    <path d="M4 17V10M10 4h7" />
    <path d="M4 10l6-6" stroke={ORANGE} />
  </>,
);

// Guides

export const GuideHIcon = icon(
  'GuideHIcon',
  <path d="M2 10h16" stroke={CYAN} strokeDasharray={GUIDE_DASH} />,
);

export const GuideVIcon = icon(
  'GuideVIcon',
  <path d="M10 2v16" stroke={CYAN} strokeDasharray={GUIDE_DASH} />,
);

export const GuideIcon = icon(
  'GuideIcon',
  <path d="M3 17L17 3" stroke={CYAN} strokeDasharray={GUIDE_DASH} />,
);

export const GuideDeleteIcon = icon(
  'GuideDeleteIcon',
  <>
    <path d="M2 8h16" stroke={CYAN} strokeDasharray={GUIDE_DASH} />
    <path d="M11 11l5 5M16 11l-5 5" stroke={RED} />
  </>,
);
