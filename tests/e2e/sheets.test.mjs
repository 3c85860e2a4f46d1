// Filling a form sheet in a real browser and clicking its button once: the click that takes the focus
// from a field reaches the button, and the form answers at once (here with its input check's alert).
// A desktop browser has no on-screen keyboard, so the sheet stays where it is while a field has the
// focus. A touch screen's keyboard, played here by a visual viewport that loses the keyboard's height
// while a field has the focus, moves the sheet up; the click lands on the button as it is drawn.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { clickCentre, useBrowserAndFixture, waitInPage, withOrbelin } from './app.mjs';

const byTestId = (id) => `[data-testid="${id}"]`;
const world = useBrowserAndFixture();
const shortPassword = 'The password must have at least 5 characters';

// Stands in for a touch screen's keyboard: 216 CSS pixels high while an input has the focus, taken
// from the visual viewport as a phone's browser does.
function playOnScreenKeyboard() {
  const fake = new EventTarget();
  let keyboard = 0;
  const set = (height) => {
    keyboard = height;
    fake.dispatchEvent(new Event('resize'));
  };
  Object.defineProperties(fake, {
    width: { get: () => window.innerWidth },
    height: { get: () => window.innerHeight - keyboard },
    offsetLeft: { get: () => 0 },
    offsetTop: { get: () => 0 },
    scale: { get: () => 1 },
  });
  Object.defineProperty(window, 'visualViewport', { get: () => fake, configurable: true });
  document.addEventListener('focusin', (event) => { if (event.target instanceof HTMLInputElement) set(216); });
  document.addEventListener('focusout', (event) => { if (event.target instanceof HTMLInputElement) set(0); });
}

// The sheet's top edge as drawn, once it stands still.
async function sheetTop(page) {
  await waitInPage(page, 'the sheet to stand still', () => new Promise((resolve) => {
    const edge = () => document.querySelector('[data-testid="sheet"]')?.getBoundingClientRect().y;
    const before = edge();
    setTimeout(() => resolve(before !== undefined && before === edge() && before), 200);
  }));
  return page.evaluate(() => document.querySelector('[data-testid="sheet"]').getBoundingClientRect().y);
}

async function fill(page, testId, text) {
  await page.click(`${byTestId(testId)} input`);
  await page.keyboard.type(text);
  await waitInPage(page, `${testId} to hold the typed text`, ([id, length]) =>
    document.querySelector(`[data-testid="${id}"] input`)?.value.length === length, [testId, text.length]);
}

// Opens the settings page from the menu and its row `row` (section.row), scrolled into view.
async function openSettingsRow(page, row) {
  await clickCentre(page, 'topBar.menuButton');
  await page.waitForSelector(byTestId('leftMenu.row.0.5'));
  await clickCentre(page, 'leftMenu.row.0.5');
  await waitInPage(page, 'the settings page in place', () =>
    document.querySelector('[data-testid="settings.tableView"]')?.getBoundingClientRect().x === 0);
  const id = `settings.tableView.row.${row}`;
  await waitInPage(page, `${id} in view`, (selector) => {
    const table = document.querySelector('[data-testid="settings.tableView"]');
    const cell = document.querySelector(selector);
    if (cell) {
      const box = cell.getBoundingClientRect();
      const frame = table.getBoundingClientRect();
      if (box.y >= frame.y && box.bottom <= frame.bottom) return true;
    }
    table.scrollTop = table.scrollHeight;
    return false;
  }, byTestId(id));
  await clickCentre(page, id);
}

const forms = [
  {
    name: 'the sign-in sheet',
    args: '--popup login',
    fields: [['loginOrRegister.emailTextField', 'a@b.c'], ['loginOrRegister.passwordTextField', '12']],
    button: 'loginOrRegister.loginButton',
    message: shortPassword,
  },
  {
    name: 'the registration sheet',
    args: '--popup register',
    fields: [['register.nameTextField', 'Ada'], ['register.emailTextField', 'a@b.c'],
      ['register.passwordTextField', '12']],
    button: 'register.registerButton',
    message: shortPassword,
  },
  {
    name: 'the suggest-a-radio sheet',
    args: '',
    open: (page) => openSettingsRow(page, '5.0'),
    fields: [['suggestNewRadio.radioNameTextField', 'Radio Ada']],
    button: 'suggestNewRadio.sendButton',
    message: 'You must fill in Name and Website fields',
  },
];

for (const keyboard of [false, true]) {
  for (const form of forms.filter((candidate) => !keyboard || candidate.fields.length > 1)) {
    const where = keyboard ? 'with a touch screen\'s keyboard' : 'on a desktop';
    test(`${form.name} ${where}: one click on its button after typing answers`, async () => {
      await withOrbelin(world, `--device phone ${form.args}`, { width: 375, height: 667 }, async (page) => {
        if (keyboard) {
          await page.context().addInitScript(playOnScreenKeyboard);
          await page.reload();
          await page.waitForSelector('body[data-seq]');
        }
        if (form.open) await form.open(page);
        await page.waitForSelector(`${byTestId(form.fields[0][0])} input`);
        const resting = await sheetTop(page);
        for (const [id, text] of form.fields) await fill(page, id, text);
        const typing = await sheetTop(page);
        if (keyboard) {
          assert.ok(typing < resting, `the sheet moved up for the keyboard (${resting} -> ${typing})`);
        } else {
          assert.equal(typing, resting, 'no keyboard rose on a desktop: the sheet stayed where it was');
        }

        await clickCentre(page, form.button);
        await waitInPage(page, `the alert "${form.message}"`, (wanted) =>
          document.querySelector('[data-testid="alert.message"]')?.textContent === wanted, form.message);
        assert.equal(await page.evaluate(() => document.activeElement instanceof HTMLInputElement), false,
          'the click took the focus from the field');
      });
    });
  }
}
