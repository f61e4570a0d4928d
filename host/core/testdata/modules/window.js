import { name } from "./core.js";
export const uses = name;
