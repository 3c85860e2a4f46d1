// What the user-interface benchmarks share: the bare peer (a page of a bare Node HTTP server whose
// pointerup posts one request and writes the answer into one label), the timing of a click in the
// page until a label shows what it should, the two long lists and their scroll gestures, and the
// wake-ups and CPU time of a process.
import { spawn } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';

import { clickCentre, commandWords, openPage, rowTitled, serve } from '../tests/e2e/app.mjs';

export const median = (list) => {
  const sorted = [...list].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// In the page: resolves `window.clickTimes` with the milliseconds from the next pointerup to the
// first change of the page after which `wanted()` holds, or with `toFrame` to the frame that draws
// it; `wanted` is the source of a function of no arguments, run in the page.
function armTimer([wanted, toFrame]) {
  // eslint-disable-next-line no-new-func
  const holds = new Function(`return (${wanted})();`);
  window.clickTimes = new Promise((resolve) => {
    let up = null;
    const observer = new MutationObserver(() => {
      if (up === null || !holds()) return;
      observer.disconnect();
      if (toFrame) requestAnimationFrame(() => resolve(performance.now() - up));
      else resolve(performance.now() - up);
    });
    observer.observe(document.body, { childList: true, characterData: true, subtree: true, attributes: true });
    window.addEventListener('pointerup', (event) => { up = event.timeStamp; }, { capture: true, once: true });
  });
}

// Milliseconds from the click `click()` makes to the change after which `wanted` holds in the page
// (a function of no arguments, as its source), or with `toFrame` to the frame that draws it.
export async function timedClick(page, click, wanted, toFrame = false) {
  await page.evaluate(armTimer, [wanted.toString(), toFrame]);
  await click();
  return page.evaluate(() => window.clickTimes);
}

// The text of the element of `selector` is `text`, as a function for timedClick.
export function showsText(selector, text) {
  return `() => document.querySelector(${JSON.stringify(selector)})?.textContent === ${JSON.stringify(text)}`;
}

// The peer: a page whose pointerup posts a request and shows the answer, served by a Node process of
// its own, so that its start and idle wake-ups can stand beside ours. On load it asks once and shows
// the answer: its first drawn text.
const peerServer = `
const http = require('node:http');
const page = ${JSON.stringify(`<!doctype html><meta charset="utf-8"><body>
<button id="tap" style="width:120px;height:60px">Tap</button><span id="label"></span>
<script>
const label = document.getElementById('label');
const ask = async () => { label.textContent = await (await fetch('/tap', { method: 'POST' })).text(); };
document.getElementById('tap').addEventListener('pointerup', ask);
ask();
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

// Starts the peer's server; resolves with its process, port and address.
export function startPeer() {
  const child = spawn(process.execPath, ['-e', peerServer], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    child.once('error', reject);
    child.once('exit', (code) => reject(new Error(`the peer server exited with ${code}`)));
    child.stdout.once('data', (data) => {
      const port = Number(String(data).trim());
      resolve({ child, port, url: `http://127.0.0.1:${port}/`, stop: () => child.kill() });
    });
  });
}

// ui-demo's table of 2,000 rows, shown.
export async function demoList(browser) {
  const { program } = commandWords('ui-demo');
  const app = await serve(program, ['--scene', 'table2000', '--device', 'phone'], { checkSnapshots: false });
  const page = await openPage(browser, app, { width: 375, height: 667 });
  await page.waitForSelector('[data-testid="table.row.0.0"]');
  return { name: 'ui-demo\'s table (2,000 rows)', list: 'table', page, stop: () => app.stop() };
}

// The application's "Most popular" list of the fixture's country (started with `stations` more),
// shown.
export async function appList(browser, fixture, stations) {
  const { program } = commandWords('orbelin');
  const app = await serve(program, ['ui', '--sink', 'null', '--device', 'phone'], { env: fixture.env, checkSnapshots: false });
  const page = await openPage(browser, app, { width: 375, height: 667 });
  await clickCentre(page, 'topBar.menuButton');
  await clickCentre(page, 'leftMenu.row.0.1');
  await clickCentre(page, await rowTitled(page, 'Most popular'));
  await rowTitled(page, 'Fixture FM');
  return { name: `orbelin ui, "Most popular" (${(stations + 3).toLocaleString('en')} rows)`, list: 'list.tableView', page,
    stop: () => app.stop() };
}

// A scroll gesture of the mouse wheel's kind at `speed` points a second for `seconds`, down
// (`direction` 1) or up, over the phone's screen (`session`: the page's CDP session).
export async function scrollGesture(session, speed, seconds, direction) {
  await session.send('Input.synthesizeScrollGesture', {
    x: 187, y: 333, yDistance: -direction * speed * seconds, speed, gestureSourceType: 'mouse', preventFling: true,
  });
}

// The voluntary context switches of every thread of `pid` (each one a thread going to sleep, to be
// woken later; preemptions by a loaded machine are left out, as bench_Peers does) and its CPU time in
// clock ticks.
function wakeUpsAndTicks(pid) {
  let switches = 0;
  for (const task of readdirSync(`/proc/${pid}/task`)) {
    try {
      const status = readFileSync(`/proc/${pid}/task/${task}/status`, 'utf8');
      switches += Number(status.match(/^voluntary_ctxt_switches:\s*(\d+)/m)[1]);
    } catch {
      // A thread that ended meanwhile.
    }
  }
  const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return { switches, ticks: Number(fields[11]) + Number(fields[12]) };
}

// The wake-ups a second and CPU milliseconds a second of each of `pids` over the same `seconds`,
// `rounds` times: { wakeUps: [[the first's], ...], cpu: [...] }.
export async function rates(pids, seconds, rounds) {
  const wakeUps = pids.map(() => []);
  const cpu = pids.map(() => []);
  for (let round = 0; round < rounds; ++round) {
    const before = pids.map(wakeUpsAndTicks);
    await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
    const after = pids.map(wakeUpsAndTicks);
    pids.forEach((_, i) => {
      wakeUps[i].push((after[i].switches - before[i].switches) / seconds);
      cpu[i].push(((after[i].ticks - before[i].ticks) * 10) / seconds);
    });
  }
  return { wakeUps, cpu };
}

// One bench/run row.
export function row(benchmark, unit, ours, ourValues, peer, peerValues) {
  return { benchmark, unit, ours, ourValues, peer, peerValues };
}

// Prints `rows` as bench/run's JSON lines, or as lines for a person.
export function printRows(rows, json) {
  for (const r of rows) {
    if (json) {
      console.log(JSON.stringify(r));
      continue;
    }
    const ours = median(r.ourValues);
    const theirs = median(r.peerValues);
    const ratio = theirs ? `, ratio ${(ours / theirs).toFixed(2)}` : '';
    console.log(`${r.benchmark}: ${ours.toFixed(2)} ${r.unit} (${r.ourValues.length} runs, ` +
      `${Math.min(...r.ourValues).toFixed(2)}-${Math.max(...r.ourValues).toFixed(2)}), ` +
      `peer ${theirs.toFixed(2)} ${r.unit}${ratio}`);
  }
}
