// A hostile peer against the web client in a real page: frames nested far past any message,
// text that turns the direction, and pictures at addresses of other schemes.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSandbox, launchChromium, shoot, signIn } from './support.mjs';

let sandbox, chromium;
before(async () => {
  sandbox = await startSandbox();
  chromium = await launchChromium();
});
after(async () => { await chromium?.close(); await sandbox?.stop(); });

const VERSION = { 'X-Client-Version': '0.1.14' };

const control = (route, body) => sandbox.control(route, body);
const push = (userId, event) => control('/test/push', { userId, event });

async function api(method, route, token, body) {
  const res = await fetch(sandbox.api + route, {
    method, headers: { ...VERSION, 'content-type': 'application/json', authorization: `Bearer ${token}` },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await res.text();
  assert.equal(res.status, 200, `${method} ${route}: ${text}`);
  return text ? JSON.parse(text) : null;
}

// A signed-in page with everything the page threw kept.
async function signedIn(account) {
  const context = await chromium.browser.newContext({ viewport: { width: 1320, height: 940 } });
  const page = await context.newPage();
  page.setDefaultTimeout(60000);
  const thrown = [];
  page.on('pageerror', (e) => thrown.push(e.message));
  await signIn(page, sandbox.web, { account });
  await page.getByText('Live').waitFor();
  const userId = await page.evaluate(async ([api, headers]) => (await (await fetch(api + '/me', {
    credentials: 'include', headers,
  })).json()).userId, [sandbox.api, VERSION]);
  return { context, page, userId, thrown };
}

// Written as text: the test's own JSON writer would run its stack out on it.
const nested = (depth) => '['.repeat(depth) + ']'.repeat(depth);

test('frames nested far past any message are dropped, and the client goes on', async () => {
  const { context, page, userId, thrown } = await signedIn('CaptainNA');
  // Each of these once ran the client's stack out; the second left its memory broken.
  for (let i = 0; i < 2; i++) {
    await control('/test/push', `{"userId":${JSON.stringify(userId)},"event":{"type":"x.unknown","deep":${nested(5000)}}}`);
  }
  await push(userId, { type: 'notification', text: 'Still with you' });
  await page.getByText('Still with you').waitFor();
  await page.getByRole('navigation', { name: 'Sections' }).getByRole('button', { name: 'Profile' }).click();
  await page.getByText('Live').waitFor();
  assert.equal(await page.getByText('The app hit an error').count(), 0);
  assert.deepEqual(thrown, []);
  await context.close();
});

// The text nodes holding c, each with whether it is kept from its neighbours' direction: inside
// an isolate of its own (marks around it, or an element that isolates), or alone in a block.
function isolationOf(page, c) {
  return page.evaluate((c) => {
    const found = [];
    const walker = document.createTreeWalker(document.getElementById('root'), NodeFilter.SHOW_TEXT);
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
      if (!n.data.includes(c)) continue;
      const el = n.parentElement;
      const style = getComputedStyle(el);
      const marked = n.data.startsWith('\u2068') && n.data.endsWith('\u2069');
      const alone = el.childNodes.length === 1;
      const isolating = /isolate|plaintext/.test(style.unicodeBidi) || !style.display.startsWith('inline');
      found.push({ text: n.data, isolated: marked || (alone && isolating) });
    }
    return found;
  }, c);
}

// The left edges of each character of the first text node holding text, in reading order.
function charLefts(locator, text) {
  return locator.evaluate((el, text) => {
    const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
      const at = n.data.indexOf(text);
      if (at < 0) continue;
      const range = document.createRange();
      return [...text].map((_, i) => {
        range.setStart(n, at + i);
        range.setEnd(n, at + i + 1);
        return range.getBoundingClientRect().left;
      });
    }
    return null;
  }, text);
}

const ascending = (xs) => xs.every((x, i) => i === 0 || x > xs[i - 1]);

test('a peer\'s direction override reorders nothing around it, and pictures of other schemes are never requested', async () => {
  const { context, page, userId } = await signedIn('CaptainNA');
  const requested = [];
  page.on('request', (r) => requested.push(r.url()));

  // An invite whose sender's name turns the direction and whose pictures point elsewhere.
  const expiresAt = new Date(Date.now() + 600000).toISOString();
  const invite = (id, fromName, fromAvatarUrl) => push(userId, {
    type: 'party.invite.received',
    invite: { inviteId: id, fromUserId: `u-${id}`, fromName, fromAvatarUrl, fromIsGameMaster: false, expiresAt },
  });
  await invite('inv-script', '\u202Eevil', 'javascript:e()');
  await invite('inv-tracker', 'Tracker', 'http://tracker.invalid/p.gif');
  await invite('inv-data', 'Inline', 'data:image/svg+xml,<svg xmlns="http://www.w3.org/2000/svg"/>');
  const card = page.getByRole('group', { name: /^Invite from/ }).first();
  await card.waitFor();
  await page.getByRole('group', { name: 'Invite from Inline' }).waitFor();
  const srcs = await page.locator('#root img').evaluateAll((imgs) => imgs.map((i) => i.getAttribute('src')));
  for (const src of srcs) assert.match(src, /^(https:|http:\/\/127\.0\.0\.1:8787\/)/, src);
  assert.equal(requested.filter((u) => /^(javascript|data):|tracker\.invalid/.test(u)).length, 0, requested.join('\n'));
  // The sender's initial stands in for the picture.
  await page.getByRole('group', { name: 'Invite from Tracker' }).getByText('T', { exact: true }).waitFor();

  // A party with a peer that writes an override in the chat.
  const peer = await control('/test/login', { name: 'Mirror' });
  const socket = new WebSocket(`${sandbox.api.replace(/^http/, 'ws')}/ws?token=${peer.token}&v=0.1.14`);
  // Online once the service has sent the socket its first event.
  await new Promise((ok, fail) => { socket.onmessage = ok; socket.onerror = fail; });
  await page.evaluate(async ([api, headers, peerId]) => fetch(api + '/party/invite', {
    method: 'POST', credentials: 'include', headers: { ...headers, 'content-type': 'application/json' },
    body: JSON.stringify({ userId: peerId }),
  }), [sandbox.api, VERSION, peer.userId]);
  const [sent] = await api('GET', '/party/invites', peer.token);
  await api('POST', `/party/invite/${sent.inviteId}/accept`, peer.token, {});
  const { partyId } = await api('GET', '/party', peer.token);
  await page.getByRole('button', { name: /^Chat/ }).click();
  const chat = page.getByRole('region', { name: 'Party chat' });
  for (const text of ['look: \u202Eevil', 'after that'])
    socket.send(JSON.stringify({ type: 'chat.send', channel: `party:${partyId}`, text }));
  await chat.getByText('after that').waitFor();
  await shoot(page, 'chat-direction-override.png');

  for (const found of [...await isolationOf(page, '\u202E')]) assert.ok(found.isolated, JSON.stringify(found));
  assert.ok(ascending(await charLefts(chat, 'after that')), 'the next line reads as written');
  const row = chat.locator('.mv-play-chat-row').filter({ hasText: 'look:' });
  assert.ok(ascending(await charLefts(row, 'look: ')), 'the line before the override reads as written');
  const [name, time] = await Promise.all([row.locator('.mv-play-chat-name').boundingBox(), row.locator('.mv-play-chat-time').boundingBox()]);
  assert.ok(name.x + name.width <= time.x, 'the name stays before the time');
  socket.close();
  await context.close();
});
