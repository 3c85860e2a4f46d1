// The desktop's media controls against a served application, in the world of the e2e fixture, on a
// private session bus with playerctl as the desktop: the station the watch link plays shows as
// Playing with its title, "Buffering" while its stream fills, then the song the music store found
// for the stream's title with its artist; a pause from the desktop stops its stream (its Icecast
// mount loses its listener), and Next is offered only while a queue has a next station, which it
// then plays.
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { chmodSync } from 'node:fs';
import { after, before, test } from 'node:test';

import {
  commandWords, hasListeners, serve, startFixture, startPrivateBus, temporaryDir, terminate, waitUntil,
} from './app.mjs';

// The fixture alone: no page is needed.
const world = {};
before(async () => { world.fixture = await startFixture(); });
after(async () => {
  const status = await world.fixture?.stop();
  if (world.fixture) assert.equal(status, 0, `the fixture ended with ${status}: ${world.fixture.stderr()}`);
});

// Every album title the desktop is shown, one a line, as playerctl follows the player's metadata.
// Resolves once playerctl printed the metadata as it is (an empty line while nothing plays): it hears
// every change from then on, where a change before it would be lost.
async function followAlbums(env) {
  const follower = spawn('playerctl', ['-p', 'orbelin', '--follow', 'metadata', '--format', '{{album}}'],
    { env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'ignore'] });
  let out = '';
  follower.stdout.on('data', (chunk) => { out += chunk; });
  const followed = {
    albums: () => out.split('\n').filter(Boolean),
    stop: () => terminate(follower),
  };
  try {
    await waitUntil('playerctl to follow the player', () => out.includes('\n'));
  } catch (error) {
    await followed.stop();
    throw error;
  }
  return followed;
}

function run(program, args, env) {
  return new Promise((resolve) => {
    execFile(program, args, { env: { ...process.env, ...env } },
      (error, stdout, stderr) => resolve({ status: error ? error.code : 0, out: stdout.trim(), err: stderr }));
  });
}

test('playerctl sees the station playing, pauses it, and goes next only along a queue', async () => {
  const bus = await startPrivateBus();
  const runtime = temporaryDir();
  chmodSync(runtime.dir, 0o700);
  const desktop = { DBUS_SESSION_BUS_ADDRESS: bus.address };
  const { program, args } = commandWords('orbelin ui --sink null --device phone');
  const app = await serve(program, args, { env: { ...world.fixture.env, ...desktop, XDG_RUNTIME_DIR: runtime.dir } });
  const playerctl = (...words) => run('playerctl', ['-p', 'orbelin', ...words], desktop);
  // Waits until playerctl answers `words` with `wanted`.
  const playerctlSays = (words, wanted, options) => {
    let last;
    return waitUntil(() => `playerctl ${words.join(' ')} to say ${wanted} (last: ${JSON.stringify(last)})`,
      async () => {
        last = await playerctl(...words);
        return last.out === wanted;
      }, options);
  };
  const watchctl = async (...words) => {
    const answer = await run(commandWords('watchctl').program, words, { XDG_RUNTIME_DIR: runtime.dir });
    assert.equal(answer.status, 0, answer.err);
  };
  const canGoNext = async () => {
    const answer = await run('dbus-send', ['--session', '--print-reply', '--dest=org.mpris.MediaPlayer2.orbelin',
      '/org/mpris/MediaPlayer2', 'org.freedesktop.DBus.Properties.Get', 'string:org.mpris.MediaPlayer2.Player',
      'string:CanGoNext'], desktop);
    assert.equal(answer.status, 0, answer.err);
    return /boolean true/.test(answer.out);
  };
  const [fm, jazz] = ['Fixture FM', 'Fixture Jazz'].map((name) => world.fixture.stations.find((s) => s.name === name));
  let follower;
  try {
    await waitUntil('the player on the bus', async () => (await playerctl('-l')).out.split('\n').includes('orbelin'));

    follower = await followAlbums(desktop);
    await watchctl('action', 'play', 'radio', String(fm.id));
    await hasListeners(world, fm, 1);
    await playerctlSays(['status'], 'Playing', { timeoutMs: 30000 });
    assert.equal((await playerctl('metadata', 'xesam:title')).out, fm.name);
    // The store's song for the stream's title, under the station's name: its title as the album,
    // its artist; "Buffering" came first, while the stream filled.
    let shown = '';
    await waitUntil(() => `the song on the bus; it shows "${shown}"`, async () => {
      shown = (await playerctl('metadata', '--format', '{{title}} | {{album}} | {{artist}}')).out;
      return shown === `${fm.name} | Song One | Artist One`;
    }, { timeoutMs: 30000 });
    await waitUntil(() => `"Buffering" then the song in what playerctl followed: ${follower.albums()}`, () => {
      const albums = follower.albums();
      const buffering = albums.indexOf('Buffering');
      return buffering >= 0 && albums.indexOf('Song One', buffering) > buffering;
    });
    // One station alone: nothing next.
    assert.equal(await canGoNext(), false);

    assert.equal((await playerctl('pause')).status, 0);
    await hasListeners(world, fm, 0);
    await playerctlSays(['status'], 'Paused');
    assert.equal((await playerctl('metadata', 'xesam:title')).out, fm.name);

    // A queue of two: next is offered and plays the second.
    await watchctl('action', 'play', 'radio', String(fm.id), 'radio', String(jazz.id));
    await hasListeners(world, fm, 1);
    await waitUntil('CanGoNext along the queue', canGoNext);
    assert.equal((await playerctl('next')).status, 0);
    await hasListeners(world, jazz, 1);
    await hasListeners(world, fm, 0);
    await playerctlSays(['metadata', 'xesam:title'], jazz.name, { timeoutMs: 30000 });
    await waitUntil('CanGoNext off at the end of the queue', async () => !(await canGoNext()));
  } finally {
    await follower?.stop();
    const status = await app.stop();
    await bus.stop();
    runtime.remove();
    assert.equal(status, 0, `orbelin ended with ${status}: ${app.stderr()}`);
  }
});
