// The phone's mini player in a real browser, in the world of the e2e fixture: after "Fixture FM" was
// played once from the command line, a fresh start shows it in the bar stopped, and nobody listens on
// its mount; its play button turns the loading ring (a running CSS animation) under "Connecting" until
// the station plays and shows the pause image, then the song the music store found for the stream's
// title shows, and a second tap stops it again and leaves the mount without a listener. Then watchctl
// in the companion watch application's place against a served application.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { chmodSync, existsSync, statSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import {
  clickCentre, commandWords, hasListeners, icecastListeners, playFromCommandLine, scaled, serve, temporaryDir,
  textOffset, useBrowserAndFixture, waitInPage, waitUntil, withOrbelin,
} from './app.mjs';

const byTestId = (id) => `[data-testid="${id}"]`;
const world = useBrowserAndFixture();

// Waits until the bar's play button shows `wanted.image` (null: its state image hidden) and its ring
// turns or not as `wanted.turning` says.
function showsPlayButton(page, wanted, what) {
  return waitInPage(page, what, ([image, ring, state]) => {
    const shown = document.querySelector(image);
    const picture = shown && shown.style.display !== 'none' ? shown.dataset.image : null;
    const turning = Boolean(document.querySelector(ring)?.getAnimations().some((a) => a.playState === 'running'));
    return picture === state.image && turning === state.turning;
  }, [byTestId('miniPlayer.playButton.stateImageView'), byTestId('miniPlayer.playButton.animationImageView'), wanted]);
}

test('the bar shows the last station stopped, then connects, plays and shows the song found, and a tap stops it', async () => {
  const station = world.fixture.stations.find((s) => s.onAir);
  // A first play from the command line makes it the last station played.
  await playFromCommandLine(world, station);

  await hasListeners(world, station, 0);

  await withOrbelin(world, '--device phone', { width: 375, height: 667 }, async (page) => {

    await waitInPage(page, 'the last station in the bar', (wanted) =>
      document.querySelector('[data-testid="miniPlayer.titleLabel"]')?.textContent === wanted, station.name);
    await showsPlayButton(page, { image: 'global_player_play', turning: false }, 'the play image');
    // Shown, not played.
    assert.equal(await icecastListeners(world.fixture, station), 0);
    // The title fits: it stands still, though its label scrolls a text that does not fit.
    assert.equal(await textOffset(page, 'miniPlayer.titleLabel'), 0);
    await page.waitForTimeout(600);
    assert.equal(await textOffset(page, 'miniPlayer.titleLabel'), 0);

    // Every text the subtitle shows from now on.
    await page.evaluate((selector) => {
      window.subtitles = [];
      const note = () => {
        const text = document.querySelector(selector)?.textContent;
        if (text !== undefined && text !== window.subtitles.at(-1)) window.subtitles.push(text);
      };
      new MutationObserver(note).observe(document.body, { subtree: true, childList: true, characterData: true });
    }, byTestId('miniPlayer.subTitleLabel'));
    await clickCentre(page, 'miniPlayer.playButton.button');
    await showsPlayButton(page, { image: null, turning: true }, 'the ring to turn while the station loads');
    await showsPlayButton(page, { image: 'global_player_pause', turning: false }, 'the pause image once it plays');
    await waitInPage(page, 'the song the store found', (wanted) =>
      document.querySelector('[data-testid="miniPlayer.subTitleLabel"]')?.textContent === wanted, 'Song One - Artist One');
    const seen = await page.evaluate(() => window.subtitles);
    assert.ok(seen.indexOf('Connecting') >= 0 && seen.indexOf('Connecting') < seen.indexOf('Song One - Artist One'),
      `the subtitle showed ${JSON.stringify(seen)}`);
    assert.equal(await page.locator(byTestId('miniPlayer.titleLabel')).textContent(), station.name);
    assert.equal(await icecastListeners(world.fixture, station), 1);

    await clickCentre(page, 'miniPlayer.playButton.button');
    await showsPlayButton(page, { image: 'global_player_play', turning: false }, 'the play image once it stops');
    await hasListeners(world, station, 0);
  });
});

// The watch link against the running application, with watchctl in the companion application's
// place: the socket in the application's runtime folder, the current country's first stations (at
// most 15), the playing state in the context while the station plays after a bare play action, and
// the stop.
test('watchctl lists the country\'s stations, starts playback, sees it playing and stops it', async () => {
  const runtime = temporaryDir();
  chmodSync(runtime.dir, 0o700);
  const { program, args } = commandWords('orbelin ui --sink null');
  const app = await serve(program, args, { env: { ...world.fixture.env, XDG_RUNTIME_DIR: runtime.dir } });
  const watchctl = (...words) => new Promise((resolve) => {
    execFile(commandWords('watchctl').program, words, { env: { ...process.env, XDG_RUNTIME_DIR: runtime.dir } },
      (error, stdout, stderr) => resolve({ status: error ? error.code : 0, out: stdout, err: stderr }));
  });
  const context = async () => {
    const run = await watchctl('context');
    assert.equal(run.status, 0, run.err);
    return JSON.parse(run.out);
  };
  try {
    const socket = path.join(runtime.dir, 'orbelin', 'watch.sock');
    await waitUntil('the watch socket', () => existsSync(socket));
    assert.equal(statSync(socket).mode & 0o777, 0o600);
    assert.equal(statSync(path.dirname(socket)).mode & 0o777, 0o700);

    const top = await watchctl('request', '4');
    assert.equal(top.status, 0, top.err);
    const stations = JSON.parse(top.out).top_radios_objetcs;
    assert.ok(stations.length > 0 && stations.length <= 15, top.out);
    assert.deepEqual(stations.map((s) => s.id).sort(), world.fixture.stations.map((s) => s.id).sort());

    const onAir = world.fixture.stations.find((s) => s.onAir);
    const play = await watchctl('action', 'play');
    assert.equal(play.status, 0, play.err);
    const playing = await waitUntil('the context to say "playing"', async () => {
      const now = await context();
      return now.player_status_tag === 2 ? now : null;
    }, { timeoutMs: 30000, intervalMs: 200 });
    assert.equal(playing.player_object.id, onAir.id);

    const stop = await watchctl('action', 'stop');
    assert.equal(stop.status, 0, stop.err);
    await waitUntil('the context to say "stopped"', async () => (await context()).player_status_tag === 0);

    assert.equal((await watchctl('request')).status, 2);
    const nobody = await watchctl('--socket', path.join(runtime.dir, 'nothing.sock'), 'context');
    assert.equal(nobody.status, 1);
  } finally {
    const status = await app.stop();
    runtime.remove();
    assert.equal(status, 0, `orbelin ended with ${status}: ${app.stderr()}`);
  }
});
