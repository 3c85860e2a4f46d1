// The phone's navigation in a real browser, in the world of the e2e fixture: the menu button slides
// the main screen right by the menu's width, uncovering the menu's six rows, and choosing the
// preferences row titles the top bar with that row's title as the main screen slides back.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { clickCentre, useBrowserAndFixture, waitInPage, withOrbelin } from './app.mjs';

const byTestId = (id) => `[data-testid="${id}"]`;
const world = useBrowserAndFixture();

// The element's left edge relative to the device's screen, as drawn now.
function left(page, testId) {
  return page.evaluate((selector) => {
    const screen = document.getElementById('screen').getBoundingClientRect();
    return document.querySelector(selector).getBoundingClientRect().x - screen.x;
  }, byTestId(testId));
}

// Waits until the main screen's left edge rests at `x`.
function mainAt(page, x) {
  return waitInPage(page, `the main screen at rest at x = ${x}`, ([selector, wanted]) => {
    const el = document.querySelector(selector);
    if (!el) return false;
    const screen = document.getElementById('screen').getBoundingClientRect();
    return Math.abs(el.getBoundingClientRect().x - screen.x - wanted) < 0.5;
  }, [byTestId('root.rightContainer'), x]);
}

test('the menu button uncovers the menu and the preferences row titles the top bar', async () => {
  await withOrbelin(world, '--device phone', { width: 375, height: 667 }, async (page) => {
    await waitInPage(page, 'the top bar\'s title', () =>
      document.querySelector('[data-testid="topBar.titleLabel"]')?.textContent === 'Home');
    await mainAt(page, 0);
    const menuWidth = await page.locator(byTestId('leftMenu.view')).evaluate((el) => el.getBoundingClientRect().width);
    assert.equal(menuWidth, 260);

    await clickCentre(page, 'topBar.menuButton');
    await mainAt(page, menuWidth);
    const rows = await page.locator('[data-testid^="leftMenu.row.0."][data-testid$=".title"]').allTextContents();
    assert.deepEqual(rows, ['Home', 'Radios', 'Podcasts', 'Tops', 'Favorites', 'Preferences']);

    const preferences = await page.locator(byTestId('leftMenu.row.0.5.title')).textContent();
    await clickCentre(page, 'leftMenu.row.0.5');
    await waitInPage(page, 'the top bar titled by the row', (wanted) =>
      document.querySelector('[data-testid="topBar.titleLabel"]')?.textContent === wanted, preferences);
    await mainAt(page, 0);
    assert.equal(await left(page, 'topBar.titleLabel') > 0, true);
    // The content container shows the settings page in place of the home screen.
    await waitInPage(page, 'the settings page', () =>
      document.querySelector('[data-testid="settings.accountStatusLabel"]')?.textContent === 'Log in'
      && !document.querySelector('[data-testid="home"]'));
  });
});
