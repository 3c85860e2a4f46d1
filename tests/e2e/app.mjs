// Shared helpers of the browser tests: start a tool of the build as a served application (argument
// lists, never a shell), launch Debian's chromium through Playwright, and speak HTTP to the server
// with exactly the headers a test chooses.
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import http from 'node:http';
import { availableParallelism, loadavg, tmpdir } from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import { deflateSync } from 'node:zlib';

const here = path.dirname(fileURLToPath(import.meta.url));
export const sourceDir = path.resolve(here, '../..');

// The build's executables: ZKX_BIN_DIR (CTest sets it), else the Release build.
export function binDir() {
  return process.env.ZKX_BIN_DIR || path.join(sourceDir, 'build/release/bin');
}

export const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';

// Real-time deadlines, times ZKX_TEST_TIMEOUT_SCALE as the C++ tests' waits are (a number above 1,
// for a slowed-down or busy machine). A deadline is a ceiling on a wait for a condition, never a pace.
// Under ZKX_TEST_SLOWDOWN (the build's own slowdown, as the test command sets it for a sanitizer
// stage) a deadline also grows with the machine's load when the wait begins, since other work may
// start after the scale was chosen: the slowdown times the load per processor, from 1 to 4.
const timeoutScale = (() => {
  const value = Number(process.env.ZKX_TEST_TIMEOUT_SCALE);
  return value > 1 && value <= 100 ? value : 1;
})();
const slowdown = Number(process.env.ZKX_TEST_SLOWDOWN) || 0;
function loadScale() {
  if (slowdown <= 0) return 1;
  const perCore = loadavg()[0] / availableParallelism();
  return slowdown * Math.min(4, Math.max(1, Math.ceil(perCore)));
}
export function scaled(ms) {
  return Math.round(ms * Math.max(timeoutScale, loadScale()));
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The tests' one wait. Asks `probe` until it answers something truthy and answers that. A probe that
// throws, or has not answered within `probeMs` (scaled), means "not yet", never the end: on a busy
// machine an answer may come late or not at all, and that is no fault of the application. The probe
// gets an AbortSignal that fires at its time-out, for the request or program it runs (the `signal` of
// http.get() and execFile()); keep `probeMs` well inside the wait, so that a stalled probe leaves room
// for more. Between probes it waits `intervalMs`, or for `between()` when given. Once the scaled
// deadline has passed it fails, saying what it waited for (`what`: a text, or a function that tells
// it at that moment) and what the last probe answered or threw.
export async function waitUntil(what, probe, { timeoutMs = 10000, intervalMs = 50, probeMs = timeoutMs / 3, between } = {}) {
  const deadline = Date.now() + scaled(timeoutMs);
  const probeLimit = scaled(probeMs);
  for (let asked = 1; ; asked += 1) {
    const controller = new AbortController();
    let timer;
    const late = new Promise((resolve, reject) => {
      timer = setTimeout(() => {
        controller.abort();
        reject(new Error(`no answer within ${probeLimit} ms`));
      }, probeLimit);
    });
    let seen;
    try {
      const answer = await Promise.race([(async () => probe(controller.signal))(), late]);
      if (answer) return answer;
      seen = `answered ${JSON.stringify(answer)}`;
    } catch (error) {
      seen = `threw ${error?.message ?? error}`;
    } finally {
      clearTimeout(timer);
    }
    if (Date.now() >= deadline) {
      const goal = typeof what === 'function' ? what() : what;
      throw new Error(`waited ${scaled(timeoutMs)} ms for ${goal}; asked ${asked} time(s), the last probe ${seen}`);
    }
    await (between ? Promise.race([between(), pause(probeLimit)]).catch(() => pause(intervalMs)) : pause(intervalMs));
  }
}

// Waits until `condition` (run in the page with `argument`) answers true, or a promise of true; fails
// naming `what` (see waitUntil). It runs once a frame, the next run after the last one's answer:
// Playwright's waitForFunction takes a promise for a true answer and never runs a slower condition
// again.
export function waitInPage(page, what, condition, argument) {
  return waitUntil(what, () => page.evaluate(condition, argument),
    { between: () => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve()))) });
}

const animationSessions = new WeakMap();  // page -> its DevTools session for the rate

// Plays the page's animations and transitions at `rate` of their speed (1: as they are), so that
// a test can look at one halfway on a busy machine. The session stays open with the page: closing
// it puts the rate back to 1.
export async function setAnimationRate(page, rate) {
  if (!animationSessions.has(page)) {
    const session = await page.context().newCDPSession(page);
    await session.send('Animation.enable');
    animationSessions.set(page, session);
  }
  await animationSessions.get(page).send('Animation.setPlaybackRate', { playbackRate: rate });
}

export async function loadPlaywright() {
  try {
    return await import('playwright-core');
  } catch (error) {
    throw new Error('playwright-core is missing: run `npm ci` in tests/e2e (`./setup.sh test` does)');
  }
}

// "ui-demo --scene gallery" -> the tool's path and its arguments (words split at blanks).
export function commandWords(command) {
  const words = command.trim().split(/\s+/).filter(Boolean);
  if (words.length === 0) throw new Error('an empty command');
  const program = words[0].includes('/') ? words[0] : path.join(binDir(), words[0]);
  if (!existsSync(program)) throw new Error(`${program} does not exist: build it first`);
  return { program, args: words.slice(1) };
}

// Sends SIGTERM and resolves with the exit code, or with null once the process had to be killed:
// a ThreadSanitizer build can hold a signal for a thread that sleeps on a condition, and a test's
// clean-up must not hang on that.
export function terminate(child, { timeoutMs = scaled(20000) } = {}) {
  return new Promise((done) => {
    if (child.exitCode !== null || child.signalCode !== null) return done(child.exitCode);
    const timer = setTimeout(() => child.kill('SIGKILL'), timeoutMs);
    child.once('exit', (code) => {
      clearTimeout(timer);
      done(code);
    });
    child.kill('SIGTERM');
  });
}

// The first stale picture a served program reported on standard error (ZKX_CHECK_SNAPSHOTS), if any.
export function staleSnapshot(stderr) {
  return stderr.split('\n').find((line) => line.startsWith('stale snapshot: '));
}

// Starts `program args... --serve --print-url ...` and resolves once it printed its address.
// Its libcurl sends every address but loopback's to a proxy that refuses at once: the catalogue's
// station images lie on hosts of their own, and a slow name server held the image loader's queue,
// the fixture's images behind them, for 15 seconds an image.
// The program checks, after each look at its views, that no view changed what it draws without
// marking itself (ZKX_CHECK_SNAPSHOTS=1), and reports such a view, which the page would keep drawing
// as it was, on standard error: stop() then fails naming it. Benchmarks, which time the renderer,
// turn the check off with `checkSnapshots: false`.
export function serve(program, args, { env = {}, timeoutMs = scaled(20000), checkSnapshots = true } = {}) {
  return new Promise((resolve, reject) => {
    const offline = {
      all_proxy: 'http://127.0.0.1:9', ALL_PROXY: '', https_proxy: '', HTTPS_PROXY: '', http_proxy: '',
      no_proxy: '127.0.0.1,localhost,::1', NO_PROXY: '',
    };
    const check = { ZKX_CHECK_SNAPSHOTS: checkSnapshots ? '1' : '0' };
    const child = spawn(program, [...args, '--serve', '--print-url'], {
      env: { ...process.env, ...offline, ...check, ...env },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let out = '';
    let err = '';
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`no address within ${timeoutMs} ms; stderr: ${err}`));
    }, timeoutMs);
    child.stderr.on('data', (chunk) => { err += chunk; });
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const line = out.split('\n').find((l) => l.startsWith('http://'));
      if (!line) return;
      clearTimeout(timer);
      const url = new URL(line.trim());
      const app = {
        child,
        url: line.trim(),
        port: Number(url.port),
        token: url.pathname.split('/')[1],
        stderr: () => err,
        stop: async () => {
          const status = await terminate(child);
          const stale = staleSnapshot(err);
          if (stale) throw new Error(`${path.basename(program)} left a view drawn as it was: ${stale}`);
          return status;
        },
      };
      resolve(app);
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`exited with ${code} before printing its address; stderr: ${err}`));
    });
  });
}

// Starts the build's e2e-fixture (temporary folders, a catalogue of three "us" stations with
// "Fixture FM" on a real Icecast, loopback stubs of the services) and resolves with what it printed
// (env, stations, service, icecast, ...) and stop(), which closes its standard input, the fixture's
// sign to take everything down, and resolves once it has. Start applications with `env`. The deadline
// is a ceiling for a fixture that hangs: each of the fixture's own waits (60 s, scaled) fits in it
// several times over, so that a slow start ends with the fixture's own account of what it last saw.
// `stations` more stations, without streams, follow the three (a long list for the benchmarks).
export function startFixture({ timeoutMs = scaled(240000), stations = 0 } = {}) {
  const { program } = commandWords('e2e-fixture');
  return new Promise((resolve, reject) => {
    const args = stations > 0 ? ['--json', '--stations', String(stations)] : ['--json'];
    const child = spawn(program, args, { stdio: ['pipe', 'pipe', 'pipe'] });
    let out = '';
    let err = '';
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`e2e-fixture said nothing within ${timeoutMs} ms; stderr: ${err}`));
    }, timeoutMs);
    const ended = new Promise((done) => child.once('exit', (code) => done(code)));
    child.stderr.on('data', (chunk) => { err += chunk; });
    child.stdout.on('data', (chunk) => {
      out += chunk;
      if (!out.includes('\n')) return;
      clearTimeout(timer);
      resolve({
        ...JSON.parse(out.split('\n')[0]),
        stderr: () => err,
        stop: async () => {
          child.stdin.end();
          return ended;
        },
      });
    });
    ended.then((code) => {
      clearTimeout(timer);
      reject(new Error(`e2e-fixture exited with ${code} before describing itself; stderr: ${err}`));
    });
  });
}

// Chromium headless with a fresh profile, nothing reaching outside. A start that fails or is slow
// is tried again; Playwright ends each try at its own time-out, before the wait gives up on it, so
// that no browser is left behind.
export async function launchBrowser() {
  const { chromium } = await loadPlaywright();
  if (!existsSync(chromiumPath)) throw new Error(`${chromiumPath} is missing: install Debian's chromium`);
  const tryFor = scaled(30000);
  return waitUntil('chromium to start', () => chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    timeout: tryFor,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  }), { timeoutMs: 120000, probeMs: 60000 });
}

// Opens the application's page at the viewport and waits for its first snapshot; `options` adds to
// the browser context's (hasTouch: true for a touch screen). `listen(page)`, when given, adds the
// test's listeners before the page loads, so that they hear the load too.
export async function openPage(browser, app, viewport, { listen, ...options } = {}) {
  const context = await browser.newContext({ viewport, deviceScaleFactor: 1, ...options });
  context.setDefaultTimeout(scaled(30000));
  const page = await context.newPage();
  listen?.(page);
  await page.goto(app.url);
  await page.waitForSelector('body[data-seq]');
  return page;
}

// Adds to `found` each refusal of the page's content security policy that its console reports.
export function collectPolicyViolations(page, found) {
  page.on('console', (message) => {
    if (/Content Security Policy/i.test(message.text())) found.push(message.text());
  });
}

// Serves `command` (a tool of the build and its words, as commandWords() takes them), opens it in
// `browser` at `viewport` (`options` as openPage() takes them; `env` added to the application's), runs
// `body(page, app)`, then closes the page and ends the application, which must end with status 0.
// Both happen whatever the body did, so that a failing test never leaves the application running
// (node's test runner would wait for it); the body's own failure is the one reported. Resolves with
// the ended application.
export async function withApp(browser, command, viewport, body, { env = {}, options = {} } = {}) {
  const { program, args } = commandWords(command);
  const app = await serve(program, args, { env });
  let page;
  let finished = false;
  try {
    page = await openPage(browser, app, viewport, options);
    await body(page, app);
    finished = true;
  } finally {
    await page?.context().close();
    const status = await app.stop();
    if (finished && status !== 0) throw new Error(`${command} ended with ${status}: ${app.stderr()}`);
  }
  return app;
}

// Serves ui-demo's `scene` on a phone (see withApp()).
export function withScene(browser, scene, viewport, body, options = {}) {
  return withApp(browser, `ui-demo --scene ${scene} --device phone`, viewport, body, { options });
}

// Registers, for the file's tests, a browser and the e2e fixture started before them and ended after
// them; the object returned holds them (`browser`, `fixture`) once started. When either cannot start,
// the other is still ended.
export function useBrowserAndFixture() {
  const world = {};
  before(async () => {
    const [browser, fixture] = await Promise.allSettled([launchBrowser(), startFixture()]);
    world.browser = browser.value;
    world.fixture = fixture.value;
    const failure = [browser, fixture].find((started) => started.status === 'rejected');
    if (failure) throw failure.reason;
  });
  after(async () => {
    await world.browser?.close();
    const status = await world.fixture?.stop();
    if (world.fixture) assert.equal(status, 0, `the fixture ended with ${status}: ${world.fixture.stderr()}`);
  });
  return world;
}

// The listeners the fixture's Icecast counts on the station's mount, from one status request that
// `signal` ends; rejects when Icecast does not answer it whole.
function askListeners(fixture, station, signal) {
  return new Promise((resolve, reject) => {
    http.get(`${fixture.icecast.url}/status-json.xsl`, { signal }, (res) => {
      let text = '';
      res.setEncoding('utf8');
      res.on('data', (chunk) => { text += chunk; });
      res.on('error', reject);
      res.on('end', () => {
        try {
          if (res.statusCode !== 200) throw new Error(`Icecast's status: HTTP ${res.statusCode}`);
          const sources = [JSON.parse(text).icestats.source ?? []].flat();
          const mount = sources.find((source) => source.listenurl?.endsWith(new URL(station.stream).pathname));
          resolve(mount ? mount.listeners : 0);
        } catch (error) {
          reject(error);
        }
      });
    }).on('error', reject);
  });
}

// The listeners the fixture's Icecast counts on the station's mount now, asked again while Icecast
// does not answer.
export async function icecastListeners(fixture, station) {
  const { count } = await waitUntil(`Icecast's status of ${station.stream}`,
    async (signal) => ({ count: await askListeners(fixture, station, signal) }));
  return count;
}

// Serves `orbelin ui` with `args` in the fixture's world (see withApp()).
export function withOrbelin(world, args, viewport, body) {
  return withApp(world.browser, `orbelin ui --sink null ${args}`, viewport, body, { env: world.fixture.env });
}

// One HTTP request with exactly these headers (fetch would set Host and Origin itself); a body gets
// its Content-Length unless `chunked`. `signal` (an AbortSignal) ends it.
export function request(port, { method = 'GET', path: target = '/', headers = {}, body, chunked = false, signal } = {}) {
  if (body !== undefined && !chunked) headers = { 'Content-Length': Buffer.byteLength(body), ...headers };
  return new Promise((resolve, reject) => {
    const options = { host: '127.0.0.1', port, method, path: target, headers, setHost: false, signal };
    const req = http.request(options, (res) => {
      let text = '';
      res.setEncoding('utf8');
      res.on('data', (chunk) => { text += chunk; });
      res.on('error', reject);
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: text }));
    });
    req.on('error', reject);
    if (body !== undefined) req.write(body);
    req.end();
  });
}

// How far the text of the label `testId` stands from the label's left edge, as drawn now (a
// scrolling label's text moves).
export function textOffset(page, testId) {
  return page.evaluate((selector) => {
    const box = document.querySelector(`${selector} > .tx`);
    return box.querySelector('span').getBoundingClientRect().x - box.getBoundingClientRect().x;
  }, `[data-testid="${testId}"]`);
}

// A person's click at the centre of the view named `testId`, once the page has settled (nothing
// moves but what moves for ever: spinners, scrolling text) and the view shows there: the first view
// under the centre that the application would consider for a touch is it or one of its subviews.
// Unlike Playwright's click, it does not refuse a view that an element of no touches covers in the
// page (the phone's player panel covers the main screen so).
export async function clickCentre(page, testId) {
  const { x, y } = await settledCentre(page, testId);
  await page.mouse.click(x, y);
}

// The centre of the view named `testId` in the page, once clickCentre() could click there.
export async function settledCentre(page, testId) {
  const selector = `[data-testid="${testId}"]`;
  await waitInPage(page, `${testId} settled and shown`, (wanted) => {
    const target = document.querySelector(wanted);
    if (!target) return false;
    const moving = document.getAnimations().some((animation) => animation.playState === 'running'
      && animation.effect?.getComputedTiming().iterations !== Infinity);
    if (moving || [...document.querySelectorAll('.scroll')].some((el) => el.modelScrolling)) return false;
    const box = target.getBoundingClientRect();
    const views = document.elementsFromPoint(box.x + box.width / 2, box.y + box.height / 2)
      .map((el) => el.closest('[data-kind]')).filter(Boolean);
    const takesTouches = (el) => {
      for (let at = el; at?.dataset.kind; at = at.parentElement) if (!at.takesTouches) return false;
      return true;
    };
    const seen = views.find((el) => target.contains(el) || takesTouches(el));
    return Boolean(seen && target.contains(seen));
  }, selector);
  const box = await page.locator(selector).boundingBox();
  if (!box) throw new Error(`no view '${testId}' on the screen`);
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

// The test id of the cell of `tab`'s grid titled `title`.
export async function cellTitled(page, tab, title) {
  const prefix = `home.${tab}.grid.item.`;
  await waitInPage(page, `a cell titled ${title} in ${tab}`, ([start, wanted]) =>
    [...document.querySelectorAll(`[data-testid^="${start}"][data-testid$=".titleLabel"]`)]
      .some((label) => label.textContent === wanted), [prefix, title]);
  const id = await page.evaluate(([start, wanted]) =>
    [...document.querySelectorAll(`[data-testid^="${start}"][data-testid$=".titleLabel"]`)]
      .find((label) => label.textContent === wanted).dataset.testid, [prefix, title]);
  return id.slice(0, -'.titleLabel'.length);
}

// Waits for the list's shown row titled `title` and answers its test id.
export async function rowTitled(page, title) {
  const handle = await page.waitForFunction((wanted) => {
    const label = [...document.querySelectorAll('[data-testid^="list.tableView.row.0."]')].find((el) =>
      /\.(itemName|noImageLabel)$/.test(el.dataset.testid) && el.textContent === wanted
      && el.style.display !== 'none');
    return label ? label.dataset.testid.replace(/\.(itemName|noImageLabel)$/, '') : false;
  }, title, { timeout: scaled(10000) }).catch((error) => {
    throw new Error(`waited in vain for the list's row "${title}": ${error.message.split('\n')[0]}`);
  });
  return handle.jsonValue();
}

// The node with that test id in a snapshot's node tree, or null.
export function findNode(node, testId) {
  if (node.n === testId) return node;
  for (const child of node.c || []) {
    const found = findNode(child, testId);
    if (found) return found;
  }
  return null;
}

// The application's latest snapshot, straight from its server rather than through a page; `signal`
// ends the request.
export async function latestSnapshot(app, signal) {
  const answer = await request(app.port, {
    path: `/${app.token}/snapshot?after=0`,
    headers: { Host: `127.0.0.1:${app.port}` },
    signal,
  });
  if (answer.status !== 200) throw new Error(`no snapshot: ${answer.status}`);
  return JSON.parse(answer.body);
}

// The model's node of `testId` once `accept` takes it, polled from the application's server.
export function modelNode(app, testId, accept) {
  let node = null;
  return waitUntil(() => `the model's ${testId} to match; last: ${JSON.stringify(node && { sc: node.sc, st: node.st })}`,
    async (signal) => {
      const snapshot = await latestSnapshot(app, signal);
      node = snapshot.windows.map((w) => findNode(w.root, testId)).find(Boolean) || null;
      return node && accept(node) ? node : null;
    });
}

// Plays `station` of the fixture from the command line for a moment, which makes it the last station
// played. How the play ends does not matter: it may end while the station is still loading.
export async function playFromCommandLine(world, station) {
  const { program } = commandWords('orbelin');
  const played = await new Promise((resolve) => {
    execFile(program, ['play', String(station.id), '--sink', 'null', '--seconds', '1'],
      { env: { ...process.env, ...world.fixture.env }, timeout: scaled(60000) }, (error, stdout) => resolve(stdout));
  });
  assert.match(played, new RegExp(`Station ${station.id}: ${station.name}`));
}

// Waits until the mount of `station` counts `count` listeners.
export function hasListeners(world, station, count, options = {}) {
  let last;
  return waitUntil(() => `${count} listener(s) on ${station.stream} (last counted: ${last})`, async (signal) => {
    last = await askListeners(world.fixture, station, signal);
    return last === count;
  }, options);
}

// A bus of the test's own, with nothing of the machine on it (tests/platform/linux/session-bus.conf),
// for an application to take as its session's or its system's bus: resolves with its address and
// stop().
export function startPrivateBus() {
  return new Promise((resolve, reject) => {
    const config = path.join(sourceDir, 'tests/platform/linux/session-bus.conf');
    const daemon = spawn('dbus-daemon', [`--config-file=${config}`, '--nofork', '--print-address'],
      { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    daemon.once('error', reject);
    daemon.stdout.on('data', (chunk) => {
      out += chunk;
      if (!out.includes('\n')) return;
      resolve({
        address: out.split('\n')[0].trim(),
        stop: () => terminate(daemon),
      });
    });
  });
}

export function temporaryDir() {
  const dir = mkdtempSync(path.join(tmpdir(), 'orbelin-e2e-'));
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

// A PNG of `width` x `height` red pixels.
export function png(width, height) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xFFFFFFFF;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xFF] ^ (c >>> 8);
    return (c ^ 0xFFFFFFFF) >>> 0;
  };
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const sum = Buffer.alloc(4);
    sum.writeUInt32BE(crc(body));
    return Buffer.concat([length, body, sum]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);  // 8-bit RGB
  const rows = Buffer.concat(Array.from({ length: height }, () => Buffer.from([0, ...Array(width).fill([255, 0, 0]).flat()])));
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A]), chunk('IHDR', header),
    chunk('IDAT', deflateSync(rows)), chunk('IEND', Buffer.alloc(0))]);
}
