// The error box's rule for a long message: when it takes the scrolling
// view, and the blocks it is cut into.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { blocksOf, needsScrollingView } from '../../web/message_view.js';

test('the scrolling view takes more than 2000 characters or 25 line breaks', () => {
  for (const [text, long] of [
    ['', false],
    ['x'.repeat(2000), false],
    ['x'.repeat(2001), true],
    ['\n'.repeat(24), false],
    ['\n'.repeat(25), true],
    [`a${'\nb'.repeat(24)}`, false],
    [`a${'\nb'.repeat(25)}`, true],
  ]) {
    assert.equal(needsScrollingView(text), long, JSON.stringify(text.slice(0, 20)));
  }
});

test('the blocks are the message, in order, never halving a surrogate pair', () => {
  const pair = '\u{1F600}';
  for (const [text, size] of [
    ['', 4],
    ['abc', 4],
    ['abcdefgh', 4],
    ['abcdefghi', 4],
    [`abc${pair}defg`, 4],
    [pair.repeat(9), 3],
    ['x'.repeat(10000), 4096],
  ]) {
    const blocks = blocksOf(text, size);
    assert.equal(blocks.join(''), text);
    for (const block of blocks) {
      assert.ok(block.length > 0 && block.length <= size + 1);
      assert.ok(!/[\uD800-\uDBFF]$/.test(block) && !/^[\uDC00-\uDFFF]/.test(block), block);
    }
  }
  assert.deepEqual(blocksOf('abcdefghi', 4), ['abcd', 'efgh', 'i']);
});
