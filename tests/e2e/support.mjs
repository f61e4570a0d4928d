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

// Playwright gives every launch a fresh, empty profile of its own. The client's built-in
// addresses (the service on 8787, the web client's origin on 5173) lead to this process's own
// sandbox, wherever the system put it, so test files can run side by side.
export async function launchChromium() {
  ports ??= { api: await freePort(), web: await freePort() };  // a sandbox started later takes these
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      `--host-resolver-rules=MAP 127.0.0.1:${builtIn.api} 127.0.0.1:${ports.api},` +
        `MAP 127.0.0.1:${builtIn.web} 127.0.0.1:${ports.web}`],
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

// Where the client is built to find the service, and the web client's origin the service allows.
const builtIn = { api: 8787, web: 5173 };
// This process's sandbox ports, kept across restarts: Chromium's mapping is fixed at its launch.
let ports = null;

async function freePort() {
  const server = createServer();
  await new Promise((ok, fail) => { server.once('error', fail); server.listen(0, '127.0.0.1', ok); });
  const { port } = server.address();
  await new Promise((ok) => server.close(ok));
  return port;
}

// The sandbox service with its test controls, serving the web client as web mode does, on ports
// the system picks. `api` is its real address (for this process and the page alike); `web` is the
// client's origin as Chromium from launchChromium sees it. { fixedPorts: true } takes the built-in
// ports themselves, for a client that cannot be pointed elsewhere (the desktop host); another
// checkout may hold them, so that waits for them and wants the caller to hold the ports' lock.
export async function startSandbox(extraArgs = [], { fixedPorts = false } = {}) {
  const { spawn } = await import('node:child_process');
  const build = process.env.MV_BUILD || path.resolve(import.meta.dirname, '../../build');
  if (fixedPorts) {
    for (let waited = 0; await listening(`http://127.0.0.1:${builtIn.api}/config`); waited += 500) {
      if (waited > 600000) throw new Error(`port ${builtIn.api} stays taken by another service`);
      await new Promise((ok) => setTimeout(ok, 500));
    }
  }
  const want = fixedPorts ? builtIn : ports ?? { api: 0, web: 0 };
  const child = spawn(path.join(build, 'native/service/mv_service'),
    ['--port', String(want.api), '--web', '--web-port', String(want.web), '--web-root', webDir,
      '--origins', `http://127.0.0.1:${builtIn.web},marvolt://app`, '--test-mode', '--quiet', ...extraArgs],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  let stdout = '', stderr = '';
  child.stderr.on('data', (d) => { stderr += d; });
  // The service names the addresses it bound once it listens on both.
  const bound = await new Promise((ok, fail) => {
    const timer = setTimeout(() => fail(new Error(`the sandbox service did not start within 20 s: ${stderr}`)), 20000);
    const done = (f, v) => { clearTimeout(timer); child.stdout.removeAllListeners('data'); child.off('exit', onExit); f(v); };
    const onExit = () => done(fail, new Error(`the sandbox service exited: ${stderr}`));
    child.once('exit', onExit);
    child.stdout.on('data', (d) => {
      stdout += d;
      const api = /sandbox service on http:\/\/[^:]+:(\d+)/.exec(stdout);
      const web = /web client on http:\/\/[^:]+:(\d+)/.exec(stdout);
      if (api && web) done(ok, { api: Number(api[1]), web: Number(web[1]) });
    });
  });
  child.stdout.resume();
  ports = bound;
  const api = `http://127.0.0.1:${bound.api}`;
  return {
    api,
    web: `http://127.0.0.1:${builtIn.web}`,
    // One of the test controls (/test/...), answered 200; its answer read as JSON, if any. A body
    // given as text is sent as it stands.
    async control(route, body) {
      const res = await fetch(api + route, {
        method: 'POST', headers: { 'content-type': 'application/json' },
        body: typeof body === 'string' ? body : JSON.stringify(body),
      });
      const text = await res.text();
      if (res.status !== 200) throw new Error(`${route}: ${res.status} ${text}`);
      return text ? JSON.parse(text) : null;
    },
    stop: () => new Promise((ok) => {
      if (child.exitCode !== null || child.signalCode !== null) { ok(); return; }
      child.once('exit', ok);
      child.kill('SIGTERM');
    }),
  };
}

// Screens rise and fade in; a picture is taken once they have settled, into build/screenshots.
// MV_SCREENSHOT_SIZES=1110x700,1920x1080 takes each picture at those window sizes too (named
// name-1110x700.png, …), for looking at the layouts; the test then goes on at its own size.
export const screenshotDir = path.resolve(process.env.MV_BUILD || path.resolve(import.meta.dirname, '../../build'), 'screenshots');
const extraSizes = (process.env.MV_SCREENSHOT_SIZES || '').split(',').filter(Boolean).map((s) => {
  const [width, height] = s.split('x').map(Number);
  if (!(width > 0 && height > 0)) throw new Error(`MV_SCREENSHOT_SIZES: "${s}" is not WIDTHxHEIGHT`);
  return { width, height };
});
async function settled(page) {
  // Waits for the rises and fades to run out rather than for a fixed time; endless animations
  // (spinners) never do, and a picture that cannot settle is taken after two seconds anyway.
  await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== 'running'
    || a.effect?.getComputedTiming().iterations === Infinity), null, { timeout: 2000, polling: 50 }).catch(() => {});
}
export async function shoot(page, name) {
  const { mkdir } = await import('node:fs/promises');
  await mkdir(screenshotDir, { recursive: true });
  await settled(page);
  await page.screenshot({ path: path.join(screenshotDir, name), timeout: 90000 });
  if (!extraSizes.length) return;
  const own = page.viewportSize();
  for (const size of extraSizes) {
    await page.setViewportSize(size);
    await settled(page);
    await page.screenshot({ path: path.join(screenshotDir, name.replace(/\.png$/, `-${size.width}x${size.height}.png`)), timeout: 90000 });
  }
  await page.setViewportSize(own);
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
