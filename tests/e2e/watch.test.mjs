// The watch link against the running application, in the world of the e2e fixture, with watchctl in
// the companion application's place: the application's socket in its runtime folder, the current
// country's first stations (at most 15), the playing state in the context while "Fixture FM" plays
// after a bare play action, and the stop.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { chmodSync, existsSync, statSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { commandWords, serve, startFixture, temporaryDir, waitUntil } from './app.mjs';

let fixture;
let app;
let runtime;

before(async () => {
  fixture = await startFixture();
  runtime = temporaryDir();
  chmodSync(runtime.dir, 0o700);
  const { program, args } = commandWords('orbelin ui --sink null');
  app = await serve(program, args, { env: { ...fixture.env, XDG_RUNTIME_DIR: runtime.dir } });
});

after(async () => {
  const status = await app?.stop();
  await fixture?.stop();
  runtime?.remove();
  assert.equal(status, 0, `orbelin ended with ${status}: ${app?.stderr()}`);
});

// Runs watchctl with `words` against the application; resolves with its exit status and output.
function watchctl(...words) {
  const { program } = commandWords('watchctl');
  return new Promise((resolve) => {
    execFile(program, words, { env: { ...process.env, XDG_RUNTIME_DIR: runtime.dir } }, (error, stdout, stderr) => {
      resolve({ status: error ? error.code : 0, out: stdout, err: stderr });
    });
  });
}

async function context() {
  const run = await watchctl('context');
  assert.equal(run.status, 0, run.err);
  return JSON.parse(run.out);
}

test('the watch socket is the user\'s alone', async () => {
  const socket = path.join(runtime.dir, 'orbelin', 'watch.sock');
  await waitUntil('the watch socket', () => existsSync(socket));
  assert.ok(statSync(socket).isSocket());
  assert.equal(statSync(socket).mode & 0o777, 0o600);
  assert.equal(statSync(path.dirname(socket)).mode & 0o777, 0o700);
});

test('request 4 lists at most 15 stations of the current country', async () => {
  const run = await watchctl('request', '4');
  assert.equal(run.status, 0, run.err);
  const stations = JSON.parse(run.out).top_radios_objetcs;
  assert.ok(stations.length > 0 && stations.length <= 15, run.out);
  assert.deepEqual(stations.map((s) => s.id).sort(), fixture.stations.map((s) => s.id).sort());
  assert.ok(stations.every((s) => s.class === 'radio' && s.stream_url === ''));
});

test('a play action starts playback, the context shows it playing, and a stop action stops it', async () => {
  const onAir = fixture.stations.find((s) => s.onAir);
  const play = await watchctl('action', 'play');
  assert.equal(play.status, 0, play.err);
  const playing = await waitUntil('the context to say "playing"', async () => {
    const now = await context();
    return now.player_status_tag === 2 ? now : null;
  }, { timeoutMs: 30000, intervalMs: 200 });
  assert.equal(playing.player_object.id, onAir.id);
  assert.equal(playing.player_object.title, onAir.name);

  const stop = await watchctl('action', 'stop');
  assert.equal(stop.status, 0, stop.err);
  await waitUntil('the context to say "stopped"', async () => (await context()).player_status_tag === 0);
});

test('watchctl refuses wrong usage and says when no application listens', async () => {
  assert.equal((await watchctl('request')).status, 2);
  assert.equal((await watchctl('action', 'play', 'radio')).status, 2);
  const nobody = await watchctl('--socket', path.join(runtime.dir, 'nothing.sock'), 'context');
  assert.equal(nobody.status, 1);
  assert.match(nobody.err, /cannot connect/);
});
