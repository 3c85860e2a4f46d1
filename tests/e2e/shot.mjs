#!/usr/bin/env node
// Screenshots of a served application for people and for acceptance checks:
//
//   node tests/e2e/shot.mjs --app 'ui-demo --scene gallery' --device phone|tablet --out gallery.png
//        [--steps 'click ID; type ID TEXT; scroll ID Y; wait S; ...'] [--fixture]
//
// The first word of --app is a program of the build (ZKX_BIN_DIR, else build/release/bin) or a path;
// it is started with its words as arguments (no shell) plus --serve --print-url --device DEVICE.
// The picture is the device's screen: 375x667 for a phone, 768x1024 for a tablet. With --fixture the
// application runs in the world of tests/support's e2e-fixture (its stations, stubs and folders).
import { parseArgs } from 'node:util';

import { clickCentre, commandWords, launchBrowser, openPage, serve, startFixture } from './app.mjs';

const screens = { phone: { width: 375, height: 667 }, tablet: { width: 768, height: 1024 } };

async function runSteps(page, steps) {
  for (const step of steps.split(';').map((s) => s.trim()).filter(Boolean)) {
    const [verb, id, ...rest] = step.split(/\s+/);
    const target = `[data-testid="${id}"]`;
    if (verb === 'click') {
      await clickCentre(page, id);
    } else if (verb === 'type') {
      await page.click(`${target} input`);
      await page.keyboard.type(rest.join(' '));
    } else if (verb === 'scroll') {
      // The browser scrolls the view as a person would, and the page tells the model.
      await page.$eval(target, (el, y) => { el.scrollTop = y; }, Number(rest[0]));
    } else if (verb === 'wait') {
      await page.waitForTimeout(Number(id) * 1000);
    } else {
      throw new Error(`unknown step '${step}' (click ID, type ID TEXT, scroll ID Y, wait S)`);
    }
  }
}

async function main() {
  const { values } = parseArgs({
    options: {
      app: { type: 'string' },
      device: { type: 'string', default: 'phone' },
      out: { type: 'string' },
      steps: { type: 'string', default: '' },
      fixture: { type: 'boolean', default: false },
    },
  });
  if (!values.app || !values.out || !screens[values.device]) {
    throw new Error(
      "usage: shot.mjs --app 'PROGRAM ARGS' --device phone|tablet --out FILE.png [--steps '...'] [--fixture]");
  }
  const { program, args } = commandWords(values.app);
  const fixture = values.fixture ? await startFixture() : null;
  let app;
  let browser;
  try {
    app = await serve(program, [...args, '--device', values.device], { env: fixture?.env });
    browser = await launchBrowser();
    const page = await openPage(browser, app, screens[values.device]);
    await runSteps(page, values.steps);
    // Fonts and images in place, and the last snapshot drawn.
    await page.evaluate(() => document.fonts.ready);
    await page.waitForFunction(() => [...document.images].every((i) => i.complete));
    await page.waitForTimeout(400);
    await page.screenshot({ path: values.out });
  } finally {
    await browser?.close();
    await app?.stop();
    await fixture?.stop();
  }
  console.log(values.out);
}

main().catch((error) => {
  console.error(`shot.mjs: ${error.message}`);
  process.exit(1);
});
