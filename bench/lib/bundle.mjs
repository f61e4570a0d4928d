// Builds a JavaScript implementation: app.jsx bundled in production mode, plus its index.html.
import fs from 'node:fs/promises';
import path from 'node:path';
import * as esbuild from 'esbuild';

export async function bundleApp({ dir, out, jsxImportSource }) {
  await esbuild.build({
    entryPoints: [path.join(dir, 'app.jsx')],
    outfile: path.join(out, 'app.js'),
    bundle: true,
    minify: true,
    format: 'iife',
    target: 'es2020',
    jsx: 'automatic',
    jsxImportSource,
    define: { 'process.env.NODE_ENV': '"production"' },
    legalComments: 'none',
    logLevel: 'silent',
  });
  await fs.copyFile(path.join(dir, 'index.html'), path.join(out, 'index.html'));
}
