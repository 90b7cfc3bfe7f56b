// Reading R12 drawings through the exchange library's C interface.
//  - A drawing of about 240,000 entities (LINEs, Japanese TEXTs in
//    Shift-JIS, POLYLINEs with their vertices, INSERTs of 50 blocks) on 40
//    layers, as ASCII DXF (about 20 MB), binary DXF and R12 DWG: opening
//    plus the whole walk (every entity copied out, the blocks and theirs)
//    as a whole fresh process, against the engine (libkadrix40.so) opening
//    and walking the same file (speed ratio at least 0.8), against
//    ezdxf.readfile for the DXF files and LibreDWG (its WebAssembly build
//    under node) for the DWG (at least 100 times as fast); each pair in
//    turns, the median of the pair ratios, pinned to one processor and to
//    two. The DWG measured is the fixture writer's file, which LibreDWG
//    reads without an error. LibreDWG's reading of an R12 DWG grows faster
//    than its entities (a tenth of the drawing in 8 s, the whole in 14
//    minutes, on one core), so it is compared on the tenth, the fixture
//    writer's file of every tenth entity, the same file for both sides
//    (--libredwg-whole also runs it once on the whole file). Then warm in this process: the
//    walk beside a bare pass over the ASCII file (lines split, numbers
//    converted, nothing kept), a digest of the records compared with the
//    one an earlier build kept, and the library's save of the DWG read
//    back to the same records.
//  - Growth: drawings of 5,000 layers, 2,000 blocks and 100,000 INSERTs and
//    of twice as many, each opened and walked and each layer and block found
//    by name; the time ratio of the larger
//    to the smaller stays near 2 when nothing is quadratic.
//  - The library pinned to two processors against one, in turns: a second
//    processor must not slow it.
//
// Run by hand, pinned: taskset -c 9,10 build/release/bin/bench_kadwix_r12
// [--no-peers | --libredwg-whole] (--phases FILE and --resave FOLDER FILE... for profiling and
// for comparing two builds' saves; --digest FILE for the records' digest
// against the one kept beside FILE) (the files are made once, in the build tree, by the fixture
// writer and python3-ezdxf, which takes a few minutes).
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/planproject.h"
#include "bench/benchutil.h"
#include "bench/kadwixwalk.h"
#include "exchange/interface/cdb.h"
#include "exchange/interface/cdbwrite.h"
#include "exchange/r12/r12drawing.h"
#include "platform/kernel/cpus.h"
#include "platform/kernel/paths.h"

namespace {

using benchplan::Seconds;

// The drawing: LINEs, TEXTs in Japanese (Shift-JIS in the files), POLYLINEs
// of five vertices and INSERTs of 50 blocks on 40 layers, about 20 MB as
// ASCII DXF. The fixture writer beside the engine's tests writes it as R12
// DWG and, through ezdxf, as ASCII DXF; ezdxf makes the binary twin.
const char kMake[] =
    "import json, subprocess, sys, ezdxf\n"
    "L = lambda i: 'L%d' % (i % 40)\n"
    "e = []\n"
    "for i in range(130000):\n"
    "  x, y = i % 1000 * 1.25, i // 1000 * 2.5\n"
    "  e.append({'type': 'LINE', 'layer': L(i), 'start': [x, y], 'end': [x + 3.75, y + 1.5]})\n"
    "for i in range(30000): e.append({'type': 'TEXT', 'layer': L(i), 'text': '\\u58c1%d \\u5bf8\\u6cd5' % i,\n"
    "  'insert': [i % 300 * 4.5, i // 300 * 3.0], 'height': 2.5, 'rotation': (i % 4) * 0.5})\n"
    "for i in range(12000):\n"
    "  x, y = i % 200 * 10.0, i // 200 * 10.0\n"
    "  e.append({'type': 'POLYLINE', 'layer': L(i), 'vertices': [[x, y], [x + 5.5, y], [x + 5.5, y + 4.25],\n"
    "    [x, y + 4.25], [x + 1.125, y + 2.0]]})\n"
    "for i in range(15000): e.append({'type': 'INSERT', 'layer': L(i), 'block': 'B%d' % (i % 50),\n"
    "  'insert': [i % 150 * 8.0, i // 150 * 8.0]})\n"
    "b = [{'name': 'B%d' % k, 'entities': [{'type': 'LINE', 'layer': '0', 'start': [0, 0], 'end': [5, 0]},\n"
    "  {'type': 'TEXT', 'layer': '0', 'text': '\\u90e8\\u54c1%d' % k, 'insert': [0, 1], 'height': 1.0}]}\n"
    "  for k in range(50)]\n"
    "d = {'version': 'AC1009', 'layers': [{'name': 'L%d' % i, 'color': 1 + i % 7} for i in range(40)],\n"
    "  'entities': e, 'blocks': b}\n"
    "json.dump(d, open(sys.argv[1] + '.json', 'w'))\n"
    "subprocess.check_call([sys.executable, '" TEKUMA_SOURCE_DIR
    "/engine/dwg/tests/data/make_dwg.py',\n"
    "  sys.argv[1] + '.json', sys.argv[1] + '.dwg', sys.argv[1] + '.dxf'])\n"
    "ezdxf.readfile(sys.argv[1] + '.dxf').saveas(sys.argv[1] + '.bin.dxf', fmt='bin')\n";

// A tenth of the drawing (every tenth entity of each kind, the same
// layers and blocks) by the same fixture writer, for LibreDWG.
const char kTenth[] =
    "import json, subprocess, sys\n"
    "d = json.load(open(sys.argv[1] + '.json'))\n"
    "seen, kept = {}, []\n"
    "for e in d['entities']:\n"
    "  seen[e['type']] = seen.get(e['type'], 0) + 1\n"
    "  if seen[e['type']] % 10 == 0: kept.append(e)\n"
    "d['entities'] = kept\n"
    "json.dump(d, open(sys.argv[2] + '.json', 'w'))\n"
    "subprocess.check_call([sys.executable, '" TEKUMA_SOURCE_DIR
    "/engine/dwg/tests/data/make_dwg.py',\n"
    "  sys.argv[2] + '.json', sys.argv[2] + '.dwg'])\n";

using benchutil::Exists;

long long FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// Opening and the whole walk; the number of entities handed out, and their
// digest when asked for (outside the timed runs).
long Walk(const std::string& path, kadwixbench::Digest* digest = nullptr) {
  const short h = CDBStartFileReading(winpath::ToWindows(path).c_str(), nullptr);
  if (h < 0) {
    std::printf("%s: error %d\n", path.c_str(), CDBGetReadErrorNumber(h));
    return -1;
  }
  long n = 0;
  CDB_ENTITY e;
  auto entities = [&](short block) {
    for (int32_t id = CDBFirstEntity(h, block); id >= 0; id = CDBNextEntity(h)) {
      if (CDBGetCurrentEntity(h, &e) >= 0) {
        ++n;
        if (digest) digest->Entity(e);
        KDW_FreeEntityCopy(&e);
      }
    }
  };
  CDB_HEADER_type header;
  CDBGetAllVariables(h, &header);
  CDB_LAYER_TBL_type layer;
  for (short i = 0, c = CDBLayerTableCount(h); i < c; ++i) CDBLayerTableGet(h, i, &layer);
  entities(-1);
  CDB_STARTBLOCK_ENTITY_type b;
  short k = 0;
  for (short r = CDBGetFirstBlock(h, &b); r >= 0; r = CDBGetNextBlock(h, &b), ++k) {
    if (digest) {
      digest->Add(&k, sizeof k);
      if (b.name) digest->Add(b.name, std::strlen(b.name) + 1);
    }
    delete[] b.name;
    delete[] b.name2;
    delete[] b.xref_path;
    entities(k);
  }
  CDBEndOperation(h);
  return n;
}

// A bare pass over an ASCII DXF, the least a reader of it does, as a
// yardstick: the bytes through a 64 KiB buffer, every line
// found and every coordinate, real and angle value (codes 10 to 59)
// converted by std::from_chars; no records are made.
double SplitAndConvert(const std::string& path, long* groups) {
  std::vector<char> buf(1 << 16);
  double sum = 0;
  *groups = 0;
  const double s = Seconds([&] {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return;
    size_t kept = 0;  // an unfinished group carried to the front
    for (size_t got; (got = std::fread(buf.data() + kept, 1, buf.size() - kept, f)) > 0;) {
      const char* p = buf.data();
      const char* end = p + kept + got;
      for (;;) {
        const char* codeEnd = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        if (!codeEnd) break;
        const char* valueEnd = static_cast<const char*>(std::memchr(codeEnd + 1, '\n', size_t(end - codeEnd - 1)));
        if (!valueEnd) break;
        int code = 0;
        for (const char* q = p; q < codeEnd; ++q)
          if (*q >= '0' && *q <= '9') code = code * 10 + (*q - '0');
        if (code >= 10 && code < 60) {
          double v = 0;
          std::from_chars(codeEnd + 1, valueEnd, v);
          sum += v;
        }
        ++*groups;
        p = valueEnd + 1;
      }
      kept = size_t(end - p);
      std::memmove(buf.data(), p, kept);
      if (kept == buf.size()) break;  // a group longer than the buffer: not a file of this bench
    }
    std::fclose(f);
  });
  if (sum == 0.5) std::printf(" ");  // keeps the conversions
  return s;
}

// A drawing of `layers` layers, `blocks` blocks of one line each and
// `inserts` INSERTs naming them in turn, each on the layer of its number.
void Grown(const std::string& path, int layers, int blocks, int inserts) {
  std::string s =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n"
      "0\nTABLE\n2\nLAYER\n70\n" +
      std::to_string(layers) + "\n";
  for (int i = 0; i < layers; ++i) s += "0\nLAYER\n2\nLAYER" + std::to_string(i) + "\n70\n0\n62\n7\n6\nCONTINUOUS\n";
  s += "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n";
  for (int i = 0; i < blocks; ++i)
    s += "0\nBLOCK\n8\n0\n2\nBLOCK" + std::to_string(i) + "\n70\n0\n10\n0\n20\n0\n30\n0\n0\nLINE\n8\nLAYER" +
         std::to_string(i % layers) + "\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDBLK\n8\n0\n";
  s += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < inserts; ++i)
    s += "0\nINSERT\n8\nLAYER" + std::to_string(i % layers) + "\n2\nBLOCK" + std::to_string(i % blocks) + "\n10\n" +
         std::to_string(i) + "\n20\n0\n";
  s += "0\nENDSEC\n0\nEOF\n";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(s.data(), 1, s.size(), f);
    std::fclose(f);
  }
}

// The digest against the one kept beside the files (the first run keeps
// it): whether this build reads the very records an earlier one read.
const char* CompareDigest(const std::string& path, uint64_t h) {
  unsigned long long kept = 0;
  if (FILE* f = std::fopen(path.c_str(), "r")) {
    const int got = std::fscanf(f, "%llx", &kept);
    std::fclose(f);
    if (got == 1) return kept == h ? "the same records as the kept digest" : "RECORDS DIFFER from the kept digest";
  }
  if (FILE* f = std::fopen(path.c_str(), "w")) {
    std::fprintf(f, "%016llx\n", static_cast<unsigned long long>(h));
    std::fclose(f);
  }
  return "kept as the digest later runs compare with";
}

// The library's own save of a DWG as `to` (made once): a file other
// programs read, with the records the source gives.
bool SavedByLibrary(const std::string& from, const std::string& to) {
  if (Exists(to)) return true;
  const short h = CDBStartFileReading(winpath::ToWindows(from).c_str(), nullptr);
  if (h < 0) return false;
  const short r = CDBSaveAsDWG(h, winpath::ToWindows(to).c_str());
  CDBEndOperation(h);
  return r == 0;
}

const char kJudge[] = "node " TEKUMA_SOURCE_DIR "/tools/testing/dwg_judge.mjs";

// LibreDWG's error word for a file ("error N" of the judge), -1 when the
// judge does not answer.
int LibreDwgError(const std::string& judges, const std::string& path) {
  std::string out;
  if (FILE* p = popen((judges + kJudge + " --lines '" + path + "' 2>/dev/null").c_str(), "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, p)) out += line;
    pclose(p);
  }
  int error = -1;
  return std::sscanf(out.c_str(), "error %d", &error) == 1 ? error : -1;
}

}  // namespace

// One fresh process's opening, walk and end timed apart (for profiling:
// `bench_kadwix_r12 --phases FILE`).
int Phases(const std::string& path) {
  short h = -1;
  const double open = Seconds([&] { h = CDBStartFileReading(winpath::ToWindows(path).c_str(), nullptr); });
  if (h < 0) return 1;
  long n = 0;
  CDB_ENTITY e;
  const double walk = Seconds([&] {
    for (int32_t id = CDBFirstEntity(h, -1); id >= 0; id = CDBNextEntity(h))
      if (CDBGetCurrentEntity(h, &e) >= 0) ++n, KDW_FreeEntityCopy(&e);
  });
  const double end = Seconds([&] { CDBEndOperation(h); });
  std::printf("open %.1f ms   walk %.1f ms (%ld entities)   end %.1f ms\n", open * 1e3, walk * 1e3, n, end * 1e3);
  return 0;
}

// Each file read and saved as text DXF, binary DXF and DWG into a folder
// (`bench_kadwix_r12 --resave FOLDER FILE...`): two builds' saves of the
// same drawings compared byte for byte.
int Resave(int argc, char** argv) {
  int failed = 0;
  for (int i = 3; i < argc; ++i) {
    const std::string in = argv[i];
    const std::string base = std::string(argv[2]) + "/" + in.substr(in.rfind('/') + 1);
    for (int form = 0; form < 3; ++form) {
      const short h = CDBStartFileReading(winpath::ToWindows(in).c_str(), nullptr);
      if (h < 0) break;  // a file the library refuses has nothing to save
      const std::string out = base + (form == 0 ? ".a.dxf" : form == 1 ? ".b.dxf" : ".dwg");
      const short r = form == 2 ? CDBSaveAsDWG(h, winpath::ToWindows(out).c_str())
                                : CDBSaveAsDXF(h, winpath::ToWindows(out).c_str(), form);
      if (r != 0) std::printf("%s: not saved (%d)\n", out.c_str(), r), failed = 1;
      CDBEndOperation(h);
    }
  }
  return failed;
}

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "--phases") == 0) return Phases(argv[2]);
  if (argc > 2 && std::strcmp(argv[1], "--resave") == 0) return Resave(argc, argv);
  if (argc > 2 && std::strcmp(argv[1], "--digest") == 0) {
    kadwixbench::Digest digest;
    const long n = Walk(argv[2], &digest);
    std::printf("%ld entities, records digest %016llx: %s\n", n, static_cast<unsigned long long>(digest.h),
                CompareDigest(std::string(argv[2]) + ".digest", digest.h));
    return n < 0 ? 1 : 0;
  }
  if (argc > 2 && std::strcmp(argv[1], "--walk") == 0) {
    const long n = kadwixbench::Walk(argv[2]);
    std::printf("%ld\n", n);
    return n < 0 ? 1 : 0;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure seen as it is measured
  const bool withPeers = !(argc > 1 && std::strcmp(argv[1], "--no-peers") == 0);
  const bool libreDwgWhole = argc > 1 && std::strcmp(argv[1], "--libredwg-whole") == 0;
  const std::string self = argv[0];
  const std::string base = std::string(TEKUMA_BENCH_DIR) + "/kadwix_bench_r12_mixed";
  if (!benchutil::MakeDxfPairWithEzdxf(base, kMake) || !Exists(base + ".dwg")) return 1;
  // The DWG measured: the fixture writer's file; its tenth for LibreDWG;
  // the library's save of the file, whose records the warm pass compares.
  const std::string fixtureDwg = base + ".dwg", savedDwg = base + ".saved.dwg";
  const std::string tenth = base + "_tenth", tenthDwg = tenth + ".dwg";
  if (!SavedByLibrary(fixtureDwg, savedDwg)) return std::printf("%s: not saved as DWG\n", savedDwg.c_str()), 1;
  if (!Exists(tenthDwg)) {
    if (FILE* f = std::fopen((tenth + ".py").c_str(), "w")) std::fputs(kTenth, f), std::fclose(f);
    if (std::system(("/usr/bin/python3 '" + tenth + ".py' '" + base + "' '" + tenth + "'").c_str()) != 0)
      return std::printf("%s: not made\n", tenthDwg.c_str()), 1;
  }
  std::printf("processors (affinity): %d   threads: 1 (the reader runs on the caller's thread)\n",
              kernel::ProcessorCount());
  std::printf("whole fresh processes (the files in the page cache), in turns, median of the pair ratios\n");
  const char* home = std::getenv("HOME");
  const std::string judges = std::string("TEKUMA_JUDGES='") + (home ? home : "") + "/.cache/tekuma-judges' ";
  if (withPeers) {
    // The whole drawing is judged only when asked: it takes minutes.
    const int error = LibreDwgError(judges, tenthDwg);
    std::printf("LibreDWG's error word: the tenth %d%s", error, error >= 128 ? " (critical: it reads none of it)" : "");
    if (libreDwgWhole) std::printf(", the whole drawing %d", LibreDwgError(judges, fixtureDwg));
    std::printf("\n");
  }
  for (int cpus : {1, 2}) {
    const std::string list = kadwixbench::FirstProcessors(cpus);
    if (list.empty()) {
      std::printf("\n%d processors: not measured, this run may use fewer\n", cpus);
      continue;
    }
    const std::string pin = "taskset -c " + list + " ";
    std::printf("\npinned to %s\n", list.c_str());
    for (const char* form : {".dxf", ".bin.dxf", ".dwg"}) {
      const std::string path = base + form;
      const bool dwg = std::strcmp(form, ".dwg") == 0;
      const std::string ours = pin + "'" + self + "' --walk '" + path + "'";
      std::printf("  %s (%lld bytes)\n", path.c_str(), FileSize(path));
#ifdef TEKUMA_ENGINE_WALKER
      const kadwixbench::Turns engine =
          kadwixbench::InTurns(ours, pin + "'" TEKUMA_ENGINE_WALKER "' --walk '" + path + "'", 7);
      std::printf("    library %7.3f s   engine %7.3f s   speed ratio %5.2f (at least 0.8: %s)\n", engine.ours,
                  engine.theirs, engine.ratio, benchutil::Verdict(engine.ratio >= 0.8));
#endif
      if (!withPeers) continue;
      if (dwg) {
        // LibreDWG on the tenth, both sides reading that same file; on the
        // whole file once when asked (it takes minutes).
        std::printf("  %s (%lld bytes, a tenth of the drawing)\n", tenthDwg.c_str(), FileSize(tenthDwg));
        const kadwixbench::Turns t = kadwixbench::InTurns(pin + "'" + self + "' --walk '" + tenthDwg + "'",
                                                          judges + pin + kJudge + " '" + tenthDwg + "'", 3);
        std::printf("    library %7.3f s   LibreDWG (node) %7.3f s   ratio %7.1f (at least 100: %s)\n", t.ours,
                    t.theirs, t.ratio, benchutil::Verdict(t.ratio >= 100));
        if (libreDwgWhole) {
          const double mine = benchutil::Process(ours),
                       theirs = benchutil::Process(judges + pin + kJudge + " '" + path + "'");
          std::printf("    whole drawing, once: library %7.3f s   LibreDWG (node) %7.3f s   ratio %7.1f\n", mine,
                      theirs, mine > 0 ? theirs / mine : 0.0);
        }
        continue;
      }
      const std::string peer =
          pin + "/usr/bin/python3 -c 'import sys, ezdxf; ezdxf.readfile(sys.argv[1])' '" + path + "'";
      const kadwixbench::Turns t = kadwixbench::InTurns(ours, peer, 3);
      std::printf("    library %7.3f s   %-15s %7.3f s   ratio %7.1f (at least 100: %s)\n", t.ours, "ezdxf.readfile",
                  t.theirs, t.ratio, benchutil::Verdict(t.ratio >= 100));
    }
  }
  // The library against itself: pinned to two processors and to one, in
  // turns, so that a second processor is seen never to slow the reading.
  const std::string one = kadwixbench::FirstProcessors(1), two = kadwixbench::FirstProcessors(2);
  if (!two.empty()) {
    std::printf("\nthe library pinned to %s against %s, whole fresh processes in turns (9)\n", two.c_str(),
                one.c_str());
    for (const char* form : {".dxf", ".bin.dxf", ".dwg"}) {
      const std::string walk = "'" + self + "' --walk '" + base + form + "'";
      const kadwixbench::Turns t =
          kadwixbench::InTurns("taskset -c " + two + " " + walk, "taskset -c " + one + " " + walk, 9);
      std::printf("  %-9s two %7.3f s   one %7.3f s   speed ratio %5.2f (at least 1: %s)\n", form, t.ours, t.theirs,
                  t.ratio, benchutil::Verdict(t.ratio >= 1));
    }
  }
  // Warm, in this process: the best of five walks beside the bare pass over
  // the ASCII file, and the digest of the records read.
  std::printf("\nwarm, in this process (best of five)\n");
  for (const char* form : {".dxf", ".bin.dxf", ".dwg"}) {
    const std::string path = base + form;
    long n = 0, groups = 0;
    double walk = 1e9, split = 1e9;
    for (int run = 0; run < 5; ++run) {
      walk = std::min(walk, Seconds([&] { n = Walk(path); }));
      if (std::strcmp(form, ".dxf") == 0) split = std::min(split, SplitAndConvert(path, &groups));
    }
    std::printf("  %-9s open and whole walk %7.3f s (%ld entities)", form, walk, n);
    if (groups) std::printf("   bare pass %7.3f s (%ld groups), bare / library %5.2f", split, groups, split / walk);
    kadwixbench::Digest digest;
    Walk(path, &digest);
    std::printf("\n    records digest %016llx: %s\n", static_cast<unsigned long long>(digest.h),
                CompareDigest(path + ".digest", digest.h));
    if (path == fixtureDwg) {
      kadwixbench::Digest saved;
      Walk(savedDwg, &saved);
      std::printf("    the library's save of it: %s; %s\n", saved.h == digest.h ? "the same records" : "RECORDS DIFFER",
                  CompareDigest(savedDwg + ".digest", saved.h));
    }
  }
  const std::string small = base + "_grow1.dxf", large = base + "_grow2.dxf";
  Grown(small, 5000, 2000, 100000);
  Grown(large, 10000, 4000, 200000);
  long ns = 0, nl = 0;
  // The walk, then every layer and block found by name through the C
  // interface (the name index, not a pass over the table).
  auto grownWalk = [](const std::string& path, int layers, int blocks) {
    long n = Walk(path);
    const short h = CDBStartFileReading(winpath::ToWindows(path).c_str(), nullptr);
    char name[32];
    for (int i = 0; i < layers; ++i) {
      std::snprintf(name, sizeof name, "LAYER%d", i);
      if (CDBLayerTableFind(h, name) < 0) n = -1;
    }
    for (int i = 0; i < blocks; ++i) {
      std::snprintf(name, sizeof name, "BLOCK%d", i);
      if (CDBBlockTableFind(h, name) < 0) n = -1;
    }
    CDBEndOperation(h);
    return n;
  };
  // The best of three of each, in turn.
  double ts = 1e9, tl = 1e9;
  for (int run = 0; run < 3; ++run) {
    ts = std::min(ts, Seconds([&] { ns = grownWalk(small, 5000, 2000); }));
    tl = std::min(tl, Seconds([&] { nl = grownWalk(large, 10000, 4000); }));
  }
  std::printf(
      "\ngrowth: 5,000 layers, 2,000 blocks, 100,000 INSERTs, walk and finds %8.3f s (%ld entities); twice as "
      "many %8.3f s (%ld)\n  ratio %5.2f (near 2: linear)\n",
      ts, ns, tl, nl, ts > 0 ? tl / ts : 0.0);
  std::remove(small.c_str());
  std::remove(large.c_str());
  return 0;
}
