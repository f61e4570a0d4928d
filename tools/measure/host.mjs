// The memory of the desktop host showing the client, against Chromium showing the same client
// from the same files as an app window with a fresh profile, measured the same way in one run:
// the proportional set size (Pss in /proc/PID/smaps_rollup) summed over every process of each
// one's process tree, once the first screen shows and again after some minutes idle.
//   node tools/measure/host.mjs [--idle-minutes 5] [--settle-seconds 15] [--host path/to/marvolt]
//                               [--breakdown N]  (each host process's N largest mappings)
// Needs a display (tools/measure/host.sh makes a private one) and the sandbox's fixed ports.
import { spawn } from 'node:child_process';
import { mkdtemp, readFile, readdir, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { startSandbox } from '../../tests/e2e/support.mjs';

const { values: opts } = parseArgs({
  options: {
    'idle-minutes': { type: 'string', default: '5' }, 'settle-seconds': { type: 'string', default: '15' },
    host: { type: 'string' },  // another build of the host to compare (its own embedded files)
    breakdown: { type: 'string', default: '0' },
  },
});
const idleMinutes = Number(opts['idle-minutes']);
const breakdown = Number(opts.breakdown);
const settleSeconds = Number(opts['settle-seconds']);
if (!(idleMinutes >= 0 && idleMinutes <= 600) || !(settleSeconds >= 1 && settleSeconds <= 600) ||
    !(Number.isInteger(breakdown) && breakdown >= 0 && breakdown <= 100)) {
  console.error('--idle-minutes must be 0 to 600, --settle-seconds 1 to 600 and --breakdown 0 to 100');
  process.exit(2);
}
const build = process.env.MV_BUILD || path.resolve(import.meta.dirname, '../../build');
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// Every process whose chain of parents reaches root, root included.
async function tree(root) {
  const parent = new Map();
  for (const name of await readdir('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const stat = await readFile(`/proc/${name}/stat`, 'utf8').catch(() => null);
    if (!stat) continue;
    // The command name is in parentheses and may hold spaces: the fields after it are fixed.
    const rest = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    parent.set(Number(name), Number(rest[1]));
  }
  const out = [];
  for (const pid of parent.keys()) {
    for (let p = pid, hops = 0; p > 1 && hops < 64; p = parent.get(p) ?? 0, hops++) {
      if (p === root) { out.push(pid); break; }
    }
  }
  return out;
}

// Pss of a process tree, in KiB, what each process is, and their ids.
async function pss(root) {
  let total = 0;
  const parts = [], pids = await tree(root);
  for (const pid of pids) {
    const rollup = await readFile(`/proc/${pid}/smaps_rollup`, 'utf8').catch(() => '');
    const kb = Number(/^Pss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0);
    const comm = (await readFile(`/proc/${pid}/comm`, 'utf8').catch(() => '?')).trim();
    // Chromium's processes differ only by their --type (renderer, gpu-process, utility, …).
    const type = /--type=([\w-]+)/.exec(await readFile(`/proc/${pid}/cmdline`, 'utf8').catch(() => ''))?.[1];
    total += kb;
    parts.push(`${type ?? comm} ${(kb / 1024).toFixed(0)}`);
  }
  return { kb: total, parts, pids };
}

// Where a process's Pss lies: summed by what is mapped (a file, [heap], [anon] …), largest first.
async function mappings(pid, count) {
  const smaps = await readFile(`/proc/${pid}/smaps`, 'utf8').catch(() => '');
  const by = new Map();
  let name = '';
  for (const line of smaps.split('\n')) {
    const head = /^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \d+\s*(.*)$/.exec(line);
    if (head) { name = head[1] || '[anon]'; continue; }
    const kb = /^Pss:\s+(\d+) kB/.exec(line);
    if (kb) by.set(name, (by.get(name) ?? 0) + Number(kb[1]));
  }
  return [...by].sort((a, b) => b[1] - a[1]).slice(0, count)
    .map(([n, kb]) => `${(kb / 1024).toFixed(1)} ${path.basename(n) || n}`);
}

const sandbox = await startSandbox(['--no-bots'], { fixedPorts: true });  // the host reaches only the built-in port
const profile = await mkdtemp(path.join(os.tmpdir(), 'mv-chromium-'));
const children = [];
try {
  const host = spawn(opts.host ?? path.join(build, 'native/bin/marvolt'), [], { stdio: ['ignore', 'ignore', 'pipe'] });
  const chromium = spawn('/usr/bin/chromium', [`--app=${sandbox.web}/`, `--user-data-dir=${profile}`, '--window-size=1320,940',
    '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--password-store=basic'], { stdio: ['ignore', 'ignore', 'ignore'] });
  children.push(host, chromium);
  let hostErr = '';
  host.stderr.on('data', (d) => { hostErr = (hostErr + d).slice(-2000); });
  const measure = async (label) => {
    for (const [name, child] of [['host', host], ['chromium', chromium]]) {
      if (child.exitCode !== null) throw new Error(`${name} exited (${child.exitCode}) ${name === 'host' ? hostErr : ''}`);
    }
    const h = await pss(host.pid), c = await pss(chromium.pid);
    console.log(`${label}: host ${(h.kb / 1024).toFixed(1)} MiB over ${h.parts.length} processes, ` +
      `chromium ${(c.kb / 1024).toFixed(1)} MiB over ${c.parts.length}; host/chromium ${(h.kb / c.kb).toFixed(2)} (goal 0.50 or less)`);
    console.log(`  host:     ${h.parts.join(', ')} (MiB)`);
    console.log(`  chromium: ${c.parts.join(', ')} (MiB)`);
    if (breakdown > 0) {
      // The processes just measured, in the same order as their parts above.
      for (const [i, pid] of h.pids.entries()) {
        console.log(`  ${h.parts[i].split(' ')[0]} ${pid}: ${(await mappings(pid, breakdown)).join(', ')} (MiB)`);
      }
    }
  };
  // The first screen of either shows within seconds here; the wait is the same for both.
  await sleep(settleSeconds * 1000);
  await measure('after the first screen');
  if (idleMinutes > 0) {
    await sleep(idleMinutes * 60000);
    await measure(`after ${idleMinutes} minutes idle`);
  }
} finally {
  for (const c of children) if (c.exitCode === null) c.kill('SIGTERM');
  await sleep(1000);
  for (const c of children) if (c.exitCode === null) c.kill('SIGKILL');
  await rm(profile, { recursive: true, force: true });
  await sandbox.stop();
}
