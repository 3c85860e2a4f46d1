#!/usr/bin/env node
// The user-interface process as a person meets it in the browser: how long a click takes to change
// a label, against the least round trip a page can make, and how often the process wakes up while a
// page is open and nothing changes.
//
//   node bench/ui-latency.mjs [--clicks 30] [--idle-seconds 10] [--idle-rounds 1] [--json]
//
// Click to label: ui-demo's controls scene served to headless chromium (as tests/e2e does); each
// click on the switch is timed in the page from its pointerup to the mutation of the switch's echo
// label. The peer is a page of a bare Node HTTP server in the same browser whose pointerup posts a
// request and writes the answer into a label: one round trip and one DOM change. The two are clicked
// in turn, so that the machine's load falls on both alike. Idle: the context switches of every
// thread of the served process and of the peer's server over the same idle seconds, each page open,
// and the CPU time they used, in --idle-rounds runs. --json prints bench/run's rows. The
// tools come from ZKX_BIN_DIR (else build/release/bin); playwright-core from tests/e2e. Not a test:
// the figures depend on the machine and its load.
import { parseArgs } from 'node:util';

import { commandWords, launchBrowser, openPage, serve } from '../tests/e2e/app.mjs';
import { printRows, rates, row, showsText, startPeer, timedClick } from './ui-peer.mjs';

const { values } = parseArgs({
  options: {
    clicks: { type: 'string', default: '30' },
    'idle-seconds': { type: 'string', default: '10' },
    'idle-rounds': { type: 'string', default: '1' },
    json: { type: 'boolean', default: false },
  },
});
const clicks = Number(values.clicks);
const idleSeconds = Number(values['idle-seconds']);
const idleRounds = Number(values['idle-rounds']);

// A click on the peer's button until its label shows the other of on and off.
async function peerClick(peerPage) {
  const shown = await peerPage.textContent('#label');
  return timedClick(peerPage, () => peerPage.click('#tap'), showsText('#label', shown === 'on' ? 'off' : 'on'));
}

const browser = await launchBrowser();
const { program } = commandWords('ui-demo');
const app = await serve(program, ['--scene', 'controls', '--device', 'phone'], { checkSnapshots: false });
const peer = await startPeer();
const rows = [];
try {
  const page = await openPage(browser, app, { width: 375, height: 667 });
  const peerPage = await (await browser.newContext()).newPage();
  await peerPage.goto(peer.url);

  const ours = [];
  const theirs = [];
  for (let i = 0; i < clicks + 3; ++i) {
    const echo = '[data-testid="controls.switchEcho"]';
    const shown = await page.textContent(echo);
    const a = await timedClick(page, () => page.click('[data-testid="controls.switch"]'),
      `() => document.querySelector(${JSON.stringify(echo)})?.textContent !== ${JSON.stringify(shown)}`);
    const b = await peerClick(peerPage);
    if (i >= 3) {  // the first clicks warm both up
      ours.push(a);
      theirs.push(b);
    }
  }
  rows.push(row('click to label in headless chromium (each click)', 'ms',
    'orbelin ui-demo (switch to its echo label)', ours, 'bare Node page (one POST, one label)', theirs));

  // Idle, each page open and nothing changing: both processes over the same windows.
  await new Promise((resolve) => setTimeout(resolve, 2000));
  const { wakeUps, cpu } = await rates([app.child.pid, peer.child.pid], idleSeconds, idleRounds);
  const idle = `idle, page open, ${idleSeconds} s a run`;
  rows.push(row(`thread wake-ups of the user interface, ${idle}`, '/s', 'orbelin ui-demo', wakeUps[0],
    'bare Node server', wakeUps[1]));
  rows.push(row(`CPU of the user interface, ${idle}`, 'ms/s', 'orbelin ui-demo', cpu[0], 'bare Node server', cpu[1]));
} finally {
  await browser.close();
  peer.stop();
  await app.stop();
}

printRows(rows, values.json);
