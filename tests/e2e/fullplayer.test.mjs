// The phone's full player in a real browser, in the world of the e2e fixture: the bar dragged up opens
// it on the last station played, "Fixture FM"; played, the station's song shows in the song panel with
// the artwork the music store's stub serves. The same on a tablet, where the player gallery shows the
// full player alone and always (no close bar). Screenshots of both go to the build's shots folder.
// After two stations (the last one shown at start, then the alarm's, which rings at launch), Previous
// plays the first again, and the Icecast mounts' listeners move back to it. Sharing the station copies
// its message with the product's link to the browser's clipboard, or opens the link on the desktop.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import {
  binDir, clickCentre, hasListeners, playFromCommandLine, temporaryDir, useBrowserAndFixture, waitInPage, waitUntil,
  withApp, withOrbelin,
} from './app.mjs';

const byTestId = (id) => `[data-testid="${id}"]`;
const world = useBrowserAndFixture();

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

// Closes the pop-up a launch may show: the alarm's alert ("Close" lets its station play on).
async function closeLaunchPopUps(page, { alarm }) {
  if (alarm) {
    await page.waitForSelector(byTestId('alert.button.2'));
    await clickCentre(page, 'alert.button.2');
    await waitInPage(page, 'the alert to close', () => !document.querySelector('[data-testid="alert"]'));
  }
}

// Opens the panel with a drag on the bar, once the house ad's banner has taken its place under it
// (the panel moves up with it), and waits for it to rest.
async function openPanel(page) {
  await waitInPage(page, "the house ad's banner drawn at the bottom of the screen", () => {
    const banner = document.querySelector('[data-testid="houseAds.imageView"]')?.getBoundingClientRect();
    return Boolean(banner && banner.height > 0 && banner.bottom <= window.innerHeight + 0.5);
  });
  await panelAtRest(page, false);
  await dragBarUp(page);
  await panelAtRest(page, true);
}

// Waits for the panel to rest, open over the screen or closed, its movement over: a click lands where
// the application has its views only once the page has drawn them there. Open, the full player's top
// is the main screen's own: while the page still shows the panel where the finger left it, the bar
// lies above the full player and every button lower than the application has it.
async function panelAtRest(page, open) {
  await waitInPage(page, `the panel ${open ? 'open' : 'closed'} and at rest`, async (wanted) => {
    const moving = () => document.getAnimations().some((a) => a instanceof CSSTransition && a.playState === 'running');
    const top = (id) => document.querySelector(`[data-testid="${id}"]`)?.getBoundingClientRect().top;
    const before = top('expandedPlayer');
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    if (moving() || before === undefined || before !== top('expandedPlayer')) return false;
    return wanted ? Math.abs(before - top('main')) < 0.5 : before >= 120;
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
  await playFromCommandLine(world, station);

  await withOrbelin(world, '--device phone', { width: 375, height: 667 }, async (page) => {
    await closeLaunchPopUps(page, { alarm: false });
    await waitInPage(page, 'the last station in the bar', (wanted) =>
      document.querySelector('[data-testid="miniPlayer.titleLabel"]')?.textContent === wanted, station.name);

    await openPanel(page);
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
  await playFromCommandLine(world, station);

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

test('after two stations, Previous plays the first again', async () => {
  const [first, second] = world.fixture.stations.filter((s) => s.onAir);
  // The first is the last station played, shown at start; the alarm, rung at launch, plays the second.
  await playFromCommandLine(world, first);
  const caches = path.join(world.fixture.env.XDG_CACHE_HOME, 'kestar');
  fs.mkdirSync(caches, { recursive: true });
  const alarm = path.join(caches, 'Alarm.Data');
  fs.writeFileSync(alarm, JSON.stringify({
    mHour: 7, mMinute: 0, mActive: false, playerObject: { id: second.id, title: second.name },
  }));
  try {
    // The device from the page: with a fixed one, a served run waits for its queues to idle before it
    // prints its address, which they never do while a station plays.
    await withOrbelin(world, '--device auto --popup alarm', { width: 375, height: 667 }, async (page) => {
      await closeLaunchPopUps(page, { alarm: true });
      await hasListeners(world, second, 1);
      await hasListeners(world, first, 0);
      await waitInPage(page, 'the alarm\'s station in the bar', (wanted) =>
        document.querySelector('[data-testid="miniPlayer.titleLabel"]')?.textContent === wanted, second.name);

      await openPanel(page);
      await shownFully(page, 'expandedPlayer.prevView', 'the previous button lit');
      await clickCentre(page, 'expandedPlayer.prevRadioButton');
      await waitInPage(page, 'the first station in the full player', (wanted) =>
        document.querySelector('[data-testid="expandedPlayer.radioTitleLabel"]')?.textContent === wanted, first.name);
      await hasListeners(world, first, 1);
      await hasListeners(world, second, 0);
      // The first station's song comes back too.
      await shownFully(page, 'expandedPlayer.metadataView', 'the song panel shown');
      await screenshot(page, 'fullplayer-previous-phone.png');
    });
  } finally {
    fs.rmSync(alarm, { force: true });
  }
});

test('the share sheet copies the message with its link to the clipboard and opens the link on the desktop', async () => {
  const station = world.fixture.stations.find((s) => s.title);
  await playFromCommandLine(world, station);
  // The desktop's opener, standing in for xdg-open: it notes each address it is handed.
  const desktop = temporaryDir();
  const opened = path.join(desktop.dir, 'opened');
  fs.writeFileSync(path.join(desktop.dir, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`, { mode: 0o700 });
  const env = { ...world.fixture.env, PATH: `${desktop.dir}:${process.env.PATH}` };
  const options = { permissions: ['clipboard-read', 'clipboard-write'] };
  const message = `I'm listening to ${station.name} with Orbelin!\nhttps://orbelin.invalid/get`;
  try {
    await withApp(world.browser, 'orbelin ui --sink null --device phone', { width: 375, height: 667 }, async (page) => {
      await waitInPage(page, 'the last station in the bar', (wanted) =>
        document.querySelector('[data-testid="miniPlayer.titleLabel"]')?.textContent === wanted, station.name);
      await openPanel(page);
      const share = async () => {
        await clickCentre(page, 'expandedPlayer.radioShareButton');
        await page.waitForSelector(byTestId('activity.copy'));
      };

      await share();
      assert.equal(await page.locator(byTestId('activity.link.0')).textContent(), 'https://orbelin.invalid/get');
      await clickCentre(page, 'activity.copy');
      await waitInPage(page, 'the message on the clipboard', (wanted) =>
        navigator.clipboard.readText().then((text) => text === wanted), message);
      await waitInPage(page, 'the sheet gone', () => !document.querySelector('[data-testid="activity.copy"]'));

      await share();
      await clickCentre(page, 'activity.openLink');
      await waitUntil('the link handed to the desktop', () =>
        fs.existsSync(opened) && fs.readFileSync(opened, 'utf8') === 'https://orbelin.invalid/get\n');
    }, { env, options });
  } finally {
    desktop.remove();
  }
});
