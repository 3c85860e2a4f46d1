// The cross-selling library's in-app messages in a real browser: cwcsdemo against a loopback stand-in
// of the service whose first answer brings two messages. The first shows over the dimmed
// application in the presenter's frame; its close button brings the second, a tap on the dim
// closes that, and the service hears a tracking ping for each.
import assert from 'node:assert/strict';
import http from 'node:http';
import { after, before, test } from 'node:test';

import { commandWords, launchBrowser, openPage, serve, temporaryDir, waitInPage, waitUntil } from './app.mjs';

const byTestId = (id) => `[data-testid="${id}"]`;

const firstAnswer = {
  success: true,
  i: 7,
  iams: [
    { id: 11, type: 5, trigger_type: 1, title: 'Jazz Radio', message: 'Our new app plays jazz from 400 stations.' },
    { id: 12, type: 1, trigger_type: 1, title: 'Second message', message: 'Shown once the first is closed.' },
  ],
};

let service;
const pings = [];
let cache;
let app;
let browser;
let page;

before(async () => {
  service = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    const ping = Object.fromEntries(url.searchParams);
    pings.push(ping);
    response.writeHead(200, { 'Content-Type': 'application/json' });
    response.end(JSON.stringify(url.pathname === '/API/Ping' && ping.p === 'pi' ? firstAnswer : { success: true }));
  });
  await new Promise((resolve) => service.listen(0, '127.0.0.1', resolve));
  cache = temporaryDir();
  const { program } = commandWords('cwcsdemo');
  app = await serve(program, ['--base', `http://127.0.0.1:${service.address().port}`, '--cache', cache.dir,
    '--app-key', '42', '--device', 'phone']);
  browser = await launchBrowser();
  page = await openPage(browser, app, { width: 375, height: 667 });
});

after(async () => {
  await browser?.close();
  const status = await app?.stop();
  service?.close();
  cache?.remove();
  assert.equal(status, 0, `cwcsdemo ended with ${status}: ${app?.stderr()}`);
});

// The box of an element relative to the device's screen.
function box(testId) {
  return page.locator(byTestId(testId)).evaluate((el) => {
    const screen = document.getElementById('screen').getBoundingClientRect();
    const b = el.getBoundingClientRect();
    return [b.x - screen.x, b.y - screen.y, b.width, b.height].map(Math.round);
  });
}

const title = () => page.locator(byTestId('demoMessage.title')).textContent();

test('the first message shows in a frame in the middle of the dimmed application', async () => {
  await page.waitForSelector(byTestId('demoMessage.title'));
  assert.equal(await title(), 'Jazz Radio');
  // A 260 x 150 card framed 17 points round, at rest after its pop-in.
  await waitInPage(page, 'the frame at rest', (s) => {
    const el = document.querySelector(s);
    return el && el.getAnimations({ subtree: true }).length === 0 && getComputedStyle(el).transform === 'none';
  }, byTestId('dimshade.containerView'));
  assert.deepEqual(await box('dimshade.containerView'), [41, 242, 294, 184]);
  assert.deepEqual(await box('demoMessage'), [58, 259, 260, 150]);
  assert.deepEqual(await box('dimshade.closeButton'), [41, 242, 32, 32]);
  // The dim covers the whole screen over the application, darker towards its edges.
  assert.deepEqual(await box('dimshade.styleView'), [0, 0, 375, 667]);
  const dim = await page.locator(`${byTestId('dimshade.styleView')} > .paint radialGradient`).evaluate((g) =>
    [g.getAttribute('cx'), g.getAttribute('cy'), g.getAttribute('r')]);
  assert.deepEqual(dim, ['188', '334', '667']);
  const windows = await page.evaluate(() => [...document.querySelectorAll('.win')].map((w) => w.dataset.window));
  assert.deepEqual(windows, ['0', '1']);
});

test('the close button brings the second message, a tap on the dim closes it, and the service hears both', async () => {
  await page.click(byTestId('dimshade.closeButton'));
  await waitInPage(page, 'the second message', (s) => document.querySelector(s)?.textContent === 'Second message',
    byTestId('demoMessage.title'));
  // Away from the frame, on the dim.
  await waitInPage(page, 'the second frame at rest', (s) => {
    const el = document.querySelector(s);
    return el && el.getAnimations({ subtree: true }).length === 0;
  }, byTestId('dimshade.containerView'));
  await page.mouse.click(30, 600);
  await page.waitForSelector(byTestId('dimshade.containerView'), { state: 'detached' });
  const tracking = await waitUntil('two tracking pings', () => {
    const found = pings.filter((p) => p.p === 'pt');
    return found.length === 2 && found;
  });
  assert.deepEqual(tracking.map((p) => [p.m, p.mb, p.mt, p.tt]), [['11', 'dismiss', '5', '1'], ['12', 'dismiss', '1', '1']]);
  // What happened, listed on the application's screen.
  await waitInPage(page, 'the list to end with the second message closed', () => {
    const entries = [...document.querySelectorAll('[data-testid^="demo.entry."]')].map((e) => e.textContent);
    return ['message 11 shown', 'message 11 dismiss', 'message 12 shown', 'message 12 dismiss']
      .every((entry) => entries.includes(entry));
  });
});
