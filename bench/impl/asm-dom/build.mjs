// Compiles the asm-dom app and the asm-dom sources from its npm package with em++.
import { execFile } from 'node:child_process';
import fs from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);
const here = import.meta.dirname;
const asmDom = path.join(here, '../../../node_modules/asm-dom/cpp');

export default async function build(out) {
  const tmp = await fs.mkdtemp(path.join(out, '..', '.asm-dom-'));
  const env = { ...process.env, NODE_PATH: '/usr/share/nodejs' };
  // Optimised for speed. embind carries asm-dom's event callbacks, and its JS glue calls
  // Module.UTF8ToString.
  const flags = ['-O3', `-I${asmDom}`];
  try {
    await run('em++', [...flags, '-std=c++17', '-c', path.join(asmDom, 'asm-dom.cpp'),
      '-o', path.join(tmp, 'asm-dom.o')], { env });
    await run('em++', [...flags, '-std=c++20', '-c', path.join(here, 'app.cpp'),
      '-o', path.join(tmp, 'app.o')], { env });
    await run('em++', ['-O3', '--bind', path.join(tmp, 'app.o'), path.join(tmp, 'asm-dom.o'),
      '-sALLOW_MEMORY_GROWTH=1', '-sENVIRONMENT=web', '-sEXPORTED_RUNTIME_METHODS=UTF8ToString',
      '-o', path.join(out, 'app.js')], { env });
  } finally {
    await fs.rm(tmp, { recursive: true, force: true });
  }
  await fs.copyFile(path.join(here, 'index.html'), path.join(out, 'index.html'));
}
