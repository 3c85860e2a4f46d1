// Near me with the desktop's location service, in the world of the e2e fixture: a GeoClue stand-in
// (geoclue-standin) on a private bus that the served application takes for the system bus. When it
// answers a position in Paris, the home screen's "Near me" tab lists the stations of Paris. When it
// refuses, Radios > "Search Near Me" says where the position is allowed, and its row is not left
// chosen once "Ok" put the alert away; the tab says the same once it has waited for a position.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { test } from 'node:test';

import {
  clickCentre, commandWords, rowTitled, startPrivateBus, useBrowserAndFixture, waitInPage, waitUntil, withApp,
} from './app.mjs';

const byTestId = (id) => `[data-testid="${id}"]`;
const world = useBrowserAndFixture();
const phone = { width: 375, height: 667 };
const howToAllow = "Turn on Location Services in your desktop's privacy settings and allow Orbelin to use your "
  + 'location to find the radios near you.';

// Starts geoclue-standin with `args` on `bus` and resolves once it owns its name.
function startLocationService(bus, args) {
  const { program } = commandWords('geoclue-standin');
  return new Promise((resolve, reject) => {
    const child = spawn(program, args, {
      env: { ...process.env, DBUS_SYSTEM_BUS_ADDRESS: bus.address }, stdio: ['pipe', 'pipe', 'pipe'],
    });
    let err = '';
    child.stderr.on('data', (chunk) => { err += chunk; });
    child.stdout.on('data', (chunk) => {
      if (String(chunk).includes('ready')) {
        resolve({
          stop: () => new Promise((done) => {
            if (child.exitCode !== null || child.signalCode !== null) return done();
            child.once('exit', done);
            child.stdin.end();
          }),
        });
      }
    });
    child.once('exit', (code) => reject(new Error(`geoclue-standin ended with ${code}: ${err}`)));
  });
}

// Serves the application on a phone with the stand-in answering as `args` say, as the system's
// location service, and no position set by hand.
async function withLocationService(args, body) {
  const bus = await startPrivateBus();
  try {
    const service = await startLocationService(bus, args);
    try {
      await withApp(world.browser, 'orbelin ui --sink null --device phone', phone, body, {
        env: { ...world.fixture.env, DBUS_SYSTEM_BUS_ADDRESS: bus.address, ZKX_LOCATION: '' },
      });
    } finally {
      await service.stop();
    }
  } finally {
    await bus.stop();
  }
}

async function openNearMeTab(page) {
  await page.waitForSelector(byTestId('tabPager.tab.3'));
  // The fixture's home has seen several starts by now: every few, the start invites to sign in first.
  if (await page.locator(byTestId('loginAlert.skipButton')).count() > 0) {
    await clickCentre(page, 'loginAlert.skipButton');
    await waitInPage(page, 'the invitation to sign in gone', (selector) => !document.querySelector(selector),
      byTestId('loginAlert'));
  }
  assert.equal(await page.locator(byTestId('tabPager.tab.3')).textContent(), 'Near me');
  await clickCentre(page, 'tabPager.tab.3');
  await page.waitForSelector(`${byTestId('tabPager.tab.3')}[data-state~="selected"]`);
}

test('the Near me tab lists the stations of Paris when the location service answers a position there',
  async () => {
    await withLocationService(['--position', '48.8566,2.3522,25'], async (page) => {
      await openNearMeTab(page);
      await waitInPage(page, 'France Inter, a station of Paris, in the Near me tab', () =>
        [...document.querySelectorAll('[data-testid^="home.NEAR_ME.grid.item."][data-testid$=".titleLabel"]')]
          .some((label) => label.textContent === 'France Inter'));
    });
  });

test('refused, Search Near Me says where the position is allowed and its row does not stay chosen',
  async () => {
    await withLocationService(['--refuse'], async (page) => {
      await clickCentre(page, 'topBar.menuButton');
      await page.waitForSelector(byTestId('leftMenu.row.0.1'));
      await clickCentre(page, 'leftMenu.row.0.1');
      const row = await rowTitled(page, 'Search Near Me');
      await clickCentre(page, row);
      await waitInPage(page, 'the alert saying how to allow the position', (wanted) =>
        document.querySelector('[data-testid="alert.message"]')?.textContent === wanted, howToAllow);
      await clickCentre(page, 'alert.button.0');
      await waitInPage(page, 'the alert gone and the row no longer chosen', ([alert, selector]) => {
        const chosen = [...(document.querySelector(selector)?.children ?? [])].some((el) =>
          el.dataset.kind === 'View' && getComputedStyle(el).display !== 'none'
          && getComputedStyle(el).backgroundColor === 'rgb(217, 217, 217)');
        return !document.querySelector(alert) && !chosen;
      }, [byTestId('alert.message'), byTestId(row)]);

      // The tab gives up waiting for a position after 15 seconds, and says the same.
      await clickCentre(page, 'topBar.menuButton');
      await clickCentre(page, 'leftMenu.row.0.0');
      await openNearMeTab(page);
      const message = `${byTestId('home.NEAR_ME')} ${byTestId('errorView.messageLabel')}`;
      await waitUntil('the Near me tab saying how to allow the position', async () =>
        (await page.evaluate((selector) => document.querySelector(selector)?.textContent, message)) === howToAllow,
      { timeoutMs: 30000 });
    });
  });

test('without a position the Near me tab\'s message shows whole on the small phones and the tablet', async () => {
  for (const [device, viewport] of [['phone', { width: 320, height: 568 }], ['phone', phone],
    ['tablet', { width: 1024, height: 768 }]]) {
    await withApp(world.browser, `orbelin ui --sink null --device ${device}`, viewport, async (page) => {
      await openNearMeTab(page);
      const message = `${byTestId('home.NEAR_ME')} ${byTestId('errorView.messageLabel')}`;
      await waitUntil('the Near me tab saying how to allow the position', async () =>
        (await page.evaluate((selector) => document.querySelector(selector)?.textContent, message)) === howToAllow,
      { timeoutMs: 30000 });
      // Every line of the text lies inside the label, and the label on the page.
      const [text, label, tab] = await page.evaluate(([selector, tabSelector]) => [
        document.querySelector(`${selector} > .tx > span`), document.querySelector(selector),
        document.querySelector(tabSelector)].map((el) => {
        const box = el.getBoundingClientRect();
        return { top: box.top, bottom: box.bottom, height: el.scrollHeight };
      }), [message, byTestId('home.NEAR_ME')]);
      const where = `${device} ${viewport.width}x${viewport.height}`;
      assert.ok(text.height >= 2 * 17, `${where}: a message of several lines (${text.height})`);
      assert.ok(text.top >= label.top - 0.5 && text.bottom <= label.bottom + 0.5, `${where}: text ${JSON.stringify(text)} in label ${JSON.stringify(label)}`);
      assert.ok(label.top >= tab.top - 0.5 && label.bottom <= tab.bottom + 0.5, `${where}: label in the tab`);
      if (process.env.ZKX_SHOTS_DIR) {
        await page.screenshot({ path: `${process.env.ZKX_SHOTS_DIR}/nearme-message-${device}-${viewport.width}x${viewport.height}.png` });
      }
    }, { env: { ...world.fixture.env, ZKX_LOCATION: '' } });
  }
});
