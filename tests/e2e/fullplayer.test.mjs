// The phone's full player in a real browser, in the world of the e2e fixture: the bar dragged up opens
// it on the last station played, "Fixture FM"; played, the station's song shows in the song panel with
// the artwork the music store's stub serves. The same on a tablet, where the player gallery shows the
// full player alone and always (no close bar). Screenshots of both go to the build's shots folder.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import {
  binDir, clickCentre, commandWords, scaled, useBrowserAndFixture, waitInPage, withOrbelin,
} from './app.mjs';

const byTestId = (id) => `[data-testid="${id}"]`;
const world = useBrowserAndFixture();

// Plays `station` from the command line for a moment, which makes it the last station played.
async function playFromCommandLine(station) {
  const { program } = commandWords('orbelin');
  const played = await new Promise((resolve) => {
    execFile(program, ['play', String(station.id), '--sink', 'null', '--seconds', '1'],
      { env: { ...process.env, ...world.fixture.env }, timeout: scaled(60000) }, (error, stdout) => resolve(stdout));
  });
  assert.match(played, new RegExp(`Station ${station.id}: ${station.name}`));
}

// A finger on the bar, dragged up to the top of the screen and lifted.
async function dragBarUp(page) {
  const box = await page.locator(byTestId('miniPlayer.titleLabel')).boundingBox();
  const x = box.x + box.width / 2;
  let y = box.y + box.height / 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  while (y > 60) {
    y -= 40;
    await page.mouse.move(x, y);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
  }
  await page.mouse.up();
}

// Waits for the panel to rest, open over the screen or closed, its movement over: a click lands where
// the application has its views only once the page has drawn them there.
async function panelAtRest(page, open) {
  await waitInPage(page, `the panel ${open ? 'open' : 'closed'} and at rest`, async (wanted) => {
    const moving = () => document.getAnimations().some((a) => a instanceof CSSTransition && a.playState === 'running');
    const top = () => document.querySelector('[data-testid="expandedPlayer"]')?.getBoundingClientRect().top;
    const before = top();
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    return !moving() && before !== undefined && before === top() && (before >= 0 && before < 120) === wanted;
  }, open);
}

// A picture of the screen as drawn once the song panel has slid in, for people.
async function screenshot(page, name) {
  const shots = path.join(binDir(), '..', '..', 'shots');
  fs.mkdirSync(shots, { recursive: true });
  await page.evaluate(() => document.fonts.ready);
  await page.waitForTimeout(700);
  await page.screenshot({ path: path.join(shots, name) });
}

// Whether the view `testId` is drawn at full opacity, its ancestors included.
function shownFully(page, testId, what) {
  return waitInPage(page, what, (selector) => {
    for (let el = document.querySelector(selector); el && el.dataset; el = el.parentElement) {
      if (getComputedStyle(el).opacity !== '1' || getComputedStyle(el).display === 'none') return false;
    }
    return Boolean(document.querySelector(selector));
  }, byTestId(testId));
}

test('the bar dragged up opens the full player, which shows the song with its artwork once the station plays', async () => {
  const station = world.fixture.stations.find((s) => s.title);
  await playFromCommandLine(station);

  await withOrbelin(world, '--device phone', { width: 375, height: 667 }, async (page) => {
    await page.waitForSelector(byTestId('onboarding.button'));
    await clickCentre(page, 'onboarding.button');
    await waitInPage(page, 'the onboarding to close', () => !document.querySelector('[data-testid="onboarding"]'));
    await waitInPage(page, 'the last station in the bar', (wanted) =>
      document.querySelector('[data-testid="miniPlayer.titleLabel"]')?.textContent === wanted, station.name);

    // The house ad's banner takes its place under the panel first: the panel moves up with it.
    await page.waitForSelector(byTestId('houseAds.imageView'));
    await panelAtRest(page, false);
    await dragBarUp(page);
    await panelAtRest(page, true);
    assert.equal(await page.locator(byTestId('expandedPlayer.radioTitleLabel')).textContent(), station.name);
    assert.equal(await page.locator(byTestId('expandedPlayer.scanLabel')).textContent(), 'Scan');

    await clickCentre(page, 'expandedPlayer.playButton.button');
    await waitInPage(page, 'the song the store found', (wanted) =>
      document.querySelector('[data-testid="expandedPlayer.metadataTitleLabel"]')?.textContent === wanted, 'Song One');
    await shownFully(page, 'expandedPlayer.metadataView', 'the song panel shown');
    await waitInPage(page, "the stub's artwork in the song panel", (selector) => {
      const image = document.querySelector(`${selector} img`);
      return Boolean(image && image.complete && image.naturalWidth > 0);
    }, byTestId('expandedPlayer.metadataImageView'));
    assert.equal(await page.locator(byTestId('expandedPlayer.metadataSubtitleLabel')).textContent(), 'Artist One');
    assert.equal(await page.locator(byTestId('expandedPlayer.radioSubtitleLabel')).textContent(), '');

    await screenshot(page, 'fullplayer-song-phone.png');
  });
});

test('on a tablet the full player stands alone without its close bar and shows the song', async () => {
  const station = world.fixture.stations.find((s) => s.title);
  await playFromCommandLine(station);

  await withOrbelin(world, '--device tablet --gallery player', { width: 768, height: 1024 }, async (page) => {
    await waitInPage(page, 'the last station in the full player', (wanted) =>
      document.querySelector('[data-testid="expandedPlayer.radioTitleLabel"]')?.textContent === wanted, station.name);
    assert.equal(await page.locator(byTestId('expandedPlayer.closeButton')).count(), 0);
    await clickCentre(page, 'expandedPlayer.playButton.button');
    await shownFully(page, 'expandedPlayer.metadataView', 'the song panel shown');
    assert.equal(await page.locator(byTestId('expandedPlayer.metadataTitleLabel')).textContent(), 'Song One');
    await screenshot(page, 'fullplayer-song-tablet.png');
  });
});
