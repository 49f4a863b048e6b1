// Runs the page's own module (web/freijo-core.js) with the WebAssembly
// number core under Node.js, for check_core_module.py to hold against the
// exact model: one case per line on standard input, four field texts
// separated by '|'; prints the result text, or the error's class and
// message, one line each, as the desktop's conversion driver does.
//
//   node core_driver.mjs SITE SEPARATOR
import { readFileSync } from 'node:fs';
import { createInterface } from 'node:readline';
import { join } from 'node:path';

const [site, separator] = process.argv.slice(2);
if (!site || !separator) {
  console.error('usage: node core_driver.mjs SITE SEPARATOR');
  process.exit(2);
}
// The site's own file, as a browser gets it: imported from its text, so
// that Node.js takes it as the ES module it is whatever its version (the
// site has no package.json to say so, and Debian 12's Node.js 18 would
// read a .js file as CommonJS).
const { loadCore, errorClassName } = await import(
  `data:text/javascript,${encodeURIComponent(readFileSync(join(site, 'freijo-core.js'), 'utf8'))}`);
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
