// Loopback static server: /<impl>/... from each implementation's folder, /bench.css shared.
import fs from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
};

export async function serve(folders, sharedCss) {
  const server = http.createServer(async (req, res) => {
    const url = new URL(req.url, 'http://localhost');
    const [, name, ...rest] = decodeURIComponent(url.pathname).split('/');
    let file;
    if (name === 'bench.css' && rest.length === 0) file = sharedCss;
    else if (folders.has(name)) {
      const root = folders.get(name);
      file = path.join(root, rest.join('/') || 'index.html');
      if (!file.startsWith(root + path.sep)) file = null;
    }
    try {
      if (!file) throw new Error('not found');
      const body = await fs.readFile(file);
      res.writeHead(200, {
        'content-type': TYPES[path.extname(file)] ?? 'application/octet-stream',
        'cache-control': 'no-cache',
      });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { origin: `http://127.0.0.1:${server.address().port}`, close: () => server.close() };
}
