// Writing R12 drawings through the exchange library's C interface.
//  - CDBNew from a small ezdxf-made R12 template (50 layers), 240,000
//    CDBEntityAdd of mixed types (lines, circles, arcs, points, texts, and
//    polylines with their vertices) on the 50 layers, then the drawing saved
//    as text DXF, binary DXF and DWG: each save against a bare fwrite of
//    the same bytes and against the durable write every save must do (the
//    platform's save steps: fwrite, fsync, rename, fsync of the folder),
//    the like-for-like comparison the figure of at least half the speed is
//    judged by; the save's processor time beside its wall time, and the
//    median processor time of the save and of the durable write with the
//    part of each spent in the kernel (what is left of a side's time is
//    waiting for the disk);
//    the bytes compared with those an earlier run kept (kept.* in the
//    folder: delete them to keep a new build's). With two processors a
//    save's file writes behind: a helper thread writes each full block
//    while the next one is made. Each full block written is started toward
//    the disk at once (on either count of processors), so the save's flush
//    waits for its last blocks; the durable side has its bytes at once and
//    writes them in one call before its flush.
//  - Growth: 5,000 and 10,000 layer adds, 2,000 and 4,000 block adds; the
//    time ratio of the larger to the smaller stays near 2 when the name
//    checks use the index; CDBBlockGet of each of those blocks, which
//    reaches a block by its number and grows the same way.
//
// Run by hand: build/release/bin/bench_kadwix_r12_write (the template is
// made once, in the build tree, with python3-ezdxf).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "bench/planproject.h"
#include "exchange/interface/cdb.h"
#include "exchange/interface/cdbwrite.h"
#include "exchange/r12/r12drawing.h"
#include "platform/kernel/cpus.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/save.h"

namespace {

using benchplan::Seconds;

const char kMake[] =
    "import sys, ezdxf\n"
    "doc = ezdxf.new('R12')\n"
    "for i in range(50): doc.layers.new('L%d' % i, dxfattribs={'color': 1 + i % 7})\n"
    "doc.saveas(sys.argv[1])\n";

std::string Slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream o;
  o << in.rdbuf();
  return o.str();
}

// The comparisons: the same bytes put into a file of the same folder.
// Bare: fopen, fwrite, fclose (the bytes reach the kernel, not the disk).
double BareWrite(const std::string& bytes, const std::string& path) {
  return Seconds([&] {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  });
}

// Durable, what a save must do and does: the platform's own steps of a
// save (kernel/save.h): a new file beside the target, fwrite, fclose, then
// CommitTemp (permissions, fsync, rename over the target, fsync of the
// folder).
double DurableWrite(const std::string& bytes, const std::string& target) {
  return Seconds([&] {
    const std::string temp = kernel::TempBeside(target);
    if (temp.empty()) return;
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    kernel::CommitTemp(temp, target);
  });
}

// Processor time of the process (user and system) spent in fn: a save's
// time less this is time spent waiting, mostly for the disk.
// *system takes the part of it spent in the kernel (the copies into the
// page cache, the flushes), from the process's resource use; *faults the
// minor page faults taken meanwhile (fresh memory touched). The kernel
// splits a process's time into user and system by the clock tick it
// falls in (4 ms at 250 Hz), so one save's system time is a few ticks'
// guess: the kernel's share is printed over all runs together as well.
double CpuSeconds(const std::function<void()>& fn, double* system, double* faults) {
  timespec a, b;
  rusage ua, ub;
  getrusage(RUSAGE_SELF, &ua);
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &a);
  fn();
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &b);
  getrusage(RUSAGE_SELF, &ub);
  *system = double(ub.ru_stime.tv_sec - ua.ru_stime.tv_sec) + 1e-6 * double(ub.ru_stime.tv_usec - ua.ru_stime.tv_usec);
  *faults = double(ub.ru_minflt - ua.ru_minflt);
  return double(b.tv_sec - a.tv_sec) + 1e-9 * double(b.tv_nsec - a.tv_nsec);
}

void AddEntities(short h, int count) {
  char text[32];
  for (int i = 0, n = 0; n < count; ++i) {
    CDB_ENTITY e;
    const short layer = short(1 + i % 50);
    const int kind = i % 6;
    const short types[6] = {CDB_LINE, CDB_CIRCLE, CDB_ARC, CDB_POINT, CDB_TEXT, CDB_POLYLINE};
    CDBEntityDefault(h, &e, types[kind]);
    e.common.layer = layer;
    switch (kind) {
      case 0: e.line.end[0] = i % 1000; e.line.end[1] = i / 1000; break;
      case 1: e.circle.center[0] = i % 500; e.circle.radius = 2 + i % 7; break;
      case 2: e.arc.radius = 3; e.arc.end_angle = i % 360; break;
      case 3: e.point.point[0] = i % 800; break;
      case 4:
        std::snprintf(text, sizeof text, "T%d", i);
        e.text.value = text;
        e.text.height = 1 + i % 50;
        break;
      default: e.polyline.vertices_follow = 1; break;
    }
    e.common.handle = nullptr;
    CDBEntityAdd(h, -1, &e);
    delete[] e.common.handle;
    ++n;
    if (kind == 5) {
      for (int v = 0; v < 4 && n < count; ++v, ++n) {
        CDBEntityDefault(h, &e, CDB_VERTEX);
        e.vertex.point[0] = i + (v & 1) * 5;
        e.vertex.point[1] = (v >> 1) * 5;
        e.common.layer = layer;
        e.common.handle = nullptr;
        CDBEntityAdd(h, -1, &e);
        delete[] e.common.handle;
      }
      CDBEntityDefault(h, &e, CDB_SEQEND);
      e.common.handle = nullptr;
      CDBEntityAdd(h, -1, &e);
      delete[] e.common.handle;
      ++n;
    }
  }
}

double LayerAdds(const std::string& tpl, const std::string& out, int count) {
  short h = CDBNew(tpl.c_str(), out.c_str());
  if (h < 0) return -1;
  char name[32];
  const double s = Seconds([&] {
    for (int i = 0; i < count; ++i) {
      CDB_LAYER_TBL_type l;
      CDBLayerTableDefault(&l);
      std::snprintf(name, sizeof name, "G%d", i);
      l.name = name;
      CDBLayerTableAdd(h, &l);
    }
  });
  CDBEndOperation(h);
  return s;
}

// Block adds; *gets takes the time of a CDBBlockGet of each block after them.
double BlockAdds(const std::string& tpl, const std::string& out, int count, double* gets) {
  short h = CDBNew(tpl.c_str(), out.c_str());
  if (h < 0) return -1;
  char name[32];
  const double s = Seconds([&] {
    for (int i = 0; i < count; ++i) {
      CDB_STARTBLOCK_ENTITY_type b;
      CDBBlockDefault(h, &b);
      std::snprintf(name, sizeof name, "K%d", i);
      b.name = name;
      b.handle = nullptr;
      CDBBlockAdd(h, &b);
      delete[] b.handle;
    }
  });
  const short blocks = CDBBlockTableCount(h);
  *gets = Seconds([&] {
    for (short i = 0; i < blocks; ++i) {
      CDB_STARTBLOCK_ENTITY_type b{};
      CDBBlockGet(h, i, &b);
      delete[] b.name;
      delete[] b.name2;
      delete[] b.xref_path;
    }
  });
  CDBEndOperation(h);
  return s;
}

// The bytes against the file an earlier run kept (the first run keeps
// them): whether this build writes the very bytes an earlier one wrote.
std::string CompareWithKept(const std::string& bytes, const std::string& kept) {
  struct stat st;
  if (stat(kept.c_str(), &st) != 0) {
    std::ofstream(kept, std::ios::binary) << bytes;
    return "kept as " + kept + " for later runs to compare with";
  }
  const std::string was = Slurp(kept);
  if (was == bytes) return "the same bytes as " + kept;
  size_t at = 0;
  while (at < was.size() && at < bytes.size() && was[at] == bytes[at]) ++at;
  return "BYTES DIFFER from " + kept + " at offset " + std::to_string(at);
}

}  // namespace

int main(int argc, char** argv) {
  // "text", "binary" or "dwg": that save alone, no growth figures (for profiling).
  const char* only = argc > 1 ? argv[1] : nullptr;
  const std::string dir = std::string(TEKUMA_BENCH_DIR) + "/kadwix_write";
  mkdir(dir.c_str(), 0777);
  const std::string tplLinux = dir + "/template.dxf";
  struct stat st;
  if (stat(tplLinux.c_str(), &st) != 0) {
    const std::string script = dir + "/make.py";
    std::ofstream(script) << kMake;
    if (std::system(("/usr/bin/python3 '" + script + "' '" + tplLinux + "'").c_str()) != 0) {
      std::printf("python3-ezdxf could not make the template\n");
      return 1;
    }
  }
  const int processors = kernel::ProcessorCount();
  std::printf("processors (affinity): %d   threads: %s\n", processors,
              processors >= 2 ? "2 (the caller's, and a helper that writes each full block of a save while the next "
                                "is made)"
                              : "1 (the library runs on the caller's thread)");
  const std::string tpl = winpath::ToWindows(tplLinux);
  short h = -1;
  const double made = Seconds([&] { h = CDBNew(tpl.c_str(), winpath::ToWindows(dir + "/new.dxf").c_str()); });
  if (h < 0) {
    std::printf("CDBNew failed: %d\n", CDBGetReadErrorNumber(-123));
    return 1;
  }
  const double added = Seconds([&] { AddEntities(h, 240000); });
  std::printf("  %-40s %10.3f s\n", "CDBNew", made);
  std::printf("  %-40s %10.3f s\n", "240,000 CDBEntityAdd", added);
  const struct {
    const char* label;
    const char* file;
    const char* only;  // the argument that runs this save alone
    int form;          // 0 text DXF, 1 binary DXF, 2 DWG
  } saves[] = {{"CDBSaveAsDXF text", "out.dxf", "text", 0},
               {"CDBSaveAsDXF binary", "out.bin.dxf", "binary", 1},
               {"CDBSaveAsDWG", "out.dwg", "dwg", 2}};
  std::printf(
      "  ratios: comparison time / save time (library speed against the comparison's), at least 0.5:\n"
      "  durable = the platform's save steps with the same bytes (a file beside the target, fwrite, fclose,\n"
      "            fsync, rename, fsync of the folder): like for like, since every save must be durable,\n"
      "            and the figure the save is judged by;\n"
      "  bare    = fopen, fwrite, fclose of the same bytes (they reach the page cache, not the disk: no save\n"
      "            may stop there, so this side leaves out the flush the save must wait for);\n"
      "  cpu     = the save's processor time (user and system); the rest of its time is waiting for the disk\n");
  // Each save and its comparisons in turn, into the same folder (one file
  // system): the first of each, the median and the best.
  enum { kRuns = 7 };
  const auto median = [](double* v) {
    double c[kRuns];
    std::copy(v, v + kRuns, c);
    std::sort(c, c + kRuns);
    return c[kRuns / 2];
  };
  for (const auto& s : saves) {
    if (only && std::strcmp(only, s.only) != 0) continue;
    const std::string path = dir + "/" + s.file;
    short r = 0;
    double t[kRuns], cpu[kRuns], sys[kRuns], flt[kRuns], dcpu[kRuns], dsys[kRuns], dflt[kRuns], bare[kRuns],
        durable[kRuns];
    std::string bytes;
    for (int run = 0; run < kRuns; ++run) {
      cpu[run] = CpuSeconds(
          [&] {
            t[run] = Seconds([&] {
              r |= s.form == 2 ? CDBSaveAsDWG(h, winpath::ToWindows(path).c_str())
                               : CDBSaveAsDXF(h, winpath::ToWindows(path).c_str(), s.form);
            });
          },
          &sys[run], &flt[run]);
      bytes = Slurp(path);
      bare[run] = BareWrite(bytes, dir + "/plain.bytes");
      dcpu[run] =
          CpuSeconds([&] { durable[run] = DurableWrite(bytes, dir + "/plain.durable"); }, &dsys[run], &dflt[run]);
    }
    std::printf("  %-20s %9zu bytes%s\n", s.label, bytes.size(), r == 0 ? "" : ", FAILED");
    const auto line = [](const char* what, double save, double cpuTime, double b, double d) {
      std::printf("    %-6s save %7.4f s (cpu %7.4f s)   durable %7.4f s: %6.3f   bare %7.4f s: %6.3f\n", what, save,
                  cpuTime, d, d / save, b, b / save);
    };
    line("first:", t[0], cpu[0], bare[0], durable[0]);
    line("median:", median(t), median(cpu), median(bare), median(durable));
    line("best:", *std::min_element(t, t + kRuns), *std::min_element(cpu, cpu + kRuns),
         *std::min_element(bare, bare + kRuns), *std::min_element(durable, durable + kRuns));
    std::printf("    median processor time: save %7.4f s (system %7.4f s)   durable %7.4f s (system %7.4f s)\n",
                median(cpu), median(sys), median(dcpu), median(dsys));
    double cpuAll = 0, sysAll = 0, dcpuAll = 0, dsysAll = 0;
    for (int run = 0; run < kRuns; ++run)
      cpuAll += cpu[run], sysAll += sys[run], dcpuAll += dcpu[run], dsysAll += dsys[run];
    std::printf("    kernel's share over all runs: save %4.1f%% of %7.4f s   durable %4.1f%% of %7.4f s\n",
                100 * sysAll / cpuAll, cpuAll, 100 * dsysAll / dcpuAll, dcpuAll);
    std::printf("    median minor page faults: save %.0f   durable %.0f\n", median(flt), median(dflt));
    std::printf("    %s\n", CompareWithKept(bytes, dir + "/kept." + s.file).c_str());
  }
  if (only) {
    CDBEndOperation(h);
    return 0;
  }
  CDBEndOperation(h);

  const std::string out = winpath::ToWindows(dir + "/growth.dxf");
  // The best of three of each, in turn.
  double l1 = 1e9, l2 = 1e9, b1 = 1e9, b2 = 1e9, g1 = 1e9, g2 = 1e9;
  for (int run = 0; run < 3; ++run) {
    double get1 = 0, get2 = 0;
    l1 = std::min(l1, LayerAdds(tpl, out, 5000));
    l2 = std::min(l2, LayerAdds(tpl, out, 10000));
    b1 = std::min(b1, BlockAdds(tpl, out, 2000, &get1));
    b2 = std::min(b2, BlockAdds(tpl, out, 4000, &get2));
    g1 = std::min(g1, get1);
    g2 = std::min(g2, get2);
  }
  std::printf("\ngrowth: 5,000 layer adds %8.3f s, 10,000 %8.3f s, ratio %5.2f (near 2)\n", l1, l2, l2 / l1);
  std::printf("        2,000 block adds %8.3f s, 4,000 %8.3f s, ratio %5.2f (near 2)\n", b1, b2, b2 / b1);
  std::printf("        CDBBlockGet of each of 2,000 blocks %8.3f ms, of 4,000 %8.3f ms, ratio %5.2f (near 2)\n",
              g1 * 1e3, g2 * 1e3, g2 / g1);
  return 0;
}
