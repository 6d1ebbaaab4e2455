// Label sets and the names from the image, on the page as a user chooses
// them: what the grid shows and stores is compared with veldra-cli given the
// same label folder, and a refused set with the tool's reason.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import {
  cell, cellText, chooseTable, downloadFrom, makeSample, openBrowser, openImage, readFileSync, scratch, tool, toolSet,
  typeInto, writeFileSync,
} from './support.mjs';

let browser;
let page;
let files;
let sample;
let labels;  // a label set: enemies and items renamed

const hex = (n) => n.toString(16).toUpperCase().padStart(2, '0');

before(async () => {
  files = scratch();
  sample = makeSample(files.path('sample.sfc'));
  labels = files.path('my labels');
  mkdirSync(labels);
  writeFileSync(join(labels, 'enemies.txt'), Array.from({ length: 256 }, (_, i) => `Foe ${hex(i)}`).join('\n') + '\n');
  // CR LF line ends and a byte-order mark, as a Windows editor saves them
  const items = Array.from({ length: 260 }, (_, i) => `Thing ${i}`).join('\r\n');
  writeFileSync(join(labels, 'items.txt'), `\ufeff${items}\r\n`);
  writeFileSync(join(labels, 'notes.md'), 'not a label file\n');
  browser = await openBrowser();
  page = browser.page;
});

after(async () => {
  await browser?.close();
  files?.remove();
});

async function freshPage() {
  await browser.load();
  await openImage(page, sample);
  await page.locator('#grid [data-key]').first().waitFor();
  await page.locator('#grid:not([aria-busy])').waitFor({ state: 'attached' });
}

const rowName = (index) => page.locator('#grid tbody tr').nth(index).locator('th').textContent();
const labelsInUse = () => page.locator('#labels-in-use').textContent();

// The tool's reason for refusing a label folder.
function toolRefusal(folder) {
  const run = tool('get', sample, 'weapons', '0', '--labels', folder);
  assert.equal(run.status, 1, run.out);
  return run.err.trim().replace(/^veldra-cli: the label set was not taken: /, '');
}

describe('label sets', () => {
  test('a chosen folder relabels the entries and list fields as veldra-cli --labels does, and stays after a reload', async () => {
    await freshPage();
    await page.getByLabel('Label set folder', { exact: true }).setInputFiles(labels);
    await page.getByRole('status').filter({ hasText: 'is in use' }).waitFor();
    assert.equal(await labelsInUse(), 'In use: my labels (enemies.txt, items.txt)');
    const check = async () => {
      await chooseTable(page, 'enemy-rewards');
      assert.equal(await rowName(5), 'Foe 05');
      const got = JSON.parse(tool('get', sample, 'enemy-rewards', '5', '--json', '--labels', labels).out);
      assert.equal(await cellText(page, 'enemy-rewards', 5, 'dropped-item'), got.labels['dropped-item']);
      await chooseTable(page, 'weapons');
      assert.equal(await rowName(4), 'Thing 4');
    };
    await check();
    // a label of the set is typed as the tool takes it with --labels
    await typeInto(page, 'enemy-rewards', 5, 'dropped-item', 'Thing 7');
    assert.equal(await cell(page, 'enemy-rewards', 5, 'dropped-item').getAttribute('aria-invalid'), null);
    const expected = files.path('labelled.sfc');
    writeFileSync(expected, readFileSync(sample));
    assert.equal(tool('set', expected, 'enemy-rewards', '5', 'dropped-item=Thing 7', '--labels', labels).status, 0);
    assert.ok((await downloadFrom(page, 'Download image', files.dir)).bytes.equals(readFileSync(expected)));

    await freshPage();
    assert.equal(await labelsInUse(), 'In use: my labels (enemies.txt, items.txt)');
    await check();

    // the built-in labels again, also after a reload
    await page.getByRole('button', { name: 'Built-in labels' }).click();
    await chooseTable(page, 'weapons');
    assert.equal(await rowName(4), '{Sword} Sword 4');
    await freshPage();
    assert.equal(await labelsInUse(), 'In use: the built-in labels');
    await chooseTable(page, 'enemy-rewards');
    assert.equal(await rowName(5), '05 - Enemy 05');

    // a kept set the core no longer takes (a later build's lists) is dropped at the start, with the reason
    await page.evaluate(() => localStorage.setItem('veldra-forge.label-set',
      JSON.stringify({ folder: 'old labels', files: [{ name: 'items.txt', text: 'a\nb\n' }] })));
    await browser.load();
    assert.equal(await page.getByRole('alert').textContent(), 'The label set chosen last cannot be used: old labels/items.txt, '
      + 'line 3: the file ends here, but it needs 260 labels, one a line.\nThe built-in labels are used.');
    assert.equal(await labelsInUse(), 'In use: the built-in labels');
    assert.equal(await page.evaluate(() => localStorage.getItem('veldra-forge.label-set')), null);
  });

  test('a refused set names the file and line as the tool does; the labels in use stay', async () => {
    const folder = (name, content) => {
      const dir = files.path(name);
      mkdirSync(dir, { recursive: true });
      for (const [file, text] of Object.entries(content)) writeFileSync(join(dir, file), text);
      return dir;
    };
    const longLine = folder('long', { 'items.txt': [...Array(16).fill('x'), 'y'.repeat(33), ...Array(243).fill('z')].join('\n') });
    const short = folder('short', { 'enemies.txt': 'a\nb\n' });
    const badText = folder('bad text', { 'items.txt': Buffer.from([0x41, 0x0a, 0xc3, 0x28, 0x0a]) });
    const none = folder('none', { 'readme.md': 'labels elsewhere\n' });
    await freshPage();
    await page.getByLabel('Label set', { exact: true }).setInputFiles(join(labels, 'enemies.txt'));
    await page.getByRole('status').filter({ hasText: 'is in use' }).waitFor();
    assert.equal(await labelsInUse(), 'In use: enemies.txt');
    const cases = [
      // files chosen one by one are named alone; a folder's files with the folder's name
      ['Label set', join(longLine, 'items.txt'), toolRefusal(longLine).replace(`${longLine}/`, '')],
      ['Label set folder', short, toolRefusal(short).replace(files.dir + '/', '')],
      ['Label set folder', badText, toolRefusal(badText).replace(files.dir + '/', '')],
      ['Label set folder', none, toolRefusal(none).replace(files.dir + '/', '')],
    ];
    assert.match(cases[0][2], /^items\.txt, line 17: /);
    for (const [input, chosen, reason] of cases) {
      await page.getByLabel(input, { exact: true }).setInputFiles(chosen);
      await page.getByRole('alert').filter({ hasText: reason }).waitFor();
      assert.equal(await page.getByRole('alert').textContent(), `The label set was not taken: ${reason}.\nThe labels in use stay.`);
    }
    assert.equal(await labelsInUse(), 'In use: enemies.txt');
    await chooseTable(page, 'enemy-stats');
    assert.equal(await rowName(9), 'Foe 09');
    await page.getByRole('button', { name: 'Built-in labels' }).click();
  });
});

describe('names from the image', () => {
  test('shows the enemy names the image holds as the entries\' names, following a stored name, undo and the filter', async () => {
    await freshPage();
    await chooseTable(page, 'enemy-stats');
    const box = page.getByLabel('Names from the image');
    await box.check();
    const nameOf = (index) => JSON.parse(tool('get', sample, 'enemy-names', String(index), '--json').out).values.name;
    for (const index of [0, 5, 255]) assert.equal(await rowName(index), nameOf(index));
    // the filter finds an enemy by its name in the image
    await page.getByLabel('Filter').fill(nameOf(5).trim());
    assert.ok((await page.locator('#grid tbody tr:not([hidden]) th').allTextContents()).includes(nameOf(5)));
    await page.getByLabel('Filter').fill('');

    // a name stored renames its entry; undo puts the name back
    await typeInto(page, 'enemy-names', 5, 'name', 'Blob 2');
    assert.equal((await rowName(5)).trimEnd(), 'Blob 2');
    await page.getByRole('button', { name: 'Undo' }).click();
    assert.equal(await rowName(5), nameOf(5));
    await typeInto(page, 'enemy-names', 5, 'name', 'Blob 2');
    await chooseTable(page, 'enemy-rewards');
    assert.equal((await rowName(5)).trimEnd(), 'Blob 2');
    const image = await downloadFrom(page, 'Download image', files.dir);
    assert.ok(image.bytes.equals(toolSet(sample, files.path('named.sfc'), [['enemy-names', 5, 'name=Blob 2']])));

    // unticked, the enemy list names them again; other tables never change
    await box.uncheck();
    assert.equal(await rowName(5), '05 - Enemy 05');
    await box.check();
    await chooseTable(page, 'weapons');
    assert.equal(await rowName(4), '{Sword} Sword 4');
    await box.uncheck();
  });

  test('an image that ends before its name table: the box is refused with the reason, the list names stay', async () => {
    const short = files.path('short.sfc');
    writeFileSync(short, readFileSync(sample).subarray(0, 0x0c6700 + 100));
    // the whole name table is read at once, as the enemy window reads it
    const reason = 'cannot read short.sfc: the file ends at 0xC6764, before the bytes 0xC6700..0xC71FF';
    await browser.load();
    await openImage(page, short);
    await page.locator('#grid:not([aria-busy])').waitFor({ state: 'attached' });
    await chooseTable(page, 'enemy-stats');
    const box = page.getByLabel('Names from the image');
    await box.click();
    await page.getByRole('alert').waitFor();
    assert.ok(!(await box.isChecked()));
    assert.equal(await page.getByRole('alert').textContent(), reason);
    assert.equal(await rowName(5), '05 - Enemy 05');
    // ticked with a whole image open, it follows to a short one opened after
    await openImage(page, sample);
    await page.locator('#grid:not([aria-busy])').waitFor({ state: 'attached' });
    await box.check();
    assert.equal((await page.getByRole('alert').isVisible()), false);
    await openImage(page, short);
    await page.getByRole('alert').filter({ hasText: reason }).waitFor();
    assert.ok(!(await box.isChecked()));
    await chooseTable(page, 'enemy-stats');
    assert.equal(await rowName(5), '05 - Enemy 05');
  });
});
