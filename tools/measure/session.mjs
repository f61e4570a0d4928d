// A signed-in client page against the sandbox, for the measurement commands: web mode's gate,
// the sandbox's own sign-in page, and the page back on the client with the session cookie.
import { probeScript } from './page_probe.mjs';
import { signIn } from '../../tests/e2e/support.mjs';

// The sandbox's test controls, answering JSON; a refused call is an error.
export function controls(sandbox) {
  return async function call(url, body, method = body === undefined ? 'GET' : 'POST') {
    const res = await fetch(sandbox.api + url, {
      method, headers: { 'content-type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body),
    });
    if (!res.ok) throw new Error(`${method} ${url}: ${res.status} ${await res.text()}`);
    return res.json();
  };
}

// account: a part of the name of one of the sandbox's listed accounts.
export async function signedInPage(browser, sandbox, account) {
  const context = await browser.newContext({ viewport: { width: 1320, height: 940 } });
  const page = await context.newPage();
  page.setDefaultTimeout(60000);  // a loaded machine takes its time
  await page.addInitScript(probeScript);
  await signIn(page, sandbox.web, { account });
  await page.getByText('Live').waitFor();
  const me = await page.evaluate(async (api) => (await (await fetch(api + '/me', {
    credentials: 'include', headers: { 'X-Client-Version': '0.1.14' },
  })).json()), sandbox.api);
  return { context, page, userId: me.userId };
}
