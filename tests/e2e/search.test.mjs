// The search and the full player's suggestions in a real browser, in the world of the e2e fixture:
// "fix" typed in the phone's top bar lists what the search stub finds, "Fixture FM" and "Fixture
// Talk"; a click on "Fixture FM" plays it (one listener on its Icecast mount) and the results go.
// Other texts, which the stub refuses, are looked for in the catalogue: an accented name is found
// with or without its accents, and a text that finds nothing shows "No radios with this name" alone,
// never over the rows an earlier text found.
// The full player (the player gallery) shows the station's podcast that the stub suggests, with its
// cover. Screenshots of both go to the build's shots folder.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import {
  binDir, clickCentre, hasListeners, playFromCommandLine, scaled, useBrowserAndFixture, waitInPage,
  withOrbelin,
} from './app.mjs';

const byTestId = (id) => `[data-testid="${id}"]`;
const world = useBrowserAndFixture();

async function screenshot(page, name) {
  const shots = path.join(binDir(), '..', '..', 'shots');
  fs.mkdirSync(shots, { recursive: true });
  await page.evaluate(() => document.fonts.ready);
  await page.screenshot({ path: path.join(shots, name) });
}

// Waits until no transition or animation of the page runs, two frames apart: what the page shows is
// where the application has its views.
function settled(page) {
  return waitInPage(page, 'the page at rest', async () => {
    const moving = () => document.getAnimations().some((a) => a.playState === 'running' && a instanceof CSSTransition);
    if (moving()) return false;
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    return !moving();
  });
}

// The search results' row titled `title`, once shown: its test id.
async function resultTitled(page, title) {
  const handle = await page.waitForFunction((wanted) => {
    const label = [...document.querySelectorAll('[data-testid^="searchView.tableView.row.0."]')].find((el) =>
      /\.(itemName|noImageLabel)$/.test(el.dataset.testid) && el.textContent === wanted && el.style.display !== 'none');
    return label ? label.dataset.testid.replace(/\.(itemName|noImageLabel)$/, '') : false;
  }, title, { timeout: scaled(10000) }).catch((error) => {
    throw new Error(`waited in vain for the result "${title}": ${error.message.split('\n')[0]}`);
  });
  return handle.jsonValue();
}

// Opens the phone's search, past the onboarding when it shows.
async function openSearch(page) {
  await page.waitForSelector(`${byTestId('onboarding.button')}, ${byTestId('home')}`);
  if (await page.locator(byTestId('onboarding.button')).count()) {
    await clickCentre(page, 'onboarding.button');
    await waitInPage(page, 'the onboarding to close', () => !document.querySelector('[data-testid="onboarding"]'));
  }
  await settled(page);
  await clickCentre(page, 'topBar.searchButton');
  await page.waitForSelector(`${byTestId('topBar.searchBar')} input`);
  await settled(page);
  await page.click(`${byTestId('topBar.searchBar')} input`);
}

// Empties the search field as a person does, and waits for the results to go.
async function clearSearch(page) {
  await page.keyboard.press('Control+A');
  await page.keyboard.press('Backspace');
  await waitInPage(page, 'the results and panels hidden', () =>
    ['searchView.tableView', 'searchView.loadingView', 'searchView.noResultView'].every((id) =>
      !document.querySelector(`[data-testid="${id}"]`)?.checkVisibility()));
}

// The titles of the result rows a person sees now.
function shownResults(page) {
  return page.evaluate(() => [...document.querySelectorAll('[data-testid^="searchView.tableView.row.0."]')]
    .filter((el) => /\.(itemName|noImageLabel)$/.test(el.dataset.testid) && el.checkVisibility())
    .map((el) => el.textContent));
}

function noResultShown(page) {
  return waitInPage(page, '"No radios with this name"', () => {
    const panel = document.querySelector('[data-testid="searchView.noResultView"]');
    const spinner = document.querySelector('[data-testid="searchView.loadingView"]');
    return panel?.checkVisibility() && !spinner?.checkVisibility()
      && document.querySelector('[data-testid="searchView.noResultSubTitleLabel"]')?.textContent
        === 'No radios with this name';
  });
}

test('"fix" typed in the top bar lists Fixture FM, which a click plays as the results go', async () => {
  const station = world.fixture.stations.find((s) => s.name === 'Fixture FM');
  await hasListeners(world, station, 0);

  await withOrbelin(world, '--device phone', { width: 375, height: 667 }, async (page) => {
    await openSearch(page);
    await page.keyboard.type('fix');

    const row = await resultTitled(page, station.name);
    assert.ok(await resultTitled(page, 'Fixture Talk'));
    await waitInPage(page, 'the spinner gone', (selector) =>
      getComputedStyle(document.querySelector(selector)).display === 'none', byTestId('searchView.loadingView'));
    await settled(page);
    await screenshot(page, 'search-results-phone.png');

    await clickCentre(page, row);
    await hasListeners(world, station, 1);
    await waitInPage(page, 'the results gone', () => !document.querySelector('[data-testid="searchView"]'));
    await waitInPage(page, 'the station in the bar', (wanted) =>
      document.querySelector('[data-testid="miniPlayer.titleLabel"]')?.textContent === wanted, station.name);
  });
  await hasListeners(world, station, 0);
});

test('an accented name is found with its accents, without them and by its other words', async () => {
  await withOrbelin(world, '--device phone', { width: 375, height: 667 }, async (page) => {
    await openSearch(page);
    for (const text of ['café', 'crème', 'Café Crème', 'cafe creme', 'le caf']) {
      await page.keyboard.type(text);
      await resultTitled(page, 'Le Café Crème');
      await clearSearch(page);
    }
  });
});

test('a text that finds nothing shows "No radios with this name" without the rows of an earlier text', async () => {
  await withOrbelin(world, '--device phone', { width: 375, height: 667 }, async (page) => {
    await openSearch(page);
    await page.keyboard.type('zzqx');
    await noResultShown(page);
    assert.deepEqual(await shownResults(page), []);
    await clearSearch(page);

    // The answer to "rock" comes before the text goes on, as for a person who paused there.
    await page.keyboard.type('rock');
    // (The fixture's catalogue has no station of the "us" country but its own.)
    await resultTitled(page, 'Cafeína Rock');
    assert.deepEqual(await shownResults(page), ['Cafeína Rock']);
    await page.keyboard.type(' "n');
    await noResultShown(page);
    await settled(page);
    assert.deepEqual(await shownResults(page), []);
    await screenshot(page, 'search-no-result-phone.png');
  });
});

test("the full player shows the stub's suggestions for the station, on a phone and a tablet", async () => {
  const station = world.fixture.stations.find((s) => s.name === 'Fixture FM');
  await playFromCommandLine(world, station);

  const screens = { phone: { width: 375, height: 667 }, tablet: { width: 768, height: 1024 } };
  for (const [device, viewport] of Object.entries(screens)) {
    await withOrbelin(world, `--device ${device} --gallery player`, viewport, async (page) => {
      await waitInPage(page, 'the last station in the full player', (wanted) =>
        document.querySelector('[data-testid="expandedPlayer.radioTitleLabel"]')?.textContent === wanted,
      station.name);
      assert.equal(await page.locator(byTestId('expandedPlayer.suggestionsLabel')).textContent(), 'Suggestions');
      // The stub's cover is 240 points wide, the placeholder otherwise.
      await waitInPage(page, "the stub's podcast cover in the strip", (selector) => {
        const image = document.querySelector(`${selector} img`);
        return Boolean(image && image.complete && image.naturalWidth === 240);
      }, byTestId('expandedPlayer.suggestionsCollectionView.item.0.coverImageView'));
      assert.equal(await page.locator(byTestId('expandedPlayer.suggestionsCollectionView.item.1')).count(), 0);
      await screenshot(page, `suggestions-${device}.png`);
    });
  }
});
