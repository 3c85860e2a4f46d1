// The tablet in a real browser at 1024x768 (--device auto takes the tablet), in the world of the e2e
// fixture. Its main road: the application fills the window; a tap on "Fixture FM" in the home grid
// plays it, and the player in the main screen's right column shows the station, then the song the
// music store found with its artwork; its play button stops the station (the Icecast mount loses its
// listener) and plays it again; share opens the popover. No page of the home grid draws past the grid,
// in either orientation; upright (a fixed tablet: auto gives a phone there), no cell nor tab title is
// cut. The menu panel: Radios, then "Search by Genre", then a genre, opens three levels side by side
// in the panel, which slides out from the menu's edge 400 points wide, each earlier level keeping a
// 40-point strip; the Radios row tapped again closes it. A fixed tablet fills the window too, and
// shows the developer's toolbar beside itself only with --toolbar.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import {
  binDir, cellTitled, clickCentre, hasListeners, useBrowserAndFixture, waitInPage, withOrbelin,
} from './app.mjs';

const world = useBrowserAndFixture();
const tablet = { width: 1024, height: 768 };
const byTestId = (id) => `[data-testid="${id}"]`;

function shotsDir() {
  const shots = path.join(path.dirname(path.dirname(binDir())), 'shots');
  mkdirSync(shots, { recursive: true });
  return shots;
}

// Waits until the network message has gone from over the tabs, for a screenshot.
function messageGone(page) {
  return waitInPage(page, 'the network message gone', (selector) =>
    (document.querySelector(selector)?.getBoundingClientRect().height ?? 0) < 1, byTestId('popUp.view'));
}

// Waits until the full player's play button shows `image` (null: none, the loading ring turns).
function showsPlayImage(page, image, what) {
  return waitInPage(page, what, ([selector, wanted]) => {
    const shown = document.querySelector(selector);
    return (shown && shown.style.display !== 'none' ? shown.dataset.image : null) === wanted;
  }, [byTestId('expandedPlayer.playButton.stateImageView'), image]);
}

// Every page of the home's pager, the frozen copies of the pages beside the shown one included, is as
// wide as the pager, and every cell of the shown grid lies inside the grid: nothing is drawn past the
// grid's edge.
async function drawnInsideTheGrid(page) {
  await waitInPage(page, 'the home\'s pages at the pager\'s width', (selector) => {
    const pager = document.querySelector(selector);
    if (!pager) return false;
    const width = pager.getBoundingClientRect().width;
    return [...pager.querySelectorAll('.frozen')].every((copy) =>
      Math.abs(copy.getBoundingClientRect().width - width) < 0.5);
  }, byTestId('tabPager.pages'));
  const outside = await page.evaluate(() => {
    const grids = [...document.querySelectorAll('[data-testid$=".grid"]')];
    return grids.flatMap((grid) => {
      const edge = grid.getBoundingClientRect();
      return [...grid.querySelectorAll(':scope > [data-testid*=".grid.item."]')].filter((cell) => {
        const box = cell.getBoundingClientRect();
        return box.x < edge.x - 0.5 || box.right > edge.right + 0.5;
      }).map((cell) => cell.dataset.testid);
    });
  });
  assert.deepEqual(outside, []);
}

// Every fifth start invites the user to sign in over the screen: the tests that tap start first.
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

    await messageGone(page);
    await page.screenshot({ path: path.join(shotsDir(), 'tablet-panel-three-levels.png') });

    // The chosen row again: the panel slides back under the menu.
    await clickCentre(page, 'main.menuTableView.row.1.0');
    await waitInPage(page, 'the panel closed under the menu', () => {
      const box = document.querySelector('[data-testid="main.menuContainer"]').getBoundingClientRect();
      return box.x + box.width <= document.querySelector('[data-testid="main.menusView"]').getBoundingClientRect().width;
    });
  });
});

test('a tap on a station plays it in the tablet\'s player, which pauses, resumes and shares', async () => {
  const station = world.fixture.stations.find((s) => s.onAir);
  assert.equal(station.name, 'Fixture FM');
  await hasListeners(world, station, 0);

  await withOrbelin(world, '--device auto', tablet, async (page) => {
    // The application fills the window: no toolbar beside it.
    await waitInPage(page, 'the device filling the window', ([selector, size]) => {
      const box = document.querySelector(selector).getBoundingClientRect();
      return box.x === 0 && box.y === 0 && box.width === size.width && box.height === size.height;
    }, [byTestId('device'), tablet]);
    assert.equal(await page.locator(byTestId('toolbar')).isVisible(), false);

    await clickCentre(page, await cellTitled(page, 'COUNTRY_TOP', station.name));
    await waitInPage(page, 'the player titled with the station', ([selector, wanted]) =>
      document.querySelector(selector)?.textContent === wanted,
    [byTestId('expandedPlayer.radioTitleLabel'), station.name]);
    await showsPlayImage(page, 'global_player_pause', 'the pause image once it plays');
    await hasListeners(world, station, 1);
    await waitInPage(page, 'the song the store found with its artwork', ([title, artwork]) => {
      const image = document.querySelector(`${artwork} img`);
      return document.querySelector(title)?.textContent === 'Song One'
        && Boolean(image && image.complete && image.naturalWidth > 0);
    }, [byTestId('expandedPlayer.metadataTitleLabel'), byTestId('expandedPlayer.metadataImageView')]);
    assert.equal(await page.locator(byTestId('expandedPlayer.metadataSubtitleLabel')).textContent(), 'Artist One');
    // The player stands in the right column, beside the content.
    const player = await page.locator(byTestId('main.playerContainer')).boundingBox();
    const content = await page.locator(byTestId('main.container')).boundingBox();
    assert.equal(player.x + player.width, tablet.width);
    assert.equal(content.x + content.width, player.x);
    await drawnInsideTheGrid(page);
    await messageGone(page);
    await page.screenshot({ path: path.join(shotsDir(), 'tablet-playing.png') });

    await clickCentre(page, 'expandedPlayer.playButton.button');
    await showsPlayImage(page, 'global_player_play', 'the play image once it stops');
    await hasListeners(world, station, 0);
    await clickCentre(page, 'expandedPlayer.playButton.button');
    await showsPlayImage(page, 'global_player_pause', 'the pause image once it plays again');
    await hasListeners(world, station, 1);

    await clickCentre(page, 'expandedPlayer.radioShareButton');
    await waitInPage(page, 'the share sheet in its popover', (selector) => {
      const box = document.querySelector(selector)?.getBoundingClientRect();
      return Boolean(box && box.width > 0 && getComputedStyle(document.querySelector(selector)).opacity === '1');
    }, byTestId('popover'));
    // Above the spot it points down at, over the player.
    const popover = await page.locator(byTestId('popover')).boundingBox();
    assert.ok(popover.x + popover.width > player.x, `the popover at ${JSON.stringify(popover)}`);
    assert.match(await page.locator(byTestId('activity.text.0')).textContent(), /Fixture FM/);
    await page.screenshot({ path: path.join(shotsDir(), 'tablet-share.png') });
    await clickCentre(page, 'activity.done');
    await waitInPage(page, 'the popover gone', (selector) => !document.querySelector(selector), byTestId('popover'));
  });
  await hasListeners(world, station, 0);
});

test('in portrait too, no page of the home grid is drawn past the grid, and no cell nor tab title is cut', async () => {
  await withOrbelin(world, '--device tablet', { width: 768, height: 1024 }, async (page) => {
    const cell = await cellTitled(page, 'COUNTRY_TOP', 'Fixture FM');
    await drawnInsideTheGrid(page);
    await messageGone(page);
    const cut = await page.evaluate(([cellSelector]) => {
      const found = [];
      const tabs = document.querySelector('[data-testid="tabPager.tabs"]');
      if (tabs.scrollWidth > tabs.clientWidth + 0.5) found.push('the tab bar runs past its edge');
      for (const tab of document.querySelectorAll('[data-testid^="tabPager.tab."]')) {
        const text = tab.querySelector(':scope > .tx > span');
        if (text && text.scrollWidth > text.clientWidth + 0.5) found.push(`${tab.textContent} cut`);
      }
      const title = document.querySelector(`${cellSelector} [data-testid$=".titleLabel"] > .tx > span`);
      if (title.scrollWidth > title.clientWidth + 0.5) found.push(`"${title.textContent}" cut`);
      if (document.querySelector(cellSelector).getBoundingClientRect().width < 100) found.push('a cell under 100');
      return found;
    }, [byTestId(cell)]);
    assert.deepEqual(cut, []);
    await page.screenshot({ path: path.join(shotsDir(), 'tablet-portrait.png') });
  });
});

test('a fixed tablet fills the window, and stands beside the toolbar with --toolbar', async () => {
  for (const [args, toolbar] of [['--device tablet', false], ['--device tablet --toolbar', true]]) {
    await withOrbelin(world, args, tablet, async (page) => {
      await page.waitForSelector(byTestId('main.playerContainer'));
      await waitInPage(page, 'the device placed', ([selector, beside]) => {
        const box = document.querySelector(selector).getBoundingClientRect();
        return beside ? box.x >= 200 : box.width === 1024 && box.height === 768;
      }, [byTestId('device'), toolbar]);
      assert.equal(await page.locator(byTestId('toolbar')).isVisible(), toolbar, args);
    });
  }
});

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
