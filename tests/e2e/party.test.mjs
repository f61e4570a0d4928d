// A party formed by invite in web mode, its chat carrying messages both ways, against the same
// hand-moved sandbox as the match tests, in a file of its own so that it runs beside them.
import { test } from 'node:test';
import { shoot } from './support.mjs';
import { useMatchWorld, signedIn, catchUp } from './play_world.mjs';

useMatchWorld();

test('an invite forms a party whose chat carries messages both ways', async () => {
  const a = await signedIn('CaptainNA');
  const b = await signedIn('Mira');
  await catchUp();
  await a.page.getByRole('button', { name: 'Invite', exact: true }).click();
  const dialog = a.page.getByRole('dialog', { name: 'Invite to party' });
  await dialog.waitFor();
  await a.page.getByLabel('Search players').fill('mira');
  await dialog.getByRole('group', { name: 'Mira' }).getByRole('button').click();
  await a.page.getByText('Invited Mira').waitFor();
  await dialog.getByRole('group', { name: 'Mira' }).getByRole('button', { name: /^\d+s$/ }).waitFor();
  await shoot(a.page, 'invite-dialog.png');
  await dialog.getByRole('button', { name: 'Close' }).click();
  await dialog.waitFor({ state: 'detached' });

  const card = b.page.getByRole('group', { name: 'Invite from CaptainNA' });
  await card.waitFor();
  await shoot(b.page, 'invite-card.png');
  await card.getByRole('button', { name: 'Join' }).click();
  await b.page.getByText("Joined CaptainNA's party").waitFor();
  await a.page.getByText(/Party · 2\/5/).waitFor();

  await a.page.getByRole('button', { name: /^Chat/ }).click();
  await a.page.getByLabel('Message your party…').fill('queue in 5?');
  await a.page.getByLabel('Message your party…').press('Enter');
  await a.page.getByRole('region', { name: 'Party chat' }).getByText('queue in 5?').waitFor();
  await b.page.getByRole('button', { name: 'Chat, 1 unread' }).waitFor();
  await b.page.getByRole('button', { name: /^Chat/ }).click();
  await b.page.getByText('queue in 5?').waitFor();
  await b.page.getByLabel('Message your party…').fill('ready');
  await b.page.getByRole('button', { name: 'Send' }).click();
  await a.page.getByRole('region', { name: 'Party chat' }).getByText('ready').waitFor();
  await shoot(a.page, 'party-chat.png');
  await a.context.close();
  await b.context.close();
});
