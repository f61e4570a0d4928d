'use strict';
// Plain DOM, written for speed: rows are cloned from a template and patched in place.

const adjectives = ['pretty', 'large', 'big', 'small', 'tall', 'short', 'long', 'handsome', 'plain',
  'quaint', 'clean', 'elegant', 'easy', 'angry', 'crazy', 'helpful', 'mushy', 'odd', 'unsightly',
  'adorable', 'important', 'inexpensive', 'cheap', 'expensive', 'fancy'];
const colours = ['red', 'yellow', 'blue', 'green', 'pink', 'brown', 'purple', 'brown', 'white',
  'black', 'orange'];
const nouns = ['table', 'chair', 'house', 'bbq', 'desk', 'car', 'pony', 'cookie', 'sandwich',
  'burger', 'pizza', 'mouse', 'keyboard'];

const random = (max) => Math.round(Math.random() * 1000) % max;
let nextId = 1;

function buildData(count) {
  const data = new Array(count);
  for (let i = 0; i < count; i++) {
    data[i] = {
      id: nextId++,
      label: adjectives[random(adjectives.length)] + ' ' + colours[random(colours.length)] + ' ' +
        nouns[random(nouns.length)],
    };
  }
  return data;
}

const template = document.createElement('template');
template.innerHTML = '<tr><td class="col-md-1"> </td><td class="col-md-4"><a> </a></td>' +
  '<td class="col-md-1"><a><span class="glyphicon glyphicon-remove" aria-hidden="true">' +
  '</span></a></td><td class="col-md-6"></td></tr>';
const rowTemplate = template.content.firstChild;

const tbody = document.getElementById('tbody');
const table = tbody.parentNode;
let data = [];   // parallel arrays: data[i] is shown by rows[i]
let rows = [];
let selectedRow = null;

function createRow(item) {
  const tr = rowTemplate.cloneNode(true);
  const idCell = tr.firstChild;
  idCell.firstChild.nodeValue = item.id;
  idCell.nextSibling.firstChild.firstChild.nodeValue = item.label;
  return tr;
}

function appendRows(items) {
  const fragment = document.createDocumentFragment();
  for (let i = 0; i < items.length; i++) {
    const tr = createRow(items[i]);
    rows.push(tr);
    fragment.appendChild(tr);
  }
  tbody.appendChild(fragment);
  data = data.concat(items);
}

function clear() {
  // Emptying a detached tbody skips per-node layout invalidation.
  table.removeChild(tbody);
  tbody.textContent = '';
  table.appendChild(tbody);
  data = [];
  rows = [];
  selectedRow = null;
}

function run(count) {
  if (rows.length) clear();
  appendRows(buildData(count));
}

function update() {
  for (let i = 0; i < data.length; i += 10) {
    data[i].label += ' !!!';
    rows[i].childNodes[1].firstChild.firstChild.nodeValue = data[i].label;
  }
}

function swapRows() {
  if (rows.length <= 998) return;
  const a = rows[1], b = rows[998];
  const afterB = b.nextSibling;
  tbody.insertBefore(b, a);
  tbody.insertBefore(a, afterB);
  rows[1] = b; rows[998] = a;
  const t = data[1]; data[1] = data[998]; data[998] = t;
}

function select(tr) {
  if (selectedRow) selectedRow.className = '';
  tr.className = 'danger';
  selectedRow = tr;
}

function remove(tr) {
  const i = rows.indexOf(tr);
  tbody.removeChild(tr);
  rows.splice(i, 1);
  data.splice(i, 1);
  if (selectedRow === tr) selectedRow = null;
}

const actions = {
  run: () => run(1000),
  runlots: () => run(10000),
  add: () => appendRows(buildData(1000)),
  update,
  clear,
  swaprows: swapRows,
};
for (const id in actions) document.getElementById(id).addEventListener('click', actions[id]);

// One delegated listener for every row.
tbody.addEventListener('click', (e) => {
  const link = e.target.closest('a');
  if (!link) return;
  e.preventDefault();
  const tr = link.closest('tr');
  if (link.parentNode.className === 'col-md-4') select(tr); else remove(tr);
});
