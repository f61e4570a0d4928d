// Playing a match in web mode against the sandbox service and its simulated players, with the
// service's clock moved by hand: queue, accept, veto, lobby, report, result and summary with
// the keyboard alone; a match let run out and its cooldown; and the team chat that never shows
// the other side. Accessibility of each screen. (The party by invite: party.test.mjs.)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { shoot, assertAccessible } from './support.mjs';
import { useMatchWorld, call, advance, signedIn, advanceUntil } from './play_world.mjs';

useMatchWorld();

// Presses Tab until the focused element's name matches, as a keyboard user looks for a control.
async function tabTo(page, pattern, limit = 90) {
  for (let i = 0; i < limit; i++) {
    await page.keyboard.press('Tab');
    const name = await page.evaluate(() => {
      const el = document.activeElement;
      return el ? (el.getAttribute('aria-label') || el.textContent || '').trim() : '';
    });
    if (pattern.test(name)) return name;
  }
  throw new Error(`Tab never reached ${pattern}`);
}

async function focusOutlineShows(page) {
  return page.evaluate(() => {
    const s = getComputedStyle(document.activeElement);
    return s.outlineStyle !== 'none' && parseFloat(s.outlineWidth) > 0;
  });
}

test('a whole match with the keyboard alone: queue, accept, veto, lobby, report, result, summary', async () => {
  const { context, page, userId } = await signedIn('Steady');
  try {
    await playAMatch(page, userId);
  } catch (e) {
    await shoot(page, 'play-failure.png');
    throw e;
  }
  await context.close();
});

// The floating party chat button stays in the window's corner over every screen: with the
// content scrolled as far as it goes, at the window sizes players use, what lies under it?
// Names the sizes at which the element's box meets the button's.
async function sizesWhereChatButtonCovers(page, locator, name) {
  const covered = [];
  for (const size of [{ width: 1110, height: 700 }, { width: 1280, height: 900 }, { width: 1920, height: 1080 }]) {
    await page.setViewportSize(size);
    await page.waitForTimeout(100);
    const box = await locator.evaluate((el) => {
      // Scrolled to the end of every area that scrolls around it, as a player reaching it would.
      for (let a = el.parentElement; a; a = a.parentElement) a.scrollTop = a.scrollHeight;
      const r = el.getBoundingClientRect();
      return { left: r.left, right: r.right, top: r.top, bottom: r.bottom };
    });
    const chat = await page.getByRole('button', { name: /^Chat/ }).boundingBox();
    if (box.left < chat.x + chat.width && chat.x < box.right && box.top < chat.y + chat.height && chat.y < box.bottom) {
      covered.push(`${size.width}x${size.height}`);
    }
    if (size.width !== 1280) await shoot(page, `${name}-${size.width}x${size.height}.png`);
  }
  await page.setViewportSize({ width: 1320, height: 940 });
  return covered;
}

async function playAMatch(page, userId) {
  await page.getByText('Ready to queue').waitFor();
  await shoot(page, 'queue-idle.png');
  await assertAccessible(page, 'queue panel');
  const lastExplained = page.locator('.mv-play-explain-row').last();
  assert.deepEqual(await sizesWhereChatButtonCovers(page, lastExplained, 'queue-idle'), [],
    'the chat button covers the last line of How a PUG works');

  // Regions: take South America out with the keyboard, then queue.
  await tabTo(page, /^SA$/);
  assert.ok(await focusOutlineShows(page), 'the focus outline shows');
  await page.keyboard.press('Space');
  assert.equal(await page.getByRole('button', { name: 'SA', exact: true }).getAttribute('aria-pressed'), 'false');
  await tabTo(page, /^Queue solo$/);
  await page.keyboard.press('Enter');
  await page.getByText('Searching').waitFor();
  await page.getByRole('button', { name: 'IN QUEUE' }).waitFor();
  await shoot(page, 'queue-queued.png');

  const dialog = page.getByRole('dialog', { name: 'Match found' });
  await advanceUntil(page, dialog);
  await page.waitForFunction(() => document.activeElement?.textContent?.trim() === 'Accept');
  await shoot(page, 'accept-dialog.png');
  // Its counts are in the plain monospace face: no other area's letter spacing reaches them.
  assert.equal(await dialog.locator('.mv-play-accept-count .mv-mono').first().evaluate((el) => getComputedStyle(el).letterSpacing), 'normal');
  await assertAccessible(page, 'accept dialog');
  await page.keyboard.press('Enter');
  await page.getByText('Waiting for others…').waitFor();

  // Everyone accepts; the room opens on the veto.
  await advanceUntil(page, page.getByRole('heading', { name: 'Choosing the map' }));
  await page.getByText(/^Map veto · Step \d+$/).waitFor();
  await shoot(page, 'room-veto.png');
  await assertAccessible(page, 'match room');

  // Team chat carries the user's message and never shows the other side's channel.
  const state = await call('GET', '/test/state');
  const match = state.matches.find((m) => m.team1.includes(userId) || m.team2.includes(userId));
  const side = match.team1.includes(userId) ? 1 : 2;
  const sample = (id, text) => ({ id, userId: 'x-' + id, discordName: 'someone', inGameName: null, avatarUrl: null,
    isGameMaster: false, ts: new Date().toISOString(), text });
  await call('POST', '/test/push', { userId, event: { type: 'chat.message', channel: `match:${match.id}:t${3 - side}`, message: sample('e1', 'their plan') } });
  await call('POST', '/test/push', { userId, event: { type: 'chat.message', channel: `match:${match.id}:t${side}`, message: sample('o1', 'our plan') } });
  await page.getByText('our plan').waitFor();
  assert.equal(await page.getByText('their plan').count(), 0);
  await page.getByLabel('Message your team…').fill('push B');
  await page.getByLabel('Message your team…').press('Enter');
  await page.locator('[data-testid="match-chat"]').getByText('push B').waitFor();
  const send = page.locator('[data-testid="match-chat"]').getByRole('button', { name: 'Send' });
  assert.deepEqual(await sizesWhereChatButtonCovers(page, send, 'room-veto'), [],
    "the chat button covers the match chat's send button");

  // A reload during the veto keeps the match: the room comes back where it stands, tabs locked.
  await page.reload();
  await page.getByRole('button', { name: 'Yes' }).click();
  await page.getByRole('heading', { name: 'Choosing the map' }).waitFor();
  await page.getByText('IN MATCH', { exact: true }).waitFor();
  assert.ok(await page.getByRole('button', { name: 'Ladder' }).isDisabled(), 'the tabs stay locked');
  const later = page.getByRole('button', { name: 'Later', exact: true });
  if (await later.isVisible()) await later.click();

  // Each step: vote when it is the user's side's turn, then let the step run out.
  const lobbyOrParty = page.getByRole('heading', { name: /Setting up the lobby|Join the lobby/ });
  for (let i = 0; i < 12 && !(await lobbyOrParty.isVisible()); i++) {
    const ours = page.getByText(/^Your team (bans|picks the side)$/);
    if (await ours.isVisible()) {
      await tabTo(page, /^(3rd Supply Base|City Cat|Cross Port|Metro|Provence|Dragon Road|attack|defence)\d*$/);
      const voted = page.waitForResponse((r) => r.url().endsWith('/veto/vote'));
      await page.keyboard.press('Space');
      assert.equal((await voted).status(), 200);
      if (i === 0) await shoot(page, 'room-veto-voted.png');
    }
    await advance(16);
    await page.waitForTimeout(200);
  }
  await lobbyOrParty.waitFor();

  // The lobby names the map and the side the veto left, host or not.
  const lobbyEyebrow = /^Custom lobby · (3rd Supply Base|City Cat|Cross Port|Metro|Provence|Dragon Road) · (attack|defence)$/;
  await page.getByText(lobbyEyebrow).waitFor();
  // The lobby: post a code when hosting, else wait for the host's; then copy it.
  if (await page.getByText('You are hosting').isVisible()) {
    await page.waitForFunction(() => document.activeElement?.getAttribute('aria-label') === 'Invite code');
    await shoot(page, 'room-hosting.png');
    await page.keyboard.type(' SAZ-4242 ');
    await page.keyboard.press('Enter');
  } else {
    await shoot(page, 'room-lobby.png');
  }
  await advanceUntil(page, page.getByRole('heading', { name: 'Join the lobby' }));
  await tabTo(page, /^Copy$/);
  await page.keyboard.press('Enter');
  await page.getByText('Invite code copied').waitFor();
  await page.getByText(lobbyEyebrow).waitFor();
  await shoot(page, 'room-party.png');

  // Play, then report with the keyboard.
  await advanceUntil(page, page.getByRole('heading', { name: 'Match in progress' }), 30);
  await shoot(page, 'room-live.png');
  await tabTo(page, /^We won$/);
  await page.keyboard.press('Enter');
  await page.getByRole('heading', { name: 'Waiting for the other side' }).waitFor();
  await shoot(page, 'room-reported.png');
  await advanceUntil(page, page.getByRole('heading', { name: 'Victory' }), 2);
  await page.getByText(/^Both captains agree\./).waitFor();
  await shoot(page, 'room-completed.png');

  // Back to the queue panel; the match heads the recent matches and opens as a summary.
  await tabTo(page, /^Back to lobby$/);
  await page.keyboard.press('Enter');
  await page.getByText('Ready to queue').waitFor();
  await page.locator('.mv-play-history-row').first().waitFor();
  await tabTo(page, /^PUG.+(W|L|—)$/);
  await page.keyboard.press('Enter');
  const summary = page.getByRole('dialog', { name: 'Match summary' });
  await summary.waitFor();
  await summary.getByRole('heading', { name: 'Victory' }).waitFor();
  await shoot(page, 'match-summary.png');
  await assertAccessible(page, 'match summary');
  await page.keyboard.press('Escape');
  await summary.waitFor({ state: 'detached' });
}

test('a found match let run out puts the queue on cooldown', async () => {
  const { context, page, userId } = await signedIn('SharpShooter');
  await page.getByText('Ready to queue').waitFor();
  await page.getByRole('button', { name: 'Queue solo' }).click();
  // Simulated players already waiting may make the match the moment this one joins.
  const found = page.getByRole('dialog', { name: 'Match found' });
  await page.getByText('Searching').or(found).first().waitFor();
  await advanceUntil(page, found);
  await advance(25);
  await page.getByText(/^You left a match short —/).waitFor();
  await page.getByRole('dialog', { name: 'Match found' }).waitFor({ state: 'detached' });
  await page.getByRole('heading', { name: 'On cooldown' }).waitFor();
  assert.match(await page.locator('.mv-play-queue-line').innerText(), /The queue reopens in \d+:\d\d/);
  assert.ok(await page.getByRole('button', { name: 'Queue solo' }).isDisabled());
  await shoot(page, 'queue-cooling.png');
  await context.close();
});
