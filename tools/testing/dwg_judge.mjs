// Reads a DWG file with LibreDWG's WebAssembly build and prints what it
// found as one line of JSON: the error bits LibreDWG gave (critical from
// 128 on), the entities by kind (model and paper space and the blocks),
// the layer names, the texts of TEXT and MTEXT (UTF-8), the file of each
// image's definition, and (JSON only) each viewport's and 3DSOLID's fields.
//
//   node tools/testing/dwg_judge.mjs [--lines] FILE.dwg
//
// --lines prints the same as sorted lines ("error N", "critical 0|1",
// "E KIND COUNT", "L LAYER", "T TEXT", "I FILE"), for tests to compare as
// text.
//
// The package is looked for in TEKUMA_JUDGES (the folder that
// scripts/setup.sh installs into: $HOME/.cache/tekuma-judges); exit code 2
// when it is not there, 1 when the file cannot be read at all.
import { readFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const judges = process.env.TEKUMA_JUDGES || join(process.env.HOME || '', '.cache', 'tekuma-judges');
const base = join(judges, 'node_modules', '@mlightcad', 'libredwg-web');
if (!existsSync(join(base, 'dist', 'libredwg-web.js'))) {
  console.error(`no @mlightcad/libredwg-web in ${judges} (run scripts/setup.sh)`);
  process.exit(2);
}
const args = process.argv.slice(2);
const lines = args[0] === '--lines';
const file = lines ? args[1] : args[0];
if (!file) {
  console.error('usage: node dwg_judge.mjs FILE.dwg');
  process.exit(2);
}

const { LibreDwg } = await import(pathToFileURL(join(base, 'dist', 'libredwg-web.js')).href);
const lib = await LibreDwg.create(join(base, 'wasm') + '/');
const wasm = lib.wasmInstance;
const bytes = readFileSync(file);
wasm.FS.writeFile('judged.dwg', new Uint8Array(bytes));
const result = wasm.dwg_read_file('judged.dwg');
wasm.FS.unlink('judged.dwg');
const out = { error: result.error, critical: result.error >= 128, entities: {}, layers: [], texts: [], images: [],
  viewports: [], solids: [] };
if (result.data && !(result.error >= 128)) {
  let db;
  try {
    db = lib.convert(result.data);
  } catch (e) {
    out.convert = String(e && e.message ? e.message : e);
  }
  if (db) {
    const take = (list) => {
      for (const e of list || []) {
        out.entities[e.type] = (out.entities[e.type] || 0) + 1;
        if ((e.type === 'TEXT' || e.type === 'MTEXT') && typeof e.text === 'string') out.texts.push(e.text);
        if (e.type === 'VIEWPORT') out.viewports.push(e);  // whole, in the JSON form only
        if (e.type === '3DSOLID') out.solids.push(e);
        if (e.type === 'IMAGE') {
          const def = ((db.objects && db.objects.IMAGEDEF) || []).find((d) => d.handle === e.imageDefHandle);
          out.images.push(def ? String(def.fileName) : '(no definition)');
        }
      }
    };
    take(db.entities);
    // Block definitions other than the spaces (whose entities the list has).
    for (const b of (db.tables.BLOCK_RECORD && db.tables.BLOCK_RECORD.entries) || []) {
      const n = String(b.name || '').toUpperCase();
      if (n === '*MODEL_SPACE' || n === '*PAPER_SPACE') continue;
      take(b.entities);
    }
    out.layers = ((db.tables.LAYER && db.tables.LAYER.entries) || []).map((l) => l.name);
  }
}
if (lines) {
  const l = [`error ${out.error}`, `critical ${out.critical ? 1 : 0}`];
  if (out.convert) l.push(`convert ${out.convert}`);
  for (const k of Object.keys(out.entities).sort()) l.push(`E ${k} ${out.entities[k]}`);
  for (const n of [...new Set(out.layers)].sort()) l.push(`L ${n}`);
  for (const t of [...out.texts].sort()) l.push(`T ${t}`);
  for (const i of [...out.images].sort()) l.push(`I ${i}`);
  console.log(l.join('\n'));
} else {
  console.log(JSON.stringify(out, (k, v) => (typeof v === 'bigint' ? v.toString() : v)));
}
process.exit(0);
