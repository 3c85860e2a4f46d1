// The input controls in a real browser: secure text stays in the model, a picked time and a slid
// value reach it, a segmented control's subclass sees its own touch handlers, a desktop browser's
// physical keyboard raises no on-screen one, and artwork from the image loader's disk cache is served
// and drawn.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import {
  collectPolicyViolations, commandWords, findNode, latestSnapshot, launchBrowser, openPage, png, request, serve,
  temporaryDir, waitUntil,
} from './app.mjs';

// The address the controls scene loads its artwork from (tools/ui-demo/ControlsScene.cpp).
const artworkUrl = 'https://artwork.invalid/ui-demo/cover.png';

const { program } = commandWords('ui-demo');
let scratch;
let app;
let browser;
let page;
const policyViolations = [];

const byTestId = (id) => `[data-testid="${id}"]`;

async function modelNode(testId) {
  return findNode((await latestSnapshot(app)).windows[0].root, testId);
}

function waitForText(testId, text) {
  return page.waitForFunction(([s, t]) => document.querySelector(s)?.textContent === t, [byTestId(testId), text]);
}

before(async () => {
  scratch = temporaryDir();
  // The artwork as an earlier run of the image loader left it: named by the SHA-256 of its address.
  const cache = path.join(scratch.dir, 'Caches', 'images');
  mkdirSync(cache, { recursive: true, mode: 0o700 });
  writeFileSync(path.join(cache, createHash('sha256').update(artworkUrl).digest('hex')), png(4, 3), { mode: 0o600 });
  app = await serve(program, ['--scene', 'controls', '--device', 'phone'], { env: { ZKX_HOME: scratch.dir } });
  browser = await launchBrowser();
  page = await openPage(browser, app, { width: 375, height: 667 },
    { listen: (opened) => collectPolicyViolations(opened, policyViolations) });
  await page.waitForSelector(byTestId('controls.password'));
});

after(async () => {
  await browser?.close();
  const status = await app?.stop();
  scratch?.remove();
  assert.equal(status, 0, `the application ended with ${status}: ${app?.stderr()}`);
});


test('a typed password reaches the model and never its snapshots', async () => {
  const input = page.locator(`${byTestId('controls.password')} input`);
  assert.equal(await input.getAttribute('type'), 'password');
  await input.click();
  const focused = async () => (await latestSnapshot(app)).focus === (await modelNode('controls.password')).id;
  await waitUntil('the field to take the focus in the model', focused);
  await page.keyboard.type('hunter22');
  await waitForText('controls.passwordEcho', '8 characters');
  const answer = await request(app.port, {
    path: `/${app.token}/snapshot?after=0`,
    headers: { Host: `127.0.0.1:${app.port}` },
  });
  assert.equal(answer.status, 200);
  assert.equal(answer.body.includes('hunter22'), false);
  const field = findNode(JSON.parse(answer.body).windows[0].root, 'controls.password');
  assert.deepEqual([field.in.secure, field.in.len, 'v' in field.in], [true, 8, false]);
  assert.equal(await input.inputValue(), 'hunter22');
  // A desktop browser has a physical keyboard: nothing rose over the screen.
  assert.equal(await page.locator(byTestId('controls.keyboard')).textContent(), 'keyboard hidden');
  await page.click(byTestId('controls.keyboard'));
  await waitUntil('the focus to leave the field', async () => !(await focused()));
});

test('a time set to 07:30 in the picker reaches the model as hour 7, minute 30', async () => {
  const input = page.locator(`${byTestId('controls.picker')} input`);
  assert.equal(await input.getAttribute('type'), 'time');
  assert.equal(await input.inputValue(), '06:00');
  await input.fill('07:30');
  await waitForText('controls.pickerEcho', 'alarm at 7 h 30 min');
  assert.equal((await modelNode('controls.picker')).st.time, '07:30');
});

test('a segmented control subclass sees its own touch handlers on a tap', async () => {
  await page.click(byTestId('controls.segments.segment.1'));
  await waitForText('controls.segmentTrace', 'began ended');
  assert.equal((await modelNode('controls.segments')).st.idx, 1);
});

test('a tap flips the switch and a click on the slider\'s track moves its value', async () => {
  await page.click(byTestId('controls.switch'));
  await waitForText('controls.switchEcho', 'on');
  assert.equal(await page.locator(byTestId('controls.switch')).getAttribute('data-on'), 'true');

  const range = page.locator(`${byTestId('controls.slider')} input[type=range]`);
  const box = await range.boundingBox();
  await page.mouse.click(box.x + box.width * 0.8, box.y + box.height / 2);
  await page.waitForFunction((s) => Number(document.querySelector(s)?.textContent) > 0.6, byTestId('controls.sliderEcho'));
  assert.ok((await modelNode('controls.slider')).st.val > 0.6);

  const volume = page.locator(`${byTestId('controls.volume.slider')} input[type=range]`);
  const volumeBox = await volume.boundingBox();
  await page.mouse.click(volumeBox.x + volumeBox.width * 0.1, volumeBox.y + volumeBox.height / 2);
  await page.waitForFunction((s) => /^volume 0\.[0-2]/.test(document.querySelector(s)?.textContent || ''),
    byTestId('controls.volumeEcho'));
});

test('the cached artwork is served from the image table and drawn', async () => {
  const image = page.locator(`${byTestId('controls.artwork')} img`);
  await page.waitForFunction((s) => document.querySelector(s)?.naturalWidth === 4, `${byTestId('controls.artwork')} img`);
  const source = await image.getAttribute('src');
  assert.match(source, /^img\/\d+$/);
  const answer = await request(app.port, { path: `/${app.token}/${source}`, headers: { Host: `127.0.0.1:${app.port}` } });
  assert.equal(answer.status, 200);
  assert.equal(answer.headers['content-type'], 'image/png');
  const node = await modelNode('controls.artwork');
  assert.equal(node.img.src, 'loaded');
  assert.equal('key' in node.img, false);
  assert.deepEqual(policyViolations, []);
});
