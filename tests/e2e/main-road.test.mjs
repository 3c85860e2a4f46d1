// The main road in a real browser, on a phone, in the world of the e2e fixture (the tablet's is in
// tablet.test.mjs): the application starts on the home tabs with "Top" chosen, whose grid shows the
// fixture's stations; a tap on "Fixture FM" plays it (the mini player's pause image, the song the
// music store found, the player's title and one listener on its Icecast mount), and SIGTERM ends the
// application cleanly, leaving the mount without a listener. A station made a favourite shows in the
// favourites tab, and its delete button asks "Delete?" before "Yes" takes it away.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import {
  binDir, cellTitled, clickCentre, hasListeners, useBrowserAndFixture, waitInPage, withOrbelin,
} from './app.mjs';

const byTestId = (id) => `[data-testid="${id}"]`;
const world = useBrowserAndFixture();
const phone = { width: 375, height: 667 };

// The home screen of the start.
async function home(page) {
  await page.waitForSelector(byTestId('home'));
}

// Waits until the bar's play button shows the pause image: the station plays.
function showsPause(page) {
  return waitInPage(page, 'the pause image once it plays', (selector) => {
    const image = document.querySelector(selector);
    return image?.style.display !== 'none' && image?.dataset.image === 'global_player_pause';
  }, byTestId('miniPlayer.playButton.stateImageView'));
}

test('a tap on the top tab\'s station plays it and shows its song, and SIGTERM ends cleanly', async () => {
  const station = world.fixture.stations.find((s) => s.onAir);
  assert.equal(station.name, 'Fixture FM');
  await hasListeners(world, station, 0);

  await withOrbelin(world, '--device phone', phone, async (page) => {
    await home(page);
    const titles = await page.locator('[data-testid^="tabPager.tab."]').allTextContents();
    assert.deepEqual(titles, ['Recents', 'Favorites', 'Top', 'Near me']);
    await page.waitForSelector(`${byTestId('tabPager.tab.2')}[data-state~="selected"]`);

    const cell = await cellTitled(page, 'COUNTRY_TOP', station.name);
    await clickCentre(page, cell);
    await showsPause(page);
    await waitInPage(page, 'the song the store found', ([selector, wanted]) =>
      document.querySelector(selector)?.textContent === wanted,
    [byTestId('miniPlayer.subTitleLabel'), 'Song One - Artist One']);
    await waitInPage(page, 'the player titled with the station', ([selector, wanted]) =>
      document.querySelector(selector)?.textContent === wanted, [byTestId('miniPlayer.titleLabel'), station.name]);
    await hasListeners(world, station, 1);
    // The playing station's cell wears the red frame.
    await waitInPage(page, 'the playing cell\'s red bar', (selector) =>
      getComputedStyle(document.querySelector(selector)).backgroundColor === 'rgb(173, 49, 49)',
    byTestId(`${cell}.bottomView`));

    const shots = path.join(path.dirname(binDir()), 'shots');
    mkdirSync(shots, { recursive: true });
    await page.screenshot({ path: path.join(shots, 'main-road.png') });
  });
  // withOrbelin ended it with SIGTERM and checked its status 0; the stream went with it.
  await hasListeners(world, station, 0);
});

test('the favourites tab\'s delete button asks "Delete?" and the cell goes on "Yes"', async () => {
  const station = world.fixture.stations.find((s) => s.onAir);
  await withOrbelin(world, '--device phone', phone, async (page) => {
    await home(page);
    // The station becomes the current one, then a favourite through the mini player.
    await clickCentre(page, await cellTitled(page, 'COUNTRY_TOP', station.name));
    await showsPause(page);
    await clickCentre(page, 'miniPlayer.favButton');
    await waitInPage(page, 'the bar\'s heart filled', () =>
      document.querySelector('[data-testid="miniPlayer.favoriteImageView"]')?.dataset.image === 'global_player_fav_selected');
    // The message saying so covers the tabs for a moment.
    await clickCentre(page, 'tabPager.tab.1');
    await page.waitForSelector(`${byTestId('tabPager.tab.1')}[data-state~="selected"]`);
    const cell = await cellTitled(page, 'FAVORITES', station.name);
    await clickCentre(page, `${cell}.deleteButton`);
    await waitInPage(page, 'the alert asking "Delete?"', () =>
      document.querySelector('[data-testid="alert.message"]')?.textContent === 'Delete?');
    assert.equal(await page.locator(byTestId('alert.button.1')).textContent(), 'Yes');
    await clickCentre(page, 'alert.button.1');
    await waitInPage(page, 'the favourites\' empty text', () =>
      document.querySelector('[data-testid="home.FAVORITES"] [data-testid="errorView.messageLabel"]')
        ?.textContent === 'There are no Radios or Podcasts added to your Favorites');
    // The grid lies hidden under it: the cell is no longer what shows at its place.
    assert.equal(await page.evaluate((selector) => {
      const box = document.querySelector(selector)?.getBoundingClientRect();
      return Boolean(box && document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2)?.closest(selector));
    }, byTestId(cell)), false);
    await page.screenshot({ path: path.join(path.dirname(binDir()), 'shots', 'favourites-deleted.png') });
  });
});
