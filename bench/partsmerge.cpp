// The merge of a part's styles into "Parts.Set" when a parts file goes out
// with its own setting file, headless:
//   - a part of 100,000 prims with 300 styles of its own (100 each of fonts,
//     line styles and patterns, all of them in "Parts.Set" under other ids
//     below 256: ids past 255 are refused, as the prims keep one byte, so a
//     "Parts.Set" this large takes no new style), the prims renumbered, into
//     one of 2,000 fonts, line styles and
//     patterns, against loading and saving both unchanged (the part and
//     "Parts.Set"); target: at most 1.5 times;
//   - the same into a "Parts.Set" of 4,000 of each against 2,000; target: at
//     most 2.2 times.
// Every run starts from fresh copies of the files. Best of the runs.
//
// bench_partsmerge [runs]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/benchutil.h"
#include "bench/hostview.h"
#include "core/database/windowdata.h"
#include "core/api/styles.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/quietproject.h"
#include "core/io/output/fileoutput.h"
#include "platform/kernel/cpus.h"
#include "platform/kernel/paths.h"
#include "platform/user/script.h"

namespace {

using benchutil::Now;

// Replaces the current project's fonts, line styles and patterns by n of
// each, ids from first, named from nameFrom.
void SetStyles(int n, int firstId, int nameFrom) {
  while (CLI_CountFont() > 0) {
    CAD_FontStruct f{};
    CLI_GetFont(static_cast<LONG>(0), &f);
    CLI_DeleteFont(f.Id);
  }
  while (CLI_CountLStyle() > 0) {
    CAD_LStyleStruct l{};
    CLI_GetLStyle(static_cast<LONG>(0), &l);
    CLI_DeleteLStyle(l.Id);
  }
  while (CLI_CountPattern() > 0) {
    CAD_PatternStruct p{};
    CLI_GetPattern(static_cast<LONG>(0), &p);
    CLI_DeletePattern(p.Id);
  }
  for (int i = 0; i < n; ++i) {
    CAD_FontStruct f{};
    std::snprintf(f.Name, sizeof f.Name, "font%d", nameFrom + i);
    f.Id = static_cast<int16_t>(firstId + i);
    f.Size = 3;
    CLI_SetFont(&f, -1);
    CAD_LStyleStruct l{};
    std::snprintf(l.Name, sizeof l.Name, "line%d", nameFrom + i);
    l.Id = static_cast<int16_t>(firstId + i);
    l.Thickness = 0.1;
    CLI_SetLStyle(&l, -1);
    CAD_PatternStruct p{};
    std::snprintf(p.Name, sizeof p.Name, "pat%d", nameFrom + i);
    p.Id = static_cast<int16_t>(firstId + i);
    p.RepeatX = p.RepeatY = 10;
    CLI_SetPattern(&p, -1);
  }
}

std::string Copy(const std::string& from, const std::string& to) {
  std::system(("cp '" + from + "' '" + to + "'").c_str());
  return winpath::ToWindows(to);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  setvbuf(stdout, nullptr, _IOLBF, 0);
  hostview::View v;
  if (!hostview::Start(v, "bench_partsmerge")) _exit(1);
  script::SetEcho(false);
  std::printf("processors (affinity): %d   threads: 1\n", kernel::ProcessorCount());
  const std::string dir = benchutil::MakeFolder();
  // The part: 100,000 lines, its 300 styles (ids 101..200, as records 1..100
  // of "Parts.Set"), the prims on them.
  const LONG w = QPR_NewProjectQuiet();
  CAD_FileData& f = *CurFile;
  if (CurWindow) f.SetCurLayerIdx(CurWindow->FindDrawLayer());
  for (int i = 0; i < 100000; ++i) {
    const LONG p = f.InsertPrim();
    f.SetCurPrim(p);
    f.DrawLine(double(i % 1000) * 10, double(i / 1000) * 10, double(i % 1000) * 10 + 5, 0);
    f.RefreshPrimExtent(p);
  }
  SetStyles(100, 101, 0);
  std::printf("part: %ld prims\n", long(CurFile->CountPrim()));
  for (LONG i = 0; i < CurFile->CountPrim(); ++i) {
    CAD_PrimRec p{};
    if (CurFile->GetPrim(i, &p) != 0) continue;
    p.LStyle = static_cast<uint8_t>(101 + i % 100);
    p.Font = static_cast<uint8_t>(101 + i % 100);
    p.Pattern = static_cast<int16_t>(101 + i % 100);
    CurFile->PutPrim(i, &p);
  }
  const std::string part = dir + "/door.kmp", partSet = dir + "/door.SET";
  CurFile->SaveProjectFile(winpath::ToWindows(part).c_str());
  CurFile->SaveSetFile(winpath::ToWindows(partSet).c_str());
  // The two "Parts.Set" files.
  SetStyles(2000, 1, 0);
  CurFile->SaveSetFile(winpath::ToWindows(dir + "/small.set").c_str());
  SetStyles(4000, 1, 0);
  CurFile->SaveSetFile(winpath::ToWindows(dir + "/large.set").c_str());
  QPR_CloseProjectQuiet(0, w);

  double merge2 = 1e9, merge4 = 1e9, plain = 1e9;
  for (int r = 0; r < runs; ++r) {
    for (int large = 0; large < 2; ++large) {
      const std::string p = Copy(part, dir + "/run.kmp");
      const std::string set = Copy(dir + (large ? "/large.set" : "/small.set"), dir + "/run.set");
      const std::string own = Copy(partSet, dir + "/run.own");
      std::string why;
      const double t = Now();
      const int ok = FILE_MergePartsSettings(p.c_str(), set.c_str(), own.c_str(), &why);
      const double took = Now() - t;
      if (!ok) std::fprintf(stderr, "bench_partsmerge: the merge failed: %s\n", why.c_str());
      (large ? merge4 : merge2) = std::min(large ? merge4 : merge2, took);
    }
    // Loading and saving both unchanged.
    const std::string p = Copy(part, dir + "/run.kmp");
    const std::string set = Copy(dir + "/small.set", dir + "/run.set");
    const double t = Now();
    const LONG file = FileWindowList.InsertFile();
    FileWindowList.SetCurFile(file);
    CurFile->LoadProjectFile(p.c_str(), 1);
    CurFile->LoadSetFile(set.c_str());
    CurFile->SaveProjectFile(p.c_str());
    CurFile->SaveSetFile(set.c_str());
    FileWindowList.DeleteFile(file);
    plain = std::min(plain, Now() - t);
  }
  std::printf("(best of %d runs)\n", runs);
  hostview::Report("merge of 100,000 prims and 300 styles into 2,000", merge2, "load and save", plain, 1.5);
  hostview::Report("merge into 4,000 of each", merge4, "into 2,000", merge2, 2.2);
  std::fflush(stdout);
  std::system(("rm -rf '" + dir + "'").c_str());
  benchutil::RemoveFolder(v.dir);
  _exit(0);
}
