// The application itself in a real browser, in the world of the e2e fixture: `orbelin ui --serve`
// prints its address, the page shows the main screen, and SIGTERM ends it through its terminate path.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { commandWords, launchBrowser, openPage, serve, startFixture, temporaryDir, waitInPage } from './app.mjs';

const shot = path.join(path.dirname(fileURLToPath(import.meta.url)), 'shot.mjs');
const terminateLine = 'ZKIAppDelegate: applicationWillTerminate';
const byTestId = (id) => `[data-testid="${id}"]`;

let browser;
let fixture;

before(async () => {
  [browser, fixture] = await Promise.all([launchBrowser(), startFixture()]);
});

after(async () => {
  await browser?.close();
  const status = await fixture?.stop();
  assert.equal(status, 0, `the fixture ended with ${status}: ${fixture?.stderr()}`);
});

test('orbelin ui draws its main screen and ends through its terminate path once on SIGTERM', async () => {
  const { program } = commandWords('orbelin');
  const app = await serve(program, ['ui', '--device', 'phone', '--sink', 'null'], { env: fixture.env });
  assert.match(app.url, /^http:\/\/127\.0\.0\.1:\d+\/[^/]+\/$/);
  let page;
  try {
    page = await openPage(browser, app, { width: 375, height: 667 });
    await waitInPage(page, 'the main screen\'s title', () =>
      document.querySelector('[data-testid="topBar.titleLabel"]')?.textContent === 'Home');
    // Stretched with the window: centred on the phone's screen, not on the size it was laid out at.
    const { title, screen } = await page.evaluate(() => ({
      title: document.querySelector('[data-testid="topBar.titleLabel"]').getBoundingClientRect().toJSON(),
      screen: document.getElementById('screen').getBoundingClientRect().toJSON(),
    }));
    assert.ok(Math.abs(title.x + title.width / 2 - (screen.x + screen.width / 2)) < 1, JSON.stringify({ title, screen }));
  } finally {
    await page?.context().close();
  }
  const status = await app.stop();
  assert.equal(status, 0, app.stderr());
  assert.equal(app.stderr().split('\n').filter((line) => line.includes(terminateLine)).length, 1, app.stderr());
});

test('shot.mjs --fixture pictures the application on a tablet', async () => {
  const scratch = temporaryDir();
  try {
    const out = path.join(scratch.dir, 'orbelin-tablet.png');
    await promisify(execFile)(process.execPath,
      [shot, '--app', 'orbelin ui --sink null', '--fixture', '--device', 'tablet', '--out', out]);
    const png = readFileSync(out);
    assert.equal(png.subarray(1, 4).toString('latin1'), 'PNG');
    assert.equal(png.readUInt32BE(16), 768);
    assert.equal(png.readUInt32BE(20), 1024);
  } finally {
    scratch.remove();
  }
});

test('the enjoy pop-up dims the whole main screen and a yes slides the rating question in, on a phone and on a tablet', async () => {
  const { program } = commandWords('orbelin');
  const devices = [['phone', { width: 375, height: 667 }], ['tablet', { width: 768, height: 1024 }]];
  for (const [device, viewport] of devices) {
    const app = await serve(program, ['ui', '--device', device, '--sink', 'null', '--popup', 'enjoy'],
      { env: fixture.env });
    let page;
    try {
      page = await openPage(browser, app, viewport);
      await page.waitForSelector(byTestId('enjoy.yes'));
      await page.waitForTimeout(500);  // the card slides in over 0.3 s
      const box = (selector) => page.locator(selector).boundingBox();
      const screen = await box(byTestId('main'));
      const dimming = await box(byTestId('enjoy.background'));
      const question = await box(byTestId('enjoy.box'));
      assert.deepEqual([dimming.x, dimming.y, dimming.width, dimming.height],
        [screen.x, screen.y, screen.width, screen.height], `${device}: the dimming covers the main screen`);
      const opacity = await page.locator(byTestId('enjoy.background')).evaluate((node) => getComputedStyle(node).opacity);
      assert.equal(opacity, '0.8', device);
      assert.ok(Math.abs(question.x + question.width / 2 - (screen.x + screen.width / 2)) < 1, `${device}: centred across`);
      assert.ok(Math.abs(question.y + question.height / 2 - (screen.y + screen.height / 2)) < 1, `${device}: centred down`);

      await page.click(byTestId('enjoy.yes'));
      await waitInPage(page, 'the rating question', () =>
        document.querySelector('[data-testid="rate.label"]')?.textContent === 'Can you please rate it?');
      await page.waitForTimeout(500);  // the enjoy pop-up slides out over 0.3 s
      assert.equal(await page.locator(byTestId('enjoy')).count(), 0, `${device}: the enjoy pop-up has gone`);
      await page.click(byTestId('rate.no'));
      await waitInPage(page, 'the rate pop-up to go', () => !document.querySelector('[data-testid="rate"]'));
    } finally {
      await page?.context().close();
      assert.equal(await app.stop(), 0, app.stderr());
    }
  }
});
