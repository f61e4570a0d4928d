// Teams and scrims in web mode against the sandbox service, two or more players at once (one
// browser context each): a team is registered, applied to, staffed and handed over; a listed
// team is asked for a scrim, the lineups are confirmed, and an unconfirmed lineup expires.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSandbox, launchChromium, shoot, assertAccessible, signIn } from './support.mjs';

let sandbox, chromium;
before(async () => {
  // The simulation stays still, so only the people in the test ask for scrims.
  sandbox = await startSandbox(['--no-bots']);
  chromium = await launchChromium();
});
after(async () => { await chromium?.close(); await sandbox?.stop(); });

// A player of their own browser context, signed in through the sandbox's page: a featured
// account by its Discord name, or any other account by typing the name.
async function player(discordName, { featured = true } = {}) {
  const context = await chromium.browser.newContext({ viewport: { width: 1320, height: 940 } });
  const page = await context.newPage();
  await signIn(page, sandbox.web, featured ? { account: '@' + discordName } : { newName: discordName });
  await page.getByText('Live').waitFor({ timeout: 15000 });
  return { context, page };
}

async function openTab(page, label) {
  await page.getByRole('navigation', { name: 'Sections' }).getByRole('button', { name: label }).click();
}

async function serviceGet(page, route) {
  return page.evaluate(async ([api, r]) => (await fetch(api + r, {
    credentials: 'include', headers: { 'X-Client-Version': '0.1.14' },
  })).json(), [sandbox.api, route]);
}

async function testControl(route, body) {
  const res = await fetch(sandbox.api + route, {
    method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body),
  });
  const text = await res.text();
  assert.equal(res.status, 200, text);
  return JSON.parse(text);
}

// Layout faults of one screen, measured in the page: forms narrower than their panel, tag boxes
// whose text reaches their border, elements that run out of their box or are squeezed.
async function layoutFaults(page) {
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

// The roster line of a member on the team page.
function rosterLine(page, name) {
  return page.locator('.mv-teams-roster-line', { hasText: name });
}

test('a team is registered, applied to, staffed and handed over', async () => {
  const steady = await player('steady.eu');
  const sharp = await player('sharp.asia');
  const a = steady.page, b = sharp.page;

  await openTab(a, 'Teams');
  await a.getByText('Start a team').waitFor();
  await assertAccessible(a, 'team directory');
  await shoot(a, 'teams-directory-outsider.png');
  await a.getByRole('button', { name: 'Register a team' }).click();
  for (const size of [{ width: 1110, height: 700 }, { width: 1920, height: 1080 }]) {
    await a.setViewportSize(size);
    assert.deepEqual(await layoutFaults(a), [], `team directory at ${size.width}x${size.height}`);
    await shoot(a, `teams-directory-form-${size.width}x${size.height}.png`);
  }
  await a.setViewportSize({ width: 1320, height: 940 });
  await a.getByLabel('Team tag').pressSequentially('wolfs');
  assert.equal(await a.getByLabel('Team tag').inputValue(), 'WOLF');
  await a.getByLabel('Team name').fill('Winter Wolves');
  await a.getByRole('button', { name: 'Register', exact: true }).click();
  await a.getByText('Team registered').waitFor();
  await a.getByRole('heading', { name: 'Winter Wolves' }).waitFor();

  // A note as long as allowed, most of it one unbroken run, stays inside the page and the dialog.
  const note = 'x'.repeat(200) + ' scrims on weeknights, voice on the usual server, bring a mic';
  await a.getByRole('button', { name: 'Change the team note' }).click();
  await a.getByLabel('Team note').fill(note);
  await a.getByRole('button', { name: 'Save' }).click();
  await a.getByText('Note saved').waitFor();
  for (const size of [{ width: 1110, height: 700 }, { width: 1920, height: 1080 }]) {
    await a.setViewportSize(size);
    assert.deepEqual(await layoutFaults(a), [], `team page at ${size.width}x${size.height}`);
    await shoot(a, `teams-page-long-note-${size.width}x${size.height}.png`);
  }
  await a.setViewportSize({ width: 1320, height: 940 });

  // The second player applies from the directory, then looks at the team.
  await openTab(b, 'Teams');
  const entry = b.locator('.mv-teams-team-entry', { hasText: 'Winter Wolves' });
  await entry.getByRole('button', { name: 'Apply' }).click();
  await b.getByText('Applied to Winter Wolves').waitFor();
  await entry.getByRole('button', { name: 'Withdraw' }).waitFor();
  await entry.getByRole('button', { name: 'Winter Wolves' }).click();
  const dialog = b.getByRole('dialog', { name: 'Winter Wolves' });
  await dialog.getByText('NA · 1 player').waitFor();
  await dialog.getByText(/^x{200} scrims/).waitFor();
  for (const size of [{ width: 1110, height: 700 }, { width: 1920, height: 1080 }]) {
    await b.setViewportSize(size);
    assert.deepEqual(await layoutFaults(b), [], `team dialog at ${size.width}x${size.height}`);
    await shoot(b, `teams-dialog-${size.width}x${size.height}.png`);
  }
  await b.setViewportSize({ width: 1320, height: 940 });
  await assertAccessible(b, 'team details dialog');
  await shoot(b, 'teams-dialog.png');
  await dialog.getByRole('button', { name: 'Close' }).click();

  // The captain sees the application arrive and accepts it.
  await a.getByRole('tab', { name: 'Applications (1)' }).click();
  await shoot(a, 'teams-applications-captain.png');
  await a.getByRole('button', { name: 'Accept' }).click();
  await a.getByText('SharpShooter joined Winter Wolves').waitFor();
  await a.getByRole('tab', { name: 'Roster' }).click();
  await b.getByRole('heading', { name: 'Winter Wolves' }).waitFor();
  await shoot(b, 'teams-page-member.png');

  // Made a starter, then an officer; then the captaincy moves to them.
  const line = rosterLine(a, 'SharpShooter');
  await line.getByTitle('Move into the starting five').click();
  await line.getByTitle('Move to the bench').waitFor();
  await line.getByTitle('Make officer').click();
  await line.getByTitle('Demote to member').waitFor();
  await rosterLine(b, 'SharpShooter').getByText('officer').waitFor();
  await assertAccessible(a, 'team page');
  await shoot(a, 'teams-page-captain.png');
  await shoot(b, 'teams-page-officer.png');
  await line.getByTitle('Hand over the team').click();
  await a.getByText('SharpShooter now captains Winter Wolves').waitFor();
  await b.getByRole('button', { name: 'Disband' }).waitFor();
  await a.getByRole('button', { name: 'Leave' }).waitFor();
  assert.equal(await a.getByRole('button', { name: 'Disband' }).count(), 0);
  await steady.context.close();
  await sharp.context.close();
});

test('a listed team is asked for a scrim; an unconfirmed lineup expires; confirmed lineups start the match', async () => {
  const nova = await player('captain.na');
  const n = nova.page;
  // The captain of the seeded Ravens, played by a person from now on.
  const { teams } = await serviceGet(n, '/teams');
  const ravens = await serviceGet(n, '/teams/' + teams.find((t) => t.tag === 'RVN').id);
  const ravensCaptain = ravens.members.find((m) => m.role === 'captain');
  const raven = await player(ravensCaptain.discordName, { featured: false });
  const r = raven.page;

  async function listAndAsk() {
    // The toast of an earlier listing runs out first, so the one awaited below is this post's.
    await n.getByText('Your team is listed').waitFor({ state: 'detached' });
    await openTab(n, 'Scrims');
    await n.getByLabel('Map').selectOption({ label: 'City Cat' });
    await n.getByLabel('Listing note').fill('Bo1 tonight');
    await n.getByRole('button', { name: 'Post to scrim list' }).click();
    await n.getByText('Your team is listed').waitFor();
    await openTab(r, 'Teams');
    await openTab(r, 'Scrims');
    const listing = r.locator('.mv-teams-listing', { hasText: 'Nova Squadron' });
    await listing.getByRole('button', { name: 'Request' }).click();
    await r.getByText('Asked Nova Squadron for a scrim').waitFor();
    await listing.getByRole('button', { name: 'Asked' }).waitFor();
    await n.getByText('Requests (1)').waitFor();
    await n.locator('.mv-teams-request', { hasText: 'Ravens' }).getByRole('button', { name: 'Accept' }).click();
    await n.getByRole('dialog', { name: 'Confirm your lineup' }).waitFor();
    await r.getByRole('dialog', { name: 'Confirm your lineup' }).waitFor();
  }

  await openTab(n, 'Scrims');
  await n.getByText('Teams looking to scrim').waitFor();
  for (const size of [{ width: 1110, height: 700 }, { width: 1920, height: 1080 }]) {
    await n.setViewportSize(size);
    assert.deepEqual(await layoutFaults(n), [], `scrim board at ${size.width}x${size.height}`);
    await shoot(n, `scrims-board-${size.width}x${size.height}.png`);
  }
  await n.setViewportSize({ width: 1320, height: 940 });
  await assertAccessible(n, 'scrim board');
  await shoot(n, 'scrims-board-captain.png');

  // First round: nobody confirms, and the service drops the scrim at the deadline.
  await listAndAsk();
  await assertAccessible(n, 'lineup dialog');
  await shoot(n, 'scrims-lineup.png');
  await testControl('/test/advance', { seconds: 95 });
  // Both at once: the notice is a toast that leaves after a few seconds on each page.
  await Promise.all([n, r].map(async (page) => {
    await page.getByText('The scrim was dropped — nobody confirmed a lineup').waitFor();
    await page.getByRole('dialog', { name: 'Confirm your lineup' }).waitFor({ state: 'detached' });
  }));

  // Second round: both captains confirm their starters, and the service starts the match.
  await listAndAsk();
  for (const page of [n, r]) {
    const lineup = page.getByRole('dialog', { name: 'Confirm your lineup' });
    await lineup.getByRole('button', { name: 'Confirm the lineup' }).click();
    await lineup.waitFor({ state: 'detached' });
  }
  const state = await (await fetch(sandbox.api + '/test/state')).json();
  const me = await serviceGet(n, '/me');
  assert.ok(state.matches.some((m) => [...m.team1, ...m.team2].includes(me.userId)), JSON.stringify(state.matches));
  await nova.context.close();
  await raven.context.close();
});
