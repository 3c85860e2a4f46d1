#!/usr/bin/env node
// How smoothly a long list scrolls in the browser, and how much of it a person sees blank while
// scrolling it fast: the application's own list (`orbelin ui` in the world of the browser tests with
// 10,000 more stations: menu "Radios", then "Most popular") beside ui-demo's table of 2,000 rows, each
// served to headless chromium on a phone (as tests/e2e does) and scrolled down and back up by the
// browser's own scroll gestures at a steady speed (Input.synthesizeScrollGesture, the mouse wheel's
// kind), the two in turn at each speed. Every animation frame meanwhile the blank part is measured:
// the share of the list's height that none of its views covers (rows and a header of the latest
// snapshot, and the old rows the page keeps until new ones arrive). Rows come from the application a round trip after the page
// reported the offset, so a faster scroll outruns them sooner.
//
//   node bench/table-scroll.mjs [--speeds 2000,5000,10000] [--seconds 3] [--rounds 1] [--stations 10000]
//                               [--json]
//
// Per list and speed (points per second): the frames drawn a second, the mean blank share of the
// frames, the share of frames with any blank band over 5 % of the list, the largest blank share, and
// the longest time a frame stayed that blank. --json prints bench/run's rows (the frames a second
// and the share of blank frames, each round a value). The tools come from ZKX_BIN_DIR (else
// build/release/bin); playwright-core from tests/e2e (`npm ci` there). Not a test: the figures depend
// on the machine and its load.
import { parseArgs } from 'node:util';

import { launchBrowser, startFixture } from '../tests/e2e/app.mjs';
import { appList, demoList, row, scrollGesture } from './ui-peer.mjs';

const { values } = parseArgs({
  options: {
    speeds: { type: 'string', default: '2000,5000,10000' },
    seconds: { type: 'string', default: '3' },
    rounds: { type: 'string', default: '1' },
    stations: { type: 'string', default: '10000' },
    json: { type: 'boolean', default: false },
  },
});
const speeds = values.speeds.split(',').map(Number);
const seconds = Number(values.seconds);
const rounds = Number(values.rounds);
const stations = Number(values.stations);

// In the page: the blank share of the table in every animation frame from now on, with its time,
// until stopSampling() answers them.
function startSampling(list) {
  const table = document.querySelector(`[data-testid="${list}"]`);
  const blankShare = () => {
    const box = table.getBoundingClientRect();
    // The list's own views (its rows, a header above them) and the old rows kept meanwhile.
    const spans = [...table.querySelectorAll(':scope > .n, :scope > .old-rows > .n')]
      .filter((row) => getComputedStyle(row).display !== 'none')
      .map((row) => row.getBoundingClientRect())
      .map((r) => [Math.max(r.top, box.top), Math.min(r.bottom, box.bottom)])
      .filter(([top, bottom]) => bottom > top)
      .sort((a, b) => a[0] - b[0]);
    let covered = 0;
    let reach = box.top;
    for (const [top, bottom] of spans) {
      if (bottom <= reach) continue;
      covered += bottom - Math.max(top, reach);
      reach = bottom;
    }
    return 1 - covered / box.height;
  };
  const frames = [];
  let sampling = true;
  const sample = (now) => {
    if (!sampling) return;
    frames.push([now, blankShare()]);
    requestAnimationFrame(sample);
  };
  requestAnimationFrame(sample);
  window.stopSampling = () => {
    sampling = false;
    return frames;
  };
}

function summarise(speed, frames) {
  const span = frames.length > 1 ? (frames[frames.length - 1][0] - frames[0][0]) / 1000 : 0;
  const shares = frames.map(([, share]) => share);
  const blankFrames = shares.filter((share) => share > 0.05).length;
  let longest = 0;
  let since = null;
  for (const [time, share] of frames) {
    if (share > 0.05) {
      if (since === null) since = time;
      longest = Math.max(longest, time - since);
    } else {
      since = null;
    }
  }
  return {
    speed,
    frames: frames.length,
    framesPerSecond: span > 0 ? (frames.length - 1) / span : 0,
    meanBlank: shares.reduce((a, b) => a + b, 0) / shares.length,
    framesWithBlank: blankFrames / frames.length,
    largestBlank: Math.max(...shares),
    longestBlankMs: longest,
  };
}

async function scrolled(target, speed) {
  const session = await target.page.context().newCDPSession(target.page);
  await target.page.evaluate(startSampling, target.list);
  await scrollGesture(session, speed, seconds, 1);
  await scrollGesture(session, speed, seconds, -1);
  await session.detach();
  return summarise(speed, await target.page.evaluate(() => window.stopSampling()));
}

async function main() {
  let browser;
  let fixture;
  const targets = [];
  const results = [];  // [round][target] -> summaries by speed
  try {
    [browser, fixture] = await Promise.all([launchBrowser(), startFixture({ stations })]);
    targets.push(await appList(browser, fixture, stations), await demoList(browser));
    for (let round = 0; round < rounds; ++round) {
      for (const speed of speeds) {
        for (const target of targets) results.push({ target: target.name, ...(await scrolled(target, speed)) });
      }
    }
  } finally {
    for (const target of targets) await target.stop();
    await browser?.close();
    await fixture?.stop();
  }
  if (values.json) {
    const [ours, peer] = targets.map((target) => target.name);
    const of = (name, speed, key) => results.filter((r) => r.target === name && r.speed === speed).map((r) => r[key]);
    for (const speed of speeds) {
      const at = `scrolling a long list at ${speed.toLocaleString('en')} points/s, phone`;
      console.log(JSON.stringify(row(`frames a second ${at} (more is better)`, 'fps', ours,
        of(ours, speed, 'framesPerSecond'), peer, of(peer, speed, 'framesPerSecond'))));
      console.log(JSON.stringify(row(`frames with a blank band over 5 % ${at}`, '%', ours,
        of(ours, speed, 'framesWithBlank').map((share) => 100 * share), peer,
        of(peer, speed, 'framesWithBlank').map((share) => 100 * share))));
    }
    return;
  }
  const percent = (share) => `${(100 * share).toFixed(1)} %`;
  console.log('| list | speed (pt/s) | frames | frames/s | mean blank | frames over 5 % blank | largest blank | longest blank |');
  console.log('| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: |');
  for (const r of results) {
    console.log(`| ${r.target} | ${r.speed} | ${r.frames} | ${r.framesPerSecond.toFixed(1)} | ${percent(r.meanBlank)} | ` +
      `${percent(r.framesWithBlank)} | ${percent(r.largestBlank)} | ${Math.round(r.longestBlankMs)} ms |`);
  }
}

main().catch((error) => {
  console.error(`table-scroll.mjs: ${error.message}`);
  process.exit(1);
});
