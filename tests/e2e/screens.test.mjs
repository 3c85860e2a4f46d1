// Screens that come and go, in a real browser: a form sheet, an alert and a pushed screen each
// animate in (seen halfway, the page's animations playing a hundred times slower), go away again,
// and what the scene logged shows in the toolbar beside the device.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchBrowser, setAnimationRate, waitInPage, withScene } from './app.mjs';

let browser;

const byTestId = (id) => `[data-testid="${id}"]`;

before(async () => {
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
});

// A window with room for the toolbar beside the phone.
const wide = { width: 800, height: 700 };

// The element's box relative to the device's screen, and its opacity as drawn now.
function drawn(page, testId) {
  return page.evaluate((selector) => {
    const el = document.querySelector(selector);
    if (!el) return null;
    const screen = document.getElementById('screen').getBoundingClientRect();
    const box = el.getBoundingClientRect();
    return { x: box.x - screen.x, y: box.y - screen.y, opacity: Number(getComputedStyle(el).opacity) };
  }, byTestId(testId));
}

// Waits until the toolbar's log ends with `text`.
function waitForLog(page, text) {
  return waitInPage(page, `the toolbar's log to end with "${text}"`,
    ([selector, expected]) => [...document.querySelectorAll(`${selector} li`)].map((li) => li.textContent).join(' ').endsWith(expected),
    [byTestId('toolbar.log'), text]);
}

// Clicks `open` until the page is seen drawing `testId` on its way in (`onItsWay` takes what drawn()
// answers) and answers that. A machine busy enough may deliver the snapshot only once the model's
// animation has ended, and the page then rightly draws the screen in place at once: `close` takes it
// away and it is opened again, at most three times.
async function seeComingIn(page, { open, testId, onItsWay, close }) {
  for (let attempt = 1; ; attempt += 1) {
    await page.click(byTestId(open));
    await page.waitForSelector(byTestId(testId));
    const seen = await drawn(page, testId);
    if (onItsWay(seen)) return seen;
    assert.ok(attempt < 3, `${testId} was drawn in place at once three times: ${JSON.stringify(seen)}`);
    await close();
    await page.waitForSelector(byTestId(testId), { state: 'detached' });
  }
}

test('a form sheet slides in from the bottom over a fading dim, and leaves', async () => {
  await withScene(browser, 'sheet', wide, async (page) => {
    await setAnimationRate(page, 0.01);
    // Halfway: below where it rests (y = 83.5), over a dim still fading in.
    await seeComingIn(page, {
      open: 'open',
      testId: 'sheet',
      onItsWay: (sheet) => sheet.y > 90,
      close: () => page.click(byTestId('sheetContent.close')),
    });
    const dim = await drawn(page, 'sheet.dim');
    assert.ok(dim.opacity < 1, `the dim starts at opacity ${dim.opacity}`);
    await setAnimationRate(page, 1);
    await waitInPage(page, 'the sheet at rest', (selector) => {
      const screen = document.getElementById('screen').getBoundingClientRect();
      return Math.abs(document.querySelector(selector).getBoundingClientRect().y - screen.y - 83.5) < 0.5;
    }, byTestId('sheet'));
    await page.click(byTestId('sheetContent.close'));
    await page.waitForSelector(byTestId('sheet'), { state: 'detached' });
    await waitForLog(page, 'didDismiss');
  });
});

test('an alert fades in, a button closes it, and the delegate\'s calls show in the log', async () => {
  await withScene(browser, 'alert', wide, async (page) => {
    await setAnimationRate(page, 0.01);
    await seeComingIn(page, {
      open: 'show',
      testId: 'alert',
      onItsWay: (alert) => alert.opacity < 1,
      close: () => page.click(byTestId('alert.button.0')),
    });
    await setAnimationRate(page, 1);
    await waitInPage(page, 'the alert fully shown',
      (selector) => getComputedStyle(document.querySelector(selector)).opacity === '1', byTestId('alert'));
    await page.click(byTestId('alert.button.2'));
    await page.waitForSelector(byTestId('alert'), { state: 'detached' });
    await waitForLog(page, 'clicked 2 didDismiss 2 tag 183');
  });
});

test('a pushed screen slides in from the right under the navigation bar, and back pops it', async () => {
  await withScene(browser, 'nav', wide, async (page) => {
    // The navigation bar starts below the status bar.
    assert.equal((await drawn(page, 'navigation.bar')).y, 20);
    await setAnimationRate(page, 0.01);
    await seeComingIn(page, {
      open: 'push',
      testId: 'nav.screen.2',
      onItsWay: (screen) => screen.x > 0 && screen.x < 375,
      close: () => page.click(byTestId('navigation.back')),
    });
    await setAnimationRate(page, 1);
    await waitInPage(page, 'the pushed screen in place',
      (selector) => document.querySelector(selector)?.getBoundingClientRect().x === document.getElementById('screen').getBoundingClientRect().x,
      byTestId('nav.screen.2'));
    assert.equal(await page.locator(byTestId('navigation.title')).textContent(), 'Screen 2');
    await page.click(byTestId('navigation.back'));
    await page.waitForSelector(byTestId('nav.screen.2'), { state: 'detached' });
    assert.equal(await page.locator(byTestId('navigation.title')).textContent(), 'Screen 1');
    await waitForLog(page, 'willDisappear:1 willAppear:2 didDisappear:1 didAppear:2 willDisappear:2 willAppear:1 didDisappear:2 didAppear:1');
  });
});
