// Teams in web mode against the sandbox service, two players at once (one browser context
// each): a team is registered, applied to, staffed and handed over. (Scrims: scrims.test.mjs.)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { shoot, assertAccessible } from './support.mjs';
import { useTeamsWorld, player, openTab, assertLayoutAtSizes } from './teams_world.mjs';

useTeamsWorld();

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
  await assertLayoutAtSizes(a, 'team directory', 'teams-directory-form');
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
  await assertLayoutAtSizes(a, 'team page', 'teams-page-long-note');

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
  await assertLayoutAtSizes(b, 'team dialog', 'teams-dialog');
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
