// What makes the page installable and usable offline, written into the site
// folder after the page's own files: the icons, the web app manifest and the
// service worker (sw.js), which carries the list of the page's files and a
// hash of their contents, so that every build that changes a file is a new
// worker with a cache of its own.
import { build } from 'esbuild';
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { iconPng, iconSvg, themeColor } from './icons.mjs';

const web = join(dirname(fileURLToPath(import.meta.url)), '..');

export const workerFile = 'sw.js';

function manifest() {
  return {
    id: './',
    name: 'Veldra Forge',
    short_name: 'Veldra Forge',
    description: 'Edits the tables of a Veldra Saga image, on this computer',
    start_url: './',
    scope: './',
    display: 'standalone',
    background_color: '#ffffff',
    theme_color: themeColor,
    icons: [
      { src: 'icon-192.png', sizes: '192x192', type: 'image/png', purpose: 'any' },
      { src: 'icon-512.png', sizes: '512x512', type: 'image/png', purpose: 'any' },
      { src: 'icon.svg', sizes: 'any', type: 'image/svg+xml', purpose: 'any' },
    ],
  };
}

// Writes the icons and the manifest, then the worker for `pageFiles` (names
// in `site`) and those; the worker's version: the first 16 hex digits of a
// SHA-256 over every file's name and bytes.
export async function writeOfflineFiles(site, pageFiles) {
  const made = {
    'icon.svg': iconSvg(),
    'icon-192.png': iconPng(192),
    'icon-512.png': iconPng(512),
    'manifest.webmanifest': `${JSON.stringify(manifest(), null, 2)}\n`,
  };
  for (const [name, bytes] of Object.entries(made)) writeFileSync(join(site, name), bytes);
  const files = [...pageFiles, ...Object.keys(made)].sort();
  const hash = createHash('sha256');
  for (const name of files) hash.update(`${name}\0`).update(readFileSync(join(site, name)));
  const version = hash.digest('hex').slice(0, 16);
  await build({
    entryPoints: [join(web, 'src/service_worker.js')],
    outfile: join(site, workerFile),
    bundle: false,
    minify: true,
    target: 'es2022',
    define: { __PAGE_FILES__: JSON.stringify(files), __PAGE_VERSION__: JSON.stringify(version) },
    logLevel: 'warning',
  });
  return { files, version };
}
