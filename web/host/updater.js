// Self-update: check for a newer release, then download, verify and install it.
import { invoke as call, listen } from './core.js';

// Resolves to null or { version, body, date, rid }.
export const check = () => invoke('updater.check', {});

// The host sends "Finished" before it answers a download that succeeded. Should the answer
// overtake it all the same, the answer waits for it (for a while), so that whoever stops
// listening on the answer has seen every event.
const kFinishedWait = 5000;

function downloadAndInstallCall(args) {
  let finished = false;
  let release = null;
  const stop = listen('updater.progress', (e) => {
    if (!e || e.event !== 'Finished') return;
    finished = true;
    if (release) release();
  });
  return call('updater.downloadAndInstall', args)
    .then(async (answer) => {
      if (!finished) await new Promise((resolve) => { release = resolve; setTimeout(resolve, kFinishedWait); });
      return answer;
    })
    .finally(stop);
}

// The client reaches every operation of this module through invoke.
export function invoke(op, args = {}) {
  return op === 'updater.downloadAndInstall' ? downloadAndInstallCall(args) : call(op, args);
}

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
