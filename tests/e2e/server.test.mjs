// The server's safety rules, checked with an HTTP client that sends exactly the headers given, and
// the ways of opening the page: the printed address and the browser's redirect file.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { readFileSync, statSync } from 'node:fs';
import { after, before, test } from 'node:test';

import { commandWords, request, serve, temporaryDir, terminate } from './app.mjs';

const { program } = commandWords('ui-demo');
let app;
let own;

before(async () => {
  app = await serve(program, ['--scene', 'gallery']);
  own = { Host: `127.0.0.1:${app.port}` };
});

after(async () => {
  assert.equal(await app?.stop(), 0);
});

test('the address is loopback, a port and a 43-character token; the port listens on 127.0.0.1 only', () => {
  assert.match(app.url, /^http:\/\/127\.0\.0\.1:\d+\/[A-Za-z0-9_-]{43}\/$/);
  const listening = execFileSync('ss', ['-ltnH'], { encoding: 'utf8' })
    .split('\n')
    .map((line) => line.trim().split(/\s+/)[3])
    .filter((address) => address && address.endsWith(`:${app.port}`));
  assert.deepEqual(listening, [`127.0.0.1:${app.port}`]);
});

// A request line without the token is refused and its connection closed; any other answer keeps the
// connection for the page's next request (whose line passes the gate again). None is compressed:
// on loopback that only costs time.
test('only the token\'s path answers, every answer carries the security headers, and a refused one closes its connection', async () => {
  const cases = [
    { path: '/', status: 404 },
    { path: '/app.js', status: 404 },
    { path: `/${'A'.repeat(43)}/`, status: 404 },
    { path: `/${app.token}`, status: 404 },
    { path: `/${app.token}/../${app.token}/`, status: 404 },
    { path: `/${app.token}/img/0`, status: 404 },
    { path: `/${app.token}/img/../../etc/passwd`, status: 404 },
    { path: `/${app.token}/font/..%2F..%2Fetc%2Fpasswd`, status: 404 },
    { path: `/${app.token}/`, status: 200, type: /^text\/html/ },
    { path: `/${app.token}/app.js`, status: 200, type: /^text\/javascript/ },
    { path: `/${app.token}/app.css`, status: 200, type: /^text\/css/ },
    { path: `/${app.token}/font/Quicksand-Bold`, status: 200, type: /^font\/ttf/ },
  ];
  for (const { path, status, type } of cases) {
    const answer = await request(app.port, { path, headers: { ...own, 'Accept-Encoding': 'br, gzip' } });
    assert.equal(answer.status, status, path);
    assert.equal(answer.headers['content-encoding'], undefined, path);
    if (status === 404) assert.equal(answer.body, '', path);
    if (type) assert.match(answer.headers['content-type'], type, path);
    assert.equal(answer.headers['content-security-policy'],
      "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; font-src 'self'; " +
      "connect-src 'self'; frame-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'", path);
    assert.equal(answer.headers['x-content-type-options'], 'nosniff', path);
    assert.equal(answer.headers['referrer-policy'], 'no-referrer', path);
    assert.equal(answer.headers['cross-origin-resource-policy'], 'same-origin', path);
    assert.equal(answer.headers['cache-control'], 'no-store', path);
    assert.equal(answer.headers.connection === 'close', !path.startsWith(`/${app.token}/`), path);
  }
});

test('a foreign Host gets 421, a foreign or missing Origin or a wrong type 403, a large or unsized body 413 or 411', async () => {
  const page = `/${app.token}/`;
  for (const host of ['evil.test', `evil.test:${app.port}`, '127.0.0.1', `localhost:${app.port + 1}`]) {
    assert.equal((await request(app.port, { path: page, headers: { Host: host } })).status, 421, host);
  }
  assert.equal((await request(app.port, { path: page, headers: { Host: `localhost:${app.port}` } })).status, 200);

  const input = `/${app.token}/input`;
  const touch = JSON.stringify({ k: 'touch', ph: 'cancel' });
  const post = (headers, body = touch) => request(app.port, { method: 'POST', path: input, headers: { ...own, ...headers }, body });
  const origin = `http://127.0.0.1:${app.port}`;
  assert.equal((await post({ 'Content-Type': 'application/json', Origin: 'http://evil.test' })).status, 403);
  assert.equal((await post({ 'Content-Type': 'application/json' })).status, 403);
  assert.equal((await post({ 'Content-Type': 'text/plain', Origin: origin })).status, 403);
  assert.equal((await post({ 'Content-Type': 'application/json', Origin: `http://localhost:${app.port}` })).status, 403);
  assert.equal((await post({ 'Content-Type': 'application/json; charset=utf-8', Origin: origin })).status, 204);
  assert.equal((await post({ 'Content-Type': 'application/json', Origin: origin }, ' '.repeat(70 * 1024))).status, 413);
  const chunked = await request(app.port, {
    method: 'POST', path: input, headers: { ...own, 'Content-Type': 'application/json', Origin: origin }, body: touch, chunked: true,
  });
  assert.equal(chunked.status, 411);
  for (const bad of ['{', '{"k":"touch","ph":"down","x":1}', '{"k":"fly"}', '{"k":"text","id":-1,"s":""}',
    '{"k":"viewport","w":0,"h":5}', '[1]']) {
    assert.equal((await post({ 'Content-Type': 'application/json', Origin: origin }, bad)).status, 400, bad);
  }
});

test('the snapshot carries no token', async () => {
  const answer = await request(app.port, { path: `/${app.token}/snapshot?after=0`, headers: own });
  assert.equal(answer.status, 200);
  assert.equal(JSON.parse(answer.body).v, 1);
  assert.ok(!answer.body.includes(app.token));
});

test('--open-browser hands xdg-open a 0600 redirect file, never the token', async () => {
  const runtime = temporaryDir();
  const child = spawn(program, ['--scene', 'gallery', '--serve', '--open-browser', '--dry-run'], {
    env: { ...process.env, XDG_RUNTIME_DIR: runtime.dir },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  try {
    const line = await new Promise((resolve, reject) => {
      let out = '';
      child.stdout.on('data', (chunk) => {
        out += chunk;
        if (out.includes('\n')) resolve(out.split('\n')[0]);
      });
      child.once('exit', (code) => reject(new Error(`exited with ${code}`)));
    });
    const argv = JSON.parse(line);
    assert.equal(argv.length, 2);
    assert.equal(argv[0], 'xdg-open');
    assert.match(argv[1], new RegExp(`^file://${runtime.dir}/orbelin/ui-\\d+\\.html$`));
    const file = argv[1].slice('file://'.length);
    assert.equal(statSync(file).mode & 0o777, 0o600);
    const redirect = readFileSync(file, 'utf8').match(/url=(http:\/\/127\.0\.0\.1:\d+\/[A-Za-z0-9_-]{43}\/)"/);
    assert.ok(redirect, 'the file redirects to the tokened address');
    assert.ok(!line.includes(redirect[1].split('/')[3]));
  } finally {
    await terminate(child);
    runtime.remove();
  }
});
