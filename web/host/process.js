// Process control: restart the application (after an update).
import { invoke } from './core.js';

export const relaunch = () => invoke('process.relaunch', {});

// The client reaches every operation of this module through invoke.
export { invoke } from './core.js';
