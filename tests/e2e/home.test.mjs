// The home screen in a real browser, in the world of the e2e fixture (whose service has no tabs to
// give): the four built-in tabs with "Top" first; a swipe to "Near me" is remembered, and the next
// start of the application shows that tab first. On a phone too narrow for the four titles the tab
// chosen shows whole and the tabs scroll under a mouse's wheel and drag.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { clickCentre, modelNode, useBrowserAndFixture, waitInPage, waitUntil, withApp } from './app.mjs';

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

test('on a phone too narrow for the tabs the chosen one shows whole and the mouse scrolls them', async () => {
  await withApp(world.browser, 'orbelin ui --sink null --device phone', { width: 320, height: 568 },
    async (page, app) => {
      await page.waitForSelector(byTestId('tabPager.tab.3'));
      // The fixture's home has seen several starts by now: every few, the start invites to sign in first.
      if (await page.locator(byTestId('loginAlert.skipButton')).count() > 0) {
        await clickCentre(page, 'loginAlert.skipButton');
        await waitInPage(page, 'the invitation to sign in gone', (selector) => !document.querySelector(selector),
          byTestId('loginAlert'));
      }
      // The network message that the start shows over the tabs has gone.
      await waitInPage(page, 'the network message gone', (selector) =>
        (document.querySelector(selector)?.getBoundingClientRect().height ?? 0) < 1, byTestId('popUp.view'));
      const strip = byTestId('tabPager.tabs');
      const stripOffset = (x) => waitInPage(page, `the tabs scrolled to ${x}`,
        ([selector, wanted]) => document.querySelector(selector).scrollLeft === wanted, [strip, x]);
      const { scrollWidth, clientWidth } = await page.locator(strip).evaluate(
        (el) => ({ scrollWidth: el.scrollWidth, clientWidth: el.clientWidth }));
      assert.ok(scrollWidth > clientWidth, `the titles need ${scrollWidth} points of ${clientWidth}`);
      const end = scrollWidth - clientWidth;

      // From the first tab, "Near me", cut by the screen's edge, is chosen: the tabs scroll to show it
      // whole.
      await clickCentre(page, 'tabPager.tab.0');
      await selectedTab(page, 0, 'RECENTS');
      await stripOffset(0);
      await clickCentre(page, 'tabPager.tab.3');
      await selectedTab(page, 3, 'NEAR_ME');
      await stripOffset(end);
      const [tab, shown] = await Promise.all([byTestId('tabPager.tab.3'), strip].map(
        (selector) => page.locator(selector).boundingBox()));
      assert.ok(tab.x >= shown.x && tab.x + tab.width <= shown.x + shown.width, JSON.stringify({ tab, shown }));

      // The wheel turned up scrolls them back to the first tab, and the application hears of it.
      const box = await page.locator(strip).boundingBox();
      const y = box.y + box.height / 2;
      await page.mouse.move(box.x + box.width / 2, y);
      await page.mouse.wheel(0, -100);
      await stripOffset(0);
      await modelNode(app, 'tabPager.tabs', (node) => node.sc.x === 0);

      // A drag to the left scrolls them to their end and chooses no tab.
      await page.mouse.move(box.x + 200, y);
      await page.mouse.down();
      for (let x = 190; x >= 120; x -= 10) await page.mouse.move(box.x + x, y);
      await page.mouse.up();
      await stripOffset(end);
      await modelNode(app, 'tabPager.tabs', (node) => node.sc.x === end);
      assert.equal((await modelNode(app, 'tabPager.tab.3', () => true)).st.sel, true);
    });
});
