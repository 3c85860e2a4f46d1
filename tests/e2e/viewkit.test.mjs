// The view kit's scene (`orbelin ui --gallery viewkit`) as a person sees it: the typeface classes
// drawn in Quicksand (no fallback font), a tinted image keeping its transparent pixels, the outline
// with two rounded corners, and the framed sheet 70 points taller than its screen; on a phone and
// on a tablet.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { textOffset, useBrowserAndFixture, waitInPage, withOrbelin } from './app.mjs';

const byTestId = (id) => `[data-testid="${id}"]`;

const world = useBrowserAndFixture();
// A page of its own, free of the application's content policy, that reads pictures' pixels (made at
// its first use, closed with the browser).
let decoder;

// Serves the gallery on `device`, opens it at `viewport`, runs `body(page)` and ends the application.
function withGallery(device, viewport, body) {
  return withOrbelin(world, `--gallery viewkit --device ${device}`, viewport, async (page) => {
    await waitInPage(page, 'the gallery\'s title', () =>
      document.querySelector('[data-testid="viewkit.title"]')?.textContent === 'View kit');
    await page.evaluate(() => document.fonts.ready);
    await body(page);
  });
}

// The RGBA values of the element's picture at the given points (element coordinates).
async function pixels(page, testId, points) {
  const picture = await page.locator(byTestId(testId)).screenshot();
  decoder ??= await (await world.browser.newContext()).newPage();
  return decoder.evaluate(async ([base64, at]) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    return at.map(([x, y]) => Array.from(context.getImageData(x, y, 1, 1).data));
  }, [picture.toString('base64'), points]);
}

// Scrolls the scroll view until the view shows, as a person would, and waits until the model has
// the same offset and the scroll has settled, so that a touch lands where the page shows the view.
async function scrollIntoView(page, scrollId, testId) {
  await page.locator(byTestId(testId)).scrollIntoViewIfNeeded();
  await waitInPage(page, 'the model to take the scroll', (id) => {
    const scroller = document.querySelector(`[data-testid="${id}"]`);
    return Math.abs(scroller.modelY - scroller.scrollTop) < 0.5 && !scroller.userScrolling && !scroller.settling;
  }, scrollId);
}

function assertColour(actual, expected, what) {
  const close = actual.every((value, i) => Math.abs(value - expected[i]) <= 3);
  assert.ok(close, `${what}: ${JSON.stringify(actual)} is not ${JSON.stringify(expected)}`);
}

test('the typeface classes are drawn in Quicksand at their sizes, with no fallback font', async () => {
  await withGallery('phone', { width: 375, height: 667 }, async (page) => {
    const faces = [
      ['viewkit.title', 'Quicksand-Bold', 20],
      ['viewkit.typefaces.0', 'Quicksand-Bold', 22],
      ['viewkit.typefaces.1', 'Quicksand-Regular', 18],
      ['viewkit.typefaces.2', 'Quicksand-Light', 18],
      ['viewkit.buttons.bold', 'Quicksand-Bold', 17],
      ['viewkit.buttons.regular', 'Quicksand-Regular', 16],
    ];
    for (const [testId, family, size] of faces) {
      const drawn = await page.evaluate(([selector, face, points]) => {
        const text = document.querySelector(`${selector} > .tx`);
        const span = text.querySelector('span');
        const canvas = document.createElement('canvas').getContext('2d');
        const measure = (font) => {
          canvas.font = font;
          return canvas.measureText(span.textContent).width;
        };
        const range = document.createRange();
        range.selectNodeContents(span);
        return {
          family: getComputedStyle(text).fontFamily,
          size: getComputedStyle(text).fontSize,
          loaded: [...document.fonts].some((f) =>
            f.family.replace(/"/g, '') === face && f.status === 'loaded'),
          width: range.getBoundingClientRect().width,
          inFace: measure(`${points}px "${face}"`),
          // Any glyph the face lacks would come from the next family named, and the two would differ.
          faceThenMonospace: measure(`${points}px "${face}", monospace`),
          faceThenSerif: measure(`${points}px "${face}", serif`),
        };
      }, [byTestId(testId), family, size]);
      assert.match(drawn.family, new RegExp(`^"?${family}"?`), `${testId}: ${JSON.stringify(drawn)}`);
      assert.equal(drawn.size, `${size}px`, testId);
      assert.ok(drawn.loaded, `${testId}: ${family} is not loaded`);
      // The face has every glyph of the text, and the text on screen is as wide as the face sets it.
      assert.equal(drawn.faceThenMonospace, drawn.faceThenSerif, `${testId}: ${JSON.stringify(drawn)}`);
      assert.ok(Math.abs(drawn.width - drawn.inFace) < 0.5, `${testId}: ${JSON.stringify(drawn)}`);
    }
  });
});

test('a scrolling label whose text is longer than it goes to the text\'s end and back', async () => {
  await withGallery('phone', { width: 375, height: 667 }, async (page) => {
    const offsets = [];
    for (let i = 0; i < 2; i += 1) {
      offsets.push(await textOffset(page, 'viewkit.typefaces.scrolling'));
      await page.waitForTimeout(600);
    }
    assert.ok(offsets[1] < offsets[0], `the text moves left: ${offsets}`);
  });
});

// A tinted image keeps its transparent pixels, a resized one shows at its new size.
test('tinted and resized images, and the outline with two rounded corners, draw as the model says', async () => {
  await withGallery('phone', { width: 375, height: 667 }, async (page) => {
    // The heart (30 by 30, centred in 40 by 40) tinted grey on the white tile.
    const [corner, edge, heart, tip] =
      await pixels(page, 'viewkit.tinted', [[1, 1], [6, 8], [20, 20], [20, 29]]);
    assertColour(corner, [255, 255, 255, 255], 'outside the heart');
    assertColour(edge, [255, 255, 255, 255], 'a transparent pixel inside the image');
    assertColour(heart, [51, 51, 51, 255], 'the heart');
    assertColour(tip, [51, 51, 51, 255], 'the tip of the heart');
    // Resized to 18 by 18 (17.4 made integral), the red heart leaves the 30-point heart's left lobe
    // empty.
    const [lobe, middle] = await pixels(page, 'viewkit.resized', [[10, 14], [20, 20]]);
    assertColour(lobe, [255, 255, 255, 255], 'where only the full-size heart reaches');
    assertColour(middle, [173, 49, 49, 255], 'the resized heart');

    // 150 by 64, top-left and bottom-right rounded by 18 with a 2-point red outline, on a white card.
    const [topLeft, topRight, bottomLeft, bottomRight, inside] = await pixels(page, 'viewkit.outline',
      [[0, 0], [149, 0], [0, 63], [149, 63], [75, 8]]);
    assertColour(topLeft, [255, 255, 255, 255], 'the rounded top-left corner');
    assertColour(bottomRight, [255, 255, 255, 255], 'the rounded bottom-right corner');
    assertColour(topRight, [173, 49, 49, 255], 'the square top-right corner');
    assertColour(bottomLeft, [173, 49, 49, 255], 'the square bottom-left corner');
    assertColour(inside, [243, 239, 239, 255], 'inside the outline');
  });
});

test('the framed sheet is 70 points taller than its screen, on a phone and on a tablet', async () => {
  const devices = [['phone', { width: 375, height: 667 }], ['tablet', { width: 768, height: 1024 }]];
  for (const [device, viewport] of devices) {
    await withGallery(device, viewport, async (page) => {
      await scrollIntoView(page, 'viewkit.scroll', 'viewkit.openSheet');
      await page.click(byTestId('viewkit.openSheet'));
      await page.waitForSelector(byTestId('formSheet.closeButton'));
      await page.waitForTimeout(500);  // the sheet slides in over 0.3 s
      const box = async (id) => page.locator(byTestId(id)).boundingBox();
      const sheet = await box('sheet');
      const content = await box('formSheet.contentView');
      assert.equal(sheet.width, 300, device);
      assert.equal(sheet.height, 250, device);
      assert.deepEqual([content.y - sheet.y, content.width, content.height], [70, 300, 180], device);
      assert.ok(Math.abs(sheet.x + sheet.width / 2 - viewport.width / 2) < 1, `${device}: centred`);

      if (device === 'tablet') {
        const card = await box('viewkit.typefaces');
        assert.equal(card.width, 600, 'a 600-point column on a tablet');
        assert.ok(Math.abs(card.x + 300 - viewport.width / 2) < 1, 'centred');
      }
      await page.click(byTestId('recordName.setName'));
      await waitInPage(page, 'the sheet\'s answer', () =>
        document.querySelector('[data-testid="viewkit.sheetResult"]')?.textContent ===
          'Closed: named "Jazz FM, morning show"');
      assert.equal(await page.locator(byTestId('sheet')).count(), 0, device);
    });
  }
});
