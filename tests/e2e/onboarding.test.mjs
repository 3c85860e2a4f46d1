// The onboarding in a real browser, in the world of the e2e fixture but on a data folder of its own
// (the fixture's has the onboarding seen): the first launch shows it; Next leads through the
// welcome, the stations of the current country, the podcasts and the sign-in page, and Finish
// reaches the main screen; the second launch shows none. Screenshots of the first page and of the
// stations page go to the build's shots folder.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, test } from 'node:test';

import {
  clickCentre, rowTitled, sourceDir, temporaryDir, useBrowserAndFixture, waitInPage, waitUntil, withApp,
} from './app.mjs';

const byTestId = (id) => `[data-testid="${id}"]`;
const world = useBrowserAndFixture();
const shots = path.join(sourceDir, 'build', 'shots');

async function textIs(page, testId, wanted) {
  await waitInPage(page, `${testId} to read ${JSON.stringify(wanted)}`, ([id, text]) =>
    document.querySelector(`[data-testid="${id}"]`)?.textContent === text, [testId, wanted]);
}

// Next, then the page it leads to: the view `testId` shown in the pager.
async function next(page, testId) {
  await clickCentre(page, 'onboarding.nextButton');
  await page.waitForSelector(byTestId(testId));
}

test('a fresh data folder shows the onboarding once, and its pages lead to the main screen', async () => {
  const fresh = temporaryDir();
  after(() => fresh.remove());
  const env = {
    ...world.fixture.env,
    HOME: path.join(fresh.dir, 'home'),
    XDG_CONFIG_HOME: path.join(fresh.dir, 'config'),
    XDG_DATA_HOME: path.join(fresh.dir, 'data'),
    XDG_CACHE_HOME: path.join(fresh.dir, 'cache'),
  };
  const launch = (body) => withApp(world.browser, 'orbelin ui --sink null --device phone',
    { width: 375, height: 667 }, body, { env });
  mkdirSync(shots, { recursive: true });

  await launch(async (page) => {
    await textIs(page, 'onBoardingWellcome.radioLabel', '30 000 INTERNET RADIOS');
    await textIs(page, 'onboarding.nextButton', 'Next');
    await page.evaluate(() => document.fonts.ready);
    await page.screenshot({ path: path.join(shots, 'onboarding-welcome-phone.png') });

    // The current country's stations slide in by themselves a second after the page appeared.
    await next(page, 'itemOnBoarding.countriesTableView');
    await textIs(page, 'itemOnBoarding.titleLabel', '30 000 INTERNET RADIOS');
    await rowTitled(page, 'Fixture FM');
    await page.screenshot({ path: path.join(shots, 'onboarding-radios-phone.png') });

    await next(page, 'itemOnBoarding.countriesTableView');
    await textIs(page, 'itemOnBoarding.titleLabel', '1 MILLION PODCASTS');
    await next(page, 'loginOnBoarding.contentView');
    await textIs(page, 'onboarding.nextButton', 'Finish');
    // A tap that reaches the pager while the application still ends its page's slide stops the slide,
    // as on a phone, and a busy machine can lag the page behind: Finish is tapped again while it shows.
    await waitUntil('the onboarding to close after Finish', async () => {
      if (await page.locator(byTestId('onboarding')).count() === 0) return true;
      await clickCentre(page, 'onboarding.nextButton');
      await waitUntil('the onboarding to close', () => page.evaluate(() =>
        !document.querySelector('[data-testid="onboarding"]')), { timeoutMs: 3000 }).catch(() => {});
      return await page.locator(byTestId('onboarding')).count() === 0;
    }, { timeoutMs: 40000, probeMs: 20000 });
    await page.waitForSelector(byTestId('home'));
  });

  await launch(async (page) => {
    await page.waitForSelector(byTestId('home'));
    await textIs(page, 'topBar.titleLabel', 'Home');
    assert.equal(await page.locator(byTestId('onboarding')).count(), 0);
  });
});
