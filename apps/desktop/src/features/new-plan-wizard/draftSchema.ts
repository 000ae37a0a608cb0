// The wizard's own check of a draft. It uses the host's limits, so a draft that passes here is refused
// by the host only for reasons the form cannot see (a template that has gone, for instance).

import { z } from 'zod';
import type { NewPlanDraft, PlanType, TemplateSummary } from '@/app/types';
import { MAX_LOGO_DATA_URI } from '@/lib/logo';
import { sheetSize } from '@/lib/sheet';
import { MAX_TITLE_VALUE } from '@/lib/titleBlockLayout';

const number = (min: number, minText: string, max: number, maxText: string) =>
  z.number({ error: 'Zahl eingeben' }).min(min, minText).max(max, maxText);

const margin = () => number(0, 'Mindestens 0 mm', 50, 'Höchstens 50 mm');

export const draftSchema = z.object({
  planType: z.enum(['escape-rescue', 'fire-brigade', 'fire-protection', 'explosion-protection', 'custom']),
  sheet: z
    .object({
      format: z.enum(['A0', 'A1', 'A2', 'A3', 'A4']),
      orientation: z.enum(['portrait', 'landscape']),
      margins: z.object({ top: margin(), right: margin(), bottom: margin(), left: margin() }),
    })
    // On the sheet rather than the whole draft, so that the check runs whatever the other steps hold.
    .superRefine((sheet, ctx) => {
      const [w, h] = sheetSize(sheet.format, sheet.orientation);
      const m = sheet.margins;
      if (w - m.left - m.right < 50 || h - m.top - m.bottom < 50) {
        ctx.addIssue({
          code: 'custom',
          path: ['margins', 'top'],
          message: 'Ränder zu groß – Zeichenbereich wäre kleiner als 50 × 50 mm',
        });
      }
    }),
  scale: z.object({
    ratio: number(1, 'Maßstab mindestens 1:1', 10000, 'Maßstab höchstens 1:10000'),
  }),
  units: z.object({ length: z.enum(['mm', 'cm', 'm']), angle: z.enum(['deg', 'rad', 'gon']) }),
  titleBlock: z.object({
    templateId: z.string().nullable(),
    logo: z.discriminatedUnion('kind', [
      z.object({ kind: z.literal('placeholder') }),
      z.object({
        kind: z.literal('dataUri'),
        dataUri: z
          .string()
          .startsWith('data:image/', 'Logo muss ein Bild sein')
          .max(MAX_LOGO_DATA_URI, 'Logo ist größer als 3 MB'),
      }),
    ]),
    fields: z.record(z.string(), z.string().max(MAX_TITLE_VALUE, `Höchstens ${MAX_TITLE_VALUE} Zeichen`)),
    legendLanguages: z.array(z.string()).min(1, 'Mindestens eine Sprache wählen'),
  }),
});

export type DraftForm = NewPlanDraft;

/** The template the wizard shows for the choice: the chosen one if it fits the plan type, else the type's first. */
export function effectiveTemplate(
  templates: readonly TemplateSummary[],
  planType: PlanType,
  templateId: string | null,
): TemplateSummary | null {
  return (
    templates.find((t) => t.id === templateId && t.planType === planType) ??
    templates.find((t) => t.planType === planType) ??
    null
  );
}

/** The draft as sent: blank field values are left out so the host fills in the template's defaults. */
export function draftToSend(draft: NewPlanDraft): NewPlanDraft {
  const fields = Object.fromEntries(
    Object.entries(draft.titleBlock.fields).filter(([, v]) => v.trim() !== ''),
  );
  return { ...draft, titleBlock: { ...draft.titleBlock, fields } };
}
