// Compare with another image or a patch, Take value, a three-way merge saved
// as one step, and Save a copy; results compared byte for byte with veldra-cli
// on copies of the same image.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  downloadFrom, makeSample, openBrowser, openImage, readFileSync, scratch, tool, toolSet, typeInto, writeFileSync,
} from './support.mjs';

let files;
let sample;
let other;  // the sample with two fields changed by the tool

before(() => {
  files = scratch();
  sample = makeSample(files.path('sample.sfc'));
  toolSet(sample, files.path('other.sfc'), [['enemy-stats', 3, 'hp=500'], ['weapons', 4, 'attack=77']]);
  other = files.path('other.sfc');
});

after(() => files?.remove());

async function opened() {
  const browser = await openBrowser();
  await browser.load();
  await openImage(browser.page, sample);
  await browser.page.locator('#grid [data-key]').first().waitFor();
  return browser;
}

const difference = (page, table, index, key) =>
  page.locator(`#differences li[data-table="${table}"][data-index="${index}"][data-key="${key}"]`);
// How many steps the page has kept in the browser's storage.
const stepsKept = (page) =>
  page.evaluate(
    () =>
      new Promise((resolve, reject) => {
        const open = indexedDB.open('veldra-forge-kept-work');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const count = open.result.transaction('steps').objectStore('steps').count();
          count.onsuccess = () => {
            resolve(count.result);
            open.result.close();
          };
        };
      }),
  );
const image = async (page) => (await downloadFrom(page, 'Download image', files.dir)).bytes;

describe('Compare with', () => {
  test('an image: the differences by table, Take value stores one field as a step Undo takes back', async () => {
    const browser = await opened();
    const { page } = browser;
    try {
      await page.getByLabel('Compare with').setInputFiles(other);
      await page.getByRole('list', { name: 'Differences' }).waitFor();
      assert.match(await page.locator('#compare-summary').innerText(), /^2 differences between this image and other\.sfc\./);
      assert.match(await difference(page, 'enemy-stats', 3, 'hp').innerText(), /500/);
      assert.equal(await difference(page, 'weapons', 4, 'attack').count(), 1);

      await difference(page, 'enemy-stats', 3, 'hp').getByRole('button', { name: 'Take value' }).click();
      await difference(page, 'enemy-stats', 3, 'hp').waitFor({ state: 'detached' });
      // only that field was taken: the bytes are those of the tool's set
      const expected = toolSet(sample, files.path('taken.sfc'), [['enemy-stats', 3, 'hp=500']]);
      assert.ok((await image(page)).equals(expected));
      assert.equal(await difference(page, 'weapons', 4, 'attack').count(), 1);
      assert.equal(await stepsKept(page), 1);  // kept as a stored cell is

      // the list follows Undo: the field differs again, and the image is the sample
      await page.getByRole('button', { name: 'Undo' }).click();
      await difference(page, 'enemy-stats', 3, 'hp').waitFor();
      assert.ok((await image(page)).equals(readFileSync(sample)));
      // a cell stored afterwards is compared too
      await typeInto(page, 'weapons', 4, 'attack', '77');
      await difference(page, 'weapons', 4, 'attack').waitFor({ state: 'detached' });
    } finally {
      await browser.close();
    }
  });

  test('a patch compares with the image patched; a patch for another image is refused with the reason', async () => {
    const patch = files.path('other.bps');
    assert.equal(tool('patch', 'create', sample, other, '--output', patch).status, 0);
    // a patch made from another image: its source CRC does not match the sample
    toolSet(sample, files.path('elsewhere.sfc'), [['enemy-stats', 0, 'hp=1']]);
    const foreign = files.path('foreign.bps');
    assert.equal(tool('patch', 'create', files.path('elsewhere.sfc'), other, '--output', foreign).status, 0);
    const refusal = tool('patch', 'apply', sample, foreign, '--output', files.path('never.sfc'));
    assert.equal(refusal.status, 1);

    const browser = await opened();
    const { page } = browser;
    try {
      await page.getByLabel('Compare with').setInputFiles(patch);
      await difference(page, 'enemy-stats', 3, 'hp').waitFor();
      assert.match(await page.locator('#compare-summary').innerText(), /the patched image \(other\.bps\)/);
      await page.getByLabel('Compare with').setInputFiles(foreign);
      const alert = page.getByRole('alert');
      await alert.waitFor();
      const text = await alert.innerText();
      assert.match(text, /^foreign\.bps cannot be applied to this image: .+\. Nothing was compared\.$/);
      // the core's reason, in the tool's words
      const reason = text.slice('foreign.bps cannot be applied to this image: '.length, -'. Nothing was compared.'.length);
      assert.ok(refusal.err.includes(reason), `${reason} / ${refusal.err}`);
      // the compare before stays as it was
      assert.equal(await difference(page, 'enemy-stats', 3, 'hp').count(), 1);
      // a value of the patched image taken
      await difference(page, 'weapons', 4, 'attack').getByRole('button', { name: 'Take value' }).click();
      await difference(page, 'weapons', 4, 'attack').waitFor({ state: 'detached' });
      const expected = toolSet(sample, files.path('taken-patch.sfc'), [['weapons', 4, 'attack=77']]);
      assert.ok((await image(page)).equals(expected));
    } finally {
      await browser.close();
    }
  });
});

describe('Merge', () => {
  test('a conflict settled by Take theirs, saved as one step: bytes of the tool\'s merge; Undo takes it all back', async () => {
    // ours: as typed in the page before the merge, and one value typed after it
    const oursEdits = [['enemy-stats', 3, 'hp=111'], ['weapons', 4, 'attack=50']];
    const oursAfter = toolSet(sample, files.path('ours-after.sfc'), [...oursEdits, ['weapons', 4, 'attack=60']]);
    const theirsEdits = [['enemy-stats', 3, 'hp=222'], ['enemy-stats', 5, 'hp=333']];
    const ours = toolSet(sample, files.path('ours.sfc'), oursEdits);
    // theirs also changes two bytes outside every table
    const theirs = toolSet(sample, files.path('theirs.sfc'), theirsEdits);
    theirs[0x1f0000] ^= 0x5a;
    theirs[0x1f0001] ^= 0xa5;
    writeFileSync(files.path('theirs.sfc'), theirs);
    const merged = files.path('merged.sfc');
    assert.equal(tool('merge', sample, files.path('ours-after.sfc'), files.path('theirs.sfc'), '--output', merged, '--take', 'theirs').status, 0);

    const browser = await opened();
    const { page } = browser;
    try {
      for (const [table, index, assignment] of oursEdits) {
        const [key, value] = assignment.split('=');
        await typeInto(page, table, index, key, value);
      }
      assert.ok((await image(page)).equals(ours));
      await page.getByRole('group', { name: 'Merge' }).getByLabel('Merge: base image').setInputFiles(sample);
      await page.getByLabel('Merge: their image').setInputFiles(files.path('theirs.sfc'));
      const table = page.getByRole('table', { name: 'Merged changes' });
      await table.waitFor();
      assert.match(await page.locator('#merge-summary').innerText(), /1 conflict open of 1 conflict, 4 changes\./);
      const conflict = table.locator('tr.conflict');
      assert.equal(await conflict.count(), 1);
      // ours, theirs, the result (its first line: the buttons are under it)
      const shown = async () => (await conflict.locator('td').allInnerTexts()).map((t) => t.split('\n')[0]);
      assert.deepEqual((await shown()).slice(2, 5), ['111', '222', 'conflict']);

      // refused while the conflict is open: nothing written
      await page.getByRole('button', { name: 'Save merge' }).click();
      await page.getByRole('alert').filter({ hasText: 'Settle the open conflict first' }).waitFor();
      assert.ok((await image(page)).equals(ours));

      await conflict.getByRole('button', { name: 'Take theirs' }).click();
      await table.locator('tr.conflict:not(.open)').waitFor();
      assert.equal((await shown())[4], '222 (theirs)');
      // an edit after the merge is merged again, the settled conflict kept settled
      await typeInto(page, 'weapons', 4, 'attack', '60');
      await table.getByRole('cell', { name: '60 (ours)' }).waitFor();
      assert.equal((await shown())[4], '222 (theirs)');
      await page.getByRole('button', { name: 'Save merge' }).click();
      await page.getByRole('status').filter({ hasText: 'one step' }).waitFor();
      assert.ok((await image(page)).equals(readFileSync(merged)));
      assert.equal(await stepsKept(page), 4);

      // one Undo takes the whole merge back
      await page.getByRole('button', { name: 'Undo' }).click();
      assert.ok((await image(page)).equals(oursAfter));
    } finally {
      await browser.close();
    }
  });
});

test('Save a copy downloads the image being edited, as Download image does', async () => {
  const browser = await opened();
  const { page } = browser;
  try {
    await typeInto(page, 'enemy-stats', 3, 'hp', '500');
    const copy = await downloadFrom(page, 'Save a copy', files.dir);
    assert.equal(copy.name, 'sample.sfc');
    assert.ok(copy.bytes.equals(toolSet(sample, files.path('copy.sfc'), [['enemy-stats', 3, 'hp=500']])));
  } finally {
    await browser.close();
  }
});
