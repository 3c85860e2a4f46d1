#!/usr/bin/env node
// The application's own user interface as a person meets it in the browser, against the least a page
// can do: `orbelin ui` in the world of the browser tests (tests/support's e2e-fixture: three stations
// of its own on a loopback Icecast, stubs of the services), served to headless chromium on a phone,
// beside a page of a bare Node server in the same browser (bench/ui-peer.mjs: one POST, one text).
//
//   node bench/app-ui.mjs [--rounds 7] [--taps 20] [--idle-seconds 5] [--parts taps,idle,playing,start]
//                         [--memory-from 2] [--memory-to 30] [--json]
//
// Rows, ours and the peer's taken in turn so that the machine's load falls on both alike:
// - start to the first drawn home: from starting `orbelin ui` until the home's grid shows "Fixture FM"
//   in a page opened as soon as it printed its address; the peer from starting its server until its
//   page shows its first answer (after one warm-up start each);
// - a tap on a station to the player's title: the home's "Fixture FM" and "Fixture Jazz" tapped in
//   turn, from the pointerup to the mini player titled with the station; the peer's tap to its label;
// - menu "Radios" to its list drawn, and its "Most popular" to its rows drawn ("Fixture FM" shown),
//   also beside the floor the list's own row animations set;
// - ten pages open and idle: the thread wake-ups and CPU time of the process, the peer's server with
//   ten pages of its own over the same seconds;
// - while playing: `orbelin ui` playing "Fixture FM" with a page open, against `orbelin play` of the
//   same station over the same seconds;
// - memory while playing (part "memory", not run unless named: it lasts --memory-to minutes): the
//   private memory of the same two after --memory-from minutes of play and after --memory-to, one value
//   each.
// --json prints bench/run's rows. The tools come from ZKX_BIN_DIR (else build/release/bin);
// playwright-core from tests/e2e. Not a test: the figures depend on the machine and its load.
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { parseArgs } from 'node:util';

import {
  cellTitled, clickCentre, commandWords, launchBrowser, openPage, serve, startFixture, waitInPage, waitUntil,
} from '../tests/e2e/app.mjs';
import { printRows, rates, row, showsText, startPeer, timedClick } from './ui-peer.mjs';

const { values } = parseArgs({
  options: {
    rounds: { type: 'string', default: '7' },
    taps: { type: 'string', default: '20' },
    'idle-seconds': { type: 'string', default: '5' },
    parts: { type: 'string', default: 'taps,idle,playing,start' },
    'memory-from': { type: 'string', default: '2' },
    'memory-to': { type: 'string', default: '30' },
    json: { type: 'boolean', default: false },
  },
});
const rounds = Number(values.rounds);
const taps = Number(values.taps);
const idleSeconds = Number(values['idle-seconds']);
const parts = new Set(values.parts.split(','));
const memoryFrom = Number(values['memory-from']);
const memoryTo = Number(values['memory-to']);
const phone = { width: 375, height: 667 };
const byTestId = (id) => `[data-testid="${id}"]`;
const ours = 'orbelin ui';
const bare = 'bare Node page (one POST, one text)';

// In the page: whether a shown row of the list is titled `title` (a function's source for timedClick).
const listShows = (title) => `() => [...document.querySelectorAll('[data-testid^="list.tableView.row.0."]')]
  .some((el) => /\\.(itemName|noImageLabel)$/.test(el.dataset.testid) && el.textContent === ${JSON.stringify(title)}
    && el.style.display !== 'none' && el.closest('[style*="display: none"]') === null)`;

const homeCell = (page, title) => cellTitled(page, 'COUNTRY_TOP', title);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, Math.max(0, ms)));

// A click on the peer's button until its label shows the other of on and off.
async function peerTap(peerPage) {
  const shown = await peerPage.textContent('#label');
  return timedClick(peerPage, () => peerPage.click('#tap'), showsText('#label', shown === 'on' ? 'off' : 'on'));
}

async function openPeerPage(browser, peer) {
  const page = await (await browser.newContext({ viewport: phone })).newPage();
  await page.goto(peer.url);
  await page.waitForFunction(() => document.getElementById('label').textContent !== '');
  return page;
}

function serveOrbelin(fixture, args = []) {
  const { program } = commandWords('orbelin');
  return serve(program, ['ui', '--sink', 'null', '--device', 'phone', ...args], { env: fixture.env, checkSnapshots: false });
}

// Seconds from starting a server (`start()`, answering its address and how to stop it) to `drawn`
// holding in a page opened as soon as it answered; the page is closed and the server stopped after.
// Ours and the peer's are timed alike, the page's condition asked once a frame in the page.
async function timeStart(browser, start, drawn) {
  const begin = performance.now();
  const server = await start();
  const context = await browser.newContext({ viewport: phone, deviceScaleFactor: 1 });
  try {
    const page = await context.newPage();
    await page.goto(server.url);
    await page.waitForFunction(drawn, null, { polling: 'raf' });
    return (performance.now() - begin) / 1000;
  } finally {
    await context.close();
    await server.stop();
  }
}

const homeDrawn = () => [...document.querySelectorAll('[data-testid^="home.COUNTRY_TOP.grid.item."]')]
  .some((el) => el.dataset.testid.endsWith('.titleLabel') && el.textContent === 'Fixture FM');
const peerDrawn = () => document.getElementById('label').textContent !== '';

async function startRows(browser, fixture) {
  const mine = [];
  const theirs = [];
  for (let i = 0; i <= rounds; ++i) {
    const a = await timeStart(browser, () => serveOrbelin(fixture), homeDrawn);
    const b = await timeStart(browser, startPeer, peerDrawn);
    if (i > 0) {  // the first start of each warms the caches up
      mine.push(a);
      theirs.push(b);
    }
  }
  return [row('start to the first drawn home, phone', 's', `${ours} (home's first station drawn)`, mine,
    'bare Node page (first text drawn)', theirs)];
}

// A row chosen in a list first takes that list's rows away, a row animation of 0.3 s, and the list
// then asks for its rows once the rows it showed went away, another 0.3 s when it still showed any:
// the floor of a list drawn is the bare round trip and those animations.
const listAnimationMs = 300;
const floor = (animations) => `floor: bare page + the list's ${animations} row animation(s) of 0.3 s`;

// The taps and the menu's lists, on one page of the application and one of the peer.
async function tapRows(browser, fixture, peer) {
  const app = await serveOrbelin(fixture);
  const tapped = [];
  const radios = [];
  const popular = [];
  const peerTaps = [];
  const peerLists = [];
  try {
    const page = await openPage(browser, app, phone);
    const peerPage = await openPeerPage(browser, peer);
    const stations = ['Fixture FM', 'Fixture Jazz'];
    const cells = [];
    for (const station of stations) cells.push(await homeCell(page, station));
    const title = byTestId('miniPlayer.titleLabel');
    for (let i = 0; i < taps + 2; ++i) {
      const station = stations[i % 2];
      const a = await timedClick(page, () => clickCentre(page, cells[i % 2]), showsText(title, station));
      const b = await peerTap(peerPage);
      if (i >= 2) {  // the first of each station warms up
        tapped.push(a);
        peerTaps.push(b);
      }
    }
    for (let i = 0; i <= rounds; ++i) {
      await clickCentre(page, 'topBar.menuButton');
      const a = await timedClick(page, () => clickCentre(page, 'leftMenu.row.0.1'), listShows('Most popular'));
      const b = await peerTap(peerPage);
      const mostPopular = await page.evaluate(() => [...document.querySelectorAll(
        '[data-testid^="list.tableView.row.0."]')].find((el) => el.textContent === 'Most popular'
        && /\.(itemName|noImageLabel)$/.test(el.dataset.testid)).dataset.testid.replace(/\.(itemName|noImageLabel)$/, ''));
      const c = await timedClick(page, () => clickCentre(page, mostPopular), listShows('Fixture FM'));
      const d = await peerTap(peerPage);
      // Home again, for the next round.
      await clickCentre(page, 'topBar.menuButton');
      await clickCentre(page, 'leftMenu.row.0.0');
      await waitInPage(page, 'the home again', () =>
        document.querySelector('[data-testid="topBar.titleLabel"]')?.textContent === 'Home');
      if (i > 0) {
        radios.push(a);
        popular.push(c);
        peerLists.push(b, d);
      }
    }
  } finally {
    await app.stop();
  }
  return [
    row('tap on a station to the player\'s title, phone (each tap)', 'ms', `${ours} (home's grid, mini player)`,
      tapped, bare, peerTaps),
    row('menu "Radios" to its list drawn, phone', 'ms', `${ours} (its "Most popular" row shown)`, radios, bare,
      peerLists),
    row('menu "Radios" to its list drawn, phone', 'ms', `${ours} (its "Most popular" row shown)`, radios,
      floor(1), peerLists.map((ms) => ms + listAnimationMs)),
    row('"Most popular" to its rows drawn, phone, 3 stations', 'ms', `${ours} ("Fixture FM" shown)`, popular, bare,
      peerLists),
    row('"Most popular" to its rows drawn, phone, 3 stations', 'ms', `${ours} ("Fixture FM" shown)`, popular,
      floor(1), peerLists.map((ms) => ms + listAnimationMs)),
    // A drill-down costs no more than opening the list it starts from.
    row('"Most popular" to its rows against menu "Radios" to its list, phone', 'ms', `${ours} ("Most popular")`,
      popular, `${ours} ("Radios")`, radios),
  ];
}

// Ten pages of each open, idle.
async function idleRows(browser, fixture, peer) {
  const pages = 10;
  const app = await serveOrbelin(fixture);
  const contexts = [];
  let measured;
  try {
    for (let i = 0; i < pages; ++i) {
      const page = await openPage(browser, app, phone);
      contexts.push(page.context());
      await homeCell(page, 'Fixture FM');
      contexts.push((await openPeerPage(browser, peer)).context());
    }
    await new Promise((resolve) => setTimeout(resolve, 3000));
    measured = await rates([app.child.pid, peer.child.pid], idleSeconds, rounds);
  } finally {
    for (const context of contexts) await context.close();
    await app.stop();
  }
  const idle = `idle, ${pages} pages open, ${idleSeconds} s a run`;
  return [
    row(`thread wake-ups of the application, ${idle}`, '/s', ours, measured.wakeUps[0], 'bare Node server',
      measured.wakeUps[1]),
    row(`CPU of the application, ${idle}`, 'ms/s', ours, measured.cpu[0], 'bare Node server', measured.cpu[1]),
  ];
}

// `orbelin play` of the station in the fixture's world until it says it plays; resolves with its
// process.
function playFromCommandLine(fixture, station) {
  const { program } = commandWords('orbelin');
  const child = spawn(program, ['play', String(station.id), '--sink', 'null', '--seconds', '86400'],
    { env: { ...process.env, ...fixture.env }, stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  child.stdout.on('data', (chunk) => { out += chunk; });
  return waitUntil('orbelin play to play', () => {
    if (child.exitCode !== null) throw new Error(`orbelin play ended with ${child.exitCode}`);
    return out.includes('Playing\n') && child;
  }, { timeoutMs: 60000 });
}

// `orbelin ui` playing the fixture's "Fixture FM" with a page open and `orbelin play` of the same
// station, both until `measure(app's pid, play's pid)` resolves; resolves with what it did.
async function withBothPlaying(browser, fixture, measure) {
  const station = fixture.stations.find((s) => s.name === 'Fixture FM');
  const app = await serveOrbelin(fixture);
  let player;
  try {
    const page = await openPage(browser, app, phone);
    await clickCentre(page, await homeCell(page, station.name));
    await waitInPage(page, 'the pause image once it plays', (selector) =>
      document.querySelector(selector)?.dataset.image === 'global_player_pause',
    byTestId('miniPlayer.playButton.stateImageView'));
    player = await playFromCommandLine(fixture, station);
    return await measure(app.child.pid, player.pid);
  } finally {
    player?.kill();
    await app.stop();
  }
}

async function playingRows(browser, fixture) {
  const measured = await withBothPlaying(browser, fixture, async (...pids) => {
    await sleep(2000);
    return rates(pids, idleSeconds, rounds);
  });
  const playing = `while playing MP3, ${idleSeconds} s a run`;
  return [
    row(`thread wake-ups of the application ${playing}`, '/s', `${ours} (a page open)`, measured.wakeUps[0],
      'orbelin play', measured.wakeUps[1]),
    row(`CPU of the application ${playing}`, 'ms/s', `${ours} (a page open)`, measured.cpu[0], 'orbelin play',
      measured.cpu[1]),
  ];
}

// Private memory in MB: the pages only the process holds (Private_Clean + Private_Dirty of
// /proc/PID/smaps_rollup), its heap among them, but none of the libraries' pages it shares.
function privateMegabytes(pid) {
  const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
  const kilobytes = (field) => Number(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(rollup)[1]);
  return (kilobytes('Private_Clean') + kilobytes('Private_Dirty')) / 1024;
}

// The private memory of each after `memoryFrom` minutes of play and after `memoryTo`: what a long
// run keeps growing shows as the difference, the start-up's own memory and caches being in both.
async function memoryRows(browser, fixture) {
  const [early, late] = await withBothPlaying(browser, fixture, async (...pids) => {
    const begin = performance.now();
    const after = async (minutes) => {
      await sleep(begin + minutes * 60000 - performance.now());
      return pids.map(privateMegabytes);
    };
    return [await after(memoryFrom), await after(memoryTo)];
  });
  const what = `private memory while playing MP3, after ${memoryTo} min against after ${memoryFrom} min`;
  return [
    row(what, 'MB', `${ours} (a page open), ${memoryTo} min`, [late[0]], `${ours} (a page open), ${memoryFrom} min`,
      [early[0]]),
    row(what, 'MB', `orbelin play, ${memoryTo} min`, [late[1]], `orbelin play, ${memoryFrom} min`, [early[1]]),
  ];
}

const [browser, fixture] = await Promise.all([launchBrowser(), startFixture()]);
const peer = await startPeer();
const rows = [];
try {
  // The starts come last: from its fifth start on, the application may ask for a rating after a
  // few stations chosen, which would cover the taps' stations.
  const part = (name, measure) => (parts.has(name) ? measure() : []);
  const taps = await part('taps', () => tapRows(browser, fixture, peer));
  const idle = await part('idle', () => idleRows(browser, fixture, peer));
  const playing = await part('playing', () => playingRows(browser, fixture));
  const memory = await part('memory', () => memoryRows(browser, fixture));
  rows.push(...await part('start', () => startRows(browser, fixture)), ...taps, ...idle, ...playing, ...memory);
} finally {
  await browser.close();
  peer.stop();
  await fixture.stop();
}
printRows(rows, values.json);
