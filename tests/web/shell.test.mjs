// The page's share of the desktop shell's rules, under Node.js's test
// runner: the separator a language gives and the error box's full stop.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { decimalSeparatorOf, withFullStop } from '../../web/shell.js';

test('the decimal separator follows the language, one ASCII character or the full stop', () => {
  const cases = [
    ['pt-BR', ','], ['pt', ','], ['de-DE', ','], ['fr-FR', ','], ['ru', ','],
    ['en-US', '.'], ['en-GB', '.'], ['ja', '.'], ['de-CH', '.'],
    // Arabic as written in Egypt separates with U+066B: not one byte.
    ['ar-EG', '.'],
    // Not a language tag at all; "C" is what WebKitGTK names the language
    // of a locale-less environment.
    ['not a language!', '.'], ['C', '.'],
  ];
  for (const [language, separator] of cases) {
    assert.equal(decimalSeparatorOf(language), separator, language);
  }
});

test('a full stop is added when the last character sorts after "."', () => {
  const cases = [
    ['Floating point division by zero', 'Floating point division by zero.'],
    ["'abc' is not a valid floating point value", "'abc' is not a valid floating point value."],
    ['ends in 7', 'ends in 7.'], ['ends in /', 'ends in /.'], ['ends in :', 'ends in :.'],
    ['ends in é', 'ends in é.'], ['ends in 😀', 'ends in 😀.'],
    ['ends in .', 'ends in .'], ['ends in !', 'ends in !'], ['ends in ,', 'ends in ,'],
    ['ends in -', 'ends in -'], ['ends in )', 'ends in )'], ["ends in '", "ends in '"],
    ['ends in "', 'ends in "'], ['ends in a space ', 'ends in a space '],
    ['ends in a tab\t', 'ends in a tab\t'], ['', ''],
  ];
  // The characters up to "." itself, as the program names them.
  const noneAfter = String.fromCharCode(...Array.from({ length: 0x2F }, (_, code) => code));
  for (const [message, shown] of cases) assert.equal(withFullStop(message, '.', noneAfter), shown);
});
