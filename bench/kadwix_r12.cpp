// Reading R12 DXF drawings through the exchange library's C interface.
//  - An ezdxf-made R12 drawing of about 240,000 entities (lines, points,
//    circles, arcs, texts, solids, inserts of a block with an attribute,
//    polylines with their vertices) on 50 layers, ASCII and binary: opening
//    plus the whole walk (every entity copied out, the blocks and theirs)
//    against ezdxf.readfile of the same file (at least ten times as fast)
//    and against a plain read of the same bytes (at least a quarter as fast);
//    beside them a bare pass over the ASCII file (lines split, numbers
//    converted, nothing kept), to show how much of the gap any reader has.
//  - Growth: drawings of 5,000 layers, 2,000 blocks and 100,000 INSERTs and
//    of twice as many, each opened and walked and each layer and block found
//    by name; the time ratio of the larger
//    to the smaller stays near 2 when nothing is quadratic.
//
// Run by hand: build/release/bin/bench_kadwix_r12 [--no-ezdxf] (the files
// are made once, in the build tree, which takes python3-ezdxf a few minutes).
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
#include "exchange/interface/cdb.h"
#include "exchange/r12/r12drawing.h"
#include "platform/kernel/cpus.h"
#include "platform/kernel/paths.h"

namespace {

using benchplan::Seconds;

const char kMake[] =
    "import sys, ezdxf\n"
    "doc = ezdxf.new('R12')\n"
    "for i in range(50): doc.layers.new('L%d' % i, dxfattribs={'color': 1 + i % 7})\n"
    "b = doc.blocks.new('B')\n"
    "b.add_line((0, 0), (50, 0))\n"
    "b.add_line((0, 0), (0, 50))\n"
    "b.add_attdef('TAG', (0, 0), dxfattribs={'height': 1})\n"
    "m = doc.modelspace()\n"
    "L = lambda i: {'layer': 'L%d' % (i % 50)}\n"
    "for i in range(60000): m.add_line((i % 1000, i // 1000), (i % 1000 + 5, i // 1000 + 3), dxfattribs=L(i))\n"
    "for i in range(30000): m.add_point((i % 800, i // 800), dxfattribs=L(i))\n"
    "for i in range(30000): m.add_circle((i % 500, i // 500), 2 + i % 7, dxfattribs=L(i))\n"
    "for i in range(30000): m.add_arc((i % 500, i // 500), 3, i % 360, (i * 7) % 360, dxfattribs=L(i))\n"
    "for i in range(30000): m.add_text('T%d' % i, dxfattribs=dict(L(i), height=1 + i % 50, "
    "insert=(i % 400, i // 400)))\n"
    "for i in range(10000): m.add_solid([(i, 0), (i + 1, 0), (i, 1), (i + 1, 1)], dxfattribs=L(i))\n"
    "for i in range(8000):\n"
    "  r = m.add_blockref('B', (i % 600 * 10, i // 600 * 10), dxfattribs=dict(L(i), rotation=i % 360))\n"
    "  r.add_attrib('TAG', 'V%d' % i, (0, 0))\n"
    "for i in range(6000): m.add_polyline2d([(i, 0), (i + 5, 0), (i + 5, 5), (i, 5)], dxfattribs=L(i))\n"
    "doc.saveas(sys.argv[1] + '.dxf')\n"
    "doc.saveas(sys.argv[1] + '.bin.dxf', fmt='bin')\n";

using benchutil::Exists;

// A digest of the records handed out: every byte of each record with its
// texts, handle, extended data and arrays by content (their addresses left
// out), so that two builds' readings of a file can be compared.
struct Digest {
  uint64_t h = 1469598103934665603ull;
  void Add(const void* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ull;
  }
  void Text(char*& t) {
    if (t) Add(t, std::strlen(t) + 1);
    else Add("\xFF", 1);
    t = nullptr;
  }
  void Entity(const CDB_ENTITY& record) {
    CDB_ENTITY e;
    const size_t size = KDW_EntityRecordSize(record.common.type);
    std::memcpy(static_cast<void*>(&e), &record, size);
    Text(e.common.handle);
    if (e.common.eed && e.common.eed_size > 0) Add(e.common.eed, size_t(e.common.eed_size));
    e.common.eed = nullptr;
    switch (e.common.type) {
      case CDB_TEXT: Text(e.text.value); break;
      case CDB_ATTDEF: Text(e.attdef.value), Text(e.attdef.prompt), Text(e.attdef.tag); break;
      case CDB_ATTRIB: Text(e.attrib.value), Text(e.attrib.tag); break;
      case CDB_DIMENSION: Text(e.dimension.text); break;
      case CDB_BLOCK: Text(e.block.name), Text(e.block.name2), Text(e.block.xref_path); break;
      case CDB_VIEWPORT:
        if (e.viewport.frozen_layers && e.viewport.frozen_count > 0)
          Add(e.viewport.frozen_layers, sizeof(int16_t) * size_t(e.viewport.frozen_count));
        e.viewport.frozen_layers = nullptr;
        break;
      default: break;
    }
    Add(&e, size);
  }
};

// Opening and the whole walk; the number of entities handed out, and their
// digest when asked for (outside the timed runs).
long Walk(const std::string& path, Digest* digest = nullptr) {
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

double PlainRead(const std::string& path, size_t* bytes) {
  std::vector<char> buf(1 << 16);
  unsigned long sum = 0;
  *bytes = 0;
  const double s = Seconds([&] {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return;
    for (size_t got; (got = std::fread(buf.data(), 1, buf.size(), f)) > 0;) {
      *bytes += got;
      for (size_t i = 0; i < got; i += 64) sum += static_cast<unsigned char>(buf[i]);
    }
    std::fclose(f);
  });
  if (sum == 1) std::printf(" ");  // keeps the loop
  return s;
}

// A bare pass over an ASCII DXF, the least a reader of it does, as a
// yardstick beside the plain read: the same bytes through the same 64 KiB buffer, every line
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
  std::string s = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n"
                  "0\nTABLE\n2\nLAYER\n70\n" + std::to_string(layers) + "\n";
  for (int i = 0; i < layers; ++i) s += "0\nLAYER\n2\nLAYER" + std::to_string(i) + "\n70\n0\n62\n7\n6\nCONTINUOUS\n";
  s += "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n";
  for (int i = 0; i < blocks; ++i)
    s += "0\nBLOCK\n8\n0\n2\nBLOCK" + std::to_string(i) + "\n70\n0\n10\n0\n20\n0\n30\n0\n0\nLINE\n8\nLAYER" +
         std::to_string(i % layers) + "\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDBLK\n8\n0\n";
  s += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < inserts; ++i)
    s += "0\nINSERT\n8\nLAYER" + std::to_string(i % layers) + "\n2\nBLOCK" + std::to_string(i % blocks) +
         "\n10\n" + std::to_string(i) + "\n20\n0\n";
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

}  // namespace

int main(int argc, char** argv) {
  const bool withEzdxf = !(argc > 1 && std::strcmp(argv[1], "--no-ezdxf") == 0);
  const std::string base = std::string(TEKUMA_BENCH_DIR) + "/kadwix_bench_r12";
  if (!benchutil::MakeDxfPairWithEzdxf(base, kMake)) return 1;
  std::printf("processors (affinity): %d   threads: 1 (the reader runs on the caller's thread)\n",
              kernel::ProcessorCount());
  for (const char* form : {".dxf", ".bin.dxf"}) {
    const std::string path = base + form;
    double ezdxf = 0;
    if (FILE* p = !withEzdxf ? nullptr
                             : popen(("/usr/bin/python3 -c \"import sys, time, ezdxf\nt=time.perf_counter()\n"
                                      "ezdxf.readfile(sys.argv[1])\nprint(time.perf_counter()-t)\" '" +
                                      path + "'")
                                         .c_str(),
                                     "r")) {
      if (std::fscanf(p, "%lf", &ezdxf) != 1) ezdxf = 0;
      pclose(p);
    }
    // Both from the page cache (ezdxf has just read the file); the first
    // runs take the library's first use as it comes, then the best of five.
    size_t bytes = 0;
    long n = 0;
    const bool ascii = std::strcmp(form, ".dxf") == 0;
    long groups = 0;
    double plain[5], walk[5], split[5];
    for (int run = 0; run < 5; ++run) {
      plain[run] = PlainRead(path, &bytes);
      walk[run] = Seconds([&] { n = Walk(path); });
      split[run] = ascii ? SplitAndConvert(path, &groups) : 0.0;
    }
    const double plainBest = *std::min_element(plain, plain + 5);
    const double walkBest = *std::min_element(walk, walk + 5);
    const double splitBest = *std::min_element(split, split + 5);
    std::printf("\n%s (%zu bytes)\n", path.c_str(), bytes);
    std::printf("  %-44s %10.3f s\n", "ezdxf.readfile", ezdxf);
    std::printf("  %-44s %10.3f s first, %7.3f s best   %ld entities\n", "CDBStartFileReading and the whole walk",
                walk[0], walkBest, n);
    std::printf("  %-44s %10.3f s first, %7.3f s best\n", "plain read of the bytes", plain[0], plainBest);
    if (ascii)
      std::printf("  %-44s %10.3f s first, %7.3f s best   %ld groups\n"
                  "    bare pass speed / plain read speed %6.3f best; library speed / bare pass speed %6.3f best\n",
                  "bare pass: lines split, numbers converted", split[0], splitBest, groups,
                  splitBest > 0 ? plainBest / splitBest : 0.0, walkBest > 0 ? splitBest / walkBest : 0.0);
    std::printf("  ezdxf / library %8.2f (at least 10)   library speed / plain read speed %6.3f first, %6.3f best "
                "(at least 0.25)\n",
                walk[0] > 0 ? ezdxf / walk[0] : 0.0, walk[0] > 0 ? plain[0] / walk[0] : 0.0,
                walkBest > 0 ? plainBest / walkBest : 0.0);
    Digest digest;
    Walk(path, &digest);
    std::printf("  records digest %016llx: %s\n", static_cast<unsigned long long>(digest.h),
                CompareDigest(base + form + ".digest", digest.h));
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
  std::printf("\ngrowth: 5,000 layers, 2,000 blocks, 100,000 INSERTs, walk and finds %8.3f s (%ld entities); twice as "
              "many %8.3f s (%ld)\n  ratio %5.2f (near 2: linear)\n",
              ts, ns, tl, nl, ts > 0 ? tl / ts : 0.0);
  std::remove(small.c_str());
  std::remove(large.c_str());
  return 0;
}
