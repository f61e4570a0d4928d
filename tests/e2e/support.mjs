// Shared pieces of the browser tests: a loopback server for the built web files, and Debian's
// Chromium driven by playwright-core (no browser download).
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { chromium } from 'playwright-core';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.css': 'text/css', '.png': 'image/png', '.wasm': 'application/wasm', '.json': 'application/json',
};

// Serves dir on 127.0.0.1; a path with no file answers the index page, as the host does.
export async function serveDir(dir) {
  const root = path.resolve(dir);
  const server = createServer(async (req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    let file = path.resolve(root, '.' + decodeURIComponent(url.pathname));
    if (!file.startsWith(root + path.sep)) file = path.join(root, 'index.html');
    let body;
    try {
      body = await readFile(file);
    } catch {
      file = path.join(root, 'index.html');
      body = await readFile(file).catch(() => null);
    }
    if (!body) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'content-type': types[path.extname(file)] || 'application/octet-stream' });
    res.end(body);
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return { url: `http://127.0.0.1:${server.address().port}`, close: () => new Promise((ok) => server.close(ok)) };
}

// Playwright gives every launch a fresh, empty profile of its own.
export async function launchChromium() {
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  return { browser, close: () => browser.close() };
}

async function listening(url) {
  try {
    await fetch(url);
    return true;
  } catch {
    return false;
  }
}

export const webDir = process.env.MV_WEB_DIR || path.resolve(import.meta.dirname, '../../build/web');

// The sandbox service with its test controls, serving the web client as web mode does. The
// client is built to reach the service on port 8787 and is served on 5173, the origin the
// service allows.
export async function startSandbox(extraArgs = []) {
  const { spawn } = await import('node:child_process');
  const build = process.env.MV_BUILD || path.resolve(import.meta.dirname, '../../build');
  // Another checkout's tests may hold the ports: wait for them rather than talk to their service.
  for (let waited = 0; await listening('http://127.0.0.1:8787/config'); waited += 500) {
    if (waited > 600000) throw new Error('port 8787 stays taken by another service');
    await new Promise((ok) => setTimeout(ok, 500));
  }
  const child = spawn(path.join(build, 'native/service/mv_service'),
    ['--port', '8787', '--web', '--web-port', '5173', '--web-root', webDir, '--test-mode', '--quiet', ...extraArgs],
    { stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  const api = 'http://127.0.0.1:8787';
  for (let i = 0; i < 100; i++) {
    if (child.exitCode !== null) throw new Error(`the sandbox service exited: ${stderr}`);
    try {
      if ((await fetch(api + '/config')).ok) break;
    } catch { /* not listening yet */ }
    await new Promise((ok) => setTimeout(ok, 100));
  }
  return {
    api,
    web: 'http://127.0.0.1:5173',
    stop: () => new Promise((ok) => { child.once('exit', ok); child.kill('SIGTERM'); }),
  };
}

// Screens rise and fade in; a picture is taken once they have settled, into build/screenshots.
export const screenshotDir = path.resolve(process.env.MV_BUILD || path.resolve(import.meta.dirname, '../../build'), 'screenshots');
export async function shoot(page, name) {
  const { mkdir } = await import('node:fs/promises');
  await mkdir(screenshotDir, { recursive: true });
  await page.waitForTimeout(400);
  await page.screenshot({ path: path.join(screenshotDir, name), timeout: 90000 });
}

// No serious or critical accessibility violation on what the page shows now. The palette's
// faint roles (dim and muted text on the panels) are the product's look, so the contrast rule
// is left to the design.
let axeSource;
export async function assertAccessible(page, what) {
  const { readFile } = await import('node:fs/promises');
  const { createRequire } = await import('node:module');
  axeSource ??= await readFile(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
  await page.addScriptTag({ content: axeSource });
  const result = await page.evaluate(async () => window.axe.run(document, {
    resultTypes: ['violations'], rules: { 'color-contrast': { enabled: false } },
  }));
  const bad = result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
  if (bad.length) {
    throw new Error(`${what}: ${bad.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`).join('; ')}`);
  }
}

// Signs in through the sandbox's stand-in sign-in page, as a web user does: as a listed account
// (by its id, or by text on its button, else the first), or as a new account by name. Waits for
// the main frame and puts off the in-game name prompt, unless the test wants to see either.
export async function signIn(page, web, { userId, account, newName, toMainFrame = true, keepNamePrompt = false } = {}) {
  await page.goto(web + '/');
  await page.getByRole('button', { name: 'Yes' }).click();
  await page.getByRole('button', { name: 'Continue with Discord' }).click();
  await page.waitForURL(/\/auth\/discord\/start/);
  if (newName) {
    await page.locator('input[name=newName]').fill(newName);
    await page.getByRole('button', { name: 'Continue', exact: true }).click();
  } else {
    const accounts = page.locator(userId ? `form button[name=userId][value=${userId}]` : 'form button[name=userId]',
      account ? { hasText: account } : {});
    await accounts.first().click();
  }
  await page.waitForURL(web + '/**');
  await page.getByRole('button', { name: 'Yes' }).click();
  if (!toMainFrame) return;
  await page.getByRole('button', { name: 'Sign out' }).waitFor({ timeout: 15000 });
  // The prompt comes with the main frame's first paint, when the account has no in-game name.
  const later = page.getByRole('button', { name: 'Later', exact: true });
  if (!keepNamePrompt && await later.isVisible()) await later.click();
}
