// The teams area's browser test files share this: a sandbox whose simulated players stay still,
// one Chromium, the players of the tests and the layout checks of their screens.
import { before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSandbox, launchChromium, signIn, shoot } from './support.mjs';

let sandbox, chromium;
// The file's sandbox and Chromium, started before its tests and stopped after them.
export function useTeamsWorld() {
  before(async () => {
    // The simulation stays still, so only the people in the test ask for scrims.
    sandbox = await startSandbox(['--no-bots']);
    chromium = await launchChromium();
  });
  after(async () => { await chromium?.close(); await sandbox?.stop(); });
}

// A player of their own browser context, signed in through the sandbox's page: a featured
// account by its Discord name, or any other account by typing the name.
export async function player(discordName, { featured = true } = {}) {
  const context = await chromium.browser.newContext({ viewport: { width: 1320, height: 940 } });
  const page = await context.newPage();
  await signIn(page, sandbox.web, featured ? { account: '@' + discordName } : { newName: discordName });
  await page.getByText('Live').waitFor({ timeout: 15000 });
  return { context, page };
}

export async function openTab(page, label) {
  await page.getByRole('navigation', { name: 'Sections' }).getByRole('button', { name: label }).click();
}

export async function serviceGet(page, route) {
  return page.evaluate(async ([api, r]) => (await fetch(api + r, {
    credentials: 'include', headers: { 'X-Client-Version': '0.1.14' },
  })).json(), [sandbox.api, route]);
}

// The sandbox's whole state, as its test control reads it.
export async function testState() {
  return (await fetch(sandbox.api + '/test/state')).json();
}

export async function testControl(route, body) {
  const res = await fetch(sandbox.api + route, {
    method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body),
  });
  const text = await res.text();
  assert.equal(res.status, 200, text);
  return JSON.parse(text);
}

// Layout faults of one screen, measured in the page: forms narrower than their panel, tag boxes
// whose text reaches their border, elements that run out of their box or are squeezed.
export async function layoutFaults(page) {
  return page.evaluate(() => {
    const faults = [];
    const name = (el) => (el.getAttribute('aria-label') || el.textContent || '').trim().slice(0, 24);
    for (const form of document.querySelectorAll('.mv-panel input')) {
      const panel = form.closest('.mv-panel');
      const style = getComputedStyle(panel);
      const inner = panel.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
      if (form.getBoundingClientRect().width < inner * 0.9 && !form.closest('.mv-teams-note-line')) faults.push(`input "${form.placeholder}" is ${form.getBoundingClientRect().width}px of ${inner}px`);
    }
    for (const box of document.querySelectorAll('.mv-team-tag')) {
      const range = document.createRange();
      range.selectNodeContents(box);
      const text = range.getBoundingClientRect().width;
      if (text > box.clientWidth - 6) faults.push(`tag ${box.textContent} fills its box (${text}px of ${box.clientWidth}px)`);
    }
    for (const el of document.querySelectorAll('.mv-panel *, [role="dialog"] *')) {
      const box = el.closest('[role="dialog"]') || el.closest('.mv-panel');
      const r = el.getBoundingClientRect(), b = box.getBoundingClientRect();
      if (r.width > 0 && (r.right > b.right + 1 || r.right > window.innerWidth)) faults.push(`"${name(el)}" runs out of its box`);
      if (el.tagName === 'BUTTON' && el.scrollWidth > el.clientWidth + 1) faults.push(`button "${name(el)}" is squeezed`);
    }
    return [...new Set(faults)];
  });
}

// No layout fault at the smallest and the largest window players use, with a picture at each;
// then back to the tests' own size.
export async function assertLayoutAtSizes(page, what, picture) {
  for (const size of [{ width: 1110, height: 700 }, { width: 1920, height: 1080 }]) {
    await page.setViewportSize(size);
    assert.deepEqual(await layoutFaults(page), [], `${what} at ${size.width}x${size.height}`);
    await shoot(page, `${picture}-${size.width}x${size.height}.png`);
  }
  await page.setViewportSize({ width: 1320, height: 940 });
}
