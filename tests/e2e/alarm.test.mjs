// Setting the alarm on a phone in a real browser, in the world of the e2e fixture: from the settings
// page's alarm row, the editor takes 07:30 from its time picker and Monday to Friday from its weekday
// list, is switched on and saved with Done; the settings row then shows the alarm and the alarm file
// holds its time. Screenshots of the editor and its pickers go to the build's shots folder.
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { clickCentre, sourceDir, useBrowserAndFixture, waitInPage, withOrbelin } from './app.mjs';

const byTestId = (id) => `[data-testid="${id}"]`;
const world = useBrowserAndFixture();
const shots = path.join(sourceDir, 'build', 'shots');

// The files named `name` below `folder`.
function findFiles(folder, name) {
  return readdirSync(folder, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile() && entry.name === name)
    .map((entry) => path.join(entry.parentPath ?? entry.path, entry.name));
}

async function textIs(page, testId, wanted) {
  await waitInPage(page, `${testId} to read ${JSON.stringify(wanted)}`, ([id, text]) =>
    document.querySelector(`[data-testid="${id}"]`)?.textContent === text, [testId, wanted]);
}

// Waits until the view `testId` stands still (a sheet sliding in, a screen being pushed).
async function standsStill(page, testId) {
  await waitInPage(page, `${testId} to stand still`, (id) => new Promise((resolve) => {
    const box = () => JSON.stringify(document.querySelector(`[data-testid="${id}"]`)?.getBoundingClientRect());
    const before = box();
    setTimeout(() => resolve(before !== undefined && before === box()), 150);
  }), testId);
}

async function back(page, testId) {
  await clickCentre(page, 'navigation.back');
  await waitInPage(page, `${testId} to be gone`, (id) => !document.querySelector(`[data-testid="${id}"]`), testId);
}


test('07:30 on Monday to Friday, switched on and saved, shows on the settings row and in the alarm file', async () => {
  mkdirSync(shots, { recursive: true });
  await withOrbelin(world, '--device phone', { width: 375, height: 667 }, async (page) => {
    await clickCentre(page, 'topBar.menuButton');
    await page.waitForSelector(byTestId('leftMenu.row.0.5'));
    await clickCentre(page, 'leftMenu.row.0.5');
    await textIs(page, 'settings.alarmState', 'Off');
    // The menu slides away before the page takes touches.
    await waitInPage(page, 'the settings page back in place', () =>
      document.querySelector('[data-testid="settings.tableView"]')?.getBoundingClientRect().x === 0);

    await clickCentre(page, 'settings.tableView.row.1.1');
    await textIs(page, 'alarmDetail.timeLabel', '12:00 PM');
    await textIs(page, 'alarmDetail.radioLabel', 'Last played');
    await standsStill(page, 'alarmDetail');

    await clickCentre(page, 'alarmDetail.tableView.row.0.0');
    const time = page.locator(`${byTestId('alarmTime.datePicker')} input`);
    await time.waitFor();
    assert.equal(await time.inputValue(), '12:00', 'the picker opens at the alarm\'s time');
    await time.fill('07:30');
    await waitInPage(page, 'the picked time to reach the model', () =>
      document.querySelector('[data-testid="alarmTime.datePicker"] input')?.value === '07:30');
    await page.waitForTimeout(300);
    await page.screenshot({ path: path.join(shots, 'alarm-time-phone.png') });
    await back(page, 'alarmTime');
    await textIs(page, 'alarmDetail.timeLabel', '07:30 AM');
    await standsStill(page, 'alarmDetail');

    await clickCentre(page, 'alarmDetail.tableView.row.0.1');
    await page.waitForSelector(byTestId('alarmRepeat.tableView'));
    await standsStill(page, 'alarmRepeat.tableView');
    for (let day = 1; day <= 5; day += 1) {
      const row = `alarmRepeat.tableView.row.0.${day}`;
      await page.waitForSelector(byTestId(row));
      await clickCentre(page, row);
      await page.waitForSelector(`${byTestId(row)}[data-accessory="checkmark"]`);
    }
    await page.screenshot({ path: path.join(shots, 'alarm-repeat-phone.png') });
    await back(page, 'alarmRepeat.tableView');
    await textIs(page, 'alarmDetail.repeatLable', 'Mon-Fri');
    await standsStill(page, 'alarmDetail');

    await clickCentre(page, 'alarmDetail.activeSwitch');
    await page.waitForSelector(`${byTestId('alarmDetail.activeSwitch')}[data-on="true"]`);
    await page.waitForTimeout(300);
    await page.screenshot({ path: path.join(shots, 'alarm-editor-phone.png') });

    await clickCentre(page, 'alarmDetail.doneButton');
    await textIs(page, 'settings.alarmState', '07:30 AM → Mon-Fri');
    assert.equal(await page.locator(byTestId('alarmDetail')).count(), 0);
  });

  const files = findFiles(world.fixture.env.XDG_CACHE_HOME, 'Alarm.Data');
  assert.equal(files.length, 1, `one alarm file below ${world.fixture.env.XDG_CACHE_HOME}`);
  const alarm = JSON.parse(readFileSync(files[0], 'utf8'));
  assert.equal(alarm.mHour, 7);
  assert.equal(alarm.mMinute, 30);
  assert.equal(alarm.mRepeat, '0111110');
  assert.equal(alarm.mActive, true);
});
