#!/usr/bin/env node
// The user-interface process as a person meets it in the browser: how long a click takes to change
// a label, against the least round trip a page can make, and how often the process wakes up while a
// page is open and nothing changes.
//
//   node bench/ui-latency.mjs [--clicks 30] [--idle-seconds 10] [--json]
//
// Click to label: ui-demo's controls scene served to headless chromium (as tests/e2e does); each
// click on the switch is timed in the page from its pointerup to the mutation of the switch's echo
// label. The peer is a page of a bare Node HTTP server in the same browser whose pointerup posts a
// request and writes the answer into a label: one round trip and one DOM change. The two are clicked
// in turn, so that the machine's load falls on both alike. Idle: the context switches of every
// thread of the served process over the idle seconds, a page open, and the CPU time it used. The
// tools come from ZKX_BIN_DIR (else build/release/bin); playwright-core from tests/e2e. Not a test:
// the figures depend on the machine and its load.
import { readdirSync, readFileSync } from 'node:fs';
import http from 'node:http';
import { parseArgs } from 'node:util';

import { commandWords, launchBrowser, openPage, serve } from '../tests/e2e/app.mjs';

const { values } = parseArgs({
  options: {
    clicks: { type: 'string', default: '30' },
    'idle-seconds': { type: 'string', default: '10' },
    json: { type: 'boolean', default: false },
  },
});
const clicks = Number(values.clicks);
const idleSeconds = Number(values['idle-seconds']);

const median = (list) => {
  const sorted = [...list].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// In the page: resolves with the milliseconds from the next pointerup to the next change of the
// text of `selector`.
function armTimer(selector) {
  window.clickTimes = new Promise((resolve) => {
    let up = null;
    const target = document.querySelector(selector);
    const observer = new MutationObserver(() => {
      if (up === null) return;
      observer.disconnect();
      resolve(performance.now() - up);
    });
    observer.observe(target, { childList: true, characterData: true, subtree: true });
    window.addEventListener('pointerup', (event) => { up = event.timeStamp; }, { capture: true, once: true });
  });
}

async function timedClick(page, clickSelector, labelSelector) {
  await page.evaluate(armTimer, labelSelector);
  await page.click(clickSelector);
  return page.evaluate(() => window.clickTimes);
}

// The peer: a page whose pointerup posts a request and shows the answer.
function startPeer() {
  const page = `<!doctype html><meta charset="utf-8"><body>
<button id="tap" style="width:120px;height:60px">Tap</button><span id="label">off</span>
<script>
document.getElementById('tap').addEventListener('pointerup', async () => {
  const answer = await fetch('/tap', { method: 'POST' });
  document.getElementById('label').textContent = await answer.text();
});
</script>`;
  let on = false;
  const server = http.createServer((request, response) => {
    if (request.method === 'POST' && request.url === '/tap') {
      on = !on;
      response.end(on ? 'on' : 'off');
    } else {
      response.setHeader('Content-Type', 'text/html; charset=utf-8');
      response.end(page);
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Context switches of every thread of `pid` and its CPU time in clock ticks.
function wakeUpsAndTicks(pid) {
  let switches = 0;
  for (const task of readdirSync(`/proc/${pid}/task`)) {
    try {
      const status = readFileSync(`/proc/${pid}/task/${task}/status`, 'utf8');
      for (const key of ['voluntary_ctxt_switches', 'nonvoluntary_ctxt_switches'])
        switches += Number(status.match(new RegExp(`^${key}:\\s*(\\d+)`, 'm'))[1]);
    } catch {
      // A thread that ended meanwhile.
    }
  }
  const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return { switches, ticks: Number(fields[11]) + Number(fields[12]) };
}

const browser = await launchBrowser();
const { program } = commandWords('ui-demo');
const app = await serve(program, ['--scene', 'controls', '--device', 'phone']);
const peer = await startPeer();
const rows = [];
try {
  const page = await openPage(browser, app, { width: 375, height: 667 });
  const peerPage = await (await browser.newContext()).newPage();
  await peerPage.goto(`http://127.0.0.1:${peer.address().port}/`);

  const ours = [];
  const theirs = [];
  for (let i = 0; i < clicks + 3; ++i) {
    const a = await timedClick(page, '[data-testid="controls.switch"]', '[data-testid="controls.switchEcho"]');
    const b = await timedClick(peerPage, '#tap', '#label');
    if (i >= 3) {  // the first clicks warm both up
      ours.push(a);
      theirs.push(b);
    }
  }
  rows.push({ row: 'click to label (ms)', ours: median(ours), peer: median(theirs),
    ratio: median(ours) / median(theirs), min: Math.min(...ours), max: Math.max(...ours), rounds: ours.length });

  await new Promise((resolve) => setTimeout(resolve, 2000));
  const before = wakeUpsAndTicks(app.child.pid);
  await new Promise((resolve) => setTimeout(resolve, idleSeconds * 1000));
  const after = wakeUpsAndTicks(app.child.pid);
  rows.push({ row: 'idle wake-ups per second, page open', ours: (after.switches - before.switches) / idleSeconds });
  rows.push({ row: 'idle CPU, ms per second, page open', ours: ((after.ticks - before.ticks) * 10) / idleSeconds });
} finally {
  await browser.close();
  peer.close();
  await app.stop();
}

if (values.json) {
  for (const row of rows) console.log(JSON.stringify(row));
} else {
  for (const row of rows) {
    const parts = [`${row.row}: ${row.ours.toFixed(2)}`];
    if (row.peer !== undefined) parts.push(`peer ${row.peer.toFixed(2)}`, `ratio ${row.ratio.toFixed(2)}`,
      `min ${row.min.toFixed(2)}`, `max ${row.max.toFixed(2)}`, `${row.rounds} rounds`);
    console.log(parts.join(', '));
  }
}
