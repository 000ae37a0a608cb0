// The line of every long import or export that runs: what runs, its progress where known, the time
// since it began, and "Abbrechen". It covers nothing but itself, so the window stays usable.

import { useEffect, useState } from 'react';
import { Button } from '@/shared/ui/Button';
import { describeStep, formatElapsed, useBusy, type BusyJob } from './busy';

export function BusyHost() {
  const jobs = useBusy((s) => s.jobs);
  if (jobs.length === 0) return null;
  return (
    <div className="busy-stack">
      {jobs.map((job) => (
        <BusyLine key={job.id} job={job} />
      ))}
    </div>
  );
}

function useNow(): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, []);
  return now;
}

function BusyLine({ job }: { job: BusyJob }) {
  const now = useNow();
  const { text, fraction } = describeStep(job.step);
  const elapsed = formatElapsed(Math.max(0, now - job.startedAt));
  return (
    <section className="busy-line" aria-label={job.title} data-testid="busy-line">
      <div className="busy-head">
        <strong className="busy-title">{job.title}</strong>
        <span className="busy-elapsed" aria-label="Laufzeit">
          {elapsed}
        </span>
      </div>
      {fraction === null ? (
        <progress className="busy-bar" aria-label={text} />
      ) : (
        <progress className="busy-bar" aria-label={text} max={1} value={fraction} />
      )}
      <div className="busy-foot">
        <span className="busy-step" role="status" aria-live="polite">
          {fraction === null ? text : `${text} (${Math.floor(fraction * 100)} %)`}
        </span>
        <Button onClick={job.cancel}>Abbrechen</Button>
      </div>
    </section>
  );
}
