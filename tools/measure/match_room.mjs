// A match room in the real client made from pushed events alone (the sandbox started without
// simulated players does not know the match), and the team chat messages to load it with.

// A match of ten with the user on side 1, handed over as the service does it; resolves once the
// room shows.
export async function openPushedRoom(page, call, userId, matchId = 'measure-match') {
  const player = (i) => ({ userId: i === 0 ? userId : `measure-${i}`, discordName: `measure${i}`, inGameName: `Measure ${i}`,
    avatarUrl: null, tier: 'B', placementsRemaining: 0 });
  const match = { id: matchId, type: 'PUG', region: 'eu', state: 'ACCEPT', captain1: userId, captain2: 'measure-5',
    team1: [0, 1, 2, 3, 4].map(player), team2: [5, 6, 7, 8, 9].map(player),
    acceptDeadline: new Date(Date.now() + 20000).toISOString() };
  await call('/test/push', { userId, event: { type: 'match.found', match } });
  await page.getByRole('dialog', { name: 'Match found' }).waitFor();
  await call('/test/push', { userId, event: { type: 'match.state', matchId, state: 'PARTY_UP' } });
  await page.locator('.mv-play-match-room').waitFor();
  return match;
}

// The n-th message of the user's team channel.
export function teamChat(matchId, n) {
  const who = 1 + (n % 4);
  return { type: 'chat.message', channel: `match:${matchId}:t1`, message: { id: `m${n}`, userId: `measure-${who}`,
    discordName: `measure${who}`, inGameName: `Measure ${who}`, avatarUrl: null, isGameMaster: false,
    ts: new Date().toISOString(), text: `message ${n} — hold B, rotate after the first pick` } };
}

// Pushes team chat to the user at `rate` messages a second for `seconds`, calling `tick` (if
// given) about every `tickMs`; resolves to the number of messages sent.
export async function chatLoad(call, userId, matchId, { rate, seconds, tick, tickMs = 5000 }) {
  const start = Date.now();
  let sent = 0, nextTick = start + tickMs;
  while (Date.now() - start < seconds * 1000) {
    const due = Math.floor(((Date.now() - start) / 1000) * rate);
    const batch = [];
    for (; sent < due; sent++) batch.push(call('/test/push', { userId, event: teamChat(matchId, sent) }));
    await Promise.all(batch);
    if (tick && Date.now() >= nextTick) { await tick((Date.now() - start) / 1000, sent); nextTick += tickMs; }
    await new Promise((r) => setTimeout(r, 10));
  }
  return sent;
}
