// Reads a DWG file with libdxfrw's WebAssembly build (the second DWG judge,
// R14 and later) and prints what it found as sorted lines: "read 1|0",
// "E KIND COUNT" for the entities it hands over (model space), "L LAYER".
//
//   node tools/testing/dwg_judge_dxfrw.mjs FILE.dwg
//
// The package is looked for in TEKUMA_JUDGES (the folder that
// scripts/setup.sh installs into: $HOME/.cache/tekuma-judges); exit code 2
// when it is not there.
import { readFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const judges = process.env.TEKUMA_JUDGES || join(process.env.HOME || '', '.cache', 'tekuma-judges');
const base = join(judges, 'node_modules', '@mlightcad', 'libdxfrw-web', 'dist');
if (!existsSync(join(base, 'libdxfrw.js'))) {
  console.error(`no @mlightcad/libdxfrw-web in ${judges} (run scripts/setup.sh)`);
  process.exit(2);
}
const file = process.argv[2];
if (!file) {
  console.error('usage: node dwg_judge_dxfrw.mjs FILE.dwg');
  process.exit(2);
}
const mod = await import(pathToFileURL(join(base, 'libdxfrw.js')).href);
const lib = await mod.default({ locateFile: (p) => join(base, p) });
const bytes = readFileSync(file);
const database = new lib.DRW_Database();
const handler = new lib.DRW_FileHandler();
handler.database = database;
const dwg = new lib.DRW_DwgR(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length));
// libdxfrw prints its progress on the console: kept out of the lines.
const log = console.log;
console.log = () => {};
const ok = dwg.read(handler, false);
console.log = log;
const kinds = {};
const entities = database.mBlock ? database.mBlock.entities : null;
for (let i = 0, n = entities ? entities.size() : 0; i < n; ++i) {
  const k = String(entities.get(i).eType.constructor.name).replace(/^DRW_ETYPE_/, '');
  kinds[k] = (kinds[k] || 0) + 1;
}
const lines = [`read ${ok ? 1 : 0}`];
for (const k of Object.keys(kinds).sort()) lines.push(`E ${k} ${kinds[k]}`);
const layers = database.layers;
const names = [];
for (let i = 0, n = layers ? layers.size() : 0; i < n; ++i) names.push(String(layers.get(i).name));
for (const n of [...new Set(names)].sort()) lines.push(`L ${n}`);
console.log(lines.join('\n'));
dwg.delete();
handler.delete();
database.delete();
process.exit(0);
