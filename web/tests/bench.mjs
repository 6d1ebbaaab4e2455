// The web edition's benchmark (./forge bench): in Debian's chromium, the time
// from choosing the 4 MiB sample image to its first table, switching to the
// enemy stats, storing a cell (kept in the browser before it shows), and a
// batch of 256 cells stored as one step; a compare with another image and a
// merge over a base, to their lists; resuming kept work after a reload; a
// store at the 1st and the 1,000th change; the core's memory after 10
// patches; the start with no network, from the copy the service worker keeps;
// and the size of what the page loads.
//   node web/tests/bench.mjs SITE_DIR SAMPLE_MAKER [RUNS]
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { brotliCompressSync, gzipSync, constants } from 'node:zlib';

const [site, sampleMaker, runsText = '15'] = process.argv.slice(2);
process.env.VELDRA_WEB_DIR = site;
process.env.VELDRA_SAMPLE = sampleMaker;
// the tool (for the patches) is built beside the sample maker
process.env.VELDRA_CLI ??= join(dirname(sampleMaker), 'veldra-cli');
const { cell, chooseTable, makeSample, openBrowser, openImage, scratch, tool, toolSet } = await import('./support.mjs');

const runs = Number(runsText);
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
// the time between two marks of the page, once the later one is there
async function between(page, first, last) {
  await page.waitForFunction((name) => performance.getEntriesByName(name).length > 0, last);
  return page.evaluate(([a, b]) => {
    const at = (name) => performance.getEntriesByName(name).at(-1).startTime;
    return at(b) - at(a);
  }, [first, last]);
}
const clearMarks = (page) => page.evaluate(() => performance.clearMarks());

const files = scratch();
const sample = makeSample(files.path('sample.sfc'));
const browser = await openBrowser();
const page = browser.page;
const figures = { open: [], openPainted: [], enemyStats: [], enemyStatsPainted: [], enemyStatsComplete: [], store: [], batch: [], resume: [] };
const offline = { start: [], open: [], total: [] };
const compared = { compare: [], merge: [] };
let longSession = null;
let memory = null;
// Stores `count` values in one cell through its editor and Enter, one after
// another, each once it shows as stored; the time of each store.
const storeMany = (count) =>
  page.evaluate(async (n) => {
    const td = () => document.querySelector('#grid [data-table="enemy-stats"][data-index="7"][data-key="hp"]');
    const times = [];
    for (let i = 0; i < n; i++) {
      performance.clearMarks();
      td().focus();
      // Enter stores and leaves the editor: F2 opens it again
      if (!td().querySelector('input.editor')) td().dispatchEvent(new KeyboardEvent('keydown', { key: 'F2', bubbles: true }));
      const input = td().querySelector('input.editor');
      input.value = String(1000 + (i % 2));
      input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
      while (!performance.getEntriesByName('store-end').length) await new Promise((r) => setTimeout(r));
      times.push(performance.getEntriesByName('store-end')[0].startTime - performance.getEntriesByName('store-start')[0].startTime);
    }
    return times;
  }, count);
try {
  for (let run = 0; run < runs; run++) {
    await browser.load();
    await openImage(page, sample);
    figures.open.push(await between(page, 'open-start', 'table-shown'));
    figures.openPainted.push(await between(page, 'open-start', 'table-painted'));
    await clearMarks(page);
    await chooseTable(page, 'enemy-stats');
    figures.enemyStats.push(await between(page, 'table-start', 'table-shown'));
    figures.enemyStatsPainted.push(await between(page, 'table-start', 'table-painted'));
    figures.enemyStatsComplete.push(await between(page, 'table-start', 'table-complete'));
    await cell(page, 'enemy-stats', 7, 'hp').click();
    await page.keyboard.type(String(1000 + run));
    await page.keyboard.press('Enter');
    figures.store.push(await between(page, 'store-start', 'store-end'));
    // every HP of the table selected, +1 each: one step of the changes panel
    await cell(page, 'enemy-stats', 0, 'hp').click();
    await cell(page, 'enemy-stats', 255, 'hp').click({ modifiers: ['Shift'] });
    await page.keyboard.type('+1');
    await page.keyboard.press('Enter');
    figures.batch.push(await between(page, 'batch-start', 'batch-end'));
    // the kept work resumed after a reload, to its first table
    await page.reload();
    await page.waitForSelector('body[data-ready="true"]');
    await clearMarks(page);
    await page.getByRole('button', { name: /^Resume sample\.sfc/ }).first().click();
    figures.resume.push(await between(page, 'resume-start', 'table-shown'));
    // no question when the next run loads the page
    await page.getByRole('button', { name: 'Download image', exact: true }).click();
  }

  // a long session: the 1st store and the 1,000th
  await browser.load();
  await openImage(page, sample);
  await chooseTable(page, 'enemy-stats');
  const times = await storeMany(1000);
  longSession = { first: median(times.slice(0, 10)), last: median(times.slice(-10)) };

  // a compare with another image (two fields differ) and a merge over the
  // sample with it as theirs, each from the file chosen to its list
  const other = files.path('other.sfc');
  toolSet(sample, other, [['enemy-stats', 3, 'hp=500'], ['weapons', 4, 'attack=77']]);
  await browser.load();
  await openImage(page, sample);
  await page.locator('#grid [data-key]').first().waitFor();
  for (let run = 0; run < runs; run++) {
    await clearMarks(page);
    await page.getByLabel('Compare with').setInputFiles(other);
    compared.compare.push(await between(page, 'compare-start', 'compare-shown'));
    // the base chosen once stays: each choice of theirs merges again
    if (run === 0) await page.getByLabel('Merge: base image').setInputFiles(sample);
    await page.getByLabel('Merge: their image').setInputFiles(other);
    compared.merge.push(await between(page, 'merge-start', 'merge-shown'));
  }

  // the core's memory after 10 patches, applied one after another
  const ips = [files.path('a.ips'), files.path('b.ips')];
  const copy = files.path('copy.sfc');
  (await import('node:fs')).copyFileSync(sample, copy);
  tool('set', copy, 'weapons', '4', 'attack=120');
  tool('patch', 'create', sample, copy, '--output', ips[0], '--format', 'ips');
  tool('patch', 'create', copy, sample, '--output', ips[1], '--format', 'ips');
  await browser.load();
  await openImage(page, sample);
  await page.locator('#grid [data-key]').first().waitFor();
  const before = await page.evaluate(() => window.veldraMemory?.() ?? null);
  for (let i = 0; i < 10; i++) {
    await page.getByLabel('Apply patch').setInputFiles(ips[i % 2]);
    await page.locator('#changes li').nth(i).waitFor();
  }
  memory = { before, after: await page.evaluate(() => window.veldraMemory?.() ?? null) };

  // offline (last: it stops the server); nothing left unsaved, so no question on reload
  await page.getByRole('button', { name: 'Download image', exact: true }).click();
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
  await browser.server.close();
  await browser.context.setOffline(true);
  for (let run = 0; run < runs; run++) {
    await page.reload();
    await page.waitForSelector('body[data-ready="true"]');
    // from the start of the page's load (time 0) to the editor ready
    const start = await page.evaluate(() => performance.getEntriesByName('page-ready')[0].startTime);
    await openImage(page, sample);
    const open = await between(page, 'open-start', 'table-shown');
    offline.start.push(start);
    offline.open.push(open);
    offline.total.push(start + open);
  }
} finally {
  await browser.close();
  files.remove();
}

const ms = (v) => `${v.toFixed(1)} ms`;
console.log(`web edition, chromium headless, median of ${runs} runs (sample image, 4 MiB):`);
console.log(`  open image -> first table in the page     ${ms(median(figures.open))}  (painted: ${ms(median(figures.openPainted))}; target 150 ms)`);
console.log(`  switch to enemy-stats (256 rows)          ${ms(median(figures.enemyStats))}  (painted: ${ms(median(figures.enemyStatsPainted))}; target 50 ms)`);
console.log(`  ... every one of its rows in the page       ${ms(median(figures.enemyStatsComplete))}  (the first screen comes first)`);
console.log(`  store one cell, kept before it shows       ${ms(median(figures.store))}  (target 5 ms)`);
console.log(`  store 256 cells as one step               ${ms(median(figures.batch))}  (target 100 ms)`);
console.log(`  compare with another image -> its list    ${ms(median(compared.compare))}`);
console.log(`  merge over a base -> its list             ${ms(median(compared.merge))}`);
console.log(`  resume kept work after a reload -> table  ${ms(median(figures.resume))}  (target 300 ms)`);
console.log(`  a store at the 1st / the 1,000th change   ${ms(longSession.first)} / ${ms(longSession.last)}  (median of 10 each)`);
const mb = (v) => (v === null ? 'n/a' : `${(v / 1048576).toFixed(1)} MB`);
console.log(`  the core's memory, opened / 10 patches on ${mb(memory.before)} / ${mb(memory.after)}`);
console.log(`  offline start to the first table         ${ms(median(offline.total))}  (the page ready: ${ms(median(offline.start))}, then the image's first table: ${ms(median(offline.open))}; target 300 ms)`);
let raw = 0, gzip = 0, brotli = 0;
for (const name of readdirSync(site)) {
  const bytes = readFileSync(join(site, name));
  raw += bytes.length;
  gzip += gzipSync(bytes, { level: 9 }).length;
  brotli += brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
}
const kb = (v) => `${(v / 1000).toFixed(1)} KB`;
console.log(`  everything the page loads: ${kb(raw)}; gzip ${kb(gzip)}, brotli ${kb(brotli)} (target 450 KB compressed)`);
