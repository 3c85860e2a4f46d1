// The browser tests' one wait, without a browser: a probe that rejects or never answers is "not yet"
// (the one that never answers is cut off at its own time-out and its signal fires), and the wait's
// error names what it waited for and what the last probe did.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { waitUntil } from './app.mjs';

test('a failed or stalled probe is asked again, and the deadline says what the last probe did', async () => {
  let asked = 0;
  const aborted = [];
  const answer = await waitUntil('the third probe', (signal) => {
    asked += 1;
    if (asked === 1) return Promise.reject(new Error('connection refused'));
    if (asked === 2) return new Promise(() => { signal.addEventListener('abort', () => aborted.push(asked)); });
    return 'answered';
  }, { timeoutMs: 10000, probeMs: 200, intervalMs: 1 });
  assert.equal(answer, 'answered');
  assert.equal(asked, 3);
  assert.deepEqual(aborted, [2]);

  await assert.rejects(waitUntil('a status', () => new Promise(() => {}), { timeoutMs: 300, probeMs: 100 }),
    /waited \d+ ms for a status; asked \d+ time\(s\), the last probe threw no answer within \d+ ms/);
});
