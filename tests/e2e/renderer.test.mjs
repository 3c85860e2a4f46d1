// The renderer in a real browser: input reaches the model, the model's changes reach the page,
// text stays text, transitions run, and the page loads nothing from anywhere else.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { commandWords, findNode, latestSnapshot, launchBrowser, openPage, serve, waitUntil } from './app.mjs';

const { program } = commandWords('ui-demo');
let app;
let browser;
let page;
const foreignRequests = [];
const policyViolations = [];
const dialogs = [];

const byTestId = (id) => `[data-testid="${id}"]`;

before(async () => {
  app = await serve(program, ['--scene', 'gallery', '--device', 'phone']);
  browser = await launchBrowser();
  const origin = `http://127.0.0.1:${app.port}`;
  page = await openPage(browser, app, { width: 375, height: 667 });
  page.on('request', (r) => {
    if (!r.url().startsWith(`${origin}/`)) foreignRequests.push(r.url());
  });
  page.on('console', (message) => {
    if (/Content Security Policy/i.test(message.text())) policyViolations.push(message.text());
  });
  page.on('dialog', (dialog) => {
    dialogs.push(dialog.message());
    dialog.dismiss();
  });
});

after(async () => {
  await browser?.close();
  const status = await app?.stop();
  assert.equal(status, 0, `the application ended with ${status}: ${app?.stderr()}`);
});

test('a click on the demo button changes the label', async () => {
  const status = page.locator(byTestId('gallery.status'));
  assert.equal(await status.textContent(), 'Not tapped yet');
  await page.click(byTestId('gallery.button'));
  await page.waitForFunction((s) => document.querySelector(s)?.textContent === 'Tapped 1 time',
    byTestId('gallery.status'));
  await page.click(byTestId('gallery.button'));
  await page.waitForFunction((s) => document.querySelector(s)?.textContent === 'Tapped 2 times',
    byTestId('gallery.status'));
});

test('typing reaches the model', async () => {
  await page.click(`${byTestId('gallery.field')} input`);
  await page.keyboard.type('Jazz <b>FM</b>');
  await page.waitForFunction((s) => document.querySelector(s)?.textContent === 'Model text: Jazz <b>FM</b>',
    byTestId('gallery.echo'));
  const snapshot = await latestSnapshot(app);
  const field = findNode(snapshot.windows[0].root, 'gallery.field');
  assert.equal(field.in.v, 'Jazz <b>FM</b>');
  assert.equal(snapshot.focus, field.id);
  // A tap elsewhere ends the editing: the model's field resigns.
  await page.click(byTestId('gallery.title'));
  await waitUntil("the model's field to resign", async () => (await latestSnapshot(app)).focus === null);
});

test('markup in a label shows as those characters', async () => {
  const label = page.locator(byTestId('gallery.markup'));
  assert.equal(await label.textContent(), '<img src=x onerror=alert(1)>');
  assert.equal(await page.locator(`${byTestId('gallery.markup')} img`).count(), 0);
  const echo = page.locator(byTestId('gallery.echo'));
  assert.equal(await page.locator(`${byTestId('gallery.echo')} b`).count(), 0);
  assert.match(await echo.textContent(), /<b>FM<\/b>/);
  assert.deepEqual(dialogs, []);
});

test('the fading box runs the model\'s 0.3 s transition', async () => {
  const box = byTestId('gallery.box');
  await page.click(byTestId('gallery.fade'));
  await page.waitForFunction((s) => getComputedStyle(document.querySelector(s)).transitionDuration === '0.3s', box);
  await page.waitForFunction((s) => getComputedStyle(document.querySelector(s)).opacity === '0.2', box);
});

test('icons load from the page\'s own image table; unknown names show nothing', async () => {
  const icon = page.locator(`${byTestId('gallery.icon.0')} img`);
  assert.match(await icon.getAttribute('src'), /^img\/\d+$/);
  await page.waitForFunction((s) => document.querySelector(s)?.naturalWidth > 0, `${byTestId('gallery.icon.0')} img`);
  assert.equal(await page.locator(byTestId('gallery.icon.0')).getAttribute('data-image'), 'global_player_play');
  assert.equal(await page.locator(`${byTestId('gallery.icon.5')} img`).count(), 0);
});

test('nothing comes from another origin and the policy blocks nothing the page does', async () => {
  assert.deepEqual(foreignRequests, []);
  assert.deepEqual(policyViolations, []);
});

test('--device auto takes the idiom and the screen from the first viewport', async () => {
  const wide = await serve(program, ['--scene', 'gallery', '--device', 'auto']);
  try {
    const tablet = await openPage(browser, wide, { width: 1024, height: 768 });
    await tablet.waitForSelector(byTestId('gallery.title'));
    const snapshot = await latestSnapshot(wide);
    assert.deepEqual([snapshot.screen.idiom, snapshot.screen.w, snapshot.screen.h], ['tablet', 1024, 768]);
    assert.equal(findNode(snapshot.windows[0].root, 'gallery.bar').f[2], 1024);
    assert.equal(await tablet.locator(byTestId('device')).getAttribute('data-idiom'), 'tablet');
    await tablet.context().close();
  } finally {
    assert.equal(await wide.stop(), 0);
  }
});
