// The page's toolbar beside the device: lifecycle, links, shortcuts and remote-control buttons
// reach the running application, and the page shows the state the model is in.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
  collectPolicyViolations, commandWords, latestSnapshot, launchBrowser, openPage, serve,
} from './app.mjs';

const { program } = commandWords('ui-demo');
let app;
let browser;
let page;
const policyViolations = [];

const byTestId = (id) => `[data-testid="${id}"]`;

async function waitForState(state) {
  await page.waitForFunction(([s, expected]) => document.querySelector(s)?.textContent === expected,
    [byTestId('toolbar.state'), state]);
  assert.equal((await latestSnapshot(app)).app.state, state);
}

async function waitForDelivery(entry) {
  await page.waitForFunction(([s, expected]) => document.querySelector(s)?.textContent.split('\n').includes(expected),
    [byTestId('app.deliveries'), entry]);
}

before(async () => {
  app = await serve(program, ['--scene', 'app', '--device', 'phone']);
  browser = await launchBrowser();
  page = await openPage(browser, app, { width: 900, height: 700 },
    { listen: (opened) => collectPolicyViolations(opened, policyViolations) });
});

after(async () => {
  await browser?.close();
  const status = await app?.stop();
  assert.equal(status, 0, `the application ended with ${status}: ${app?.stderr()}`);
});

test('the toolbar stands beside the device only when the window has room for it', async () => {
  assert.equal(await page.locator(byTestId('toolbar')).isVisible(), true);
  const toolbar = await page.locator(byTestId('toolbar')).boundingBox();
  const device = await page.locator(byTestId('device')).boundingBox();
  assert.ok(device.x >= toolbar.x + toolbar.width, `device at ${device.x}, toolbar ends at ${toolbar.x + toolbar.width}`);
  assert.deepEqual([device.width, device.height], [375, 667]);

  const narrow = await openPage(browser, app, { width: 375, height: 667 });
  assert.equal(await narrow.locator(byTestId('toolbar')).isVisible(), false);
  assert.equal((await narrow.locator(byTestId('device')).boundingBox()).x, 0);
  await narrow.context().close();
});

test('background and foreground move the model and the page shows its state', async () => {
  await waitForState('active');
  await page.click(byTestId('toolbar.background'));
  await waitForState('background');
  await page.click(byTestId('toolbar.foreground'));
  await waitForState('active');
});

test('links pass the opener\'s allow-list; others are dropped', async () => {
  for (const url of ['javascript:alert(1)', 'file:///etc/passwd', 'https://example.org/radio/7']) {
    await page.fill(byTestId('toolbar.link'), url);
    await page.click(byTestId('toolbar.open'));
  }
  // Events are applied in order: once the last link arrived, the two before it were dropped.
  await waitForDelivery('link https://example.org/radio/7');
  const board = await page.locator(byTestId('app.deliveries')).textContent();
  assert.doesNotMatch(board, /javascript|file:/);
});

test('shortcuts are the application\'s items, titles shown as text; remote buttons reach it', async () => {
  const titles = await page.locator(`${byTestId('toolbar.shortcuts')} button`).allTextContents();
  assert.deepEqual(titles, ['Favorites', 'Search']);
  await page.click(byTestId('toolbar.shortcut.com.orbelin.search'));
  await waitForDelivery('shortcut com.orbelin.search');
  await page.click(byTestId('toolbar.next'));
  await waitForDelivery('remote next');

  // Straight to the input: an unknown type is taken and dropped, an unknown event refused.
  const statuses = await page.evaluate(async () => {
    const post = (body) => fetch('input', {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body),
    }).then((answer) => answer.status);
    return [await post({ k: 'shortcut', type: 'com.orbelin.nothing' }), await post({ k: 'app', ev: 'sleep' }),
      await post({ k: 'remote', cmd: 'toggle' })];
  });
  assert.deepEqual(statuses, [204, 400, 204]);
  await waitForDelivery('remote toggle');
  assert.doesNotMatch(await page.locator(byTestId('app.deliveries')).textContent(), /nothing/);
});

test('terminate ends the application; the toolbar turns off', async () => {
  await page.click(byTestId('toolbar.terminate'));
  await waitForState('terminated');
  assert.equal(await page.locator(byTestId('toolbar.background')).isDisabled(), true);
  assert.equal(await page.locator(byTestId('toolbar.link')).isDisabled(), true);
  assert.deepEqual(policyViolations, []);
});
