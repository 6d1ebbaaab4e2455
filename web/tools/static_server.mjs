// A static file server for the built page, on the loopback address only: for
// trying the page (./forge web) and for its tests.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, sep } from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
};

// The server keeps every request it answered (method, path, status and the
// bytes of its body) in `requests`, for the tests to see what reached it.
export function startServer(root, port = 0) {
  const base = normalize(root) + sep;
  const requests = [];
  const server = createServer(async (request, response) => {
    const seen = { method: request.method, path: request.url, status: 0, bodyBytes: 0 };
    requests.push(seen);
    request.on('data', (part) => (seen.bodyBytes += part.length));
    response.on('finish', () => (seen.status = response.statusCode));
    const path = decodeURIComponent(new URL(request.url ?? '/', 'http://localhost').pathname);
    const file = normalize(join(base, path.endsWith('/') ? path + 'index.html' : path));
    if (!file.startsWith(base) || request.method !== 'GET') {
      response.writeHead(404).end();
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, { 'Content-Type': types[extname(file)] ?? 'application/octet-stream', 'Cache-Control': 'no-cache' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      const { port: bound } = server.address();
      resolve({
        url: `http://127.0.0.1:${bound}/`,
        requests,
        // the browser's open connections too: a page that stays open keeps them alive
        close: () => new Promise((done) => {
          server.close(done);
          server.closeAllConnections();
        }),
      });
    });
  });
}
