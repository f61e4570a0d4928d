// The size measurement's reading of WebAssembly files: sizes per function attributed to the
// right names (imports shift the indices), and damaged files refused with an error.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { wasmSizes, parseSymbolMap, shortName } from '../../tools/measure/wasm_sizes.mjs';

const str = (s) => [s.length, ...Buffer.from(s)];
const section = (id, payload) => [id, payload.length, ...payload];  // payloads here stay under 128 bytes
// One imported function, two defined ones (bodies of 2 and 5 bytes plus their size byte), and
// a name section naming the import and the second defined function.
const fixture = Uint8Array.from([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,
  ...section(1, [1, 0x60, 0, 0]),
  ...section(2, [1, ...str('env'), ...str('f'), 0x00, 0]),
  ...section(3, [2, 0, 0]),
  ...section(10, [2, 2, 0, 0x0b, 5, 0, 0x10, 0, 0x01, 0x0b]),
  ...section(0, [...str('name'), 1, 11, 2, 0, ...str('imp'), 2, ...str('two')]),
]);

test('function sizes carry the names of their indices, after the imported functions', () => {
  assert.ok(WebAssembly.validate(fixture), 'the fixture is a valid module');
  const { functions, names, importedFunctions, sections } = wasmSizes(fixture);
  assert.equal(importedFunctions, 1);
  assert.deepEqual(functions, [{ index: 1, size: 3 }, { index: 2, size: 6 }]);
  assert.equal(names.get(2), 'two');
  assert.equal(names.get(0), 'imp');
  assert.deepEqual(sections.map((s) => s.name), ['type', 'import', 'function', 'code', 'custom "name"']);
  assert.equal(sections.reduce((n, s) => n + s.size + 2, 8), fixture.length);
});

test('damaged files are refused with an error', () => {
  const cases = [
    ['not WebAssembly', Uint8Array.from([0x7f, 0x45, 0x4c, 0x46, 1, 0, 0, 0]), /not a WebAssembly file/],
    ['cut inside a section', fixture.subarray(0, fixture.length - 4), /past the end|ends early/],
    ['a section longer than the file', Uint8Array.from([...fixture.subarray(0, 8), 10, 0x7f, 1]), /past the end/],
    ['a number that never ends', Uint8Array.from([...fixture.subarray(0, 8), 1, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff]), /over-long|ends early/],
    ['a code body that overruns its section', Uint8Array.from([...fixture.subarray(0, 8), 10, 3, 1, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]), /overruns/],
    ['empty', new Uint8Array(0), /ends early/],
  ];
  for (const [what, bytes, message] of cases) assert.throws(() => wasmSizes(bytes), message, what);
});

test('symbol maps and C++ names read as a person looks them up', () => {
  assert.deepEqual([...parseSymbolMap('0:abort\n17:mv::ui::Runtime::flush()\r\nnoise\n\n3:a:b\n9:f\\28int\\2c\\20bool\\29\n5:odd\\zz')],
    [[0, 'abort'], [17, 'mv::ui::Runtime::flush()'], [3, 'a:b'], [9, 'f(int, bool)'], [5, 'odd\\zz']]);
  const cases = [
    ['mv::ui::Runtime::flush()', 'mv::ui::Runtime::flush'],
    ['std::__2::vector<mv::ui::Node, std::__2::allocator<mv::ui::Node>>::push_back(mv::ui::Node&&)', 'std::__2::vector::push_back'],
    ['void mv::json::read<int>(nlohmann::basic_json<> const&)', 'void mv::json::read'],
    ['operator()(int) const', 'operator'],
    ['dlmalloc', 'dlmalloc'],
  ];
  for (const [name, short] of cases) assert.equal(shortName(name), short, name);
});
