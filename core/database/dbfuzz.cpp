/*
 * Runs arbitrary bytes through the loaders of project, setting, path and pattern files, one
 * FuzzOne for each kind. The loaders take a file name, so each input is first written to a
 * temporary file that lives as long as the call. Project, setting and pattern inputs are then read
 * back through the getters, which exercises what the load left in memory. The project case also
 * loads the file by a second route and aborts when the two disagree.
 */
#include "core/database/dbfuzz.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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
  // Runs once, on the first call. The handler takes no argument and runs after tmpl is gone, hence
  // the static copy in made. When mkdtemp fails, no handler is registered and /tmp itself serves
  // as the folder. rmdir removes only an empty folder, so the input files must be gone by then.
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
  // The cap of 64 groups bounds the time one input can take.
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

// The text is what FuzzOne compares between two loads, so a difference in a field not printed here
// goes unnoticed.
std::string ObjectsListing(CAD_FileData& p) {
  std::string out;
  char text[CAD_ATTR_VALUE_MAX + 1];
  for (LONG t = 0; t < p.CountObjectType(); ++t) {
    text[0] = 0;
    p.GetObjectTypeName(static_cast<int16_t>(t + 1), text);
    out += "type " + std::to_string(t + 1) + " " + text + "\n";
  }
  for (LONG o = 0; o < p.CountObject(); ++o) {
    CAD_ObjectRec r{};
    if (p.GetObject(o, &r) != 0) continue;
    out += "object " + std::to_string(o) + " id " + std::to_string(r.Id) + " type " + std::to_string(r.Type) +
           " flags " + std::to_string(r.Flags) + " group " + std::to_string(r.GroupId) + " counted " +
           std::to_string(p.GetPrimCount(o)) + " prims";
    if (p.StartObjectPrim(o) == 0)
      for (LONG k; (k = p.GetObjectPrim()) >= 0;) out += " " + std::to_string(k);
    for (int kind = 1; kind <= 2 && r.Type > 0; ++kind) {
      if (p.SetCurObject(o) != 0) break;
      p.FindAttributeFast(kind);
      // The counter is 16 bits wide: after 32767 it wraps to a negative number, and n > 0 then
      // ends the loop even if names keep coming.
      for (int16_t n = 1; n > 0 && p.GetAttTypeName(kind, r.Type, n, text) == 0; ++n) {
        out += std::string(kind == 1 ? " sys " : " user ") + text + "=";
        int copy = 0, mask = 0, seq = 0;
        // The value overwrites the name in text, which is already in out by now.
        if (p.FindAttributeNext(kind, n, text, &copy, &mask, &seq, sizeof text, true) == 0) out += text;
      }
    }
    out += "\n";
  }
  for (LONG i = 0; i < p.CountPrim(); ++i) {
    CAD_PrimRec r{};
    if (p.GetPrim(i, &r) != 0) continue;
    out += "prim " + std::to_string(i) + " id " + std::to_string(r.Id) + " flags " + std::to_string(r.Flags) +
           " owner " + std::to_string(r.Owner) + " next " + std::to_string(r.Next) + " layer " +
           std::to_string(r.Layer) + "\n";
  }
  for (LONG g = 0; g < p.CountGroup(); ++g) {
    CAD_GroupRec r{};
    // strnlen stops at the array's size, so a name filling it without a terminator is not overrun.
    if (p.GetGroupAt(&r, g) == 0)
      out += "group " + std::to_string(r.Id) + " " + std::string(r.Name, strnlen(r.Name, sizeof r.Name)) + "\n";
  }
  return out;
}

int FuzzOne(const uint8_t* data, size_t size) {
  InputFile in("in.kmd", data, size);
  std::string whole;
  LONG wholeResult = 0;
  // The order matters: the pass with repair 1 comes last, so wholeResult and whole describe that
  // load when they are compared below. Each pass starts from a fresh object.
  for (int repair : {0, 1}) {
    CAD_FileData p;
    p.Init();
    wholeResult = p.LoadProjectFile(in.win.c_str(), repair);
    if (wholeResult != CAD_FILE_OK) continue;
    LookAt(p);
    if (repair) whole = ObjectsListing(p);
  }
  CAD_FileData objects;
  objects.Init();
  const LONG result = objects.LoadProjectObjects(in.win.c_str());
  // Result codes must match for failed loads too; the listings count only when both succeeded. The
  // abort makes a mismatch end the process like a crash.
  if (result != wholeResult || (result == CAD_FILE_OK && ObjectsListing(objects) != whole)) std::abort();
  return 0;
}

}  // namespace project_fuzz

namespace setting_fuzz {
int FuzzOne(const uint8_t* data, size_t size) {
  InputFile in("in.set", data, size);
  CAD_FileData p;
  p.Init();
  // The result is ignored, so the tables are walked after a failed load as well.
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
