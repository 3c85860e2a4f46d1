// The phone's drill-down in a real browser, in the world of the e2e fixture: Radios in the menu,
// then its "Most popular" row, lists the country's stations; choosing "Fixture FM" titles the top
// bar with the station and its Icecast mount counts one listener.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  clickCentre, hasListeners, rowTitled, useBrowserAndFixture, waitInPage, withOrbelin,
} from './app.mjs';

const byTestId = (id) => `[data-testid="${id}"]`;
const world = useBrowserAndFixture();


test('Radios, then Most popular, lists the stations and the chosen one plays', async () => {
  const station = world.fixture.stations.find((s) => s.name === 'Fixture FM');
  assert.ok(station, 'the fixture has "Fixture FM"');
  await withOrbelin(world, '--device phone', { width: 375, height: 667 }, async (page) => {
    await clickCentre(page, 'topBar.menuButton');
    await page.waitForSelector(byTestId('leftMenu.row.0.1'));
    await clickCentre(page, 'leftMenu.row.0.1');
    await waitInPage(page, 'the top bar titled Radios', () =>
      document.querySelector('[data-testid="topBar.titleLabel"]')?.textContent === 'Radios');

    await clickCentre(page, await rowTitled(page, 'Most popular'));
    await waitInPage(page, 'the back button in', () => {
      const button = document.querySelector('[data-testid="list.backButton"]');
      return button && button.style.display !== 'none';
    });
    const row = await rowTitled(page, station.name);
    await clickCentre(page, row);

    await waitInPage(page, 'the top bar titled with the station', (wanted) =>
      document.querySelector('[data-testid="topBar.titleLabel"]')?.textContent === wanted, station.name);
    await hasListeners(world, station, 1, { timeoutMs: 30000 });

    // Back to the Radios branch.
    await clickCentre(page, 'list.backButton');
    await rowTitled(page, 'Most popular');
  });
});
