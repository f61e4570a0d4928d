// The ladder, player profiles, reports, the in-game name prompt and the public bans list in web
// mode against the sandbox's seeded world, with accessibility checks and screenshots of each.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startSandbox, launchChromium, shoot, assertAccessible, signIn } from './support.mjs';

let sandbox, chromium;
before(async () => {
  sandbox = await startSandbox();
  chromium = await launchChromium();
});
after(async () => { await chromium?.close(); await sandbox?.stop(); });

// Signs in through the sandbox's page: a listed account by its name, or a new one.
async function signedIn({ account, newName }) {
  const context = await chromium.browser.newContext({ viewport: { width: 1320, height: 940 } });
  const page = await context.newPage();
  await signIn(page, sandbox.web, { account, newName, keepNamePrompt: true });
  return { context, page };
}

const tab = (page, name) => page.getByRole('navigation').getByRole('button', { name, exact: true });

test('the ladder pages, opens a profile and comes back to the first page', async () => {
  const { context, page } = await signedIn({ account: '@steady.eu' });
  await tab(page, 'Ladder').click();
  const ladder = page.getByRole('region', { name: 'Ladder' });
  await ladder.getByText(/^\d+ placed players · you are #\d+$/).waitFor({ timeout: 15000 });
  const total = Number((await ladder.getByText(/placed players/).innerText()).match(/^(\d+)/)[1]);
  assert.ok(total > 50, `the seeded ladder has more than one page (${total})`);
  await ladder.getByText(`1–50 of ${total}`).waitFor();
  // The top three in the captain colour, the fourth muted.
  const colours = await ladder.locator('.mv-players-ladder-pos').evaluateAll((els) => els.slice(0, 4).map((e) => getComputedStyle(e).color));
  assert.deepEqual(colours, ['rgb(242, 169, 59)', 'rgb(242, 169, 59)', 'rgb(242, 169, 59)', 'rgb(124, 135, 148)']);
  await shoot(page, 'ladder.png');
  await assertAccessible(page, 'ladder');

  // A click: the party chat's floating button must leave the pager free.
  await ladder.getByRole('button', { name: 'Next', exact: true }).click();
  await ladder.getByText(`51–${Math.min(100, total)} of ${total}`).waitFor();
  const row = ladder.locator('.mv-players-ladder-row').first();
  assert.match(await row.innerText(), /#51/);
  await row.click();
  await page.getByText('Match history').waitFor();
  await page.getByText('Reliability').waitFor();
  await page.locator('.mv-players-reliability').waitFor();  // the profile arrived
  await page.getByRole('button', { name: 'Report' }).waitFor();
  await shoot(page, 'profile-other.png');
  await assertAccessible(page, 'another player\'s profile');

  // The history panel fills the column under the header and lays its rows out as the profile's
  // own: five columns, the result letter in the display face.
  const history = await (await page.waitForFunction(() => {
    const panel = [...document.querySelectorAll('.mv-panel')]
      .find((p) => p.innerText.trim().toUpperCase().startsWith('MATCH HISTORY'));
    const row = panel && [...panel.querySelectorAll('*')].find((el) => getComputedStyle(el).display === 'grid');
    if (!row) return null;
    return {
      gap: panel.getBoundingClientRect().bottom - row.parentElement.getBoundingClientRect().bottom,
      columns: getComputedStyle(row).gridTemplateColumns,
      face: getComputedStyle(row.lastElementChild).fontFamily,
    };
  })).jsonValue();
  assert.ok(history.gap < 20, `the history list ends ${history.gap}px above its panel's end`);
  assert.match(history.columns, /^60px 60px [\d.]+px 100px 60px$/);
  assert.match(history.face, /^"?Bahnschrift/);

  await page.getByRole('button', { name: '← Back' }).click();
  await ladder.getByText(`1–50 of ${total}`).waitFor();
  await context.close();
});

test('a player is reported, the report reopened and withdrawn', async () => {
  const { context, page } = await signedIn({ account: '@steady.eu' });
  await tab(page, 'Ladder').click();
  await page.locator('.mv-players-ladder-row').nth(1).click();
  await page.getByRole('button', { name: 'Report' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByText('Report this player').waitFor();
  await page.getByLabel('What happened').fill('  Left every match at half time  ');
  await dialog.getByText('29/500').waitFor();
  await shoot(page, 'report-dialog.png');
  await assertAccessible(page, 'report dialog');
  await dialog.getByRole('button', { name: 'Send report' }).click();
  await page.getByText('Reported. A Game Master will look.').waitFor();
  await page.getByRole('button', { name: 'Reported' }).click();
  await dialog.getByText('Your report').waitFor();
  assert.equal(await page.getByLabel('What happened').inputValue(), 'Left every match at half time');
  await dialog.getByRole('button', { name: 'Withdraw' }).click();
  await page.getByText('Report withdrawn').waitFor();
  await page.getByRole('button', { name: 'Report', exact: true }).waitFor();
  await context.close();
});

test('a new player sets the in-game name from the prompt', async () => {
  const name = `Fresh${Date.now() % 100000}`;
  const { context, page } = await signedIn({ newName: `fresh.${Date.now()}` });
  const prompt = page.getByRole('dialog', { name: 'Set your in-game name' });
  await prompt.waitFor();
  await shoot(page, 'name-prompt.png');
  await assertAccessible(page, 'in-game name prompt');
  await page.getByRole('textbox', { name: 'In-game name' }).fill(`  ${name}  `);
  await page.getByRole('textbox', { name: 'In-game name' }).press('Enter');
  await prompt.waitFor({ state: 'detached' });
  await tab(page, 'Profile').click();
  await page.getByRole('heading', { name }).waitFor();
  await page.getByRole('button', { name: 'Change your in-game name' }).waitFor();
  await shoot(page, 'profile-own.png');
  await context.close();
});

test('the bans list shows the seeded bans, active and served', async () => {
  const { context, page } = await signedIn({ account: '@steady.eu' });
  await tab(page, 'Bans').click();
  const bans = page.getByRole('region', { name: 'Bans' });
  await bans.getByRole('listitem').first().waitFor({ timeout: 15000 });
  const active = bans.getByRole('listitem').filter({ hasText: 'Banned' });
  const served = bans.getByRole('listitem').filter({ hasText: 'Served' });
  assert.ok(await active.count() >= 1, 'an active ban');
  assert.ok(await served.count() >= 1, 'a served ban');
  const bar = async (item) => item.locator('.mv-players-ban-bar').evaluate((e) => getComputedStyle(e).backgroundColor);
  assert.equal(await bar(active.first()), 'rgb(224, 90, 78)');
  assert.equal(await bar(served.first()), 'rgb(52, 62, 75)');
  await shoot(page, 'bans.png');
  await assertAccessible(page, 'bans list');
  await context.close();
});
