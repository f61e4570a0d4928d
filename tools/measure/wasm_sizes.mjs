// Where the bytes of a WebAssembly file go: the size of every section and of every function's
// body in the code section, named from the file's "name" section or from an Emscripten symbol
// map ("index:name" lines) beside it. Malformed input gives an Error, never a wrong table.

function reader(bytes) {
  let pos = 0;
  const need = (n) => {
    if (pos + n > bytes.length) throw new Error(`the WebAssembly file ends early (at byte ${pos})`);
  };
  const r = {
    get pos() { return pos; },
    set pos(p) { pos = p; },
    byte() { need(1); return bytes[pos++]; },
    u32() {
      let result = 0, shift = 0;
      for (;;) {
        const b = r.byte();
        if (shift === 28 && (b & 0x70)) throw new Error(`an over-long number at byte ${pos - 1}`);
        result += (b & 0x7f) * 2 ** shift;
        if (!(b & 0x80)) return result;
        shift += 7;
        if (shift > 28) throw new Error(`an over-long number at byte ${pos - 1}`);
      }
    },
    bytes(n) { need(n); const out = bytes.subarray(pos, pos + n); pos += n; return out; },
    name() { return new TextDecoder().decode(r.bytes(r.u32())); },
  };
  return r;
}

const sectionNames = ['custom', 'type', 'import', 'function', 'table', 'memory', 'global', 'export',
  'start', 'element', 'code', 'data', 'data count', 'tag'];

// Reads the limits of a table or memory import (flags, min, optional max).
function skipLimits(r) {
  const flags = r.byte();
  r.u32();
  if (flags & 1) r.u32();
}

export function wasmSizes(buffer) {
  const bytes = buffer instanceof Uint8Array ? buffer : new Uint8Array(buffer);
  const r = reader(bytes);
  const magic = r.bytes(4);
  if (magic[0] !== 0 || magic[1] !== 0x61 || magic[2] !== 0x73 || magic[3] !== 0x6d) throw new Error('not a WebAssembly file');
  r.bytes(4);  // version
  const sections = [];
  const functions = [];  // { index, size }
  const names = new Map();
  let importedFunctions = 0;
  while (r.pos < bytes.length) {
    const id = r.byte();
    const size = r.u32();
    const start = r.pos;
    const end = start + size;
    if (end > bytes.length) throw new Error(`section ${id} runs past the end of the file`);
    let label = sectionNames[id] ?? `unknown (${id})`;
    if (id === 0) {
      const name = r.name();
      label = `custom "${name}"`;
      if (name === 'name') {
        while (r.pos < end) {
          const sub = r.byte(), subSize = r.u32(), subEnd = r.pos + subSize;
          if (sub === 1) {
            for (let n = r.u32(); n > 0; n--) names.set(r.u32(), r.name());
          }
          r.pos = subEnd;
        }
      }
    } else if (id === 2) {
      for (let n = r.u32(); n > 0; n--) {
        r.name(); r.name();
        const kind = r.byte();
        if (kind === 0) { importedFunctions++; r.u32(); }
        else if (kind === 1) { r.byte(); skipLimits(r); }
        else if (kind === 2) skipLimits(r);
        else if (kind === 3) { r.byte(); r.byte(); }
        else if (kind === 4) { r.byte(); r.u32(); }
        else throw new Error(`an import of unknown kind ${kind}`);
      }
    } else if (id === 10) {
      const count = r.u32();
      for (let i = 0; i < count; i++) {
        const bodyStart = r.pos;
        const body = r.u32();
        r.bytes(body);
        functions.push({ index: importedFunctions + i, size: r.pos - bodyStart });
      }
    }
    if (r.pos > end) throw new Error(`section ${label} overruns its stated size`);
    r.pos = end;
    sections.push({ name: label, size: end - start });
  }
  return { sections, functions, names, importedFunctions };
}

// An Emscripten symbol map: "index:name" a line, the name's punctuation escaped as \XX (hex).
export function parseSymbolMap(text) {
  const names = new Map();
  for (const line of text.split('\n')) {
    const m = /^(\d+):(.+)$/.exec(line.trim());
    if (m) names.set(Number(m[1]), m[2].replace(/\\([0-9a-fA-F]{2})/g, (_, h) => String.fromCharCode(parseInt(h, 16))));
  }
  return names;
}

// The names of C++ functions, shortened to what a reader needs to find them: namespaces and
// the function, without argument lists.
export function shortName(name) {
  let depth = 0, out = '';
  for (const c of name) {
    if (c === '(' ) { if (depth === 0 && out) break; }
    if (c === '<') depth++;
    if (depth === 0) out += c;
    if (c === '>') depth = Math.max(0, depth - 1);
  }
  return out || name;
}
