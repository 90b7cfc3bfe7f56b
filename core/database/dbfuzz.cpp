#include "core/database/dbfuzz.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/database/filedata.h"
#include "core/database/projectfile.h"
#include "platform/kernel/paths.h"

namespace {

// A private folder of the process for the input files.
const std::string& Folder() {
  // Removed again at exit (each input's files are removed after it), so
  // that runs leave no folders behind in /tmp.
  static char made[32];
  static const std::string folder = [] {
    char tmpl[] = "/tmp/tekuma-dbfuzz-XXXXXX";
    if (!mkdtemp(tmpl)) return std::string("/tmp");
    std::snprintf(made, sizeof made, "%s", tmpl);
    std::atexit([] { ::rmdir(made); });
    return std::string(tmpl);
  }();
  return folder;
}

// The bytes as a file of the folder, removed again when done; its Windows name.
struct InputFile {
  std::string linux, win;
  InputFile(const char* name, const uint8_t* data, size_t size) : linux(Folder() + "/" + name) {
    if (std::FILE* f = std::fopen(linux.c_str(), "wb")) {
      if (size) std::fwrite(data, 1, size, f);
      std::fclose(f);
    }
    win = winpath::ToWindows(linux);
  }
  ~InputFile() { std::remove(linux.c_str()); }
};

// Walks what a load took: every prim's points, the groups and their boxes,
// the extent of the data.
void LookAt(CAD_FileData& p) {
  CAD_PrimRec r{};
  for (LONG i = 0; i < p.CountPrim(); ++i) p.GetPrim(i, &r);
  CAD_PointRec pt{};
  for (LONG k = 0; k < p.CountPrimPoint(); ++k) p.GetPointAt(0, k, &pt);
  for (LONG g = 0; g < p.CountGroup() && g < 64; ++g) {
    CAD_GroupRec gr{};
    if (p.GetGroupAt(&gr, g) != 0) continue;
    double v[6];
    p.GetGroupRect(p.GetGroupId(g), &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], 1, 0);
  }
  double box[4];
  p.GetDataArea(1.0, 0.0, 0.0, &box[0], &box[1], &box[2], &box[3]);
}

}  // namespace

namespace project_fuzz {
int FuzzOne(const uint8_t* data, size_t size) {
  InputFile in("in.kmd", data, size);
  for (int repair : {0, 1}) {
    CAD_FileData p;
    p.Init();
    if (p.LoadProjectFile(in.win.c_str(), repair) == CAD_FILE_OK) LookAt(p);
  }
  return 0;
}
}  // namespace project_fuzz

namespace setting_fuzz {
int FuzzOne(const uint8_t* data, size_t size) {
  InputFile in("in.set", data, size);
  CAD_FileData p;
  p.Init();
  p.LoadSetFile(in.win.c_str());
  {
    CAD_FontStruct f{};
    CAD_LStyleStruct l{};
    CAD_PatternStruct s{};
    for (LONG i = 0; i < p.m_fonts.Count(); ++i) p.m_fonts.GetAt(&f, i);
    for (LONG i = 0; i < p.m_lstyles.Count(); ++i) p.m_lstyles.GetAt(&l, i);
    for (LONG i = 0; i < p.m_patterns.Count(); ++i) p.m_patterns.GetAt(&s, i);
  }
  return 0;
}
}  // namespace setting_fuzz

namespace pathfile_fuzz {
int FuzzOne(const uint8_t* data, size_t size) {
  InputFile in("in.PTH", data, size);
  CAD_FileData p;
  p.Init();
  p.LoadPathFile(in.win.c_str());
  return 0;
}
}  // namespace pathfile_fuzz

namespace patternfile_fuzz {
int FuzzOne(const uint8_t* data, size_t size) {
  InputFile in("in.pat", data, size);
  CAD_PatternTable t;
  char name[sizeof(CAD_PatternStruct::FormatName)];
  t.LoadFormatName(in.win.c_str(), name);
  if (t.LoadFormatData(in.win.c_str(), 3) == 0 && t.StartFormatData(3) == 0) {
    CAD_PatFormStruct line{};
    while (t.GetFormatData(&line) == 0) {
    }
  }
  return 0;
}
}  // namespace patternfile_fuzz
