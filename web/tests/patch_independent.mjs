// A check of the tool's BPS patches by a program written elsewhere: the npm
// package `bps` applies a patch that veldra-cli made from two images, its list
// of changes in the metadata block, and must give the modified image byte for
// byte. CTest's patch_independent runs it:
//   node web/tests/patch_independent.mjs VELDRA_CLI SAMPLE_MAKER
// Skipped (exit 77) where the package is not installed (web/forge_web.sh deps).
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const [cli, sample] = process.argv.slice(2);
if (!cli || !sample) {
  console.error('usage: node web/tests/patch_independent.mjs VELDRA_CLI SAMPLE_MAKER');
  process.exit(2);
}
let bps;
try {
  bps = await import('bps');
} catch {
  console.log('the npm package bps is not installed: web/forge_web.sh deps installs it');
  process.exit(77);
}

function fail(message) {
  console.error(`patch_independent: ${message}`);
  process.exitCode = 1;
}

function run(program, args) {
  const done = spawnSync(program, args, { encoding: 'utf8' });
  if (done.status !== 0) throw new Error(`${program} ${args.join(' ')} exited ${done.status}: ${done.stderr}`);
  return done.stdout;
}

// A plain copy: a Buffer from readFileSync may share a pooled ArrayBuffer,
// and the package reads the buffer under its view.
const bytesOf = (path) => new Uint8Array(readFileSync(path));

const dir = mkdtempSync(join(tmpdir(), 'veldra-patch-'));
try {
  const original = join(dir, 'original.sfc');
  const modified = join(dir, 'modified.sfc');
  const patch = join(dir, 'hack.bps');
  run(sample, [original]);
  writeFileSync(modified, readFileSync(original));
  // fields through the tool, and bytes outside every table: a literal run and
  // a long repeat of one byte (which the patch writes as a copy of itself)
  run(cli, ['set', modified, 'weapons', '4', 'attack=120']);
  run(cli, ['set', modified, 'enemy-stats', '9', 'hp+=50']);
  const edited = bytesOf(modified);
  edited.set([1, 2, 3, 4, 5], 0x200);
  edited.fill(0x5a, 0x300, 0x340);
  writeFileSync(modified, edited);
  run(cli, ['patch', 'create', original, modified, '--output', patch]);

  const info = JSON.parse(run(cli, ['patch', 'info', patch, '--json']));
  if (info.metadata !== 'changes' || info.changes.fields.length !== 2 || info.changes.outside.length !== 2)
    fail(`the patch does not carry the changes expected: ${JSON.stringify(info.changes)}`);

  const { instructions } = bps.parse(bytesOf(patch));
  const actions = new Set(instructions.actions.map((a) => a.type));
  if (!actions.has(bps.ActionType.TargetCopy)) fail('the patch has no target copy: the repeat was not exercised');
  const target = bps.apply(instructions, bytesOf(original));
  const expected = bytesOf(modified);
  if (target.length !== expected.length) {
    fail(`the result has ${target.length} bytes, the modified image ${expected.length}`);
  } else {
    const at = target.findIndex((byte, i) => byte !== expected[i]);
    if (at >= 0) fail(`the result differs from the modified image at 0x${at.toString(16)}`);
  }

  // and it checks what it is given: a patch for another image is refused
  const other = bytesOf(original);
  other[0x200] ^= 0xff;
  let refused = false;
  try {
    bps.apply(instructions, other);
  } catch {
    refused = true;
  }
  if (!refused) fail('the package applied the patch to another image');
  if (!process.exitCode) console.log('bps 2.0.1 applies the patch veldra-cli made: the result is the modified image');
} finally {
  rmSync(dir, { recursive: true, force: true });
}
