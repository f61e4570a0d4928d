// Self-update: check for a newer release, then download, verify and install it.
import { invoke, listen } from './core.js';

// Resolves to null or { version, body, date, rid }.
export const check = () => invoke('updater.check', {});

// onEvent receives { event: 'Started', contentLength? }, { event: 'Progress', chunkLength }
// and { event: 'Finished' } while the download runs.
export async function downloadAndInstall(update, onEvent) {
  const stop = listen('updater.progress', (e) => { if (onEvent) onEvent(e); });
  try {
    return await invoke('updater.downloadAndInstall', { rid: update.rid });
  } finally {
    stop();
  }
}

// The client reaches every operation of this module through invoke.
export { invoke } from './core.js';
