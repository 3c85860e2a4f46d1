// The catalogue's branches in a real browser, in the world of the e2e fixture: Radios, then "Search
// by Genre", then a genre lists that genre's stations, and the back button climbs back up; a podcast
// made a favourite from the Podcasts list opens its episodes in the pop-up from the favourites tab,
// and its close button closes it. Screenshots mid-drill and of the pop-up, phone size.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import {
  binDir, clickCentre, rowTitled, useBrowserAndFixture, waitInPage, withOrbelin,
} from './app.mjs';

const byTestId = (id) => `[data-testid="${id}"]`;
const world = useBrowserAndFixture();
const phone = { width: 375, height: 667 };
const shots = path.join(path.dirname(binDir()), 'shots');

// The home screen of the start.
async function home(page) {
  await page.waitForSelector(byTestId('home'));
}

// Opens the menu's row `row` (0 Home, 1 Radios, 2 Podcasts, ...).
async function openMenuRow(page, row, title) {
  await clickCentre(page, 'topBar.menuButton');
  await page.waitForSelector(byTestId(`leftMenu.row.0.${row}`));
  await clickCentre(page, `leftMenu.row.0.${row}`);
  await waitInPage(page, `the top bar titled ${title}`, (wanted) =>
    document.querySelector('[data-testid="topBar.titleLabel"]')?.textContent === wanted, title);
}

function subtitleIs(page, text) {
  return waitInPage(page, `the list's subtitle "${text}"`, (wanted) =>
    document.querySelector('[data-testid="list.subTitleLabel"]')?.textContent === wanted, text);
}

function backButtonShown(page, shown) {
  return waitInPage(page, `the back button ${shown ? 'in' : 'out'}`, (wanted) => {
    const button = document.querySelector('[data-testid="list.backButton"]');
    return Boolean(button && button.style.display !== 'none') === wanted;
  }, shown);
}


test('Radios, Search by Genre, a genre: its stations, then back up', async () => {
  mkdirSync(shots, { recursive: true });
  await withOrbelin(world, '--device phone', phone, async (page) => {
    await home(page);
    await openMenuRow(page, 1, 'Radios');
    await clickCentre(page, await rowTitled(page, 'Search by Genre'));
    await subtitleIs(page, 'Genres in United States');
    await backButtonShown(page, true);
    // Only the genres of the country's stations.
    await rowTitled(page, 'Jazz');
    const genres = await page.evaluate(() => [...document.querySelectorAll('[data-testid^="list.tableView.row.0."]')]
      .filter((el) => /\.(itemName|noImageLabel)$/.test(el.dataset.testid) && el.style.display !== 'none')
      .map((el) => el.textContent));
    assert.deepEqual([...new Set(genres)].sort(), ['Jazz', 'News', 'Rock']);
    // The back button is the row's arrow, turned to point back.
    await waitInPage(page, 'the back button\'s arrow mirrored', () =>
      document.querySelector('[data-testid="list.backButton"] > .frozen')?.style.transform === 'scaleX(-1)');
    await page.screenshot({ path: path.join(shots, 'genres-phone.png') });

    await clickCentre(page, await rowTitled(page, 'Jazz'));
    await subtitleIs(page, 'Jazz - United States');
    await rowTitled(page, 'Fixture Jazz');
    await page.screenshot({ path: path.join(shots, 'genre-stations-phone.png') });

    await clickCentre(page, 'list.backButton');
    await subtitleIs(page, 'Genres in United States');
    await rowTitled(page, 'Rock');
    await clickCentre(page, 'list.backButton');
    await subtitleIs(page, 'Search Radios in United States');
    await backButtonShown(page, false);
  });
});

test('a favourite podcast opens its episodes in the pop-up, whose close button closes it', async () => {
  mkdirSync(shots, { recursive: true });
  await withOrbelin(world, '--device phone', phone, async (page) => {
    await home(page);
    await openMenuRow(page, 2, 'Podcasts');
    const row = await rowTitled(page, 'Fixture Talk');
    await clickCentre(page, `${row}.favoriteButton`);
    await waitInPage(page, 'the podcast\'s heart filled', (selector) =>
      document.querySelector(selector)?.dataset.image === 'menu_selected_favorite', byTestId(`${row}.favoriteButton`));
    await page.screenshot({ path: path.join(shots, 'podcasts-phone.png') });

    await openMenuRow(page, 0, 'Home');
    // The message saying a favourite was added covers the tabs for a moment.
    await clickCentre(page, 'tabPager.tab.1');
    await page.waitForSelector(`${byTestId('tabPager.tab.1')}[data-state~="selected"]`);
    await waitInPage(page, 'the favourite podcast\'s cell', () =>
      [...document.querySelectorAll('[data-testid^="home.FAVORITES.grid.item."][data-testid$=".titleLabel"]')]
        .some((label) => label.textContent === 'Fixture Talk'));
    await clickCentre(page, 'home.FAVORITES.grid.item.0');

    await waitInPage(page, 'the pop-up titled with the podcast', () =>
      document.querySelector('[data-testid="podcastEpisodes.titleLabel"]')?.textContent === 'Episodes for Fixture Talk');
    await rowTitled(page, 'Fixture Talk: the second');
    const sheet = await page.locator(byTestId('sheet')).boundingBox();
    assert.equal(Math.round(sheet.width), phone.width);
    assert.ok(Math.abs(sheet.height - 0.9 * phone.height) < 40, `the sheet is ${sheet.height} high`);
    await page.waitForTimeout(500);
    await page.screenshot({ path: path.join(shots, 'episodes-popup-phone.png') });

    await clickCentre(page, 'podcastEpisodes.closeButton');
    await waitInPage(page, 'the pop-up gone', () => !document.querySelector('[data-testid="podcastEpisodes"]'));
  });
});
