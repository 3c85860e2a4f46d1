#!/usr/bin/env node
// The start of `orbelin ui` as a person meets it: the time from starting the process to its home
// drawn in headless chromium (a station of the home's "Top" tab on the page), on a start without
// the working catalogue, which copies the packaged one, against a later start, interleaved.
//
//   node bench/first-home.mjs --resources DIR [--rounds 5] [--json]
//
// DIR is the resource folder whose "KestarOSX.sqlite" is the packaged catalogue (bench/run passes
// the 500,000-station one). Both starts have seen the onboarding, so that the home is the first
// screen: the start without a working catalogue has the settings of the later one, its Documents
// folder left out. The country is "aa", which the synthetic catalogues hold. The page is opened as
// soon as the process prints its address; each start ends before the next. --json prints bench/run's
// rows. The tools come from ZKX_BIN_DIR (else build/release/bin); playwright-core from tests/e2e.
// Not a test: the figures depend on the machine and its load.
import { cpSync, mkdirSync, readdirSync, rmSync } from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';

import { commandWords, launchBrowser, serve, temporaryDir } from '../tests/e2e/app.mjs';

const { values } = parseArgs({
  options: {
    resources: { type: 'string' },
    rounds: { type: 'string', default: '5' },
    json: { type: 'boolean', default: false },
  },
});
if (!values.resources) throw new Error('--resources DIR is needed');
const rounds = Number(values.rounds);

const median = (list) => {
  const sorted = [...list].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const { program, args } = commandWords('orbelin ui --sink null --device phone');
const environment = (home) => ({ ZKX_HOME: home, ZKX_RESOURCES_DIR: values.resources, LC_ALL: 'en_AA.UTF-8' });
const topStation = '[data-testid^="home.COUNTRY_TOP.grid.item."]';

// Starts the application in `home`, opens its page and waits for `selector`: the seconds from the
// start to the address and to the drawn selector.
async function timedStart(browser, home, selector) {
  const start = performance.now();
  const app = await serve(program, args, { env: environment(home), timeoutMs: 120000, checkSnapshots: false });
  const page = performance.now();
  const context = await browser.newContext({ viewport: { width: 375, height: 667 }, deviceScaleFactor: 1 });
  try {
    const tab = await context.newPage();
    await tab.goto(app.url);
    await tab.waitForSelector(selector, { timeout: 120000 });
    return { page: (page - start) / 1000, drawn: (performance.now() - start) / 1000 };
  } finally {
    await context.close();
    await app.stop();
  }
}

const browser = await launchBrowser();
const work = temporaryDir();
const firstPage = [];
const firstHome = [];
const laterPage = [];
const laterHome = [];
try {
  // The later starts' home: its first start shows the onboarding (and makes the working copy).
  const warm = path.join(work.dir, 'warm');
  await timedStart(browser, warm, '[data-testid="onboarding"]');
  await timedStart(browser, warm, topStation);
  for (let round = 0; round < rounds; ++round) {
    const fresh = path.join(work.dir, `fresh-${round}`);
    mkdirSync(fresh);
    for (const name of readdirSync(warm)) {
      if (name !== 'Documents') cpSync(path.join(warm, name), path.join(fresh, name), { recursive: true });
    }
    const first = await timedStart(browser, fresh, topStation);
    firstPage.push(first.page);
    firstHome.push(first.drawn);
    rmSync(fresh, { recursive: true, force: true });
    const later = await timedStart(browser, warm, topStation);
    laterPage.push(later.page);
    laterHome.push(later.drawn);
  }
} finally {
  await browser.close();
  work.remove();
}

const rows = [
  { benchmark: 'orbelin ui, start to its home drawn in headless chromium, big catalogue', unit: 's',
    ours: 'start without the working catalogue (copied)', ourValues: firstHome,
    peer: 'later start', peerValues: laterHome },
  { benchmark: 'orbelin ui, start to its page address, big catalogue, onboarding seen', unit: 's',
    ours: 'start without the working catalogue (copied)', ourValues: firstPage,
    peer: 'later start', peerValues: laterPage },
];
if (values.json) {
  for (const row of rows) console.log(JSON.stringify(row));
} else {
  for (const row of rows) {
    console.log(`${row.benchmark}: ${median(row.ourValues).toFixed(2)} ${row.unit} ` +
      `(${row.ourValues.map((v) => v.toFixed(2)).join(' ')}), ${row.peer} ${median(row.peerValues).toFixed(2)} ` +
      `(${row.peerValues.map((v) => v.toFixed(2)).join(' ')})`);
  }
}
