#!/usr/bin/env node
// How much of a list a person sees blank while scrolling it fast in the browser: ui-demo's table of
// 2,000 rows served to headless chromium (as tests/e2e does), scrolled down and back up by the
// browser's own scroll gestures at a steady speed (Input.synthesizeScrollGesture, the mouse wheel's
// kind). Every animation frame meanwhile the blank part is measured: the share of the table's height
// that no row covers (rows of the latest snapshot and the old rows the page keeps until new ones
// arrive). Rows come from the application a round trip after the page reported the offset, so a
// faster scroll outruns them sooner.
//
//   node bench/table-scroll.mjs [--speeds 2000,5000,10000] [--seconds 3] [--json]
//
// Per speed (points per second): the mean blank share of the frames, the share of frames with any
// blank band over 5 % of the table, the largest blank share, and the longest time a frame stayed
// that blank. The tools come from ZKX_BIN_DIR (else build/release/bin); playwright-core from
// tests/e2e (`npm ci` there). Not a test: the figures depend on the machine and its load.
import { parseArgs } from 'node:util';

import { commandWords, launchBrowser, openPage, serve } from '../tests/e2e/app.mjs';

const { values } = parseArgs({
  options: {
    speeds: { type: 'string', default: '2000,5000,10000' },
    seconds: { type: 'string', default: '3' },
    json: { type: 'boolean', default: false },
  },
});
const speeds = values.speeds.split(',').map(Number);
const seconds = Number(values.seconds);

// In the page: the blank share of the table in every animation frame from now on, with its time,
// until stopSampling() answers them.
function startSampling() {
  const table = document.querySelector('[data-testid="table"]');
  const blankShare = () => {
    const box = table.getBoundingClientRect();
    const spans = [...table.querySelectorAll('[data-testid^="table.row."], .old-rows > .n')]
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

// A scroll gesture of the mouse wheel's kind at `speed` for `seconds`, down (`direction` 1) or up.
async function scrollGesture(session, speed, direction) {
  await session.send('Input.synthesizeScrollGesture', {
    x: 187, y: 333, yDistance: -direction * speed * seconds, speed, gestureSourceType: 'mouse', preventFling: true,
  });
}

function summarise(speed, frames) {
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
    meanBlank: shares.reduce((a, b) => a + b, 0) / shares.length,
    framesWithBlank: blankFrames / frames.length,
    largestBlank: Math.max(...shares),
    longestBlankMs: longest,
  };
}

async function main() {
  const { program } = commandWords('ui-demo');
  const app = await serve(program, ['--scene', 'table2000', '--device', 'phone']);
  let browser;
  const results = [];
  try {
    browser = await launchBrowser();
    const page = await openPage(browser, app, { width: 375, height: 667 });
    await page.waitForSelector('[data-testid="table.row.0.0"]');
    const session = await page.context().newCDPSession(page);
    for (const speed of speeds) {
      await page.evaluate(startSampling);
      await scrollGesture(session, speed, 1);
      await scrollGesture(session, speed, -1);
      results.push(summarise(speed, await page.evaluate(() => window.stopSampling())));
    }
  } finally {
    await browser?.close();
    await app.stop();
  }
  if (values.json) {
    for (const row of results) console.log(JSON.stringify(row));
    return;
  }
  const percent = (share) => `${(100 * share).toFixed(1)} %`;
  console.log('| speed (pt/s) | frames | mean blank | frames over 5 % blank | largest blank | longest blank |');
  console.log('| ---: | ---: | ---: | ---: | ---: | ---: |');
  for (const r of results) {
    console.log(`| ${r.speed} | ${r.frames} | ${percent(r.meanBlank)} | ${percent(r.framesWithBlank)} | ` +
      `${percent(r.largestBlank)} | ${Math.round(r.longestBlankMs)} ms |`);
  }
}

main().catch((error) => {
  console.error(`table-scroll.mjs: ${error.message}`);
  process.exit(1);
});
