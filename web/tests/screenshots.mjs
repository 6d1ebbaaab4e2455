// Pictures of the web edition for the README (./forge screenshots): the sample
// image open in a 1280x720 window, light and dark, and at 200 % zoom; the
// enemy stats named by the names in the image; the grid sorted by a column,
// with cells of another selected for one value; kept work offered after a
// reload, and resumed with its History shown; a compare and a merge with a
// conflict open.
//   node web/tests/screenshots.mjs SITE_DIR SAMPLE_MAKER OUT_DIR
import { dirname, join } from 'node:path';

const [site, sampleMaker, out] = process.argv.slice(2);
process.env.VELDRA_WEB_DIR = site;
process.env.VELDRA_SAMPLE = sampleMaker;
// the tool (for the other image of the compare) is built beside the sample maker
process.env.VELDRA_CLI ??= join(dirname(sampleMaker), 'veldra-cli');
const { cell, chooseTable, makeSample, openBrowser, openImage, scratch, toolSet, typeInto } = await import('./support.mjs');

const files = scratch();
const sample = makeSample(files.path('sample.sfc'));
const browser = await openBrowser();
const page = browser.page;
try {
  for (const [scheme, zoom, name] of [['light', 1, 'web-light.png'], ['dark', 1, 'web-dark.png'], ['light', 2, 'web-zoom200.png']]) {
    await page.emulateMedia({ colorScheme: scheme });
    // 200 % zoom: the same window holds half as many CSS pixels
    await page.setViewportSize({ width: 1280 / zoom, height: 720 / zoom });
    await browser.load();
    // the work of the picture before is kept: dropped, so that each picture shows one image
    for (const discard of await page.getByRole('button', { name: /^Discard/ }).all()) {
      page.once('dialog', (dialog) => dialog.accept());
      await discard.click();
    }
    await openImage(page, sample);
    await chooseTable(page, 'weapons');
    await cell(page, 'weapons', 4, 'attack').click();
    await page.keyboard.type('120');
    await page.keyboard.press('Enter');
    await cell(page, 'weapons', 5, 'attack').click();
    await page.keyboard.type('300x');
    await page.keyboard.press('Enter');
    await page.screenshot({ path: join(out, name), scale: 'css' });
  }
  // the enemies named by the names in the image
  await page.emulateMedia({ colorScheme: 'light' });
  await page.setViewportSize({ width: 1280, height: 720 });
  await browser.load();
  await openImage(page, sample);
  await chooseTable(page, 'enemy-stats');
  await page.getByLabel('Names from the image').check();
  await page.screenshot({ path: join(out, 'web-names.png'), scale: 'css' });
  await page.locator('#col-0').click();  // sorted by HP
  const rows = await page.locator('#grid tbody tr').evaluateAll((r) => r.slice(2, 6).map((row) => Number(row.dataset.index)));
  await cell(page, 'enemy-stats', rows[0], 'level').click();
  await cell(page, 'enemy-stats', rows[3], 'level').click({ modifiers: ['Shift'] });
  await page.keyboard.type('+5');
  await page.screenshot({ path: join(out, 'web-grid.png'), scale: 'css' });
  await page.setViewportSize({ width: 1280, height: 720 });
  await browser.load();
  await page.getByRole('button', { name: /^Resume/ }).waitFor();
  await page.screenshot({ path: join(out, 'web-kept.png'), scale: 'css' });
  await page.getByRole('button', { name: /^Resume/ }).click();
  await page.getByRole('button', { name: 'History', exact: true }).click();
  await page.locator('#history li').first().waitFor();
  await page.screenshot({ path: join(out, 'web-history.png'), scale: 'css' });
  // compared with another image and merged with it over the sample, HP in conflict
  const other = files.path('other.sfc');
  toolSet(sample, other, [['enemy-stats', 3, 'hp=500'], ['weapons', 4, 'attack=77']]);
  await browser.load();
  for (const discard of await page.getByRole('button', { name: /^Discard/ }).all()) {
    page.once('dialog', (dialog) => dialog.accept());
    await discard.click();
  }
  await openImage(page, sample);
  await typeInto(page, 'enemy-stats', 3, 'hp', '111');
  await page.getByLabel('Compare with').setInputFiles(other);
  await page.getByLabel('Merge: base image').setInputFiles(sample);
  await page.getByLabel('Merge: their image').setInputFiles(other);
  await page.getByRole('table', { name: 'Merged changes' }).waitFor();
  await page.locator('section[aria-labelledby="compare-title"]').screenshot({ path: join(out, 'web-compare.png'), scale: 'css' });
} finally {
  await browser.close();
  files.remove();
}
