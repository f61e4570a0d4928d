// Bridge core: the one way the page reaches the desktop host. Present only in desktop mode.
export function available() {
  return typeof window !== 'undefined' && !!window.__MARVOLT_HOST__;
}

function host() {
  if (!available()) throw new Error('not running inside the desktop host');
  return window.__MARVOLT_HOST__;
}

// Calls a host operation; resolves with its answer or rejects with the host's reason.
export function invoke(op, args = {}) {
  try {
    return host().invoke(op, args);
  } catch (err) {
    return Promise.reject(err);
  }
}

// Listens for a host event; returns the function that stops listening.
export function listen(event, fn) {
  return host().listen(event, fn);
}
