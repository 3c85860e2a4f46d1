// What layers draw, in a real browser: gradients and shapes as SVG behind the view's content, with
// their shadows, and sublayers as boxes with their fill, corners, border and shadow (ui-demo's
// "drawing" scene). Nothing the page draws takes a touch.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { collectPolicyViolations, launchBrowser, withScene } from './app.mjs';

let browser;

const byTestId = (id) => `[data-testid="${id}"]`;

before(async () => {
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
});

// The SVG picture of a view: its gradients with their stops, and its shapes with the paint servers
// and filters they use, as attribute lists.
function picture(page, testId) {
  return page.locator(byTestId(testId)).evaluate((el) => {
    const svg = el.querySelector(':scope > .paint > svg');
    const attributes = (node) => Object.fromEntries([...node.attributes].map((a) => [a.name, a.value]));
    const server = (url) => {
      const id = /^url\(#(.+)\)$/.exec(url || '')?.[1];
      return id ? svg.querySelector(`[id="${id}"]`) : null;
    };
    const gradient = (g) => g && {
      kind: g.tagName,
      ...attributes(g),
      stops: [...g.querySelectorAll('stop')].map((s) => [Number(s.getAttribute('offset')), s.getAttribute('stop-color')]),
    };
    const shadow = (filter) => {
      const drop = filter?.querySelector('feDropShadow');
      return drop ? attributes(drop) : undefined;
    };
    return {
      shapes: [...svg.children].filter((c) => c.tagName !== 'defs').map((shape) => ({
        tag: shape.tagName,
        ...attributes(shape),
        fillGradient: gradient(server(shape.getAttribute('fill'))),
        shadow: shadow(server(shape.getAttribute('filter'))),
      })),
    };
  });
}

test('what layers draw', async (t) => {
  const policyViolations = [];
  const listen = (page) => collectPolicyViolations(page, policyViolations);
  await withScene(browser, 'drawing', { width: 375, height: 667 }, async (page) => {
    await page.waitForSelector(`${byTestId('drawing.outline')} .sub`);

    await t.test('a radial gradient fills the view and goes on past its end; a linear one stops at its ends', async () => {
      const radial = await picture(page, 'drawing.radial');
      assert.equal(radial.shapes.length, 1);
      const [fill] = radial.shapes;
      assert.deepEqual([fill.tag, fill.x, fill.y, fill.width, fill.height], ['rect', '0', '0', '335', '150']);
      const dim = fill.fillGradient;
      assert.deepEqual([dim.kind, dim.cx, dim.cy, dim.r, dim.fx, dim.fy, dim.fr, dim.gradientUnits],
        ['radialGradient', '168', '75', '335', '168', '75', '0', 'userSpaceOnUse']);
      // Nothing before the centre; the last colour goes on past the circle. (0.3 is 77/255 in "#0000004D".)
      assert.deepEqual(dim.stops, [[0, 'transparent'], [0, `rgba(0, 0, 0, ${77 / 255})`], [1, 'rgba(0, 0, 0, 0.8)']]);

      const linear = (await picture(page, 'drawing.linear')).shapes[0].fillGradient;
      assert.deepEqual([linear.kind, linear.x1, linear.y1, linear.x2, linear.y2], ['linearGradient', '60', '0', '275', '0']);
      assert.deepEqual(linear.stops, [[0, 'transparent'], [0, 'rgba(0, 122, 255, 1)'], [1, 'rgba(255, 149, 0, 1)'],
        [1, 'transparent']]);
    });

    await t.test('shapes are filled with their gradient or colour, stroked, and cast their shadows', async () => {
      const { shapes } = await picture(page, 'drawing.shapes');
      assert.deepEqual(shapes.map((s) => s.tag), ['ellipse', 'ellipse', 'polygon']);
      const [disc, ring, plus] = shapes;
      assert.deepEqual([disc.cx, disc.cy, disc.rx, disc.ry], ['48', '45', '36', '36']);
      assert.deepEqual([disc.fillGradient.kind, disc.fillGradient.y1, disc.fillGradient.y2], ['linearGradient', '9', '81']);
      assert.equal(disc.stroke, undefined);
      assert.deepEqual([ring.fill, ring.stroke, ring['stroke-width']], ['none', 'rgba(255, 255, 255, 1)', '6']);
      // A blur radius of 9 points is a deviation of 4.5.
      assert.deepEqual(ring.shadow, { dx: '0', dy: '3', stdDeviation: '4.5', 'flood-color': 'rgba(0, 0, 0, 1)' });
      assert.equal(plus.points.split(' ').length, 12);
      assert.equal(plus.fill, 'rgba(255, 255, 255, 1)');
      assert.deepEqual(plus.shadow, { dx: '0', dy: '3', stdDeviation: '0', 'flood-color': 'rgba(0, 0, 0, 1)' });
    });

    await t.test('a shadowed outline is a box with its fill, corners, border and shadow, behind the content', async () => {
      const outline = await page.locator(`${byTestId('drawing.outline')} > .paint > .sub`).evaluate((el) => {
        const style = getComputedStyle(el);
        const box = el.getBoundingClientRect();
        const view = el.parentElement.parentElement.getBoundingClientRect();
        return {
          at: [box.x - view.x, box.y - view.y, box.width, box.height],
          background: style.backgroundColor,
          radius: style.borderRadius,
          border: `${style.borderTopWidth} ${style.borderTopStyle} ${style.borderTopColor}`,
          shadow: style.boxShadow,
          first: el.parentElement === el.parentElement.parentElement.firstChild,
          touchable: getComputedStyle(el.parentElement).pointerEvents !== 'none',
        };
      });
      assert.deepEqual(outline, {
        at: [12, 12, 191, 96],
        background: 'rgba(0, 0, 0, 0.5)',
        radius: '4px',
        border: '1px solid rgb(255, 255, 255)',
        shadow: 'rgba(0, 0, 0, 0.5) 0px 0px 3px 0px',
        first: true,
        touchable: false,
      });
      assert.deepEqual(policyViolations, []);
    });
  }, { listen });
});
