// Lists and pagers in a real browser: the browser scrolls natively and the model follows, a table
// keeps only the rows near the screen as elements, and a swipe settles the tab pager on a page.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { commandWords, findNode, latestSnapshot, launchBrowser, openPage, serve, waitUntil } from './app.mjs';

const { program } = commandWords('ui-demo');
let browser;

const byTestId = (id) => `[data-testid="${id}"]`;

// The model's node of `testId` once `accept` takes it, polled from the server.
function modelNode(app, testId, accept) {
  let node = null;
  return waitUntil(() => `the model's ${testId} to match; last: ${JSON.stringify(node && { sc: node.sc, st: node.st })}`,
    async () => {
      const snapshot = await latestSnapshot(app);
      node = snapshot.windows.map((w) => findNode(w.root, testId)).find(Boolean) || null;
      return node && accept(node) ? node : null;
    });
}

before(async () => {
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
});

test('the mouse wheel scrolls the table, new rows appear and the model follows', async () => {
  const app = await serve(program, ['--scene', 'table2000', '--device', 'phone']);
  try {
    const page = await openPage(browser, app, { width: 375, height: 667 });
    await page.waitForSelector(byTestId('table.row.0.0'));
    assert.equal(await page.locator(byTestId('table.row.0.50')).count(), 0);
    await page.mouse.move(180, 300);
    await page.mouse.wheel(0, 2000);
    // Row 50 lies at 2,200 points: it exists once the model followed the browser there.
    await page.waitForSelector(byTestId('table.row.0.50'));
    const table = await modelNode(app, 'table', (node) => node.sc.y >= 1900);
    const scrollTop = await page.locator(byTestId('table')).evaluate((el) => el.scrollTop);
    assert.ok(Math.abs(scrollTop - table.sc.y) < 1, `page ${scrollTop}, model ${table.sc.y}`);
    // Only the rows near the screen are elements: the first ones are gone.
    await page.waitForSelector(byTestId('table.row.0.0'), { state: 'detached' });
    const rows = await page.locator('[data-testid^="table.row."]').count();
    assert.ok(rows > 0 && rows <= 20, `${rows} rows`);
    assert.equal(await page.locator(`${byTestId('table.row.0.50')}`).textContent(), 'Row 50');
  } finally {
    assert.equal(await app.stop(), 0);
  }
});

test('a swipe settles the tab pager on page 1 and the model reports it', async () => {
  const app = await serve(program, ['--scene', 'pager', '--device', 'phone']);
  try {
    const page = await openPage(browser, app, { width: 375, height: 667 }, { hasTouch: true });
    await page.waitForSelector(byTestId('pager.page.0'));
    // The strip can scroll once its content is laid out.
    await page.waitForFunction(
      (selector) => {
        const strip = document.querySelector(selector);
        return strip && strip.scrollWidth > strip.clientWidth;
      },
      byTestId('tabPager.pages'),
    );
    // A finger dragging 240 points to the left across the page, past its middle, then lifted: the
    // strip snaps to the next page. Each move waits for the browser to draw a frame, and the finger
    // lifts once the strip has followed it past the middle, so a browser short of CPU gets the same
    // gesture as an idle one.
    const strip = page.locator(byTestId('tabPager.pages'));
    const session = await page.context().newCDPSession(page);
    await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: 320, y: 400 }] });
    for (let x = 310; x >= 80; x -= 10) {
      await session.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y: 400 }] });
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
    }
    await waitUntil('the strip to follow the finger past the middle of the page',
      async () => (await strip.evaluate((el) => el.scrollLeft)) > 375 / 2);
    await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    const pages = await modelNode(app, 'tabPager.pages', (node) => node.sc.x === 375);
    assert.equal(pages.sc.pg, true);
    const tab = await modelNode(app, 'tabPager.tab.1', (node) => node.st && node.st.sel);
    assert.equal(tab.st.sel, true);
    await page.waitForSelector(`${byTestId('tabPager.tab.1')}[data-state~="selected"]`);
    await page.waitForSelector(byTestId('pager.page.1'));
    // The page that shows is the live one; the first page left the screen.
    assert.equal(await page.locator(byTestId('pager.page.0')).count(), 0);
    const scrollLeft = await strip.evaluate((el) => el.scrollLeft);
    assert.equal(scrollLeft, 375);
  } finally {
    assert.equal(await app.stop(), 0);
  }
});
