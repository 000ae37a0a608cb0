/** Runs a call whose failure must not disturb a flow: its result, or the fallback when absent or failed. */
export async function quiet<T>(call: () => Promise<T | null | undefined>, fallback: T): Promise<T> {
  try {
    const result = await call();
    return result ?? fallback;
  } catch {
    return fallback;
  }
}
