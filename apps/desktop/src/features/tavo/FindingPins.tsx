import { useDocumentStore } from '@/app/store/documentStore';
import { STATUS_COLOR } from './findings';
import { useTavo } from '@/features/companion/useTavo';

export interface FindingPinsProps {
  pageId: string;
  /** Pin radius in sheet mm; the canvas keeps it steady on screen while zooming. */
  r: number;
}

/** The canvas's radius: the larger of 1.2 and the visible sheet width ÷ 140. */
export function pinRadius(visibleWidthMm: number): number {
  return Math.max(1.2, visibleWidthMm / 140);
}

/** Numbered pins of one page in sheet millimetres; on screen only, never in exports. */
export function FindingPins({ pageId, r }: FindingPinsProps) {
  const findings = useDocumentStore((s) => s.doc?.findings);
  const show = useTavo((s) => s.showPins);
  if (!show || !findings?.length) return null;
  return (
    <g className="finding-pins">
      {findings
        .filter((f) => f.pageId === pageId)
        .map((f) => (
          <g key={f.id} data-finding={f.id}>
            <title>{`Befund ${f.number}: ${f.title}`}</title>
            <circle
              cx={f.x}
              cy={f.y}
              r={r}
              fill={STATUS_COLOR[f.status]}
              stroke="#fff"
              strokeWidth={0.18 * r}
            />
            <text
              x={f.x}
              y={f.y + 0.36 * r}
              fontSize={1.05 * r}
              fontWeight="bold"
              fill="#fff"
              textAnchor="middle"
              fontFamily="Segoe UI, sans-serif"
            >
              {f.number}
            </text>
          </g>
        ))}
    </g>
  );
}
