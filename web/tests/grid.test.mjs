// The grid as a keyboard and a screen reader use it: one Tab stop, arrow
// keys, batch edits of a column, copy and paste, sort; and how stores and
// refusals are announced. Bytes are compared with veldra-cli on copies of the
// same image.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  cell, cellText, chooseTable, downloadFrom, makeSample, openBrowser, openImage, readFileSync, scratch, tool, toolSet,
  typeInto, writeFileSync,
} from './support.mjs';

let browser;
let page;
let files;
let sample;

before(async () => {
  files = scratch();
  sample = makeSample(files.path('sample.sfc'));
  browser = await openBrowser();
  page = browser.page;
  await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: browser.server.url });
});

after(async () => {
  await browser?.close();
  files?.remove();
});

async function freshPage(table = 'enemy-stats') {
  await browser.load();
  await openImage(page, sample);
  await page.locator('#grid [data-key]').first().waitFor();
  await page.locator('#grid:not([aria-busy])').waitFor({ state: 'attached' });
  await chooseTable(page, table);
}

// the image as downloaded; the question asked while cells hold refused text
// (the download leaves that text out) is answered yes
const image = async () => {
  const accept = (dialog) => dialog.accept();
  page.on('dialog', accept);
  try {
    return (await downloadFrom(page, 'Download image', files.dir)).bytes;
  } finally {
    page.off('dialog', accept);
  }
};
const toolValue = (table, index, key) => JSON.parse(tool('get', sample, table, String(index), '--json').out).values[key];
// where focus is: the entry (null in the header row) and the field (null on the entry's name)
const focused = () => page.evaluate(() => {
  const cell = document.activeElement.closest('td, th');
  const row = cell?.closest('tr');
  const box = cell?.querySelector('input[type=checkbox]');
  return {
    index: row?.dataset.index === undefined ? null : Number(row.dataset.index),
    key: cell?.dataset.key ?? box?.dataset.key ?? null,
    role: cell?.getAttribute('role') ?? null,
    editing: document.activeElement.classList.contains('editor'),
  };
});
// the changes listed, once they number `expected` (a change is listed once the
// browser has kept it), or as they stand after 5 s
const changeCount = async (expected) => {
  const items = page.locator('#changes li');
  for (let waited = 0; waited < 5000 && (await items.count()) !== expected; waited += 50) await page.waitForTimeout(50);
  return items.count();
};
// the status line once it matches (a store is told once the browser has kept
// it), or as it stands after 5 s
const status = async (expected) => {
  const matches = (text) => (expected instanceof RegExp ? expected.test(text) : text === expected);
  const line = page.getByRole('status');
  for (let waited = 0; waited < 5000 && !matches(await line.textContent()); waited += 50) await page.waitForTimeout(50);
  return line.textContent();
};

describe('the page\'s grid', () => {
  test('is one Tab stop that the arrow keys, Home/End, PageUp/PageDown and Ctrl+Home/End move through', async () => {
    await freshPage();
    const fields = JSON.parse(tool('tables', '--json').out).find((t) => t.name === 'enemy-stats').fields.map((f) => f.key);
    assert.equal(await page.getByRole('grid').getAttribute('aria-rowcount'), '257');
    assert.equal(await page.getByRole('rowheader').count(), 256);
    assert.equal(await page.getByRole('columnheader').count(), fields.length + 1);
    assert.equal(await page.locator('#grid [tabindex="0"]').count(), 1);

    // from Filter to Download image: one Tab stop in the grid, a few controls after it
    await page.getByLabel('Filter').focus();
    let presses = 0;
    let inGrid = 0;
    while (presses < 40 && !(await page.evaluate(() => document.activeElement.id === 'download-image'))) {
      await page.keyboard.press('Tab');
      presses++;
      if (await page.evaluate(() => !!document.activeElement.closest('#grid'))) inGrid++;
    }
    assert.equal(inGrid, 1);
    assert.ok(presses <= 10, `${presses} Tab presses from Filter to Download image`);

    // Tab from Filter (past the controls beside it) into the grid
    await page.getByLabel('Filter').focus();
    for (let i = 0; i < 5 && !(await page.evaluate(() => !!document.activeElement.closest('#grid'))); i++)
      await page.keyboard.press('Tab');
    const moves = [
      [null, { index: 0, key: fields[0] }],
      ['ArrowRight', { index: 0, key: fields[1] }],
      ['ArrowDown', { index: 1, key: fields[1] }],
      ['Home', { index: 1, key: null, role: 'rowheader' }],
      ['End', { index: 1, key: fields.at(-1) }],
      ['ControlOrMeta+End', { index: 255, key: fields.at(-1) }],
      ['ControlOrMeta+Home', { index: 0, key: null, role: 'rowheader' }],
      ['ArrowUp', { index: null, key: null, role: 'columnheader' }],
      ['ArrowDown', { index: 0, key: null }],
      ['ArrowRight', { index: 0, key: fields[0] }],
    ];
    for (const [key, expected] of moves) {
      if (key) await page.keyboard.press(key);
      const at = await focused();
      for (const [name, value] of Object.entries(expected)) assert.equal(at[name], value, `${key}: ${name}`);
    }
    await page.keyboard.press('PageDown');
    const down = (await focused()).index;
    assert.ok(down > 5, `PageDown went to entry ${down}`);
    await page.keyboard.press('PageUp');
    assert.equal((await focused()).index, 0);
    // the Tab stop follows: Shift+Tab out and Tab back lands where focus was
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Tab');
    assert.deepEqual(await focused(), { index: 1, key: fields[0], role: null, editing: false });
    assert.equal(await page.locator('#grid [tabindex="0"]').count(), 1);
  });

  test('typing or Enter edits the focused cell; Escape puts back, then leaves; Enter stores and stays', async () => {
    await freshPage();
    const hp = String(toolValue('enemy-stats', 2, 'hp'));
    await cell(page, 'enemy-stats', 2, 'hp').focus();
    await page.keyboard.type('1234');
    assert.equal(await cellText(page, 'enemy-stats', 2, 'hp'), '1234');
    await page.keyboard.press('Escape');
    assert.equal(await cellText(page, 'enemy-stats', 2, 'hp'), hp);
    assert.equal((await focused()).editing, true);
    await page.keyboard.press('Escape');
    assert.equal((await focused()).editing, false);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await page.keyboard.press('ControlOrMeta+a');
    await page.keyboard.type('4321');
    await page.keyboard.press('Enter');
    assert.deepEqual(await focused(), { index: 3, key: 'hp', role: null, editing: true });
    assert.ok((await image()).equals(toolSet(sample, files.path('one.sfc'), [['enemy-stats', 3, 'hp=4321']])));
    // one short sentence per store; the changes list is not read again
    assert.match(await status(/· HP: 4321$/), /· HP: 4321$/);
    assert.equal(await page.locator('#changes').getAttribute('aria-live'), null);
  });

  test('a value typed over cells selected in a column sets each, +n by each cell\'s own value, as one step', async () => {
    await freshPage();
    await cell(page, 'enemy-stats', 3, 'hp').click();
    await cell(page, 'enemy-stats', 6, 'hp').click({ modifiers: ['Shift'] });
    assert.equal(await page.locator('#grid [aria-selected="true"]').count(), 4);
    await page.keyboard.type('+10');
    await page.keyboard.press('Enter');
    // and Shift+arrows: three levels set to 40
    await cell(page, 'enemy-stats', 10, 'level').focus();
    await page.keyboard.press('Shift+ArrowDown');
    await page.keyboard.press('Shift+ArrowDown');
    await page.keyboard.type('40');
    await page.keyboard.press('Enter');
    const edits = [3, 4, 5, 6].map((i) => ['enemy-stats', i, 'hp+=10']).concat([10, 11, 12].map((i) => ['enemy-stats', i, 'level=40']));
    assert.ok((await image()).equals(toolSet(sample, files.path('batch.sfc'), edits)), 'the page and the tool wrote different bytes');
    assert.equal(await changeCount(2), 2);
    assert.equal(await status('3 cells of Level set to 40'), '3 cells of Level set to 40');
    await page.getByRole('button', { name: 'Undo' }).click();
    await page.getByRole('button', { name: 'Undo' }).click();
    assert.ok((await image()).equals(readFileSync(sample)));
  });

  test('a refused value in a batch stores nothing and marks each cell that refused', async () => {
    await freshPage();
    const levels = [20, 21, 22, 23].map((i) => toolValue('enemy-stats', i, 'level'));
    const top = Math.max(...levels);
    assert.ok(levels.some((l) => l < top), 'the sample\'s levels differ');
    const add = 256 - top;  // the highest refuse, the others would fit
    await cell(page, 'enemy-stats', 20, 'level').click();
    await cell(page, 'enemy-stats', 23, 'level').click({ modifiers: ['Shift'] });
    await page.keyboard.type(`+${add}`);
    await page.keyboard.press('Enter');
    const marked = await page.locator('#grid td[aria-invalid="true"]').evaluateAll((tds) => tds.map((td) => Number(td.dataset.index)));
    assert.deepEqual(marked, [20, 21, 22, 23].filter((_, i) => levels[i] === top));
    assert.match(await page.getByRole('alert').textContent(), /^Nothing stored: .*outside 0\.\.255/);
    assert.equal(await changeCount(0), 0);
    assert.ok((await image()).equals(readFileSync(sample)));
    // a later store that succeeds takes the old refusal off the page's alert
    await typeInto(page, 'enemy-stats', 30, 'hp', '77');
    assert.ok(await page.getByRole('alert').isHidden());
  });

  test('Ctrl+C copies the selected cells; Ctrl+V pastes a block down the rows shown, empty cells left, as one step', async () => {
    await freshPage();
    await cell(page, 'enemy-stats', 2, 'hp').click();
    await cell(page, 'enemy-stats', 4, 'hp').click({ modifiers: ['Shift'] });
    await page.keyboard.press('ControlOrMeta+c');
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert.equal(copied, [2, 3, 4].map((i) => `${toolValue('enemy-stats', i, 'hp')}\n`).join(''));

    // sorted by HP and filtered: the block goes down the rows as shown
    await page.getByLabel('Filter').fill('enemy 1');
    await page.locator('#col-0').click();  // HP
    const shown = await page.locator('#grid tbody tr:not([hidden])').evaluateAll((rows) => rows.map((r) => Number(r.dataset.index)));
    await page.evaluate((text) => navigator.clipboard.writeText(text), '100\t\t7\r\n200\t5\t\r\n');
    await page.locator(`#grid tr[data-index="${shown[1]}"] [data-key="hp"]`).focus();
    await page.keyboard.press('ControlOrMeta+v');
    assert.equal(await status('Pasted 4 values in 2 rows; 2 empty cells left as they were'), 'Pasted 4 values in 2 rows; 2 empty cells left as they were');
    const expected = toolSet(sample, files.path('paste.sfc'), [
      ['enemy-stats', shown[1], 'hp=100'], ['enemy-stats', shown[1], 'unknown-1=7'],
      ['enemy-stats', shown[2], 'hp=200'], ['enemy-stats', shown[2], 'level=5'],
    ]);
    assert.ok((await image()).equals(expected), 'the page and the tool wrote different bytes');
    assert.equal(await changeCount(1), 1);

    // a block that does not fit, or with a refused value, stores nothing
    await page.evaluate((text) => navigator.clipboard.writeText(text), Array.from({ length: 257 }, (_, i) => `${i}\n`).join(''));
    await page.locator(`#grid tr[data-index="${shown[0]}"] [data-key="level"]`).focus();
    await page.keyboard.press('ControlOrMeta+v');
    assert.match(await page.getByRole('alert').textContent(), /^Not pasted: the block of 257 rows and 1 column does not fit/);
    await page.evaluate((text) => navigator.clipboard.writeText(text), '9\n300\n');
    await page.keyboard.press('ControlOrMeta+v');
    assert.match(await page.getByRole('alert').textContent(), /^Nothing pasted: 1 of 2 values refused/);
    assert.equal(await page.locator(`#grid tr[data-index="${shown[1]}"] [data-key="level"][aria-invalid="true"]`).count(), 1);
    assert.equal(await changeCount(1), 1);
    assert.ok((await image()).equals(expected));
  });

  test('a header click sorts the rows shown (again: reversed), not the image; its tooltip gives the field\'s place', async () => {
    await freshPage();
    const header = page.locator('#col-0');  // HP
    const table = JSON.parse(tool('tables', '--json').out).find((t) => t.name === 'enemy-stats');
    const field = (key) => table.fields.find((f) => f.key === key);
    const place = `0x${(table.base + field('level').offset).toString(16).toUpperCase().padStart(6, '0')}`;
    assert.equal(await page.locator('#col-1').getAttribute('title'), `${place} · byte · 0..255 (the tool's key: level)`);
    const order = () => page.locator('#grid tbody tr').evaluateAll((rows) => rows.map((r) => Number(r.dataset.index)));
    const bytes = readFileSync(sample);
    const all = Array.from({ length: 256 }, (_, i) => i);
    const values = all.map((i) => bytes.readUInt16LE(table.base + i * table.record_size + field('hp').offset));
    await header.click();
    assert.equal(await header.getAttribute('aria-sort'), 'ascending');
    assert.deepEqual(await order(), [...all].sort((a, b) => values[a] - values[b] || a - b));
    await header.click();
    assert.equal(await header.getAttribute('aria-sort'), 'descending');
    assert.deepEqual(await order(), [...all].sort((a, b) => values[b] - values[a] || a - b));
    // by keyboard on the Entry header: the entries' order again
    await page.locator('#col-name').focus();
    await page.keyboard.press('Enter');
    assert.deepEqual(await order(), all);
    assert.equal(await header.getAttribute('aria-sort'), null);
    assert.ok((await image()).equals(readFileSync(sample)));
  });

  test('a refused value is shown beside its cell and announced', async () => {
    await freshPage('weapons');
    await typeInto(page, 'weapons', 4, 'attack', '300');
    const reason = await page.locator('#grid .reason').textContent();
    assert.equal(await page.getByRole('alert').textContent(), `Refused: ${reason}`);
  });

  test('the copier-header question is read when focus moves to its button', async () => {
    await browser.load();
    writeFileSync(files.path('headered.smc'), Buffer.concat([Buffer.alloc(512), readFileSync(sample)]));
    await openImage(page, files.path('headered.smc'));
    await page.getByRole('button', { name: 'Open without the header' }).waitFor();
    const described = await page.evaluate(() => {
      const button = document.activeElement;
      const holder = button.closest('[role=alertdialog]') ?? button;
      const ids = (holder.getAttribute('aria-describedby') ?? '').split(' ').filter(Boolean);
      return { button: button.textContent, text: ids.map((id) => document.getElementById(id)?.textContent).join(' ') };
    });
    assert.equal(described.button, 'Open without the header');
    assert.match(described.text, /carries a 512-byte copier header/);
  });

  test('the changes panel keeps list numbers, runs of spaces and the newest change in sight', async () => {
    await freshPage('enemy-names');
    await typeInto(page, 'enemy-names', 1, 'name', 'A  B');
    for (let i = 0; i < 13; i++) await typeInto(page, 'enemy-stats', i, 'hp', String(300 + i));
    assert.equal(await changeCount(14), 14);
    assert.match(await page.locator('#changes li').first().innerText(), /A {2}B/);
    const fit = await page.locator('#changes').evaluate((list) => {
      // the widest number the list shows ("14. ") in the list's own font
      const probe = document.createElement('span');
      probe.textContent = `${list.children.length}. `;
      probe.style.whiteSpace = 'pre';
      list.append(probe);
      const width = probe.getBoundingClientRect().width;
      probe.remove();
      const newest = list.lastElementChild.getBoundingClientRect();
      const box = list.getBoundingClientRect();
      return { room: parseFloat(getComputedStyle(list).paddingLeft), width, inSight: newest.bottom <= box.bottom + 1 && newest.top >= box.top - 1 };
    });
    assert.ok(fit.room >= fit.width, `${fit.room} px before the items, ${fit.width} px for their numbers`);
    assert.ok(fit.inSight, 'the newest change scrolled out of sight');
  });

  test('image info follows stores and undo: the checksum and Fix checksum', async () => {
    await freshPage();
    await page.getByRole('button', { name: 'Image info' }).click();
    const fix = page.getByRole('button', { name: 'Fix checksum' });
    assert.ok(await fix.isDisabled());
    const facts = () => page.locator('#facts').evaluate((dl) =>
      [...dl.querySelectorAll('dt')].map((dt) => `${dt.textContent}: ${dt.nextElementSibling.textContent}`));
    await typeInto(page, 'enemy-stats', 7, 'hp', '999');
    toolSet(sample, files.path('info.sfc'), [['enemy-stats', 7, 'hp=999']]);
    const info = tool('info', files.path('info.sfc')).out.trim().split('\n').filter((l) => !l.startsWith('Path: '));
    assert.deepEqual(await facts(), info);
    assert.ok(await fix.isEnabled());
    await page.getByRole('button', { name: 'Undo' }).click();
    assert.ok(await fix.isDisabled());
  });
});
