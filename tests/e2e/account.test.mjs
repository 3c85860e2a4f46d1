// Signing in on a phone in a real browser, in the world of the e2e fixture: the menu's account
// header offers "Log in", the sign-in sheet sends the e-mail and password to the fixture's account
// stub, and the header then shows the user (by e-mail: the service gives no name). The typed
// password never shows in the page, in the application's snapshots or on its console. A screenshot
// of the header goes to the build's shots folder.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import {
  clickCentre, latestSnapshot, sourceDir, useBrowserAndFixture, waitInPage, waitUntil, withOrbelin,
} from './app.mjs';

const byTestId = (id) => `[data-testid="${id}"]`;
const world = useBrowserAndFixture();
const email = 'ada@example.org';
const password = 'fixture-Pa55word';

test('signing in from the menu\'s header shows the user in the header', async () => {
  const app = await withOrbelin(world, '--device phone', { width: 375, height: 667 }, async (page, served) => {
    await clickCentre(page, 'topBar.menuButton');
    await waitInPage(page, 'the header\'s log in button', () =>
      document.querySelector('[data-testid="typeLogout.loginButton"]')?.textContent === 'Log in');

    await clickCentre(page, 'typeLogout.loginButton');
    await page.waitForSelector(`${byTestId('loginOrRegister.emailTextField')} input`);
    await page.click(`${byTestId('loginOrRegister.emailTextField')} input`);
    await page.keyboard.type(email);
    await page.click(`${byTestId('loginOrRegister.passwordTextField')} input`);
    await page.keyboard.type(password);
    await waitInPage(page, 'the typed password to reach the model', async (wanted) =>
      document.querySelector('[data-testid="loginOrRegister.passwordTextField"] input')?.value.length === wanted,
    password.length);
    // The page sends the typed text on; the model's snapshot follows when the model has it.
    const snapshot = await waitUntil('the snapshot to hold the typed address', async (signal) => {
      const text = JSON.stringify(await latestSnapshot(served, signal));
      return text.includes(email) && text;
    });
    assert.equal(snapshot.includes(password), false);
    assert.equal((await page.content()).includes(password), false);

    // The password's return key signs in.
    await page.keyboard.press('Enter');
    await waitInPage(page, 'the user in the header', (wanted) =>
      document.querySelector('[data-testid="typeOrbelin.nameLabel"]')?.textContent === wanted, email);
    assert.equal(await page.locator(byTestId('loginOrRegister')).count(), 0);

    const shots = path.join(sourceDir, 'build', 'shots');
    mkdirSync(shots, { recursive: true });
    await page.waitForTimeout(500);
    await page.screenshot({ path: path.join(shots, 'account-header-signed-in-phone.png') });
  });
  assert.equal(app.stderr().includes(password), false);
});
