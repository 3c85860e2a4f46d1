// The home screen in a real browser, in the world of the e2e fixture (whose service has no tabs to
// give): the four built-in tabs with "Top" first; a swipe to "Near me" is remembered, and the next
// start of the application shows that tab first.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { clickCentre, useBrowserAndFixture, waitInPage, waitUntil, withApp } from './app.mjs';

const byTestId = (id) => `[data-testid="${id}"]`;
const world = useBrowserAndFixture();
const phone = { width: 375, height: 667 };

function withPhone(body) {
  return withApp(world.browser, 'orbelin ui --sink null --device phone', phone, body,
    { env: world.fixture.env, options: { hasTouch: true } });
}

// Waits until the tab pager's tab `index` is the selected one and its page is the live one.
async function selectedTab(page, index, key) {
  await page.waitForSelector(`${byTestId(`tabPager.tab.${index}`)}[data-state~="selected"]`);
  await page.waitForSelector(byTestId(`home.${key}`));
}

test('a swipe to another tab is remembered and the next start shows that tab first', async () => {
  await withPhone(async (page) => {
    await page.waitForSelector(byTestId('tabPager.tab.3'));
    const titles = await page.locator('[data-testid^="tabPager.tab."]').allTextContents();
    assert.deepEqual(titles, ['Recents', 'Favorites', 'Top', 'Near me']);
    await selectedTab(page, 2, 'COUNTRY_TOP');

    // A finger dragging across the page to the left, past its middle, then lifted; each move waits
    // for a drawn frame, and the finger lifts once the strip has followed it past the middle.
    const strip = page.locator(byTestId('tabPager.pages'));
    const box = await strip.boundingBox();
    const y = box.y + box.height / 2;
    const start = await strip.evaluate((el) => el.scrollLeft);
    const session = await page.context().newCDPSession(page);
    await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: 320, y }] });
    for (let x = 310; x >= 80; x -= 10) {
      await session.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y }] });
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
    }
    await waitUntil('the strip to follow the finger past the middle of the page',
      async () => (await strip.evaluate((el) => el.scrollLeft)) > start + phone.width / 2);
    await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await selectedTab(page, 3, 'NEAR_ME');
  });

  await withPhone(async (page) => {
    await selectedTab(page, 3, 'NEAR_ME');
    assert.equal(await page.locator(byTestId('home.COUNTRY_TOP')).count(), 0);
  });
});
