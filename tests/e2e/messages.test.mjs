// The cross-selling library's in-app messages in a real browser: cwcsdemo against a loopback stand-in
// of the service whose first answer brings a picture, a page and an alert. The picture shows fitted
// to the phone over the dimmed application in the presenter's frame; its close button brings the
// page, which lists its link and goes with a tap on the dim; then the alert, whose link button opens
// its address. The service hears a tracking ping for each.
import assert from 'node:assert/strict';
import http from 'node:http';
import { after, before, test } from 'node:test';

import {
  commandWords, launchBrowser, openPage, png, serve, temporaryDir, waitInPage, waitUntil,
} from './app.mjs';

const byTestId = (id) => `[data-testid="${id}"]`;

let service;
const pings = [];
let cache;
let app;
let browser;
let page;

function firstAnswer(base) {
  return {
    success: true,
    i: 7,
    iams: [
      { id: 11, type: 5, trigger_type: 1, portrait_url: `${base}/jazz.png`, dismiss_button_identifier: 'dismiss' },
      { id: 12, type: 2, trigger_type: 1, html: '<p>Jazz</p><a href="https://radio.example/jazz">Get it</a>' },
      {
        id: 13, type: 1, trigger_type: 1, title: 'Jazz Radio', message: 'Our new app plays jazz.',
        buttons: { a: { type: 0, id: 'no', txt: 'Not now' }, b: { type: 1, id: 'open', txt: 'Open', action: 'https://radio.example/app' } },
      },
    ],
  };
}

before(async () => {
  const picture = png(640, 1136);
  service = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    if (url.pathname === '/jazz.png') {
      response.writeHead(200, { 'Content-Type': 'image/png' });
      response.end(picture);
      return;
    }
    const ping = Object.fromEntries(url.searchParams);
    pings.push(ping);
    response.writeHead(200, { 'Content-Type': 'application/json' });
    const base = `http://127.0.0.1:${service.address().port}`;
    response.end(JSON.stringify(url.pathname === '/API/Ping' && ping.p === 'pi' ? firstAnswer(base) : { success: true }));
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

function frameAtRest() {
  return waitInPage(page, 'the frame at rest', (s) => {
    const el = document.querySelector(s);
    return el && el.getAnimations({ subtree: true }).length === 0 && getComputedStyle(el).transform === 'none';
  }, byTestId('dimshade.containerView'));
}

function trackingPings(count) {
  return waitUntil(`${count} tracking pings`, () => {
    const found = pings.filter((p) => p.p === 'pt');
    return found.length === count && found.map((p) => [p.m, p.mb, p.mt, p.tt]);
  });
}

test('the picture shows fitted to the phone in a frame over the dimmed application', async () => {
  await page.waitForSelector(byTestId('imageMessage'));
  await frameAtRest();
  // 640 x 1136 fitted into 335 x 587 (the screen less 20 points round and the status bar above and
  // below), framed 17 points round.
  assert.deepEqual(await box('imageMessage'), [22, 40, 331, 587]);
  assert.deepEqual(await box('dimshade.containerView'), [5, 23, 365, 621]);
  assert.deepEqual(await box('dimshade.closeButton'), [5, 23, 32, 32]);
  assert.deepEqual(await box('dimshade.styleView'), [0, 0, 375, 667]);
  // The picture the library loaded, drawn from the loader's cache.
  const picture = `${byTestId('imageMessage')} img`;
  await waitInPage(page, 'the picture drawn', (s) => document.querySelector(s)?.naturalWidth > 0, picture);
  assert.deepEqual(await page.locator(picture).evaluate((img) => [img.naturalWidth, img.naturalHeight]), [640, 1136]);
});

test('the close button brings the page with its link, and a tap on the dim closes it', async () => {
  await page.click(byTestId('dimshade.closeButton'));
  await page.waitForSelector(byTestId('webMessage.link.0'));
  assert.equal(await page.locator(byTestId('webMessage.link.0')).textContent(), 'https://radio.example/jazz');
  // The markup itself is never drawn.
  assert.equal(await page.locator(byTestId('webMessage')).evaluate((el) => el.textContent.includes('Jazz')), false);
  await frameAtRest();
  assert.deepEqual(await box('webMessage'), [30, 50, 315, 567]);
  // Away from the frame, on the dim.
  await page.mouse.click(6, 662);
  assert.deepEqual(await trackingPings(2), [['11', 'dismiss', '5', '1'], ['12', 'dismiss', '2', '1']]);
});

test('the alert comes last, and its link button opens its address', async () => {
  await page.waitForSelector(byTestId('alert.title'));
  assert.equal(await page.locator(byTestId('alert.title')).textContent(), 'Jazz Radio');
  assert.equal(await page.locator(byTestId('alert.button.0')).textContent(), 'Not now');
  await page.click(byTestId('alert.button.1'));
  assert.deepEqual((await trackingPings(3))[2], ['13', 'open', '1', '1']);
  await waitInPage(page, 'the opened address in the list', () =>
    [...document.querySelectorAll('[data-testid^="demo.entry."]')].some((e) => e.textContent === 'open https://radio.example/app'));
});
