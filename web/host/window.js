// Window operations on the one window.
import { invoke } from './core.js';

export const unminimize = () => invoke('window.unminimize', {});
export const setFocus = () => invoke('window.setFocus', {});
export const requestUserAttention = () => invoke('window.requestUserAttention', { kind: 'critical' });

// The client reaches every operation of this module through invoke.
export { invoke } from './core.js';
