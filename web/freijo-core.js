// The number core, compiled to WebAssembly, as the page and Node.js call it.
//
//   const core = await loadCore(new URL('freijo-core.wasm', import.meta.url));
//   core.calculate('63,00', '1,90', '1,90', '975,00', ',')
//     -> { error: CalcError.kNone, text: '70,77 kgf' }
//
// The module exports a small C interface over the calculate command's
// non-throwing path (web/core_exports.cpp): the four field texts are
// written as UTF-8 into a buffer the module hands out, one after another,
// and the command is called with their lengths and the decimal separator.
// The result text or the error's message is read back from the module's
// memory.

// The kinds of outcome in the order the core numbers them, each with the
// desktop's error class for it ('' for none): filled in from the number
// core's own table when the site is built (web/render_page.py).
const outcomes = /* @OUTCOMES@ */ [];

// The kinds of outcome by name: CalcError.kNone, CalcError.kOverflow...
export const CalcError = Object.freeze(
  Object.fromEntries(outcomes.map(([name], number) => [name, number])));

// The desktop's error class for each kind of outcome, by its number.
export const errorClassName = Object.freeze(outcomes.map(([, errorClass]) => errorClass));

const encoder = new TextEncoder();
const decoder = new TextDecoder('utf-8');

// The module is built for wasm32-wasi but uses none of the system's
// services; should a libc path reach one, it fails as "not supported"
// rather than the module failing to load.
function systemStubs(module) {
  const stubs = {};
  for (const entry of WebAssembly.Module.imports(module)) {
    if (entry.kind !== 'function') {
      throw new Error(`freijo-core: unexpected import ${entry.module}.${entry.name}`);
    }
    stubs[entry.module] ??= {};
    stubs[entry.module][entry.name] = entry.name === 'proc_exit'
      ? (status) => { throw new Error(`freijo-core: exit ${status}`); }
      : () => 52;  // ENOSYS
  }
  return stubs;
}

async function compile(source) {
  if (source instanceof WebAssembly.Module) return source;
  if (source instanceof ArrayBuffer || ArrayBuffer.isView(source)) {
    return WebAssembly.compile(source);
  }
  // A URL, a fetch's answer or its promise: compiled while it downloads
  // where the server names the type, else from its bytes. Each is fetched
  // once.
  const response = await (source instanceof URL || typeof source === 'string'
    ? fetch(source) : source);
  if (!response.ok) throw new Error(`freijo-core: ${response.url}: ${response.status}`);
  if (WebAssembly.compileStreaming) {
    try {
      return await WebAssembly.compileStreaming(response.clone());
    } catch (error) {
      if (!(error instanceof TypeError)) throw error;
    }
  }
  return WebAssembly.compile(await response.arrayBuffer());
}

export class Core {
  #exports;

  constructor(instance) {
    this.#exports = instance.exports;
    // A reactor module: its constructors run once, here.
    this.#exports._initialize?.();
  }

  // The calculate command on four field texts with the given decimal
  // separator (one character of code 1 to 127). Returns { error, text }:
  // error is one of CalcError, text the result field's text, or for an
  // error its message as the error carries it.
  calculate(span, width, height, stress, separator) {
    const code = separator.length === 1 ? separator.charCodeAt(0) : 0;
    if (code < 1 || code > 127) throw new RangeError('freijo-core: separator must be one ASCII character');
    const fields = [span, width, height, stress].map((text) => encoder.encode(text));
    const total = fields.reduce((sum, bytes) => sum + bytes.length, 0);
    const exports = this.#exports;
    const at = exports.freijo_input(total);
    // Taken after the call: a growing memory replaces its buffer.
    const memory = new Uint8Array(exports.memory.buffer, at, total);
    let offset = 0;
    for (const bytes of fields) {
      memory.set(bytes, offset);
      offset += bytes.length;
    }
    const error = exports.freijo_calculate(...fields.map((bytes) => bytes.length), code);
    if (error < 0) throw new Error('freijo-core: the field texts were not taken');
    const text = new Uint8Array(exports.memory.buffer, exports.freijo_text(),
      exports.freijo_text_size());
    return { error, text: decoder.decode(text) };
  }
}

// Loads the module from a URL, a fetch's answer (or its promise), its
// bytes or a compiled module.
export async function loadCore(source) {
  const module = await compile(source);
  const instance = await WebAssembly.instantiate(module, systemStubs(module));
  return new Core(instance);
}
