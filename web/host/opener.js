// Opens an address in the system browser (http, https, mailto and tel only).
import { invoke } from './core.js';

export const open = (url) => invoke('opener.open', { url: String(url) });

// The client reaches every operation of this module through invoke.
export { invoke } from './core.js';
