import { memo } from 'react';
import { useDocumentStore } from '@/app/store/documentStore';
import { NorthIcon } from '@/shared/ui/cadIcons';
import { showDecimal } from '@/shared/ui/DecimalInput';
import { LiveField } from '@/shared/ui/LiveField';
import { FURNITURE_BY_ID } from '@/lib/furniture';
import { optionFields } from './optionFields';
import { TOOL_GROUPS } from './toolDefs';
import { toolHint, toolLabel } from './toolTable';

export interface ToolPaletteProps {
  unit: string;
  mmPerUnit: number;
  withOptions?: boolean;
}

export function ToolPalette({ unit, mmPerUnit, withOptions = true }: ToolPaletteProps) {
  return (
    <div className="ws-palette">
      <ToolGroups />
      {withOptions && (
        <div className="ws-palette-options">
          <ToolOptions unit={unit} mmPerUnit={mmPerUnit} />
        </div>
      )}
    </div>
  );
}

export const ToolGroups = memo(function ToolGroups() {
  const tool = useDocumentStore((s) => s.tool);
  const activeSymbolId = useDocumentStore((s) => s.activeSymbolId);
  const { setTool, setActiveSymbol } = useDocumentStore.getState();
  return (
    <div role="toolbar" aria-label="Werkzeuge" aria-orientation="vertical" className="ws-tool-groups">
      {TOOL_GROUPS.map((g) => (
        <div key={g.title} className="ws-tool-group">
          <div className="ws-tool-group-title">{g.title}</div>
          <div className="ws-tool-grid">
            {g.tools.map((d) => {
              const Icon = d.icon;
              return (
                <button
                  key={d.id}
                  type="button"
                  className={`ws-icon-btn${tool === d.id ? ' is-active' : ''}`}
                  aria-label={d.label}
                  title={d.key ? `${d.label} (${d.key})` : d.label}
                  aria-pressed={tool === d.id}
                  onClick={() => setTool(d.id)}
                >
                  <Icon size={18} />
                </button>
              );
            })}
            {g.title === 'Fluchtplan' && (
              <button
                type="button"
                className={`ws-icon-btn${tool === 'symbol' && activeSymbolId === 'north' ? ' is-active' : ''}`}
                aria-label="Nordpfeil"
                title="Nordpfeil"
                aria-pressed={tool === 'symbol' && activeSymbolId === 'north'}
                onClick={() => setActiveSymbol('north')}
              >
                <NorthIcon size={18} />
              </button>
            )}
          </div>
        </div>
      ))}
    </div>
  );
});

const shown = (v: number | string) => (typeof v === 'number' ? showDecimal(v) : v);

export const ToolOptions = memo(function ToolOptions({
  unit,
  mmPerUnit,
}: {
  unit: string;
  mmPerUnit: number;
}) {
  const tool = useDocumentStore((s) => s.tool);
  const options = useDocumentStore((s) => s.toolOptions);
  const fields = optionFields(tool, unit, mmPerUnit);
  const hint = toolHint(tool);
  return (
    <div className="ws-tool-options">
      <div className="ws-tool-options-title">{toolLabel(tool)}</div>
      {fields.map((f) => (
        <LiveField
          key={`${tool}-${f.key}`}
          layout="inline"
          label={f.label}
          shown={shown(f.shown(options))}
          inputMode={typeof f.shown(options) === 'number' ? 'decimal' : undefined}
          take={(text) => {
            const change = f.read(text, useDocumentStore.getState().toolOptions);
            if (typeof change === 'string') return change;
            useDocumentStore.getState().setToolOptions(change);
            return null;
          }}
        />
      ))}
      {tool === 'furniture' && (
        <div className="xsmall">Gewählt: {FURNITURE_BY_ID.get(options.furnitureId)?.name ?? '–'}</div>
      )}
      {hint && <p className="xsmall muted ws-tool-hint">{hint}</p>}
    </div>
  );
});
