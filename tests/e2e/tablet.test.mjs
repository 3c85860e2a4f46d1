// The tablet's menu panel in a real browser at 1024x768 (--device auto takes the tablet), in the world
// of the e2e fixture: Radios, then "Search by Genre", then a genre, opens three levels side by side in
// the panel, which slides out from the menu's edge 400 points wide, each earlier level keeping a
// 40-point strip; the Radios row tapped again closes it.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { binDir, clickCentre, useBrowserAndFixture, waitInPage, withOrbelin } from './app.mjs';

const world = useBrowserAndFixture();
const tablet = { width: 1024, height: 768 };

// Every level of the panel names its rows alike: the row titled `title` is the one a person sees.
function rowShown(page, title) {
  return waitInPage(page, `the row titled ${title} shown and settled`, (wanted) => {
    if (document.getAnimations().some((animation) => animation.playState === 'running'
      && animation.effect?.getComputedTiming().iterations !== Infinity)) return false;
    return [...document.querySelectorAll('[data-testid^="list.tableView.row.0."]')].some((label) => {
      if (!/\.(itemName|noImageLabel)$/.test(label.dataset.testid) || label.textContent !== wanted) return false;
      const box = label.getBoundingClientRect();
      return box.width > 0 && label.contains(document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2));
    });
  }, title);
}

async function clickRowTitled(page, title) {
  await rowShown(page, title);
  const box = await page.evaluate((wanted) => {
    const label = [...document.querySelectorAll('[data-testid^="list.tableView.row.0."]')].find((el) => {
      const b = el.getBoundingClientRect();
      return el.textContent === wanted && /\.(itemName|noImageLabel)$/.test(el.dataset.testid)
        && el.contains(document.elementFromPoint(b.x + b.width / 2, b.y + b.height / 2));
    });
    const b = label.getBoundingClientRect();
    return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
  }, title);
  await page.mouse.click(box.x, box.y);
}

// The boxes of the panel's host and of its levels, left to right.
function panelBoxes(page) {
  return page.evaluate(() => {
    const box = (el) => {
      const b = el.getBoundingClientRect();
      return { x: Math.round(b.x), width: Math.round(b.width) };
    };
    const host = document.querySelector('[data-testid="main.menuContainer"]');
    const levels = [...host.querySelectorAll('[data-testid="list"]')].map(box).sort((a, b) => a.x - b.x);
    return { host: box(host), levels };
  });
}

test('Radios, a genre, a list: the panel is 400 points wide with two 40-point strips', async () => {
  await withOrbelin(world, '--device auto', tablet, async (page) => {
    await page.waitForSelector('[data-testid="main.menuTableView.row.1.0"]');
    const menu = await page.locator('[data-testid="main.menusView"]').boundingBox();
    await clickCentre(page, 'main.menuTableView.row.1.0');
    await clickRowTitled(page, 'Search by Genre');
    await clickRowTitled(page, 'Jazz');
    await waitInPage(page, 'the panel at its width for three levels', () =>
      document.querySelector('[data-testid="main.menuContainer"]')?.getBoundingClientRect().width === 400);
    await rowShown(page, 'Fixture Jazz');

    const { host, levels } = await panelBoxes(page);
    assert.deepEqual(host, { x: menu.x + menu.width, width: 400 });
    assert.deepEqual(levels.map((level) => level.width), [320, 320, 320]);
    // Each earlier level ends 40 points after the one before; the third shows whole.
    assert.deepEqual(levels.map((level) => level.x + level.width - host.x), [40, 80, 400]);

    const shots = path.join(path.dirname(path.dirname(binDir())), 'shots');
    mkdirSync(shots, { recursive: true });
    await page.screenshot({ path: path.join(shots, 'tablet-panel-three-levels.png') });

    // The chosen row again: the panel slides back under the menu.
    await clickCentre(page, 'main.menuTableView.row.1.0');
    await waitInPage(page, 'the panel closed under the menu', () => {
      const box = document.querySelector('[data-testid="main.menuContainer"]').getBoundingClientRect();
      return box.x + box.width <= document.querySelector('[data-testid="main.menusView"]').getBoundingClientRect().width;
    });
  });
});
