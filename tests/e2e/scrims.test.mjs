// Scrims in web mode against the sandbox service, two captains at once (one browser context
// each): a listed team is asked for a scrim, an unconfirmed lineup expires, and confirmed
// lineups start the match.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { shoot, assertAccessible } from './support.mjs';
import { useTeamsWorld, player, openTab, serviceGet, testControl, testState, assertLayoutAtSizes } from './teams_world.mjs';

useTeamsWorld();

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
  await assertLayoutAtSizes(n, 'scrim board', 'scrims-board');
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
  const state = await testState();
  const me = await serviceGet(n, '/me');
  assert.ok(state.matches.some((m) => [...m.team1, ...m.team2].includes(me.userId)), JSON.stringify(state.matches));
  await nova.context.close();
  await raven.context.close();
});
