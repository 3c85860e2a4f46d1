// The application itself in a real browser, in the world of the e2e fixture: `orbelin ui --serve`
// prints its address, the page shows the main screen, and SIGTERM ends it through its terminate path.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { temporaryDir, useBrowserAndFixture, waitInPage, withApp, withOrbelin } from './app.mjs';

const shot = path.join(path.dirname(fileURLToPath(import.meta.url)), 'shot.mjs');
// A line of the trace, which ZKX_LOG=debug writes.
const terminateLine = 'ZKIAppDelegate: applicationWillTerminate';
const byTestId = (id) => `[data-testid="${id}"]`;

const world = useBrowserAndFixture();

test('orbelin ui draws its main screen and ends through its terminate path once on SIGTERM', async () => {
  const traced = { env: { ...world.fixture.env, ZKX_LOG: 'debug' } };
  const app = await withApp(world.browser, 'orbelin ui --sink null --device phone', { width: 375, height: 667 }, async (page, served) => {
    assert.match(served.url, /^http:\/\/127\.0\.0\.1:\d+\/[^/]+\/$/);
    await waitInPage(page, 'the main screen\'s title', () =>
      document.querySelector('[data-testid="topBar.titleLabel"]')?.textContent === 'Home');
    // Stretched with the window: centred on the phone's screen, not on the size it was laid out at.
    const { title, screen } = await page.evaluate(() => ({
      title: document.querySelector('[data-testid="topBar.titleLabel"]').getBoundingClientRect().toJSON(),
      screen: document.getElementById('screen').getBoundingClientRect().toJSON(),
    }));
    assert.ok(Math.abs(title.x + title.width / 2 - (screen.x + screen.width / 2)) < 1, JSON.stringify({ title, screen }));
  }, traced);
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
  const devices = [['phone', { width: 375, height: 667 }], ['tablet', { width: 768, height: 1024 }]];
  for (const [device, viewport] of devices) {
    await withOrbelin(world, `--device ${device} --popup enjoy`, viewport, async (page) => {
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
    });
  }
});
