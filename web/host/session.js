// The session token in the user's keyring. get() answers null when nothing is stored or no
// keyring is reachable; set() rejects when the token could not be stored.
import { invoke } from './core.js';

export const get = () => invoke('session.get', {});
export const set = (token) => invoke('session.set', { token });
export const remove = () => invoke('session.remove', {});

// The client reaches every operation of this module through invoke.
export { invoke } from './core.js';
