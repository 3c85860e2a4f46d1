// Interstitials in a real browser, in the world of the e2e fixture (first opened a day ago, so past
// the first-use grace period), with AdMob scripted to fill: the first counted action of the process,
// a tap on the bar's play button, brings the full-screen stand-in; its close button returns to the
// main screen, where the play button turns its ring again while the station loads, or shows pause.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, test } from 'node:test';

import {
  clickCentre, commandWords, scaled, temporaryDir, useBrowserAndFixture, waitInPage, withOrbelin,
} from './app.mjs';

const byTestId = (id) => `[data-testid="${id}"]`;
const world = useBrowserAndFixture();

test('the first counted action shows the interstitial, and closing it returns to the bar', async () => {
  const station = world.fixture.stations.find((s) => s.onAir);
  // A first play from the command line makes it the last station played, shown in the bar.
  const { program } = commandWords('orbelin');
  await new Promise((resolve) => {
    execFile(program, ['play', String(station.id), '--sink', 'null', '--seconds', '1'],
      { env: { ...process.env, ...world.fixture.env }, timeout: scaled(60000) }, () => resolve());
  });
  const scratch = temporaryDir();
  const script = path.join(scratch.dir, 'ads.txt');
  writeFileSync(script, 'admob fill\n* nofill\n');
  after(() => scratch.remove());

  await withOrbelin(world, `--device phone --ads-script ${script}`, { width: 375, height: 667 }, async (page) => {
    await waitInPage(page, 'the last station in the bar', (wanted) =>
      document.querySelector('[data-testid="miniPlayer.titleLabel"]')?.textContent === wanted, station.name);
    assert.equal(await page.locator(byTestId('sdk.interstitial.close')).count(), 0);

    await clickCentre(page, 'miniPlayer.playButton.button');
    await page.waitForSelector(byTestId('sdk.interstitial.close'));
    await waitInPage(page, 'the stand-in to name AdMob', () =>
      document.body.textContent.includes('Test interstitial (admob)'));

    await clickCentre(page, 'sdk.interstitial.close');
    await waitInPage(page, 'the interstitial to close', () =>
      !document.querySelector('[data-testid="sdk.interstitial.close"]'));
    // Back on the main screen the button is never a still ring: it turns while the station loads,
    // then shows pause.
    await waitInPage(page, 'the ring turning or the pause image', ([image, ring]) => {
      const shown = document.querySelector(image);
      const picture = shown && shown.style.display !== 'none' ? shown.dataset.image : null;
      const turning = Boolean(document.querySelector(ring)?.getAnimations().some((a) => a.playState === 'running'));
      return (picture === null && turning) || picture === 'global_player_pause';
    }, [byTestId('miniPlayer.playButton.stateImageView'), byTestId('miniPlayer.playButton.animationImageView')]);
  });
});
