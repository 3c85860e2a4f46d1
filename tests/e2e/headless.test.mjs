// orbelin ui driven by a script, without a browser, in the world of the e2e fixture: a tap on the top
// tab's "Fixture FM" plays it from the real Icecast; the script waits for the player to play and for
// the stream's song on the run's clock, which follows real time while the stream plays, and prints
// the states the player went through.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { after, before, test } from 'node:test';

import { commandWords, hasListeners, scaled, startFixture } from './app.mjs';

const world = {};
before(async () => { world.fixture = await startFixture(); });
after(async () => {
  const status = await world.fixture?.stop();
  if (world.fixture) assert.equal(status, 0, `the fixture ended with ${status}: ${world.fixture.stderr()}`);
});

// Runs `script` headless in the fixture's world and resolves with its standard output.
function headless(script) {
  const { program } = commandWords('orbelin');
  return new Promise((resolve, reject) => {
    execFile(program, ['ui', '--headless', '--sink', 'null', '--script', script],
      { env: { ...process.env, ...world.fixture.env }, timeout: scaled(120000) }, (error, stdout, stderr) => {
        if (error) reject(new Error(`${error.message}; stdout: ${stdout}; stderr: ${stderr}`));
        else resolve(stdout);
      });
  });
}

// The test id of the top tab's cell that shows `station`.
async function cellOf(station) {
  const cells = [0, 1, 2].map((i) => `home.COUNTRY_TOP.grid.item.${i}`);
  const titles = (await headless(cells.map((cell) => `print ${cell}.titleLabel.text`).join('; '))).split('\n');
  const cell = cells[titles.indexOf(station.name)];
  assert.ok(cell, `a cell of the top tab shows ${station.name}: ${titles}`);
  return cell;
}

test('a script plays Fixture FM and prints the player\'s states and the song', async () => {
  const station = world.fixture.stations.find((s) => s.name === 'Fixture FM');
  const cell = await cellOf(station);

  const out = await headless(`watch player.state; tap ${cell}; await 60 player.state playing; `
    + 'await 60 player.song; print player.song; changes player.state; print miniPlayer.titleLabel.text; '
    + 'await 60 miniPlayer.subTitleLabel.text Song One - Artist One; exit');
  const [song, states, title, ...rest] = out.split('\n');
  assert.equal(song, station.title);
  assert.match(states, /^stopped > loading( > buffering)* > playing$/);
  assert.equal(title, station.name);
  assert.deepEqual(rest, ['']);
  // The run's end stopped the stream.
  await hasListeners(world, station, 0);
});

test('a script that cannot go on says what it waited for', async () => {
  const station = world.fixture.stations.find((s) => s.name === 'Fixture FM');
  const cell = await cellOf(station);
  await assert.rejects(headless(`tap ${cell}; await 60 player.state playing; await 2 player.song No Such Song`),
    (error) => {
      assert.match(error.message,
        /orbelin ui: await 2 player\.song No Such Song: player\.song was '[^']*', not 'No Such Song', after 2 s \(in progress: the stream http:\/\/127\.0\.0\.1:\d+\/fixture\.mp3 on com\.calderwood\.Kestar\.audio_decode for \d+ s/);
      return true;
    });
  await hasListeners(world, station, 0);
});
