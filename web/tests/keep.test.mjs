// The page's work outlives the tab: every change kept in the browser before
// it shows as stored, kept work resumed with its whole history, questions
// before work is replaced, left out or left behind, History and Restore,
// Save in place. Results compared byte for byte with veldra-cli.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import {
  cell, cellText, chooseTable, downloadFrom, makeSample, openBrowser, openImage, readFileSync, scratch, toolSet,
  typeInto, writeFileSync,
} from './support.mjs';

let files;
let sample;

before(() => {
  files = scratch();
  sample = makeSample(files.path('sample.sfc'));
});

after(() => files?.remove());

// A browser of its own (its own storage); dialogs are recorded and answered
// from `answers` (true accepts), beforeunload always accepted.
async function session(init) {
  const browser = await openBrowser();
  if (init) await browser.context.addInitScript(init);
  const dialogs = [];
  const answers = [];
  const answer = (page) =>
    page.on('dialog', async (dialog) => {
      dialogs.push({ type: dialog.type(), message: dialog.message() });
      const yes = dialog.type() === 'beforeunload' || (answers.shift() ?? false);
      await (yes ? dialog.accept() : dialog.dismiss());
    });
  answer(browser.page);
  browser.context.on('page', answer);
  return { browser, page: browser.page, dialogs, answers };
}

async function opened(page, image = sample) {
  await openImage(page, image);
  await page.locator('#grid [data-key]').first().waitFor();
  await page.locator('#grid:not([aria-busy])').waitFor({ state: 'attached' });
}

async function reload(page) {
  await page.reload();
  await page.waitForSelector('body[data-ready="true"]');
}

// The steps and cursors kept in the page's storage.
function kept(page) {
  return page.evaluate(
    () =>
      new Promise((resolve, reject) => {
        const open = indexedDB.open('veldra-forge-kept-work');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const tx = open.result.transaction(['steps', 'cursors']);
          const steps = tx.objectStore('steps').count();
          const cursors = tx.objectStore('cursors').getAll();
          tx.oncomplete = () => {
            resolve({ steps: steps.result, cursors: cursors.result.map((c) => ({ name: c.name, count: c.count, applied: c.applied })) });
            open.result.close();
          };
        };
      }),
  );
}

// Runs an action that asks a question; once the question is answered.
async function asked(page, action) {
  await Promise.all([page.waitForEvent('dialog'), action]);
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve)));
}

const download = (page) => downloadFrom(page, 'Download image', files.dir);
const changes = (page) => page.locator('#changes li').allInnerTexts();

describe('the page keeps its work', () => {
  test('a stored cell shows as stored only once its step is kept in the browser', async () => {
    // readwrite transactions are held open while the test says so
    const { browser, page } = await session(() => {
      const transaction = IDBDatabase.prototype.transaction;
      IDBDatabase.prototype.transaction = function (stores, mode, ...rest) {
        const tx = transaction.call(this, stores, mode, ...rest);
        if (mode === 'readwrite' && window.holdKeeping) {
          tx.commit = () => {};
          const store = tx.objectStore([].concat(stores)[0]);
          const spin = () => {
            if (window.holdKeeping) store.count().onsuccess = spin;
          };
          spin();
        }
        return tx;
      };
    });
    try {
      await browser.load();
      await opened(page);
      await chooseTable(page, 'weapons');
      await page.evaluate(() => (window.holdKeeping = true));
      await cell(page, 'weapons', 4, 'attack').click();
      await page.keyboard.type('&H78');
      await page.keyboard.press('Enter');
      await page.waitForTimeout(300);
      assert.equal(await cell(page, 'weapons', 4, 'attack').getAttribute('aria-busy'), 'true');
      assert.equal(await cellText(page, 'weapons', 4, 'attack'), '&H78', 'shown as stored before it was kept');
      assert.deepEqual(await changes(page), []);
      await page.evaluate(() => (window.holdKeeping = false));
      await page.locator('#grid td[aria-busy]').waitFor({ state: 'detached' });
      assert.equal(await cellText(page, 'weapons', 4, 'attack'), '120');
      assert.deepEqual(await changes(page), ['weapons[4].attack: 80 -> 120']);
      assert.equal((await kept(page)).steps, 1);
    } finally {
      await browser.close();
    }
  });

  test('after a reload Resume opens the image with its whole history; leaving unsaved work asks first', async () => {
    const { browser, page, dialogs } = await session();
    try {
      await browser.load();
      await opened(page);
      await typeInto(page, 'weapons', 4, 'attack', '120');
      await typeInto(page, 'armor', 1, 'defense', '7');
      await page.getByRole('button', { name: 'Undo' }).click();
      await reload(page);
      assert.deepEqual(dialogs.map((d) => d.type), ['beforeunload']);
      assert.ok(await page.locator('#editor').isHidden());
      await page.getByRole('button', { name: /^Resume sample\.sfc/ }).click();
      await page.locator('#grid [data-key]').first().waitFor();
      const weapon = toolSet(sample, files.path('weapon.sfc'), [['weapons', 4, 'attack=120']]);
      assert.ok((await download(page)).bytes.equals(weapon));
      assert.equal(await page.locator('#changes li.undone').count(), 1);
      // Redo and Undo go on where they stopped before the reload
      await page.getByRole('button', { name: 'Redo' }).click();
      const both = toolSet(sample, files.path('both.sfc'), [['weapons', 4, 'attack=120'], ['armor', 1, 'defense=7']]);
      assert.ok((await download(page)).bytes.equals(both));
      await page.getByRole('button', { name: 'Undo' }).click();
      await page.getByRole('button', { name: 'Undo' }).click();
      assert.ok(await page.getByRole('button', { name: 'Undo' }).isDisabled());
      assert.ok((await download(page)).bytes.equals(readFileSync(sample)));
      // downloaded: leaving no longer asks, and the work is still offered
      await reload(page);
      assert.equal(dialogs.length, 1);
      assert.equal(await page.getByRole('button', { name: /^Resume/ }).count(), 1);
      // Discard asks, and drops the work when told to
      const discard = page.getByRole('button', { name: 'Discard sample.sfc' });
      await asked(page, discard.click());  // answered No
      assert.match(dialogs.at(-1).message, /^Discard the kept changes to sample\.sfc\?/);
      assert.equal(await page.getByRole('button', { name: /^Resume/ }).count(), 1);
    } finally {
      await browser.close();
    }
  });

  test('Discard drops the kept work after its question; Restore brings back the image as opened, one step Undo takes back', async () => {
    const { browser, page, dialogs, answers } = await session();
    try {
      await browser.load();
      await opened(page);
      await typeInto(page, 'weapons', 4, 'attack', '120');
      // a store adds its line to the lists: the lines already there stay as
      // they are (a list rebuilt at every store made stores slower as it grew)
      const firstLine = await page.locator('#changes li').first().elementHandle();
      await typeInto(page, 'enemy-names', 5, 'name', 'Slime 2');
      assert.ok(await firstLine.evaluate((li) => li.isConnected && li.parentElement.firstElementChild === li));
      // History: newest first, in the tool's words, by the page and when
      await page.getByRole('button', { name: 'History', exact: true }).click();
      const items = await page.locator('#history li').allInnerTexts();
      assert.equal(items.length, 2);
      assert.match(items[0], /^enemy-names\[5\]\.name: .* -> "Slime 2 *"\n+the page, /);
      assert.match(items[1], /^weapons\[4\]\.attack: 80 -> 120\n+the page, /);

      answers.push(false);
      await asked(page, page.getByRole('button', { name: 'Restore' }).click());
      assert.match(dialogs.at(-1).message, /^Bring back sample\.sfc as it was opened\?/);
      assert.equal(await page.locator('#history li').count(), 2);
      answers.push(true);
      await page.getByRole('button', { name: 'Restore' }).click();
      await page.locator('#history li').nth(2).waitFor();
      assert.ok((await download(page)).bytes.equals(readFileSync(sample)));
      assert.notEqual(await cellText(page, 'enemy-names', 5, 'name'), 'Slime 2');
      assert.match(await page.locator('#history li').first().innerText(), /^restored sample\.sfc as opened\nenemy-names\[5\]\.name: /);
      await page.getByRole('button', { name: 'Undo' }).click();
      const edited = toolSet(sample, files.path('edited.sfc'), [['weapons', 4, 'attack=120'], ['enemy-names', 5, 'name=Slime 2']]);
      assert.ok((await download(page)).bytes.equals(edited));
      await page.getByRole('button', { name: 'Redo' }).click();

      answers.push(true);  // open another image in its place: the work stays kept
      await opened(page, sample);
      await reload(page);
      answers.push(true);
      await page.getByRole('button', { name: 'Discard sample.sfc' }).click();
      await page.locator('#kept').waitFor({ state: 'hidden' });
      await reload(page);
      assert.equal(await page.getByRole('button', { name: /^Resume/ }).count(), 0);
      assert.deepEqual((await kept(page)).cursors, []);
    } finally {
      await browser.close();
    }
  });

  test('another file opens over unsaved changes only when the user says so; the changes stay kept', async () => {
    const { browser, page, dialogs, answers } = await session();
    try {
      await browser.load();
      await opened(page);
      await typeInto(page, 'weapons', 4, 'attack', '120');
      const edited = toolSet(sample, files.path('edited.sfc'), [['weapons', 4, 'attack=120']]);
      // the same file again, answered No: the edited image stays
      await asked(page, openImage(page, sample));
      assert.match(dialogs.at(-1).message, /^sample\.sfc has changes that are not saved or downloaded\. Open sample\.sfc instead\?/);
      assert.deepEqual(await changes(page), ['weapons[4].attack: 80 -> 120']);
      assert.ok((await download(page)).bytes.equals(edited));
      await typeInto(page, 'armor', 1, 'defense', '7');
      // a headered file, answered No: not even its header is offered
      writeFileSync(files.path('headered.smc'), Buffer.concat([Buffer.alloc(512), readFileSync(sample)]));
      await asked(page, openImage(page, files.path('headered.smc')));
      assert.ok(await page.locator('#header-offer').isHidden());
      assert.equal(await page.locator('#changes li').count(), 2);
      // a drop, answered Yes
      const transfer = await page.evaluateHandle((base64) => {
        const dt = new DataTransfer();
        dt.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], 'dropped.sfc'));
        return dt;
      }, readFileSync(sample).toString('base64'));
      answers.push(true);
      await page.dispatchEvent('body', 'drop', { dataTransfer: transfer });
      await page.locator('#image-name', { hasText: 'dropped.sfc' }).waitFor();
      assert.equal(dialogs.filter((d) => d.type === 'confirm').length, 3);
      assert.deepEqual(await changes(page), []);
      // the replaced work is offered at once, and resumes as it was
      await page.getByRole('button', { name: 'Resume sample.sfc' }).click();
      await page.locator('#image-name', { hasText: 'sample.sfc' }).waitFor();
      const both = toolSet(sample, files.path('both.sfc'), [['weapons', 4, 'attack=120'], ['armor', 1, 'defense=7']]);
      assert.ok((await download(page)).bytes.equals(both));
    } finally {
      await browser.close();
    }
  });

  test('Download image asks first while a cell holds refused text; Undo while typing drops the typing', async () => {
    const { browser, page, dialogs, answers } = await session();
    try {
      await browser.load();
      await opened(page);
      await typeInto(page, 'weapons', 4, 'attack', '120');
      // typing not yet stored, then Undo: the typing goes, the stored change stays
      await cell(page, 'weapons', 5, 'attack').click();
      await page.keyboard.type('77');
      await page.getByRole('button', { name: 'Undo' }).click();
      assert.notEqual(await cellText(page, 'weapons', 5, 'attack'), '77');
      assert.deepEqual(await changes(page), ['weapons[4].attack: 80 -> 120']);
      const once = toolSet(sample, files.path('once.sfc'), [['weapons', 4, 'attack=120']]);
      assert.ok((await download(page)).bytes.equals(once));
      // Undo with nothing typed undoes the last change
      await page.getByRole('button', { name: 'Undo' }).click();
      assert.equal(await page.locator('#changes li.undone').count(), 1);
      await page.getByRole('button', { name: 'Redo' }).click();

      await typeInto(page, 'weapons', 6, 'attack', 'abc');
      answers.push(false);
      await asked(page, page.getByRole('button', { name: 'Download image' }).click());
      assert.equal(dialogs.at(-1).message, 'weapons[6].attack "abc" was refused: it is not in the image. Download the image without it?');
      assert.match(await page.locator('#status').textContent(), /^Nothing was written/);
      answers.push(true);
      const image = await download(page);
      assert.ok(image.bytes.equals(once));
    } finally {
      await browser.close();
    }
  });

  test('an image opened without its header downloads under a name of its own', async () => {
    const { browser, page } = await session();
    try {
      await browser.load();
      writeFileSync(files.path('headered.smc'), Buffer.concat([Buffer.alloc(512), readFileSync(sample)]));
      await openImage(page, files.path('headered.smc'));
      await page.getByRole('button', { name: 'Open without the header' }).click();
      await page.locator('#grid [data-key]').first().waitFor();
      const image = await download(page);
      assert.equal(image.name, 'without-header-headered.smc');
      assert.ok(image.bytes.equals(readFileSync(sample)));
    } finally {
      await browser.close();
    }
  });

  test('Save writes the edited image back to the file chosen with Open…; a file changed on disk is not overwritten', async () => {
    // the browser's picker answered with a file of the origin's private file system
    const { browser, page } = await session(() => {
      window.showOpenFilePicker = async () => [await (await navigator.storage.getDirectory()).getFileHandle('picked.sfc')];
    });
    const inPrivate = (name) =>
      page.evaluate(async (n) => {
        const file = await (await (await navigator.storage.getDirectory()).getFileHandle(n)).getFile();
        return btoa(Array.from(new Uint8Array(await file.arrayBuffer()), (b) => String.fromCharCode(b)).join(''));
      }, name);
    try {
      await browser.load();
      await page.evaluate(async (base64) => {
        const handle = await (await navigator.storage.getDirectory()).getFileHandle('picked.sfc', { create: true });
        const writable = await handle.createWritable();
        await writable.write(Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
        await writable.close();
      }, readFileSync(sample).toString('base64'));
      await page.getByRole('button', { name: 'Open…' }).click();
      await page.locator('#grid [data-key]').first().waitFor();
      await typeInto(page, 'weapons', 4, 'attack', '120');
      await typeInto(page, 'enemy-stats', 7, 'hp', '+10');
      await page.getByRole('button', { name: 'Save', exact: true }).click();
      await page.getByRole('status').filter({ hasText: 'Saved picked.sfc.' }).waitFor();
      const expected = toolSet(sample, files.path('saved.sfc'), [['weapons', 4, 'attack=120'], ['enemy-stats', 7, 'hp+=10']]);
      assert.ok(Buffer.from(await inPrivate('picked.sfc'), 'base64').equals(expected));

      // changed on disk by someone else since: refused, nothing written
      await page.evaluate(async () => {
        const handle = await (await navigator.storage.getDirectory()).getFileHandle('picked.sfc');
        const writable = await handle.createWritable({ keepExistingData: true });
        await writable.write({ type: 'write', position: 0, data: new Uint8Array([1]) });
        await writable.close();
      });
      const onDisk = await inPrivate('picked.sfc');
      await typeInto(page, 'weapons', 5, 'attack', '9');
      await page.getByRole('button', { name: 'Save', exact: true }).click();
      await page.getByRole('alert').waitFor();
      assert.match(await page.getByRole('alert').textContent(), /^picked\.sfc was not saved: it was changed on disk since/);
      assert.equal(await inPrivate('picked.sfc'), onDisk);
    } finally {
      await browser.close();
    }
  });

  test('where the browser refuses to keep the work, the page says so at once and works in memory', async () => {
    const { browser, page } = await session(() => {
      indexedDB.open = () => {
        throw new DOMException('storage refused for the test', 'SecurityError');
      };
    });
    try {
      await browser.load();
      assert.match(await page.getByRole('status').textContent(), /^This browser does not keep the work \(SecurityError: storage refused for the test\)/);
      await opened(page);
      await typeInto(page, 'weapons', 4, 'attack', '120');
      assert.deepEqual(await changes(page), ['weapons[4].attack: 80 -> 120']);
      assert.ok((await download(page)).bytes.equals(toolSet(sample, files.path('memory.sfc'), [['weapons', 4, 'attack=120']])));
    } finally {
      await browser.close();
    }
  });

  test('a second tab resumes kept work open in the first as a copy, never over the first tab\'s work', async () => {
    const { browser, page } = await session();
    try {
      await browser.load();
      await opened(page);
      await typeInto(page, 'weapons', 4, 'attack', '120');
      const second = await browser.context.newPage();
      await second.goto(browser.server.url);
      await second.waitForSelector('body[data-ready="true"]');
      assert.match(await second.locator('#kept').innerText(), /open in another tab/);
      assert.equal(await second.getByRole('button', { name: /^Discard/ }).count(), 0);
      await second.getByRole('button', { name: 'Resume sample.sfc' }).click();
      await second.getByRole('status').filter({ hasText: 'is open in another tab' }).waitFor();
      await typeInto(second, 'armor', 1, 'defense', '7');
      await typeInto(page, 'weapons', 5, 'attack', '9');
      // two kept works: the first tab's with its own two changes, the copy with the first change and its own
      const works = (await kept(page)).cursors.map((c) => `${c.name} ${c.count}`);
      assert.deepEqual(works, ['sample.sfc 2', 'sample.sfc 2']);
      const first = toolSet(sample, files.path('first.sfc'), [['weapons', 4, 'attack=120'], ['weapons', 5, 'attack=9']]);
      assert.ok((await download(page)).bytes.equals(first));
      const copy = toolSet(sample, files.path('copy.sfc'), [['weapons', 4, 'attack=120'], ['armor', 1, 'defense=7']]);
      assert.ok((await downloadFrom(second, 'Download image', files.dir)).bytes.equals(copy));
      await second.close();
    } finally {
      await browser.close();
    }
  });
});
