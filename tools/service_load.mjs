// A bounded load run against the sandbox service on loopback: many signed-in WebSocket clients
// and sustained HTTP calls for a while. Every event pushed through the test control must reach
// the socket it was pushed to, once, and every call must be answered; the run prints latency
// percentiles, counts and the service's memory, and fails when anything was lost.
//   node --experimental-websocket tools/service_load.mjs [--seconds 60] [--clients 1000] [--http 16]
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

const args = process.argv.slice(2);
function flag(name, fallback) {
  const i = args.indexOf(`--${name}`);
  if (i < 0) return fallback;
  const n = Number(args[i + 1]);
  if (!Number.isFinite(n) || n <= 0) throw new Error(`--${name} needs a positive number`);
  return n;
}
const seconds = flag('seconds', 60);
const clients = Math.floor(flag('clients', 1000));
const httpLoops = Math.floor(flag('http', 16));       // calls in flight at any time
const pushEveryMs = flag('push-interval', 20);        // one pushed event per this many ms
const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const build = process.env.MV_BUILD || path.join(root, 'build');
const version = /project\(marvolt VERSION ([0-9.]+)/.exec(readFileSync(path.join(root, 'CMakeLists.txt'), 'utf8'))[1];

// ---------------------------------------------------------------- the service

const service = spawn(path.join(build, 'native/service/mv_service'),
  ['--port', '0', '--test-mode', '--quiet', '--max-connections', String(clients + httpLoops + 256)],
  { stdio: ['ignore', 'pipe', 'inherit'] });
let serviceExited = false;
service.on('exit', () => { serviceExited = true; });
process.on('exit', () => { if (!serviceExited) service.kill('SIGTERM'); });
const base = await new Promise((resolve, reject) => {
  let seen = '';
  service.stdout.on('data', (chunk) => {
    seen += chunk;
    const m = /sandbox service on (http:\/\/[0-9.]+:[0-9]+)/.exec(seen);
    if (m) resolve(m[1]);
  });
  service.on('exit', (code) => reject(new Error(`the service stopped at start (${code})`)));
});

function memory() {
  const text = readFileSync(`/proc/${service.pid}/smaps_rollup`, 'utf8');
  const kb = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(text)?.[1] ?? NaN);
  return { rss: kb('Rss') / 1024, pss: kb('Pss') / 1024 };
}

async function call(method, route, { token, body } = {}) {
  const headers = { 'X-Client-Version': version };
  if (token) headers.Authorization = `Bearer ${token}`;
  if (body !== undefined) headers['Content-Type'] = 'application/json';
  const res = await fetch(base + route, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
  const text = await res.text();
  return { status: res.status, body: text };
}

// ---------------------------------------------------------------- clients

const users = [];
for (let i = 0; i < clients; i += 50) {
  const batch = [];
  for (let j = i; j < Math.min(clients, i + 50); j++) {
    batch.push(call('POST', '/test/login', { body: { name: `load.${String(j).padStart(5, '0')}` } }).then((r) => {
      if (r.status !== 200) throw new Error(`sign-in of a load user answered ${r.status}: ${r.body}`);
      return JSON.parse(r.body);
    }));
  }
  users.push(...await Promise.all(batch));
}
const memStart = memory();

const sockets = users.map((u) => ({ ...u, ws: null, opened: false, closed: false, got: new Map(), dupes: 0 }));
const arrival = new Map();  // push sequence -> time it arrived
const wsBase = base.replace(/^http/, 'ws');
async function open(s) {
  s.ws = new WebSocket(`${wsBase}/ws?token=${encodeURIComponent(s.token)}&v=${version}`);
  s.ws.addEventListener('message', (e) => {
    let ev;
    try { ev = JSON.parse(e.data); } catch { return; }
    if (ev.type === 'queue.counts') s.opened = true;
    if (ev.type !== 'load.ping') return;
    if (s.got.has(ev.seq)) s.dupes++;
    s.got.set(ev.seq, performance.now());
  });
  s.ws.addEventListener('close', () => { s.closed = true; });
  // A socket the service refuses ends closed; it is counted below as not connected.
  await new Promise((resolve) => {
    s.ws.addEventListener('open', resolve);
    s.ws.addEventListener('close', resolve);
  });
}
const openStart = performance.now();
for (let i = 0; i < sockets.length; i += 100) await Promise.all(sockets.slice(i, i + 100).map(open));
// Connected once the service greets the socket with the queue counts.
for (let waited = 0; sockets.some((s) => !s.opened) && waited < 10000; waited += 50) await sleep(50);
const openMs = performance.now() - openStart;
const greeted = sockets.filter((s) => s.opened).length;
const memOpen = memory();

// ---------------------------------------------------------------- load

const callLatency = [];
const pushLatency = [];
const calls = { sent: 0, answered: 0, failed: 0, errors: new Map() };
const pushes = [];  // { seq, to, at }
const routes = [
  (u) => ['GET', '/me', { token: u.token }],
  (u) => ['GET', '/queue/stats', {}],
  (u) => ['GET', '/config', {}],
  (u) => ['GET', '/party', { token: u.token }],
  (u) => ['GET', '/me/history?limit=5', { token: u.token }],
  (u) => ['GET', '/players/online', { token: u.token }],
];
const deadline = performance.now() + seconds * 1000;
let k = 0;
async function httpLoop() {
  while (performance.now() < deadline) {
    const u = users[k % users.length];
    const [method, route, opts] = routes[k++ % routes.length](u);
    calls.sent++;
    const t0 = performance.now();
    try {
      const r = await call(method, route, opts);
      callLatency.push(performance.now() - t0);
      if (r.status >= 200 && r.status < 300) calls.answered++;
      else {
        calls.failed++;
        calls.errors.set(`${route} ${r.status}`, (calls.errors.get(`${route} ${r.status}`) ?? 0) + 1);
      }
    } catch (e) {
      calls.failed++;
      calls.errors.set(`${route} ${e.cause?.code ?? e.message}`, (calls.errors.get(`${route} ${e.cause?.code ?? e.message}`) ?? 0) + 1);
    }
  }
}
async function pushLoop() {
  let seq = 0;
  while (performance.now() < deadline) {
    const s = sockets[seq % sockets.length];
    const p = { seq: seq++, to: s, at: performance.now(), accepted: false };
    pushes.push(p);
    call('POST', '/test/push', { body: { userId: s.userId, event: { type: 'load.ping', seq: p.seq } } })
      .then((r) => { p.accepted = r.status === 200; }, () => {});
    await sleep(pushEveryMs);
  }
}
let memPeak = memOpen;
const sampler = setInterval(() => {
  const m = memory();
  if (m.pss > memPeak.pss) memPeak = m;
}, 1000);
await Promise.all([pushLoop(), ...Array.from({ length: httpLoops }, httpLoop)]);
// What is still on its way gets a moment to arrive.
for (let waited = 0; waited < 5000 && pushes.some((p) => !p.to.got.has(p.seq)); waited += 100) await sleep(100);
clearInterval(sampler);
const memEnd = memory();

// ---------------------------------------------------------------- figures

let missing = 0, dupes = 0;
for (const p of pushes) {
  const t = p.to.got.get(p.seq);
  if (t === undefined) missing++;
  else pushLatency.push(t - p.at);
}
for (const s of sockets) dupes += s.dupes;
const refused = pushes.filter((p) => !p.accepted).length;
const closed = sockets.filter((s) => s.closed).length;
for (const s of sockets) s.ws.close();
service.kill('SIGTERM');

function pct(list, q) {
  if (!list.length) return NaN;
  const sorted = [...list].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}
const ms = (v) => `${v.toFixed(2)} ms`;
const mb = (m) => `RSS ${m.rss.toFixed(1)} MB, PSS ${m.pss.toFixed(1)} MB`;
console.log(`service load: ${clients} WebSocket clients, ${httpLoops} calls in flight, ${seconds} s, service ${base}`);
console.log(`  sockets: ${greeted}/${clients} connected in ${ms(openMs)}, ${closed} closed during the run`);
console.log(`  HTTP calls: ${calls.sent} sent, ${calls.answered} answered 2xx, ${calls.failed} failed (${(calls.sent / seconds).toFixed(0)}/s)`);
for (const [what, n] of calls.errors) console.log(`    ${n} × ${what}`);
console.log(`  call latency: p50 ${ms(pct(callLatency, 0.5))}, p99 ${ms(pct(callLatency, 0.99))}, max ${ms(pct(callLatency, 1))}`);
console.log(`  pushed events: ${pushes.length} pushed, ${pushes.length - missing} arrived, ${missing} missing, ${dupes} twice, ${refused} refused`);
console.log(`  push latency: p50 ${ms(pct(pushLatency, 0.5))}, p99 ${ms(pct(pushLatency, 0.99))}, max ${ms(pct(pushLatency, 1))}`);
console.log(`  service memory: signed in ${mb(memStart)}; sockets open ${mb(memOpen)}; peak ${mb(memPeak)}; end ${mb(memEnd)}`);
const ok = greeted === clients && closed === 0 && calls.failed === 0 && missing === 0 && dupes === 0 && refused === 0;
console.log(ok ? 'nothing lost' : 'LOST: see the counts above');
process.exit(ok ? 0 : 1);
