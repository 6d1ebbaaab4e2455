// The page installed and offline: after one visit it opens, edits and
// downloads with no server at all, every request it makes stays with its own
// files, and a new build replaces the copy kept in the browser.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { appendFileSync, cpSync, readdirSync } from 'node:fs';
import { extname, join } from 'node:path';
import {
  cellText, chooseTable, downloadFrom, makeSample, openBrowser, openImage, scratch, site, toolSet, typeInto,
} from './support.mjs';
import { writeOfflineFiles } from '../tools/offline.mjs';

let files;
let sample;

before(() => {
  files = scratch();
  sample = makeSample(files.path('sample.sfc'));
});

after(() => files?.remove());

// The page's first visit, until its offline copy is kept.
async function visit(browser) {
  await browser.load();
  // the worker takes the page over once it has every file
  await browser.page.waitForFunction(() => navigator.serviceWorker.controller !== null);
}

// Waits until the server has had no request for a moment: the browser asks
// for a page's icon after the page has loaded.
async function settled(server) {
  for (let seen = -1; seen !== server.requests.length;) {
    seen = server.requests.length;
    await new Promise((done) => setTimeout(done, 500));
  }
}

test('is installable: a manifest with icons of 192 and 512 pixels and a service worker; no file is missing', async () => {
  const browser = await openBrowser();
  // a file the page's Content-Security-Policy refuses, a worker not registered, a preload unused: the console says so
  const complaints = [];
  browser.page.on('console', (m) => ['error', 'warning'].includes(m.type()) && complaints.push(m.text()));
  try {
    await visit(browser);
    const cdp = await browser.context.newCDPSession(browser.page);
    assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);
    const manifest = await cdp.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, []);
    const { icons, display, start_url: start } = JSON.parse(manifest.data);
    assert.equal(display, 'standalone');
    assert.equal(new URL(start, manifest.url).href, browser.server.url);
    // each icon is a PNG of the size it claims
    for (const size of [192, 512]) {
      const icon = icons.find((i) => i.sizes === `${size}x${size}`);
      const png = Buffer.from(await (await fetch(new URL(icon.src, manifest.url))).arrayBuffer());
      assert.equal(png.subarray(1, 4).toString(), 'PNG');
      assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [size, size]);
    }
    // every file of the page is served with its type (a host needs to do the same)
    const types = {
      '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
      '.png': 'image/png', '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json',
    };
    for (const name of readdirSync(site)) {
      const type = (await fetch(new URL(name, browser.server.url))).headers.get('content-type');
      assert.ok(type.startsWith(types[extname(name)]), `${name} is served as ${type}`);
    }
    await settled(browser.server);
    assert.deepEqual(browser.server.requests.filter((r) => r.status !== 200), []);
    assert.ok(browser.server.requests.some((r) => r.path === '/icon.svg'), 'no icon was asked for');
    assert.deepEqual(complaints, []);
  } finally {
    await browser.close();
  }
});

test('after one visit it opens, edits and downloads an image with no network; no request leaves it or carries the image', async () => {
  const browser = await openBrowser();
  const { context, page, server } = browser;
  const sent = [];
  context.on('request', (r) => sent.push({ url: r.url(), method: r.method(), body: r.postDataBuffer() }));
  try {
    await visit(browser);
    // no server and no network from here on
    await server.close();
    await context.setOffline(true);
    await page.reload();
    await page.waitForSelector('body[data-ready="true"]');
    assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null));
    await openImage(page, sample);
    await page.locator('#grid:not([aria-busy])').waitFor({ state: 'attached' });
    await typeInto(page, 'weapons', 4, 'attack', '120');
    await typeInto(page, 'enemy-stats', 7, 'hp', '+10');
    await page.getByLabel('Names from the image').check();
    const image = await downloadFrom(page, 'Download image', files.dir);
    const expected = toolSet(sample, files.path('tool.sfc'), [['weapons', 4, 'attack=120'], ['enemy-stats', 7, 'hp+=10']]);
    assert.ok(image.bytes.equals(expected), 'the page and the tool wrote different bytes');
    await chooseTable(page, 'weapons');
    assert.equal(await cellText(page, 'weapons', 4, 'attack'), '120');

    // what reached the server: the page's own files, asked for and nothing sent
    const own = new Set(['/', ...readdirSync(site).map((name) => `/${name}`)]);
    assert.ok(server.requests.length > 0);
    for (const r of server.requests) {
      assert.equal(r.method, 'GET', r.path);
      assert.equal(r.bodyBytes, 0, r.path);
      assert.ok(own.has(r.path), `${r.path} is not a file of the page`);
    }
    // what the browser sent, the worker's requests too: to the page's own address only, without a body
    const origin = new URL(server.url).origin;
    for (const r of sent) {
      if (r.url.startsWith('blob:') || r.url.startsWith('data:')) continue;
      assert.equal(new URL(r.url).origin, origin, r.url);
      assert.equal(r.method, 'GET', r.url);
      assert.equal(r.body, null, r.url);
    }
  } finally {
    await browser.close();
  }
});

test('a new build replaces the copy kept in the browser', async () => {
  const built = files.path('site');
  cpSync(site, built, { recursive: true });
  const browser = await openBrowser(built);
  const { page } = browser;
  const keptCopies = () => page.evaluate(() => caches.keys());
  try {
    await visit(browser);
    const [first] = await keptCopies();
    appendFileSync(join(built, 'style.css'), '/* the next build */\n');
    const { version } = await writeOfflineFiles(built, ['index.html', 'style.css', 'app.js', 'veldra_core.wasm']);
    assert.ok(!first.endsWith(version));
    // the next load finds the new worker; it takes over and drops the old copy
    await page.reload();
    const wanted = `veldra-forge-page-${version}`;
    for (let tries = 0; (await keptCopies()).join() !== wanted; tries++) {
      assert.ok(tries < 300, `the copies kept are ${await keptCopies()}, not ${wanted} alone`);
      await new Promise((done) => setTimeout(done, 100));
    }
    await browser.server.close();
    await page.reload();
    await page.waitForSelector('body[data-ready="true"]');
    assert.match(await page.evaluate(() => fetch('style.css').then((r) => r.text())), /the next build/);
  } finally {
    await browser.close();
  }
});
