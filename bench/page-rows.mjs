#!/usr/bin/env node
// The page's own cost, which the display's 60 frames a second do not cap: the main thread's time of
// the page in headless chromium (CDP Performance.getMetrics: TaskDuration, and its style recalculation
// and layout) while a long list scrolls, divided by the frames drawn meanwhile, the application's
// "Most popular" list of 10,003 stations beside ui-demo's table of 2,000 rows; and a tap on a station
// of the application's home from its pointerup to the frame that draws the player's title, beside the
// bare Node page's tap to its drawn label (bench/ui-peer.mjs), with the main thread's time of each
// page over the same span. Ours and the peer's are taken in turn, so that the machine's load falls on
// both alike.
//
//   node bench/page-rows.mjs [--rounds 5] [--speed 5000] [--seconds 2] [--taps 20] [--stations 10000]
//                            [--parts frames,taps] [--json]
//
// --json prints bench/run's rows. The tools come from ZKX_BIN_DIR (else build/release/bin);
// playwright-core from tests/e2e. Not a test: the figures depend on the machine and its load.
import { parseArgs } from 'node:util';

import {
  cellTitled, commandWords, launchBrowser, openPage, serve, settledCentre, startFixture,
} from '../tests/e2e/app.mjs';
import {
  appList, demoList, printRows, row, scrollGesture, showsText, startPeer, timedClick,
} from './ui-peer.mjs';

const { values } = parseArgs({
  options: {
    rounds: { type: 'string', default: '5' },
    speed: { type: 'string', default: '5000' },
    seconds: { type: 'string', default: '2' },
    taps: { type: 'string', default: '20' },
    stations: { type: 'string', default: '10000' },
    parts: { type: 'string', default: 'frames,taps' },
    json: { type: 'boolean', default: false },
  },
});
const rounds = Number(values.rounds);
const speed = Number(values.speed);
const seconds = Number(values.seconds);
const taps = Number(values.taps);
const stations = Number(values.stations);
const parts = new Set(values.parts.split(','));
const phone = { width: 375, height: 667 };

// The page's main-thread times so far, in milliseconds.
async function mainThread(session) {
  const { metrics } = await session.send('Performance.getMetrics');
  const ms = (name) => 1000 * (metrics.find((metric) => metric.name === name)?.value ?? 0);
  return { task: ms('TaskDuration'), styleAndLayout: ms('RecalcStyleDuration') + ms('LayoutDuration') };
}

const spent = (before, after) => ({
  task: after.task - before.task, styleAndLayout: after.styleAndLayout - before.styleAndLayout,
});

// The list scrolled down and back up: its main-thread milliseconds a frame, and the elements in
// the page at the end.
async function scrolled(target) {
  const session = target.session;
  await target.page.evaluate(() => {
    window.framesDrawn = 0;
    window.counting = true;
    const count = () => {
      if (!window.counting) return;
      window.framesDrawn += 1;
      requestAnimationFrame(count);
    };
    requestAnimationFrame(count);
  });
  const before = await mainThread(session);
  await scrollGesture(session, speed, seconds, 1);
  await scrollGesture(session, speed, seconds, -1);
  const after = await mainThread(session);
  const { frames, elements } = await target.page.evaluate(() => {
    window.counting = false;
    return { frames: window.framesDrawn, elements: document.getElementsByTagName('*').length };
  });
  const used = spent(before, after);
  return { task: used.task / frames, styleAndLayout: used.styleAndLayout / frames, elements };
}

async function withSession(target) {
  const session = await target.page.context().newCDPSession(target.page);
  await session.send('Performance.enable');
  return { ...target, session };
}

async function frameRows(browser, fixture) {
  const targets = [];
  const results = [[], []];
  try {
    targets.push(await withSession(await appList(browser, fixture, stations)));
    targets.push(await withSession(await demoList(browser)));
    // The first scroll of each warms up.
    for (let round = 0; round <= rounds; ++round) {
      for (const [index, target] of targets.entries()) {
        const result = await scrolled(target);
        if (round > 0) results[index].push(result);
      }
    }
  } finally {
    for (const target of targets) await target.stop();
  }
  const [ours, peer] = targets.map((target) => target.name);
  const at = `scrolling a long list at ${speed.toLocaleString('en')} points/s, phone`;
  const of = (index, key) => results[index].map((result) => result[key]);
  return [
    row(`page's main-thread time a frame ${at}`, 'ms', ours, of(0, 'task'), peer, of(1, 'task')),
    row(`page's style and layout time a frame ${at}`, 'ms', ours, of(0, 'styleAndLayout'), peer,
      of(1, 'styleAndLayout')),
    row(`elements in the page after ${at}`, '', ours, of(0, 'elements'), peer, of(1, 'elements')),
  ];
}

// A tap made by `click()` until `wanted` holds: the milliseconds to the frame that draws the change,
// and the page's main-thread milliseconds meanwhile (setting the page's timer up among them, as for
// the peer).
async function timedTap(page, session, click, wanted) {
  const before = await mainThread(session);
  const ms = await timedClick(page, click, wanted, true);
  return { ms, task: spent(before, await mainThread(session)).task };
}

async function tapRows(browser, fixture) {
  const { program } = commandWords('orbelin');
  const app = await serve(program, ['ui', '--sink', 'null', '--device', 'phone'], { env: fixture.env, checkSnapshots: false });
  const peer = await startPeer();
  const ours = [];
  const theirs = [];
  try {
    const page = await openPage(browser, app, phone);
    const session = await page.context().newCDPSession(page);
    await session.send('Performance.enable');
    const peerPage = await (await browser.newContext({ viewport: phone })).newPage();
    await peerPage.goto(peer.url);
    await peerPage.waitForFunction(() => document.getElementById('label').textContent !== '');
    const peerSession = await peerPage.context().newCDPSession(peerPage);
    await peerSession.send('Performance.enable');
    const peerBox = await peerPage.locator('#tap').boundingBox();
    const peerTap = { x: peerBox.x + peerBox.width / 2, y: peerBox.y + peerBox.height / 2 };
    const stations = ['Fixture FM', 'Fixture Jazz'];
    const cells = [];
    for (const station of stations) cells.push(await cellTitled(page, 'COUNTRY_TOP', station));
    const title = '[data-testid="miniPlayer.titleLabel"]';
    for (let i = 0; i < taps + 2; ++i) {
      // Where to tap is found first: the page's time is the tap's alone.
      const { x, y } = await settledCentre(page, cells[i % 2]);
      const a = await timedTap(page, session, () => page.mouse.click(x, y), showsText(title, stations[i % 2]));
      const shown = await peerPage.textContent('#label');
      const b = await timedTap(peerPage, peerSession, () => peerPage.mouse.click(peerTap.x, peerTap.y),
        showsText('#label', shown === 'on' ? 'off' : 'on'));
      if (i >= 2) {  // the first of each station warms up
        ours.push(a);
        theirs.push(b);
      }
    }
  } finally {
    peer.stop();
    await app.stop();
  }
  const who = 'orbelin ui (home\'s grid, mini player)';
  const bare = 'bare Node page (one POST, one text)';
  return [
    row('tap on a station to the drawn player\'s title, phone (each tap)', 'ms', who, ours.map((t) => t.ms), bare,
      theirs.map((t) => t.ms)),
    row('page\'s main-thread time from a tap to the drawn title, phone', 'ms', who, ours.map((t) => t.task), bare,
      theirs.map((t) => t.task)),
  ];
}

const [browser, fixture] = await Promise.all([launchBrowser(), startFixture({ stations })]);
const rows = [];
try {
  if (parts.has('frames')) rows.push(...await frameRows(browser, fixture));
  if (parts.has('taps')) rows.push(...await tapRows(browser, fixture));
} finally {
  await browser.close();
  await fixture.stop();
}
printRows(rows, values.json);
