// The moderation console in web mode against the sandbox service: a Game Master settles a
// seeded dispute, suspends and reinstates a player, lifts a cooldown, corrects a rating,
// reviews a report, voids a match and renames a team, and finds each action in the audit log;
// every section passes axe. A plain player's moderation call is refused by the service.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSandbox, launchChromium, shoot, assertAccessible, signIn } from './support.mjs';

const VERSION = { 'X-Client-Version': '0.1.14' };

// Seeded accounts of the sandbox.
const GM = 'u1004';       // gm.mira, a Game Master
const PLAYER = 'u1000';   // rookie.na
const TARGET = 'u1001';   // steady.eu, "Steady"

let sandbox, chromium;
before(async () => {
  sandbox = await startSandbox();
  chromium = await launchChromium();
});
after(async () => { await chromium?.close(); await sandbox?.stop(); });

// Web sign-in through the sandbox's own page as one of its seeded accounts.
const signInAs = (page, userId, options = {}) => signIn(page, sandbox.web, { userId, ...options });

async function newPage() {
  const context = await chromium.browser.newContext({ viewport: { width: 1320, height: 940 } });
  return { context, page: await context.newPage() };
}

async function api(method, pathname, token, body) {
  const res = await fetch(sandbox.api + pathname, {
    method,
    headers: { ...VERSION, 'content-type': 'application/json', ...(token ? { authorization: `Bearer ${token}` } : {}) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await res.text();
  return { status: res.status, body: text ? JSON.parse(text) : null };
}

async function tokenOf(userId) {
  return (await api('POST', '/test/login', null, { userId })).body.token;
}

async function toast(page, text) {
  await page.locator('.mv-app-toast', { hasText: text }).first().waitFor({ timeout: 10000 });
}

test('a Game Master carries out every moderation action and finds each in the audit log', async () => {
  const gmToken = await tokenOf(GM);
  const { context, page } = await newPage();
  await signInAs(page, GM);
  await page.getByRole('button', { name: 'Manage' }).click();
  const tab = (name) => page.getByRole('tab', { name });

  // Disputes: settle the first seeded one.
  const [dispute] = (await api('GET', '/mod/disputes', gmToken)).body;
  await page.getByText('Open disputes').waitFor();
  await page.getByRole('button', { name: new RegExp(dispute.reason.replace(/[.]/g, '\\.')) }).first().click();
  await page.getByText('VS', { exact: true }).waitFor();
  await shoot(page, 'moderation-disputes.png');
  await assertAccessible(page, 'disputes');

  // The divider between the rosters is the console's own; at the smallest window the rosters keep
  // room for a whole row of cards before the ruling below takes the rest.
  const versus = await page.getByText('VS', { exact: true }).evaluate((el) => {
    const box = getComputedStyle(el.parentElement), line = getComputedStyle(el.parentElement, '::before');
    return { weight: box.fontWeight, size: box.fontSize, spacing: box.letterSpacing, face: box.fontFamily,
      above: box.marginTop, below: box.marginBottom, line: line.height };
  });
  assert.deepEqual({ ...versus, face: versus.face.split(',')[0].replace(/"/g, '') },
    { weight: '800', size: '16px', spacing: '1.6px', face: 'Bahnschrift', above: '18px', below: '18px', line: '1px' });
  for (const size of [{ width: 1101, height: 700 }, { width: 1110, height: 700 }, { width: 1920, height: 1080 }]) {
    await page.setViewportSize(size);
    const rows = await page.getByText('Team 1', { exact: true }).evaluate((label) => {
      const panel = label.closest('.mv-panel');
      const card = panel.querySelector('.mv-roster-card');
      return { panel: panel.getBoundingClientRect().bottom, card: card.getBoundingClientRect().bottom };
    });
    assert.ok(rows.card <= rows.panel, `at ${size.width}x${size.height} the rosters end ${rows.panel}px, their first row ${rows.card}px`);
    if (size.width !== 1101) await shoot(page, `moderation-disputes-${size.width}x${size.height}.png`);
  }
  await page.setViewportSize({ width: 1320, height: 940 });
  await page.getByRole('button', { name: 'Team 1 won' }).click();
  await page.getByLabel('Ruling note').fill('Replay shows team 1 won');
  await page.getByRole('button', { name: 'Settle this match' }).click();
  await toast(page, 'Ruled for Team 1');
  await page.getByText('Pick a dispute to see both claims.').waitFor();
  const match = (await api('GET', `/match/${dispute.matchId}`, gmToken)).body;
  assert.equal(match.state, 'COMPLETED');
  // Both sides' players now see the ruling in their history.
  for (const player of [match.team1[0], match.team2[0]]) {
    const history = (await api('GET', `/players/${player.id}/history`, gmToken)).body;
    const row = history.find((m) => m.matchId === dispute.matchId);
    assert.deepEqual({ state: row?.state, result: row?.result }, { state: 'COMPLETED', result: 'TEAM1' });
  }

  // Players: suspend, see the refusal at sign-in, reinstate, lift a cooldown, correct a rating.
  await api('POST', `/test/users/${TARGET}`, null, { cooldownSeconds: 600 });
  await tab('Players').click();
  await page.getByLabel('Find a player').fill('steady');
  await page.getByText('Search', { exact: true }).waitFor();
  await page.getByRole('button', { name: /Steady/ }).first().click();
  await page.getByText(/^Queue cooldown — /).waitFor();
  await page.getByRole('button', { name: '1 hour' }).click();
  await page.getByLabel('Reason').fill('Abusive chat');
  await page.getByRole('button', { name: 'Suspend' }).click();
  await toast(page, 'Steady suspended');
  await page.getByText(/^Suspended — 1h left$/).waitFor();
  await shoot(page, 'moderation-players.png');
  await assertAccessible(page, 'players');
  {
    const other = await newPage();
    await signInAs(other.page, TARGET, { toMainFrame: false });
    await other.page.getByText('This account is suspended.').waitFor();
    await other.context.close();
  }
  await page.getByLabel('Note').fill('Appeal accepted');
  await page.getByRole('button', { name: 'Lift the suspension' }).click();
  await toast(page, 'Steady reinstated');
  await page.getByRole('button', { name: 'Suspend' }).waitFor();
  await page.getByRole('button', { name: 'Lift cooldown' }).click();
  await toast(page, 'Cooldown lifted');
  await page.getByText(/^Queue cooldown — /).waitFor({ state: 'detached' });
  const before = (await api('GET', `/mod/users?q=${TARGET}`, gmToken)).body.users[0].rating;
  await page.getByLabel('Reason').fill('Refund for a bugged match');
  await page.getByRole('button', { name: 'Correct rating' }).click();
  await page.getByLabel('Rating adjustment').fill('-25');
  await page.getByRole('button', { name: 'Apply' }).click();
  await toast(page, 'Rating corrected');
  assert.equal((await api('GET', `/mod/users?q=${TARGET}`, gmToken)).body.users[0].rating, before - 25);
  await page.locator('.mv-tag', { hasText: 'rating corrected' }).waitFor();

  // Reports: review the first open one.
  await tab('Reports').click();
  await page.getByText('Open reports').waitFor();
  await shoot(page, 'moderation-reports.png');
  await assertAccessible(page, 'reports');
  const open = (await api('GET', '/mod/reports', gmToken)).body.players;
  const reportCount = open.reduce((n, p) => n + p.reports.length, 0);
  await page.getByLabel('Review note').first().fill('Warned in DMs');
  await page.getByRole('button', { name: 'Actioned' }).first().click();
  await toast(page, 'Marked as actioned');
  await page.waitForFunction((n) => document.querySelectorAll('[aria-label="Review note"]').length === n, reportCount - 1);

  // Matches: void the match just settled; its rating is reversed.
  await tab('Matches').click();
  await page.getByLabel('Match id').fill(` ${dispute.matchId} `);
  await page.getByLabel('Reason').fill('Wrong lineup');
  await shoot(page, 'moderation-matches.png');
  await assertAccessible(page, 'matches');
  await page.getByRole('button', { name: 'Void this match' }).click();
  await toast(page, /Match voided\. Rating reversed for \d+ players\./);
  assert.equal(await page.getByLabel('Match id').inputValue(), '');
  assert.equal((await api('GET', `/match/${dispute.matchId}`, gmToken)).body.state, 'VOIDED');

  // Teams: rename the first team.
  await tab('Teams').click();
  await page.getByRole('button', { name: 'Rename Nova Squadron' }).click();
  await page.getByLabel('Team tag').fill('nvx');
  assert.equal(await page.getByLabel('Team tag').inputValue(), 'NVX');
  await page.getByLabel('Team name').fill('Nova Prime');
  await shoot(page, 'moderation-teams.png');
  await assertAccessible(page, 'teams');
  await page.getByRole('button', { name: 'Save' }).click();
  await toast(page, 'Team renamed');
  await page.getByText('Nova Prime').waitFor();

  // Audit: every action above is listed.
  await tab('Audit').click();
  await page.getByText('Audit log').waitFor();
  for (const type of ['dispute.resolved', 'user.suspended', 'user.reinstated', 'cooldown.cleared', 'rating.adjusted',
    'report.reviewed', 'match.voided', 'team.renamed']) {
    await page.getByText(type, { exact: true }).first().waitFor();
  }
  await shoot(page, 'moderation-audit.png');
  await assertAccessible(page, 'audit');
  await context.close();
});

test('a player without the role is refused every moderation call and sees no Manage tab', async () => {
  const token = await tokenOf(PLAYER);
  for (const [method, pathname, body] of [
    ['GET', '/mod/disputes'], ['GET', '/mod/audit?limit=200'],
    ['POST', `/mod/users/${TARGET}/suspend`, { hours: 1, reason: 'x' }],
  ]) {
    const r = await api(method, pathname, token, body);
    assert.equal(r.status, 403, `${method} ${pathname}`);
    assert.equal(r.body.error, 'FORBIDDEN');
  }
  const { context, page } = await newPage();
  await signInAs(page, PLAYER);
  await page.getByRole('button', { name: 'Sign out' }).waitFor();
  assert.equal(await page.getByRole('button', { name: 'Manage' }).count(), 0);
  await context.close();
});
