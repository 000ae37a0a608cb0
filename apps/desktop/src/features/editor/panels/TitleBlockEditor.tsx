// The page's title-block fields, shown while nothing is selected.

import { useDocumentStore } from '@/app/store/documentStore';
import { sharedTitleFields } from '@/app/store/queries';
import type { Page } from '@/app/types';
import { MAX_TITLE_VALUE } from '@/lib/titleBlockLayout';
import { Button } from '@/shared/ui/Button';
import { TextField } from './fieldControls';

export function TitleBlockEditor({ page }: { page: Page }) {
  const doc = useDocumentStore((s) => s.doc);
  const st = useDocumentStore.getState;
  const shared = new Set(sharedTitleFields(doc));
  const many = (doc?.pages.length ?? 0) > 1;
  const fields = [page.titleBlock.title, ...page.titleBlock.fields];
  return (
    <div className="ws-title-editor">
      <div className="ws-row">
        <strong>Schriftfeld</strong>
        <Button variant="ghost" onClick={() => st().setTitleDialogOpen('fill')}>
          Ausfüllen …
        </Button>
      </div>
      {fields.map((f) => (
        <TextField
          key={`${page.id}-${f.key}`}
          label={`${f.label}${many && shared.has(f.key) ? ' (alle Seiten)' : ''}`}
          value={f.value}
          maxLength={MAX_TITLE_VALUE}
          onChange={(v) => st().updateTitleField(f.key, v)}
        />
      ))}
      {page.titleBlock.legendRect && (
        <Button variant="ghost" onClick={() => st().setLegendEditorOpen(true)}>
          Legende bearbeiten …
        </Button>
      )}
    </div>
  );
}
