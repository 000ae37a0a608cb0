// The page's one door to the desktop shell. The shell (and the browser-test bridge) inject this object
// before any page script runs; every command and shell operation goes through `invoke`.

/** The host's report on a call's work: what runs and how far it has come (total 0: not known). */
export interface WorkProgress {
  stage: string;
  done: number;
  total: number;
}

/** How one call may be followed and stopped while its answer is on its way. */
export interface CallOptions {
  /**
   * Aborting rejects the call with an "AbortError" and asks the host to stop the call's work where
   * the work can stop; an answer that comes all the same is dropped.
   */
  signal?: AbortSignal;
  /** Bytes of the answer received so far and the answer's size (0 when unknown). */
  onProgress?: (received: number, total: number) => void;
  /** The host's reports on the call's work, for the commands that make them. */
  onWork?: (progress: WorkProgress) => void;
  /** Reads the text of a JSON answer in place of JSON.parse; a rejection counts as an invalid answer. */
  parse?: (text: string) => unknown;
}

export interface HostBridge {
  invoke(cmd: string, args?: Record<string, unknown>, options?: CallOptions): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): () => void;
  __emit(event: string, payload: unknown): void;
}

declare global {
  interface Window {
    __SKARVELL__?: HostBridge;
  }
}

/** True inside the desktop program (or the test bridge); false in a plain browser and in unit tests. */
export function inDesktopHost(): boolean {
  return typeof window !== 'undefined' && window.__SKARVELL__ != null;
}

export function hostBridge(): HostBridge {
  const bridge = typeof window !== 'undefined' ? window.__SKARVELL__ : undefined;
  if (!bridge) throw new Error('Skarvell läuft nicht in der Desktop-Anwendung');
  return bridge;
}

/** Sends one call; a call without arguments carries the name alone. */
export function invoke<T>(cmd: string, args?: Record<string, unknown>, options?: CallOptions): Promise<T> {
  let bridge: HostBridge;
  try {
    bridge = hostBridge();
  } catch (e) {
    return Promise.reject(e);
  }
  if (options) return bridge.invoke(cmd, args ?? {}, options) as Promise<T>;
  return (args === undefined ? bridge.invoke(cmd) : bridge.invoke(cmd, args)) as Promise<T>;
}

/** True for the rejection of a call that its caller aborted. */
export function isAbort(e: unknown): boolean {
  return typeof e === 'object' && e !== null && (e as { name?: unknown }).name === 'AbortError';
}

// Shell operations granted to the page. Failures are the caller's to ignore.

export type WindowTheme = 'light' | 'dark' | null;

export const shell = {
  setTitle: (title: string) => invoke<void>('shell:window.set_title', { title }),
  setTheme: (theme: WindowTheme) => invoke<void>('shell:window.set_theme', { theme }),
  destroy: () => invoke<void>('shell:window.destroy', {}),
  listenClose: () => invoke<void>('shell:window.listen_close', {}),
  unlistenClose: () => invoke<void>('shell:window.unlisten_close', {}),
  openDialog: (options: {
    title?: string;
    defaultPath?: string;
    filters?: { name: string; extensions: string[] }[];
    multiple?: boolean;
    directory?: boolean;
  }) => invoke<unknown>('shell:dialog.open', options),
  saveDialog: (options: {
    title?: string;
    defaultPath?: string;
    filters?: { name: string; extensions: string[] }[];
  }) => invoke<unknown>('shell:dialog.save', options),
  appVersion: () => invoke<string>('shell:app.version', {}),
};

export const CLOSE_REQUESTED_EVENT = 'shell:close-requested';

/** Subscribes to a host event; outside the host there are none. */
export function listenHost(event: string, handler: (payload: unknown) => void): () => void {
  if (!inDesktopHost()) return () => {};
  return hostBridge().listen(event, handler);
}
