import type { PromptOptions } from '@/shared/ui/usePrompt';
import type { EditContext } from '@/features/editor/editCommands';

export interface FakeContext extends EditContext {
  asked: PromptOptions[];
  /** Validation messages the prompt showed; an answer that fails validation is then cancelled. */
  refused: string[];
  notes: { message: string; kind: string }[];
}

/** An editing context that answers its prompts from the list, in order; null cancels. */
export function fakeContext(answers: (string | null)[] = []): FakeContext {
  const queue = [...answers];
  const ctx: FakeContext = {
    asked: [],
    refused: [],
    notes: [],
    ask: async (options) => {
      ctx.asked.push(options);
      const answer = queue.shift() ?? null;
      if (answer === null) return null;
      const problem = options.validate?.(answer) ?? null;
      if (problem) {
        ctx.refused.push(problem);
        return null;
      }
      return answer;
    },
    notify: (message, kind = 'info') => void ctx.notes.push({ message, kind }),
  };
  return ctx;
}
