// Lists and pagers in a real browser: the browser scrolls natively and the model follows, a table
// keeps only the rows near the screen as elements and greys the row a person chose, a swipe settles
// the tab pager on a page and a tab's click slides the pages there.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { findNode, latestSnapshot, launchBrowser, modelNode, waitInPage, waitUntil, withScene } from './app.mjs';

let browser;

const byTestId = (id) => `[data-testid="${id}"]`;

before(async () => {
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
});

test('the mouse wheel scrolls the table, new rows appear and the model follows', async () => {
  await withScene(browser, 'table2000', { width: 375, height: 667 }, async (page, app) => {
    await page.waitForSelector(byTestId('table.row.0.0'));
    assert.equal(await page.locator(byTestId('table.row.0.50')).count(), 0);
    await page.mouse.move(180, 300);
    await page.mouse.wheel(0, 2000);
    // Row 50 lies at 2,200 points: it exists once the model followed the browser there.
    await page.waitForSelector(byTestId('table.row.0.50'));
    const table = await modelNode(app, 'table', (node) => node.sc.y >= 1900);
    const scrollTop = await page.locator(byTestId('table')).evaluate((el) => el.scrollTop);
    assert.ok(Math.abs(scrollTop - table.sc.y) < 1, `page ${scrollTop}, model ${table.sc.y}`);
    // Only the rows near the screen are elements (it and a screenful above and below): the first
    // ones are gone.
    await page.waitForSelector(byTestId('table.row.0.0'), { state: 'detached' });
    const rows = await page.locator('[data-testid^="table.row."]').count();
    assert.ok(rows > 0 && rows <= 48, `${rows} rows`);
    assert.equal(await page.locator(`${byTestId('table.row.0.50')}`).textContent(), 'Row 50');
    // A click selects the row: its selected background shows the platform's grey.
    await page.click(byTestId('table.row.0.50'));
    await waitInPage(page, 'row 50\'s grey selected background', (s) => [...document.querySelector(s).children]
      .some((el) => el.dataset.kind === 'View' && getComputedStyle(el).display !== 'none' &&
        getComputedStyle(el).backgroundColor === 'rgb(217, 217, 217)'), byTestId('table.row.0.50'));
    assert.equal((await modelNode(app, 'table.row.0.50', (node) => node.st.sel)).st.sel, true);
  });
});

test('while the table scrolls the page moves only the rows the model moved, and keeps them in its order', async () => {
  await withScene(browser, 'table2000', { width: 375, height: 667 }, async (page, app) => {
    const table = byTestId('table');
    await page.waitForSelector(byTestId('table.row.0.0'));
    // A row element taken out of the table and put back is a move: the browser styles and lays out
    // all of it again.
    await page.locator(table).evaluate((el) => {
      window.moved = 0;
      new MutationObserver((records) => {
        const back = new Set(records.flatMap((record) => [...record.removedNodes]).filter((node) => node.parentNode === el));
        window.moved += back.size;
      }).observe(el, { childList: true });
    });
    await page.mouse.move(180, 300);
    // Row 150 lies at 6,600 points: about 150 rows pass, each taking a cell of one that left.
    for (let step = 0; step < 15; step += 1) {
      await page.mouse.wheel(0, 440);
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
    }
    await page.waitForSelector(byTestId('table.row.0.150'));
    await modelNode(app, 'table', (node) => node.sc.y >= 6500);
    const order = (node) => node.c.map((child) => child.n).filter((id) => id.startsWith('table.row.'));
    let seen;
    await waitUntil(() => `the page's rows in the model's order; page, model: ${seen}`, async (signal) => {
      const snapshot = await latestSnapshot(app, signal);
      const model = order(snapshot.windows.map((w) => findNode(w.root, 'table')).find(Boolean));
      const shown = await page.locator(table).evaluate((el) => [...el.children].map((child) => child.dataset.testid)
        .filter((id) => id && id.startsWith('table.row.')));
      seen = JSON.stringify([shown, model]);
      return shown.join() === model.join();
    });
    const moved = await page.evaluate(() => window.moved);
    assert.ok(moved <= 160, `${moved} row moves for 150 rows scrolled past`);
  });
});

test('a swipe settles the tab pager on page 1 and the model reports it', async () => {
  await withScene(browser, 'pager', { width: 375, height: 667 }, async (page, app) => {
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
  }, { hasTouch: true });
});

test('a click on a tab slides the pages to it', async () => {
  await withScene(browser, 'pager', { width: 375, height: 667 }, async (page, app) => {
    await page.waitForSelector(byTestId('pager.page.0'));
    const strip = byTestId('tabPager.pages');
    await page.locator(strip).evaluate((el) => {
      window.offsets = [];
      el.addEventListener('scroll', () => window.offsets.push(el.scrollLeft));
    });
    // A snapshot that reaches the page only once the model's 0.3 s slide ended is rightly drawn
    // at once; then the next tab is clicked, at most three times.
    for (const [attempt, tab] of [4, 1, 4].entries()) {
      const from = await page.locator(strip).evaluate((el) => { window.offsets = []; return el.scrollLeft; });
      await page.click(byTestId(`tabPager.tab.${tab}`));
      await waitInPage(page, `the pages at tab ${tab}`, ([s, x]) => document.querySelector(s).scrollLeft === x,
        [strip, tab * 375]);
      await page.waitForSelector(byTestId(`pager.page.${tab}`));
      const between = await page.evaluate(([a, b]) => window.offsets.filter((x) => x > Math.min(a, b) && x < Math.max(a, b)),
        [from, tab * 375]);
      if (between.length > 0) break;
      assert.ok(attempt < 2, 'the pages jumped to the tab three times');
    }
    assert.equal((await modelNode(app, 'tabPager.pages', (node) => node.sc.x % 375 === 0)).sc.pg, true);
  });
});
