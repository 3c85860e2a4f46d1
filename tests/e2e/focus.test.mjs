// The keyboard's focus follows the application's first responder, in a real browser in the world of
// the e2e fixture. Phone: the magnifier opens the top bar's search with its field focused, so typing
// goes there at once; Cancel, and a menu choice (which closes the search and shows the chosen screen),
// take the focus away. A list's filter loses the focus on the search key and when its text is
// cleared. Tablet: the menu's Search shows the search in the panel, its field focused; Radios
// replaces it and the focus goes.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { test } from 'node:test';

import { clickCentre, rowTitled, useBrowserAndFixture, waitInPage, withOrbelin } from './app.mjs';

const world = useBrowserAndFixture();
const byTestId = (id) => `[data-testid="${id}"]`;
const shots = process.env.ZKX_SHOTS_DIR;

async function screenshot(page, name) {
  if (!shots) return;
  mkdirSync(shots, { recursive: true });
  await page.evaluate(() => document.fonts.ready);
  await page.screenshot({ path: `${shots}/${name}` });
}

// Waits until the field of the search bar `bar` has the page's focus (or, with `focused` false,
// until no field of the screen has it).
function focusIn(page, bar, focused = true) {
  return waitInPage(page, focused ? `the focus in ${bar}'s field` : 'no field focused', ([selector, wanted]) => {
    const active = document.activeElement;
    const inScreen = active instanceof HTMLInputElement && document.getElementById('screen').contains(active);
    return wanted ? inScreen && active.closest(selector) !== null : !inScreen;
  }, [byTestId(bar), focused]);
}

function resultShown(page, title) {
  return waitInPage(page, `the result "${title}"`, (wanted) =>
    [...document.querySelectorAll('[data-testid^="searchView.tableView.row.0."]')].some((el) =>
      /\.(itemName|noImageLabel)$/.test(el.dataset.testid) && el.textContent === wanted && el.checkVisibility()),
  title);
}

async function pastOnboarding(page) {
  await page.waitForSelector(`${byTestId('onboarding.button')}, ${byTestId('home')}`);
  if (await page.locator(byTestId('onboarding.button')).count()) {
    await clickCentre(page, 'onboarding.button');
    await waitInPage(page, 'the onboarding to close', () => !document.querySelector('[data-testid="onboarding"]'));
  }
}

test('phone: the opened search takes the typing, and Cancel or a menu choice lets the keyboard go', async () => {
  await withOrbelin(world, '--device phone', { width: 375, height: 667 }, async (page) => {
    await pastOnboarding(page);
    await clickCentre(page, 'topBar.searchButton');
    await focusIn(page, 'topBar.searchBar');
    await page.keyboard.type('fix');
    await resultShown(page, 'Fixture FM');
    await clickCentre(page, 'topBar.searchBar.cancel');
    await focusIn(page, 'topBar.searchBar', false);
    await waitInPage(page, 'the results gone', () => !document.querySelector('[data-testid="searchView"]'));

    // Open again, typing at once; then Radios from the menu.
    await clickCentre(page, 'topBar.searchButton');
    await focusIn(page, 'topBar.searchBar');
    assert.equal(await page.locator(`${byTestId('topBar.searchBar')} input`).inputValue(), '',
      'the field starts empty');
    await page.keyboard.type('jazz');
    await waitInPage(page, 'the search\'s panel', () =>
      document.querySelector('[data-testid="searchView.noResultView"]')?.checkVisibility()
      || document.querySelector('[data-testid="searchView.tableView"]')?.checkVisibility());
    await clickCentre(page, 'topBar.menuButton');
    await clickCentre(page, 'leftMenu.row.0.1');
    await focusIn(page, 'topBar.searchBar', false);
    await waitInPage(page, 'Radios shown without the search over it', () =>
      !document.querySelector('[data-testid="searchView"]')
      && document.querySelector('[data-testid="topBar.titleLabel"]')?.textContent === 'Radios');
    await rowTitled(page, 'Search by Country');
    await screenshot(page, 'phone-375-radios-after-search.png');

    // A list's filter: the search key, then an emptied text, hide the keyboard.
    await clickCentre(page, await rowTitled(page, 'Search by Country'));
    await rowTitled(page, 'France');
    const filter = `${byTestId('list.searchBar')} input`;
    await page.click(filter);
    await focusIn(page, 'list.searchBar');
    await page.keyboard.type('fra');
    await page.keyboard.press('Enter');
    await focusIn(page, 'list.searchBar', false);
    await page.click(filter);
    await focusIn(page, 'list.searchBar');
    await page.keyboard.press('Control+A');
    await page.keyboard.press('Backspace');
    await focusIn(page, 'list.searchBar', false);
  });
});

test('tablet: Search in the menu takes the typing, and Radios in its place lets the keyboard go', async () => {
  await withOrbelin(world, '--device tablet', { width: 1024, height: 768 }, async (page) => {
    await pastOnboarding(page);
    await clickCentre(page, 'main.menuTableView.row.0.0');
    await focusIn(page, 'search.searchBar');
    await page.keyboard.type('fix');
    await resultShown(page, 'Fixture FM');
    await screenshot(page, 'tablet-1024-search-typed.png');
    await clickCentre(page, 'main.menuTableView.row.1.0');
    await focusIn(page, 'search.searchBar', false);
    await waitInPage(page, 'the search gone', () => !document.querySelector('[data-testid="search"]'));
    await rowTitled(page, 'Search by Country');
  });
});
