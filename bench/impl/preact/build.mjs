import { bundleApp } from '../../lib/bundle.mjs';

export default (out) => bundleApp({ dir: import.meta.dirname, out, jsxImportSource: 'preact' });
