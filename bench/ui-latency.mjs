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
import { spawn } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { parseArgs } from 'node:util';

import { commandWords, launchBrowser, openPage, serve } from '../tests/e2e/app.mjs';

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

// The peer: a page whose pointerup posts a request and shows the answer, served by a Node process of
// its own, so that its idle wake-ups can stand beside ours.
const peerServer = `
const http = require('node:http');
const page = ${JSON.stringify(`<!doctype html><meta charset="utf-8"><body>
<button id="tap" style="width:120px;height:60px">Tap</button><span id="label">off</span>
<script>
document.getElementById('tap').addEventListener('pointerup', async () => {
  const answer = await fetch('/tap', { method: 'POST' });
  document.getElementById('label').textContent = await answer.text();
});
</script>`)};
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
server.listen(0, '127.0.0.1', () => console.log(server.address().port));
`;

function startPeer() {
  const child = spawn(process.execPath, ['-e', peerServer], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    child.once('error', reject);
    child.once('exit', (code) => reject(new Error(`the peer server exited with ${code}`)));
    child.stdout.once('data', (data) => resolve({ child, port: Number(String(data).trim()) }));
  });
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
  await peerPage.goto(`http://127.0.0.1:${peer.port}/`);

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
  rows.push({ benchmark: 'click to label in headless chromium (each click)', unit: 'ms',
    ours: 'orbelin ui-demo (switch to its echo label)', ourValues: ours,
    peer: 'bare Node page (one POST, one label)', peerValues: theirs });

  // Idle, each page open and nothing changing: both processes over the same windows.
  await new Promise((resolve) => setTimeout(resolve, 2000));
  const wakeUps = { ours: [], theirs: [] };
  const cpu = { ours: [], theirs: [] };
  for (let round = 0; round < idleRounds; ++round) {
    const before = [wakeUpsAndTicks(app.child.pid), wakeUpsAndTicks(peer.child.pid)];
    await new Promise((resolve) => setTimeout(resolve, idleSeconds * 1000));
    const after = [wakeUpsAndTicks(app.child.pid), wakeUpsAndTicks(peer.child.pid)];
    for (const [i, who] of [[0, 'ours'], [1, 'theirs']]) {
      wakeUps[who].push((after[i].switches - before[i].switches) / idleSeconds);
      cpu[who].push(((after[i].ticks - before[i].ticks) * 10) / idleSeconds);
    }
  }
  const idle = `idle, page open, ${idleSeconds} s a run`;
  rows.push({ benchmark: `thread wake-ups of the user interface, ${idle}`, unit: '/s', ours: 'orbelin ui-demo',
    ourValues: wakeUps.ours, peer: 'bare Node server', peerValues: wakeUps.theirs });
  rows.push({ benchmark: `CPU of the user interface, ${idle}`, unit: 'ms/s', ours: 'orbelin ui-demo',
    ourValues: cpu.ours, peer: 'bare Node server', peerValues: cpu.theirs });
} finally {
  await browser.close();
  peer.child.kill();
  await app.stop();
}

if (values.json) {
  for (const row of rows) console.log(JSON.stringify(row));
} else {
  for (const row of rows) {
    const ours = median(row.ourValues);
    const theirs = median(row.peerValues);
    const ratio = theirs ? `, ratio ${(ours / theirs).toFixed(2)}` : '';
    console.log(`${row.benchmark}: ${ours.toFixed(2)} ${row.unit} (${row.ourValues.length} runs, ` +
      `${Math.min(...row.ourValues).toFixed(2)}-${Math.max(...row.ourValues).toFixed(2)}), ` +
      `peer ${theirs.toFixed(2)} ${row.unit}${ratio}`);
  }
}
