// The renderer in a real browser: input reaches the model, the model's changes reach the page,
// text stays text, colours, fonts and transitions are drawn as the model has them, the status bar
// shows above the content, and the page loads nothing from anywhere else.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import {
  collectPolicyViolations, commandWords, findNode, latestSnapshot, launchBrowser, openPage, serve, setAnimationRate,
  waitInPage, waitUntil,
} from './app.mjs';

const { program } = commandWords('ui-demo');
let app;
let browser;
let page;
const foreignRequests = [];
const policyViolations = [];
const dialogs = [];

const byTestId = (id) => `[data-testid="${id}"]`;

before(async () => {
  app = await serve(program, ['--scene', 'gallery', '--device', 'phone']);
  browser = await launchBrowser();
  const origin = `http://127.0.0.1:${app.port}`;
  const listen = (opened) => {
    opened.on('request', (r) => {
      if (!r.url().startsWith(`${origin}/`)) foreignRequests.push(r.url());
    });
    collectPolicyViolations(opened, policyViolations);
    opened.on('dialog', (dialog) => {
      dialogs.push(dialog.message());
      dialog.dismiss();
    });
  };
  page = await openPage(browser, app, { width: 375, height: 667 }, { listen });
});

after(async () => {
  await browser?.close();
  const status = await app?.stop();
  assert.equal(status, 0, `the application ended with ${status}: ${app?.stderr()}`);
});

test('a click on the demo button changes the label', async () => {
  const status = page.locator(byTestId('gallery.status'));
  assert.equal(await status.textContent(), 'Not tapped yet');
  await page.click(byTestId('gallery.button'));
  await page.waitForFunction((s) => document.querySelector(s)?.textContent === 'Tapped 1 time',
    byTestId('gallery.status'));
  await page.click(byTestId('gallery.button'));
  await page.waitForFunction((s) => document.querySelector(s)?.textContent === 'Tapped 2 times',
    byTestId('gallery.status'));
});

test('typing reaches the model', async () => {
  await page.click(`${byTestId('gallery.field')} input`);
  await page.keyboard.type('Jazz <b>FM</b>');
  await page.waitForFunction((s) => document.querySelector(s)?.textContent === 'Model text: Jazz <b>FM</b>',
    byTestId('gallery.echo'));
  const snapshot = await latestSnapshot(app);
  const field = findNode(snapshot.windows[0].root, 'gallery.field');
  assert.equal(field.in.v, 'Jazz <b>FM</b>');
  assert.equal(snapshot.focus, field.id);
  // A tap elsewhere ends the editing: the model's field resigns.
  await page.click(byTestId('gallery.title'));
  await waitUntil("the model's field to resign", async (signal) => (await latestSnapshot(app, signal)).focus === null);
});

test('markup in a label shows as those characters', async () => {
  const label = page.locator(byTestId('gallery.markup'));
  assert.equal(await label.textContent(), '<img src=x onerror=alert(1)>');
  assert.equal(await page.locator(`${byTestId('gallery.markup')} img`).count(), 0);
  const echo = page.locator(byTestId('gallery.echo'));
  assert.equal(await page.locator(`${byTestId('gallery.echo')} b`).count(), 0);
  assert.match(await echo.textContent(), /<b>FM<\/b>/);
  assert.deepEqual(dialogs, []);
});

test('the fading box runs the model\'s 0.3 s transition', async () => {
  const box = byTestId('gallery.box');
  // The opacity and the transition of one moment: a later snapshot that draws the box without one
  // ends the fade, so that a second look could find the transition gone from a box seen halfway.
  const look = () => page.locator(box).evaluate((el) => {
    const style = getComputedStyle(el);
    return { opacity: Number(style.opacity), transition: style.transitionDuration };
  });
  // A hundred times slower, so that the fade is seen halfway however busy the machine is. A snapshot
  // that arrives only after the model's fade ended is rightly drawn at once: then the box fades back
  // and the tap goes again, as a busy machine may hold the application's next snapshot past the model's
  // 0.3 s several times in a row.
  await setAnimationRate(page, 0.01);
  try {
    for (let attempt = 1; ; attempt += 1) {
      const before = (await look()).opacity;
      await page.click(byTestId('gallery.fade'));
      await waitInPage(page, 'the box to change its opacity',
        ([s, was]) => Number(getComputedStyle(document.querySelector(s)).opacity) !== was, [box, before]);
      const seen = await look();
      if (seen.opacity > 0.2 && seen.opacity < 1) {
        assert.equal(seen.transition, '0.3s');
        break;
      }
      assert.ok(attempt < 8, `the box went from ${before} to ${seen.opacity} at once eight times`);
    }
  } finally {
    await setAnimationRate(page, 1);
  }
  const alpha = findNode((await latestSnapshot(app)).windows[0].root, 'gallery.box').a;
  await waitInPage(page, `the box faded to ${alpha}`,
    ([s, a]) => Number(getComputedStyle(document.querySelector(s)).opacity) === a, [box, alpha]);
});

test('colours are drawn as the model has them', async () => {
  const style = (id, property) => page.locator(byTestId(id)).evaluate((el, p) => getComputedStyle(el)[p], property);
  assert.equal(await style('gallery.bar', 'backgroundColor'), 'rgb(36, 40, 62)');
  assert.equal(await style('gallery.button', 'backgroundColor'), 'rgb(232, 84, 60)');
  const title = page.locator(`${byTestId('gallery.title')} .tx`);
  assert.equal(await title.evaluate((el) => getComputedStyle(el).color), 'rgb(255, 255, 255)');
});

test('the status bar shows dark text on a light bar, and the content starts below it', async () => {
  const bar = await page.locator('#status-bar').evaluate((el) => {
    const style = getComputedStyle(el);
    return { shown: style.display !== 'none', color: style.color, background: style.backgroundColor, height: el.offsetHeight };
  });
  assert.deepEqual(bar, { shown: true, color: 'rgb(0, 0, 0)', background: 'rgb(247, 247, 247)', height: 20 });
  const top = await page.locator(byTestId('gallery.bar')).evaluate((el) =>
    el.getBoundingClientRect().y - document.getElementById('screen').getBoundingClientRect().y);
  assert.equal(top, 20);
});

test('labels are drawn in the application\'s fonts, and Chinese, Japanese and Korean in the CJK font', async () => {
  await page.evaluate(() => document.fonts.ready);
  const session = await page.context().newCDPSession(page);
  await session.send('DOM.enable');
  await session.send('CSS.enable');
  const { root } = await session.send('DOM.getDocument');
  // The fonts the browser drew the label's text with: PostScript names, "(served)" for the page's own.
  const fontsOf = async (testId) => {
    const { nodeId } = await session.send('DOM.querySelector', { nodeId: root.nodeId, selector: `${byTestId(testId)} .tx span` });
    const { fonts } = await session.send('CSS.getPlatformFontsForNode', { nodeId });
    return fonts.map((font) => `${font.postScriptName}${font.isCustomFont ? ' (served)' : ''}`);
  };
  assert.deepEqual(await fontsOf('gallery.Quicksand-Bold'), ['Quicksand-Bold (served)']);
  assert.deepEqual(await fontsOf('gallery.OpenSans-Regular'), ['OpenSans (served)']);
  // The CJK font, the machine's own (not served), loads once a character needs it.
  await waitInPage(page, 'the CJK font loaded', () =>
    [...document.fonts].some((font) => font.family.replace(/"/g, '') === 'WenQuanYiMicroHei' && font.status === 'loaded'));
  const cjk = await fontsOf('gallery.cjk');
  assert.ok(cjk.includes('WenQuanYiMicroHei'), `the CJK line is drawn in ${cjk.join(', ')}`);
  await session.detach();
});

test('icons load from the page\'s own image table; unknown names show nothing', async () => {
  const icon = page.locator(`${byTestId('gallery.icon.0')} img`);
  assert.match(await icon.getAttribute('src'), /^img\/\d+$/);
  await page.waitForFunction((s) => document.querySelector(s)?.naturalWidth > 0, `${byTestId('gallery.icon.0')} img`);
  assert.equal(await page.locator(byTestId('gallery.icon.0')).getAttribute('data-image'), 'global_player_play');
  assert.equal(await page.locator(`${byTestId('gallery.icon.5')} img`).count(), 0);
});

test('nothing comes from another origin and the policy blocks nothing the page does', async () => {
  assert.deepEqual(foreignRequests, []);
  assert.deepEqual(policyViolations, []);
});

test('--device auto takes the idiom and the screen from the first viewport', async () => {
  // The tablet only from a tablet's width on its side, where its layout has room.
  for (const [width, height, idiom] of [[1024, 768, 'tablet'], [900, 700, 'phone'], [768, 1024, 'phone']]) {
    const served = await serve(program, ['--scene', 'gallery', '--device', 'auto']);
    try {
      const page = await openPage(browser, served, { width, height });
      await page.waitForSelector(byTestId('gallery.title'));
      const snapshot = await latestSnapshot(served);
      assert.deepEqual([snapshot.screen.idiom, snapshot.screen.w, snapshot.screen.h], [idiom, width, height]);
      assert.equal(findNode(snapshot.windows[0].root, 'gallery.bar').f[2], width);
      assert.equal(await page.locator(byTestId('device')).getAttribute('data-idiom'), idiom);
      await page.context().close();
    } finally {
      assert.equal(await served.stop(), 0);
    }
  }
});

// In a page: the snapshot it drew and what its views show, by test id: text, frame and whether
// drawn, in tree order.
function drawnViews() {
  return JSON.stringify([document.body.dataset.seq, [...document.querySelectorAll('#screen [data-testid]')]
    .map((el) => [el.dataset.testid, el.querySelector(':scope > .tx')?.textContent ?? null, el.style.left,
      el.style.top, el.style.width, el.style.height, el.style.display, el.dataset.state ?? null])]);
}

test('the page comes with the snapshot, then gets what changed alone, and draws what a page drawn whole draws', async () => {
  const context = await browser.newContext({ viewport: { width: 375, height: 667 }, deviceScaleFactor: 1 });
  // The snapshots as they arrive: whether each is changes, and its length.
  await context.addInitScript(() => {
    window.arrived = [];
    const Original = window.EventSource;
    window.EventSource = class extends Original {
      constructor(...args) {
        super(...args);
        this.addEventListener('snapshot', (event) => {
          window.arrived.push([JSON.parse(event.data).base !== undefined, event.data.length]);
        });
      }
    };
  });
  const changing = await context.newPage();
  await changing.goto(app.url);
  await changing.waitForSelector(byTestId('gallery.status'));
  const before = await changing.locator(byTestId('gallery.status')).textContent();
  await changing.click(byTestId('gallery.button'));
  await waitInPage(changing, 'the label to change', ([s, old]) => document.querySelector(s)?.textContent !== old,
    [byTestId('gallery.status'), before]);
  const arrived = await changing.evaluate(() => window.arrived);
  const wholeLength = await changing.evaluate(() => document.getElementById('snapshot').textContent.length);
  assert.ok(arrived.length > 0 && arrived.every(([changes]) => changes), JSON.stringify(arrived));
  assert.ok(arrived.every(([, length]) => length < wholeLength / 4), JSON.stringify(arrived));

  // A page that starts now draws the same from the whole tree, once both drew the same snapshot.
  const fresh = await openPage(browser, app, { width: 375, height: 667 });
  let seen;
  await waitUntil(() => `both pages to draw the same; the last difference: ${seen}`, async () => {
    const [a, b] = await Promise.all([changing, fresh].map((p) => p.evaluate(drawnViews)));
    seen = `${a.slice(0, 300)} / ${b.slice(0, 300)}`;
    return a === b;
  });
  await fresh.context().close();
  await context.close();
});
