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
