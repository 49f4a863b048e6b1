// Runs the page's own module (web/freijo-core.js) with the WebAssembly
// number core under Node.js, for check_core_module.py to hold against the
// exact model: one case per line on standard input, four field texts
// separated by '|'; prints the result text, or the error's class and
// message, one line each, as the desktop's conversion driver does.
//
//   node core_driver.mjs SITE SEPARATOR
import { readFileSync } from 'node:fs';
import { createInterface } from 'node:readline';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const [site, separator] = process.argv.slice(2);
if (!site || !separator) {
  console.error('usage: node core_driver.mjs SITE SEPARATOR');
  process.exit(2);
}
const { loadCore, errorClassName } = await import(
  pathToFileURL(resolve(site, 'freijo-core.js')).href);
const core = await loadCore(readFileSync(join(site, 'freijo-core.wasm')));

const out = [];
for await (const line of createInterface({ input: process.stdin, crlfDelay: Infinity })) {
  const fields = line.split('|');
  if (fields.length !== 4) {
    out.push('BAD INPUT');
    continue;
  }
  const { error, text } = core.calculate(...fields, separator);
  out.push(error === 0 ? text : `${errorClassName[error]} ${text}`);
}
process.stdout.write(out.join('\n') + '\n');
