// shot.mjs writes a picture of the device's screen.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

import { temporaryDir } from './app.mjs';

const shot = path.join(path.dirname(fileURLToPath(import.meta.url)), 'shot.mjs');

test('a phone screenshot of the gallery is a 375x667 PNG', async () => {
  const scratch = temporaryDir();
  try {
    const out = path.join(scratch.dir, 'gallery.png');
    await promisify(execFile)(process.execPath,
      [shot, '--app', 'ui-demo --scene gallery', '--device', 'phone', '--steps', 'click gallery.button', '--out', out]);
    const png = readFileSync(out);
    assert.equal(png.subarray(1, 4).toString('latin1'), 'PNG');
    assert.equal(png.readUInt32BE(16), 375);
    assert.equal(png.readUInt32BE(20), 667);
  } finally {
    scratch.remove();
  }
});
