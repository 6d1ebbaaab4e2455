// The page's icon, drawn here from a few shapes: a rounded square, a V of two
// strokes and an ember in it. The same shapes make the SVG (the favicon) and
// the PNGs an installed page needs (192 and 512 pixels).
import { deflateSync } from 'node:zlib';

const colors = { ground: [0x23, 0x39, 0x5b], stroke: [0xf4, 0xf1, 0xea], ember: [0xf2, 0x8c, 0x28] };
// in a square of side 1
const corner = 0.18;
const strokeWidth = 0.13;
const arms = [[[0.27, 0.28], [0.5, 0.76]], [[0.73, 0.28], [0.5, 0.76]]];
const ember = { x: 0.5, y: 0.33, r: 0.075 };

const hex = (rgb) => `#${rgb.map((c) => c.toString(16).padStart(2, '0')).join('')}`;

export function iconSvg() {
  const line = ([[x1, y1], [x2, y2]]) => `<line x1="${x1 * 64}" y1="${y1 * 64}" x2="${x2 * 64}" y2="${y2 * 64}"/>`;
  return (
    '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64">' +
    `<rect width="64" height="64" rx="${corner * 64}" fill="${hex(colors.ground)}"/>` +
    `<g stroke="${hex(colors.stroke)}" stroke-width="${strokeWidth * 64}" stroke-linecap="round">${arms.map(line).join('')}</g>` +
    `<circle cx="${ember.x * 64}" cy="${ember.y * 64}" r="${ember.r * 64}" fill="${hex(colors.ember)}"/>` +
    '</svg>\n'
  );
}

// signed distances (negative inside), in units of the square
function roundedSquare(x, y) {
  const qx = Math.abs(x - 0.5) - 0.5 + corner;
  const qy = Math.abs(y - 0.5) - 0.5 + corner;
  return Math.hypot(Math.max(qx, 0), Math.max(qy, 0)) + Math.min(Math.max(qx, qy), 0) - corner;
}
function segment(x, y, [[ax, ay], [bx, by]]) {
  const [px, py, dx, dy] = [x - ax, y - ay, bx - ax, by - ay];
  const t = Math.max(0, Math.min(1, (px * dx + py * dy) / (dx * dx + dy * dy)));
  return Math.hypot(px - t * dx, py - t * dy) - strokeWidth / 2;
}

// The colour of one point, painted back to front; null outside the square.
function paint(x, y) {
  if (roundedSquare(x, y) > 0) return null;
  if (Math.hypot(x - ember.x, y - ember.y) <= ember.r) return colors.ember;
  if (arms.some((arm) => segment(x, y, arm) <= 0)) return colors.stroke;
  return colors.ground;
}

// RGBA pixels of the icon at `size`, each the mean of 4x4 samples.
function pixels(size) {
  const rgba = new Uint8Array(size * size * 4);
  const n = 4;
  for (let py = 0; py < size; py++) {
    for (let px = 0; px < size; px++) {
      const sum = [0, 0, 0, 0];
      for (let sy = 0; sy < n; sy++) {
        for (let sx = 0; sx < n; sx++) {
          const color = paint((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size);
          if (!color) continue;
          for (let c = 0; c < 3; c++) sum[c] += color[c];
          sum[3] += 1;
        }
      }
      const at = (py * size + px) * 4;
      // colour averaged over the covered samples, coverage as alpha
      for (let c = 0; c < 3; c++) rgba[at + c] = sum[3] ? Math.round(sum[c] / sum[3]) : 0;
      rgba[at + 3] = Math.round((sum[3] / (n * n)) * 255);
    }
  }
  return rgba;
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'latin1');
  Buffer.from(data).copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}

// The icon as a PNG of size x size pixels (8-bit RGBA, no filter).
export function iconPng(size) {
  const rgba = pixels(size);
  const rows = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; y++) Buffer.from(rgba.buffer, y * size * 4, size * 4).copy(rows, y * (size * 4 + 1) + 1);
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 6, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(rows, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

export const themeColor = hex(colors.ground);
