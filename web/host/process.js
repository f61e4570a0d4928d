// Process control: restart the application (after an update).
import { invoke } from './core.js';

export const relaunch = () => invoke('process.relaunch', {});
