// The companion's standing reactions while the editor shows a plan: phone uploads go into the plan,
// the phone server stops when the plan changes or the editor goes, a plan with a walk fetches its
// news once when it opens, and the findings served to phones follow the plan. Draws nothing.

import { useEffect, useRef } from 'react';
import type { Commands } from '@/app/commands';
import { listenHost } from '@/app/host';
import { useDocumentStore } from '@/app/store/documentStore';
import { findingsForPhone, planIdOf, type TavoUpload } from '@/lib/companion';
import { fetchWalk, receiveUpload, type Notify } from './flows';
import { useTavo } from './useTavo';

export const TAVO_UPLOAD_EVENT = 'tavo-upload';

export type Listen = (event: string, handler: (payload: unknown) => void) => () => void;

export interface TavoHostProps {
  commands: Commands;
  notify: Notify;
  /** The host's events; outside the desktop program there are none. */
  listen?: Listen;
}

export function TavoHost({ commands, notify, listen = listenHost }: TavoHostProps) {
  const planKey = useDocumentStore((s) => (s.doc ? planIdOf(s.doc) : null));
  const findings = useDocumentStore((s) => s.doc?.findings);
  const running = useTavo((s) => s.info !== null);
  // The reactions hang on the plan, not on the identity of the command set or the message function.
  const io = useRef({ commands, notify });
  useEffect(() => {
    io.current = { commands, notify };
  });

  useEffect(() => {
    let gone = false;
    const off = listen(TAVO_UPLOAD_EVENT, (payload) => {
      if (!gone) receiveUpload(payload as TavoUpload, io.current.notify);
    });
    return () => {
      gone = true;
      off();
    };
  }, [listen]);

  // Phones must never deliver findings into a plan other than the one that was served.
  useEffect(
    () => () => {
      if (useTavo.getState().info === null) return;
      useTavo.setState({ info: null });
      io.current.commands.tavoStop().catch(() => {});
    },
    [planKey],
  );

  useEffect(() => {
    if (planKey !== null && useDocumentStore.getState().doc?.walk)
      void fetchWalk(io.current.commands, io.current.notify, true);
  }, [planKey]);

  useEffect(() => {
    const doc = useDocumentStore.getState().doc;
    if (!running || !doc) return;
    io.current.commands.tavoSetFindings(findingsForPhone(doc)).catch(() => {});
  }, [running, findings]);

  return null;
}
