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

// Waits until `testId` is drawn where `rest` says (some of x, y and opacity, as drawn() has them).
function waitForRest(page, testId, rest) {
  return waitInPage(page, `${testId} at rest at ${JSON.stringify(rest)}`, ([selector, wanted]) => {
    const el = document.querySelector(selector);
    if (!el) return false;
    const screen = document.getElementById('screen').getBoundingClientRect();
    const box = el.getBoundingClientRect();
    const now = { x: box.x - screen.x, y: box.y - screen.y, opacity: Number(getComputedStyle(el).opacity) };
    return Object.entries(wanted).every(([key, value]) => Math.abs(now[key] - value) < 0.5);
  }, [byTestId(testId), rest]);
}

// Waits until the toolbar's log ends with `text`.
function waitForLog(page, text) {
  return waitInPage(page, `the toolbar's log to end with "${text}"`,
    ([selector, expected]) => [...document.querySelectorAll(`${selector} li`)].map((li) => li.textContent).join(' ').endsWith(expected),
    [byTestId('toolbar.log'), text]);
}

const title = (page) => page.locator(byTestId('navigation.title')).textContent();

// Each scene: `open` brings `testId` in, seen halfway when `onItsWay` takes what drawn() answers
// (`whileComing` checks more then); it comes to rest as `rest` says; a click on `cancel` takes it
// away before it is opened again, one on `close` at the end; the scene's log then ends with `log`.
const scenes = [
  {
    name: 'a form sheet slides in from the bottom over a fading dim, and leaves',
    scene: 'sheet',
    open: 'open',
    testId: 'sheet',
    // Below where it rests, over a dim still fading in.
    onItsWay: (sheet) => sheet.y > 90,
    whileComing: async (page) => {
      const dim = await drawn(page, 'sheet.dim');
      assert.ok(dim.opacity < 1, `the dim starts at opacity ${dim.opacity}`);
    },
    rest: { y: 83.5 },
    cancel: 'sheetContent.close',
    close: 'sheetContent.close',
    log: 'didDismiss',
  },
  {
    name: 'an alert fades in, a button closes it, and the delegate\'s calls show in the log',
    scene: 'alert',
    open: 'show',
    testId: 'alert',
    onItsWay: (alert) => alert.opacity < 1,
    rest: { opacity: 1 },
    cancel: 'alert.button.0',
    close: 'alert.button.2',
    log: 'clicked 2 didDismiss 2 tag 183',
  },
  {
    name: 'a pushed screen slides in from the right under the navigation bar, and back pops it',
    scene: 'nav',
    before: async (page) => {
      // The navigation bar starts below the status bar.
      assert.equal((await drawn(page, 'navigation.bar')).y, 20);
    },
    open: 'push',
    testId: 'nav.screen.2',
    // Right of where it rests: from 375, where it starts (a page that draws at once sees it there).
    onItsWay: (screen) => screen.x > 0 && screen.x <= 375,
    rest: { x: 0 },
    atRest: async (page) => assert.equal(await title(page), 'Screen 2'),
    cancel: 'navigation.back',
    close: 'navigation.back',
    closed: async (page) => assert.equal(await title(page), 'Screen 1'),
    log: 'willDisappear:1 willAppear:2 didDisappear:1 didAppear:2 willDisappear:2 willAppear:1 didDisappear:2 didAppear:1',
  },
];

// Clicks `open` until the page is seen drawing `testId` on its way in. The page may draw it for a frame
// or two where its animation starts before the transition moves it, so it is looked at again until it
// moves or comes to rest. A machine busy enough may deliver the snapshot only once the model's
// animation has ended, and the page then rightly draws the screen in place at once: `cancel` takes it
// away and it is opened again, at most three times.
async function seeComingIn(page, { open, testId, onItsWay, rest, cancel }) {
  const atRest = (seen) => Object.entries(rest).every(([key, value]) => Math.abs(seen[key] - value) < 0.5);
  for (let attempt = 1; ; attempt += 1) {
    await page.click(byTestId(open));
    await page.waitForSelector(byTestId(testId));
    let seen = await drawn(page, testId);
    for (let look = 0; look < 40 && !onItsWay(seen) && !atRest(seen); look += 1) {
      await page.waitForTimeout(50);
      seen = await drawn(page, testId);
    }
    if (onItsWay(seen)) return;
    assert.ok(attempt < 3, `${testId} was drawn in place at once three times: ${JSON.stringify(seen)}`);
    await page.click(byTestId(cancel));
    await page.waitForSelector(byTestId(testId), { state: 'detached' });
  }
}

for (const scene of scenes) {
  test(scene.name, async () => {
    await withScene(browser, scene.scene, wide, async (page) => {
      await scene.before?.(page);
      // The page's animations a hundred times slower, so that one is seen halfway.
      await setAnimationRate(page, 0.01);
      await seeComingIn(page, scene);
      await scene.whileComing?.(page);
      await setAnimationRate(page, 1);
      await waitForRest(page, scene.testId, scene.rest);
      await scene.atRest?.(page);
      await page.click(byTestId(scene.close));
      await page.waitForSelector(byTestId(scene.testId), { state: 'detached' });
      await scene.closed?.(page);
      await waitForLog(page, scene.log);
    });
  });
}

// The page draws the pushed screen sliding in after the model has put it in place. Held still a
// quarter of the way in, screen 2's Push button shows partly beyond where the model has it (from 20
// to 355): a click there, on the button as the person sees it, still reaches that button.
test('a click on a button of a screen still sliding in reaches that button', async () => {
  await withScene(browser, 'nav', wide, async (page) => {
    const button = `${byTestId('nav.screen.2')} ${byTestId('push')}`;
    // Twenty times slower: a few seconds for the slide, then none.
    await setAnimationRate(page, 0.05);
    await page.click(byTestId('push'));
    await waitInPage(page, 'screen 2 on its way in', (selector) => {
      const screen = document.getElementById('screen').getBoundingClientRect();
      const box = document.querySelector(selector)?.getBoundingClientRect();
      if (!(box && box.x - screen.x > 30 && box.x - screen.x < 330)) return false;
      // Held where it was measured: on a busy machine the slide went on past x = 30 before the
      // playback rate below reached the browser, and the click then missed the button.
      for (const animation of document.getAnimations()) animation.pause();
      return true;
    }, button);
    await setAnimationRate(page, 0);
    const screen = await page.locator(byTestId('screen')).boundingBox();
    const box = await page.locator(button).boundingBox();
    assert.ok(box.x - screen.x + 20 < 365, `the button is drawn from ${box.x - screen.x}`);
    await page.mouse.click(screen.x + 365, box.y + box.height / 2);
    await waitForLog(page, 'willAppear:3');
    await setAnimationRate(page, 1);
  });
});
