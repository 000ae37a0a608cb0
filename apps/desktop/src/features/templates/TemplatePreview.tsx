// A title block and its legend drawn to scale on one of the preview sheets, with the sheets it fits on.

import { useId, useState } from 'react';
import type { Template } from '@/app/types';
import { placeTitleBlock, sheetArea, SHEETS } from '@/lib/titleBlockLayout';

const FONT = 'Segoe UI, sans-serif';

export function TemplatePreview({ template }: { template: Template }) {
  const id = useId();
  const [index, setIndex] = useState(2);
  const sheet = SHEETS[index];
  const area = sheetArea(sheet.format, sheet.orientation, 10);
  const p = placeTitleBlock(template, area);
  const fits = SHEETS.map((s) => placeTitleBlock(template, sheetArea(s.format, s.orientation, 10)) !== null);
  const W = area.w + 20;
  const H = area.h + 20;
  const tb = template.titleBlock;
  return (
    <div className="template-preview">
      <div className="field">
        <label className="field-label" htmlFor={`${id}-sheet`}>
          Vorschau-Blatt
        </label>
        <select
          id={`${id}-sheet`}
          className="input"
          value={index}
          onChange={(e) => setIndex(Number(e.target.value))}
        >
          {SHEETS.map((s, i) => (
            <option key={s.label} value={i}>
              {s.label}
            </option>
          ))}
        </select>
      </div>
      <svg
        className="preview-sheet"
        viewBox={`0 0 ${W} ${H}`}
        role="img"
        aria-label={`Vorschau auf ${sheet.label}`}
        fontFamily={FONT}
      >
        <rect x={0} y={0} width={W} height={H} fill="#fff" stroke="#94a3b8" strokeWidth={0.5} />
        <rect
          x={area.x}
          y={area.y}
          width={Math.max(0, area.w)}
          height={Math.max(0, area.h)}
          fill="none"
          stroke="#cbd5e1"
          strokeWidth={0.4}
          strokeDasharray="3 2"
        />
        {p ? (
          <>
            {p.legendRect && (
              <g>
                <rect
                  x={p.legendRect.x}
                  y={p.legendRect.y}
                  width={p.legendRect.w}
                  height={p.legendRect.h}
                  fill="#dcfce7"
                  stroke="#16a34a"
                  strokeWidth={0.3}
                />
                <text
                  x={p.legendRect.x + 2}
                  y={p.legendRect.y + 5}
                  fontSize={3.2}
                  fontWeight={600}
                  fill="#166534"
                >
                  Legende
                </text>
              </g>
            )}
            <rect
              x={p.rect.x}
              y={p.rect.y}
              width={p.rect.w}
              height={p.rect.h}
              fill="#fff"
              stroke="#1e293b"
              strokeWidth={0.4}
            />
            <rect
              x={p.logoRect.x}
              y={p.logoRect.y}
              width={p.logoRect.w}
              height={p.logoRect.h}
              fill="#e2e8f0"
              stroke="#1e293b"
              strokeWidth={0.3}
            />
            <text
              x={p.logoRect.x + p.logoRect.w / 2}
              y={p.logoRect.y + p.logoRect.h / 2}
              fontSize={3}
              textAnchor="middle"
              dominantBaseline="middle"
              fill="#64748b"
            >
              LOGO
            </text>
            <rect
              x={p.titleRect.x}
              y={p.titleRect.y}
              width={p.titleRect.w}
              height={p.titleRect.h}
              fill="none"
              stroke="#1e293b"
              strokeWidth={0.3}
            />
            <text
              x={p.titleRect.x + 2}
              y={p.titleRect.y + p.titleRect.h / 2 + 0.35 * tb.titleFontSize}
              fontSize={tb.titleFontSize}
              fontWeight={700}
              fill="#0f172a"
            >
              {template.defaultTitle || 'Titel'}
            </text>
            {p.fieldRects.map(({ field, rect }, i) => (
              <g key={i}>
                <rect
                  x={rect.x}
                  y={rect.y}
                  width={rect.w}
                  height={rect.h}
                  fill="none"
                  stroke="#1e293b"
                  strokeWidth={0.2}
                />
                <text
                  x={rect.x + 1.2}
                  y={rect.y + Math.min(0.45 * rect.h, 1.2 * tb.fontSize)}
                  fontSize={Math.min(0.75 * tb.fontSize, 0.4 * rect.h)}
                  fill="#64748b"
                >
                  {field.label}
                </text>
              </g>
            ))}
          </>
        ) : (
          <text x={W / 2} y={H / 2} fontSize={Math.max(6, W / 30)} textAnchor="middle" fill="#dc2626">
            {`Passt nicht auf ${sheet.label}`}
          </text>
        )}
      </svg>
      <div className="fits-list">
        <span className="field-label">Passt auf</span>
        <ul>
          {SHEETS.map((s, i) => (
            <li key={s.label} className={fits[i] ? 'fits-yes' : 'fits-no'}>
              {`${fits[i] ? '✓' : '✗'} ${s.label}`}
            </li>
          ))}
        </ul>
      </div>
      <p className="field-hint">
        Das Schriftfeld sitzt unten rechts im Zeichenbereich und wird auf schmalen Blättern auf deren Breite
        verkleinert; die Legende steht darüber.
      </p>
    </div>
  );
}
