// DXF R13 drawings of other writers, and ezdxf R2000 drawings with the R13
// version word, read as ezdxf reads them: header values, block names and
// every LINE, CIRCLE, ARC and ELLIPSE of the entities section and of the
// blocks (check_r13.py prints what ezdxf reads in the same lines).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/r12/tests/r12fixture.h"
#include "exchange/r12/r12drawing.h"
#include "exchange/r13/r13drawing.h"
#include "exchange/r13/tests/r13fixture.h"
#include "platform/kernel/paths.h"

namespace {

using r13test::SamplesFolder;

std::string Num(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.10g", v);
  return b;
}

std::string Join(const double* v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += (i ? " " : "") + Num(v[i]);
  return s;
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

// One entity as check_r13.py prints it; empty for the other types.
std::string Line(CR13Drawing& d, const std::string& where, const CDB_ENTITY& e) {
  const CDB_COMMON_ENTITY_type& c = e.common;
  std::string type, values;
  switch (c.type) {
    case CDB_LINE:
      type = "LINE";
      values = Join(e.line.start, 3) + " " + Join(e.line.end, 3);
      break;
    case CDB_CIRCLE:
      type = "CIRCLE";
      values = Join(e.circle.center, 3) + " " + Num(e.circle.radius) + " " + Join(c.extrusion, 3);
      break;
    case CDB_ARC:
      type = "ARC";
      values =
          Join(e.arc.center, 3) + " " + Num(e.arc.radius) + " " + Num(e.arc.start_angle) + " " + Num(e.arc.end_angle);
      break;
    case CDB_ELLIPSE:
      type = "ELLIPSE";
      values = Join(e.ellipse.center, 3) + " " + Join(e.ellipse.major_axis, 3) + " " + Num(e.ellipse.ratio) + " " +
               Num(e.ellipse.start_param) + " " + Num(e.ellipse.end_param);
      break;
    case CDB_INSERT: {
      type = "INSERT";
      const CDB_INSERT_ENTITY_type& i = e.insert;
      const CDB_BLOCK_TBL* b = d.GetBlockTable(i.block);
      const double v[9] = {i.xscale,          i.yscale,       i.zscale,         i.rotation,
                           double(i.columns), double(i.rows), i.column_spacing, i.row_spacing};
      values = Upper(b && b->name ? b->name : "?") + " " + Join(i.point, 3) + " " + Join(v, 8);
      break;
    }
    case CDB_POLYLINE:
      type = "POLYLINE";
      values = Num(e.polyline.flags);
      break;
    case CDB_VERTEX: return "+" + Join(e.vertex.point, 3);
    case CDB_DIMENSION: {
      type = "DIMENSION";
      const CDB_DIMENSION_ENTITY_type& m = e.dimension;
      const CDB_DIMSTYLE_TBL_type* style = d.GetDimstyleTable(m.dimstyle);
      values = Num(m.dimtype) + " " + Join(m.def_point, 3) + " " + Join(m.text_point, 3) + " " +
               Upper(style && style->name ? style->name : "?") + " " + (m.text ? m.text : "");
      break;
    }
    case CDB_LEADER:
      type = "LEADER";
      values = Num(e.leader.vertex_count);
      for (int i = 0; i < e.leader.vertex_count && e.leader.vertices; ++i)
        values += " " + Join(e.leader.vertices + 3 * i, 3);
      break;
    case CDB_TEXT: {
      type = "TEXT";
      const CDB_TEXT_ENTITY_type& t = e.text;
      const double v[3] = {t.height, t.rotation, t.width_factor};
      values = Join(t.point, 2) + " " + Join(v, 3) + " " + (t.value ? t.value : "");
      break;
    }
    // Filled areas, free curves, construction lines, frames and viewports.
    case CDB_SOLID:
    case CDB_TRACE: {
      type = c.type == CDB_SOLID ? "SOLID" : "TRACE";
      const CDB_TRACE_ENTITY_type& t = e.trace;
      values = Join(t.corner1, 3) + " " + Join(t.corner2, 3) + " " + Join(t.corner3, 3) + " " + Join(t.corner4, 3);
      break;
    }
    case CDB_SPLINE: {
      type = "SPLINE";
      const CDB_SPLINE_ENTITY_type& s = e.spline;
      values = Num(s.degree) + " " + Num(s.flags & 7) + " " + Num(s.knot_count);
      for (int i = 0; s.knots && i < s.knot_count; ++i) values += " " + Num(s.knots[i]);
      values += " " + Num(s.control_count);
      for (int i = 0; s.control_points && i < s.control_count; ++i) values += " " + Join(s.control_points + 4 * i, 3);
      for (int i = 0; (s.flags & 4) && s.control_points && i < s.control_count; ++i)
        values += " " + Num(s.control_points[4 * i + 3]);
      values += " " + Num(s.fit_count);
      for (int i = 0; s.fit_points && i < s.fit_count; ++i) values += " " + Join(s.fit_points + 3 * i, 3);
      break;
    }
    case CDB_XLINE:
      type = "XLINE";
      values = Join(e.xline.point, 3) + " " + Join(e.xline.direction, 3);
      break;
    case CDB_TOLERANCE: {
      type = "TOLERANCE";
      const CDB_TOLERANCE_ENTITY_type& t = e.tolerance;
      const CDB_DIMSTYLE_TBL_type* style = d.GetDimstyleTable(t.dimstyle);
      // Control characters in the caret form ezdxf keeps them in.
      std::string text;
      for (const char* p = t.text ? t.text : ""; *p; ++p)
        text += *p > 0 && *p < 32 ? std::string{'^', char(*p + 64)} : std::string(1, *p);
      values = Join(t.point, 3) + " " + Join(t.direction, 3) + " " + Join(t.point3, 3) + " " +
               Upper(style && style->name ? style->name : "?") + " " + text;
      break;
    }
    case CDB_VIEWPORT:
      type = "VIEWPORT";
      values = Join(e.viewport.center, 3) + " " + Num(e.viewport.width) + " " + Num(e.viewport.height);
      break;
    // Faces, solids, points, rays, multilines, multiline texts.
    case CDB_3DFACE: {
      type = "3DFACE";
      const CDB_3DFACE_ENTITY_type& f = e.face3d;
      values = Join(f.corner1, 3) + " " + Join(f.corner2, 3) + " " + Join(f.corner3, 3) + " " + Join(f.corner4, 3) +
               " " + Num(f.invisible_edges);
      break;
    }
    case CDB_POINT:
      type = "POINT";
      values = Join(e.point.point, 3) + " " + Num(e.point.xaxis_angle);
      break;
    case CDB_RAY:
      type = "RAY";
      values = Join(e.ray.point, 3) + " " + Join(e.ray.direction, 3);
      break;
    case CDB_MTEXT: {
      type = "MTEXT";
      const CDB_MTEXT_ENTITY_type& m = e.mtext;
      const double v[3] = {m.height, m.ref_width, double(m.attachment)};
      // Bytes beyond ASCII as '?', as check_r13.py prints the characters of
      // the samples' single-byte code pages.
      std::string text = m.text ? m.text : "";
      for (char& ch : text)
        if (static_cast<unsigned char>(ch) >= 0x80) ch = '?';
      values = Join(m.point, 3) + " " + Join(v, 3) + " " + text;
      break;
    }
    case CDB_MLINE: {
      type = "MLINE";
      const CDB_MLINE_ENTITY_type& m = e.mline;
      const double v[3] = {m.scale, double(m.justification), double(m.vertex_count)};
      values = Join(v, 3);
      const auto* at = static_cast<const CDB_MLINE_VERTEX_type*>(m.vertex_data);
      for (int i = 0; at && i < m.vertex_count; ++i) values += " " + Join(at[i].vertex, 3);
      break;
    }
    case CDB_3DSOLID:
    case CDB_BODY:
    case CDB_REGION: {
      type = c.type == CDB_3DSOLID ? "3DSOLID" : c.type == CDB_BODY ? "BODY" : "REGION";
      // The line count and the first line.
      const std::string text = e.region.acis_data ? e.region.acis_data : "";
      int lines = 0;
      for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
      // The file's lines are coded (each character but a space c as 159 - c),
      // which the library keeps and ezdxf undoes; ezdxf's lines end at their
      // last character that is not a space.
      std::string first = text.substr(0, text.find("\r\n"));
      for (char& ch : first)
        if (ch != ' ') ch = char(159 - static_cast<unsigned char>(ch));
      first.erase(first.find_last_not_of(' ') + 1);
      values = std::to_string(lines) + " " + first;
      break;
    }
    default: return "";
  }
  const char* layer = d.GetLayerNameAt(c.layer);
  return where + "|" + type + "|" + Upper(layer ? layer : "?") + "|" + std::to_string(c.color == -1 ? 256 : c.color) +
         "|" + std::to_string(c.paperspace ? 1 : 0) + "|" + values;
}

std::string Variable(CR13Drawing& d, const std::string& name) {
  CDB_VAR_VALUE_type v{};
  std::string n = name.substr(1);
  // USERI1 and USERR1 are the fields userivar1 and userrvar1.
  if (n.compare(0, 5, "USERI") == 0 || n.compare(0, 5, "USERR") == 0) n.insert(5, "VAR");
  switch (d.GetVariableValue(&n[0], &v)) {
    case 2: return std::to_string(v.shortval);
    case 4: return Num(v.realval);
    case 5: return Join(v.point2d, 2);
    case 6: return Join(v.point3d, 3);
    case 7:
    case 8: return v.text;
    default: return "(none)";
  }
}

// What the library reads of the file, in check_r13.py's lines (the header
// variables those of ezdxf's lines), or the open's error.
std::vector<std::string> Ours(const std::string& linuxPath, const std::vector<std::string>& theirs, short* error,
                              bool dwg = false, std::string* skips = nullptr) {
  std::vector<std::string> out, lines;
  CR13Drawing d(nullptr, 0);
  const std::string win = winpath::ToWindows(linuxPath);
  if (dwg ? !d.OpenDWG(win.c_str(), CDB_OPEN_READ) || !d.LoadDWG()
          : !d.OpenDXF(win.c_str(), CDB_OPEN_READ) || !d.LoadDXF()) {
    *error = d.GetError();
    return out;
  }
  *error = 0;
  if (skips) *skips = d.DescribeDwgSkips();
  for (const std::string& t : theirs)
    if (t.compare(0, 2, "H|") == 0) {
      const std::string name = t.substr(2, t.find('|', 2) - 2);
      out.push_back("H|" + name + "|" + Variable(d, name));
    }
  CDB_ENTITY e;
  // A polyline's vertices go on its line.
  auto add = [&](const std::string& l) {
    if (l.empty()) return;
    if (l[0] != '+') return lines.push_back(l);
    if (!lines.empty()) lines.back() += " " + l.substr(1);
  };
  for (int32_t id = d.FirstEntity(-1); id >= 0; id = d.NextEntity()) {
    d.GetCurrentEntity(&e);
    add(Line(d, "-", e));
    KDW_FreeEntityCopy(&e);
  }
  CDB_STARTBLOCK_ENTITY_type b;
  short block = 0;
  for (short r = d.GetFirstBlock(&b); r == 0; r = d.GetNextBlock(&b), ++block) {
    const std::string name = b.name ? b.name : "";
    KDW_FreeEntityCopy(reinterpret_cast<CDB_ENTITY*>(&b));
    out.push_back("B|" + name);
    for (int32_t id = d.FirstEntity(block); id >= 0; id = d.NextEntity()) {
      d.GetCurrentEntity(&e);
      add(Line(d, name, e));
      KDW_FreeEntityCopy(&e);
    }
  }
  std::sort(out.begin(), out.end());
  std::sort(lines.begin(), lines.end());
  out.insert(out.end(), lines.begin(), lines.end());
  return out;
}

std::vector<std::string> Theirs(const std::string& path) {
  int rc = -1;
  std::istringstream in(r12test::RunScript("exchange/r13/tests/check_r13.py", "read '" + path + "'", &rc));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  EXPECT_EQ(rc, 0) << path;
  return lines;
}

// LibreDWG's lines of the DWG file (dwg_judge.mjs --lines) into *seen;
// false without the judge (a failure when CI is set).
bool Judged(const std::string& dwg, std::string* seen) {
  const char* home = std::getenv("HOME");
  const std::string judges = std::string(home ? home : "") + "/.cache/tekuma-judges";
  if (!std::filesystem::exists(judges + "/node_modules/@mlightcad/libredwg-web/dist/libredwg-web.js")) {
    if (std::getenv("CI")) ADD_FAILURE() << "no @mlightcad/libredwg-web in " << judges;
    return false;
  }
  seen->clear();
  if (FILE* j = popen(("TEKUMA_JUDGES='" + judges +
                       "' node " TEKUMA_SOURCE_DIR "/tools/testing/dwg_judge.mjs --lines '" + dwg + "' 2>&1")
                          .c_str(),
                      "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, j)) *seen += line;
    pclose(j);
  }
  return true;
}

// The release word of a DXF file in either form: the value after $ACADVER.
std::string Release(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(4096, 0);
  in.read(&bytes[0], std::streamsize(bytes.size()));
  bytes.resize(size_t(in.gcount()));
  const size_t at = bytes.find("$ACADVER");
  if (at == std::string::npos) return "";
  const size_t word = bytes.find("AC10", at);
  return word == std::string::npos || word > at + 40 ? "" : bytes.substr(word, 6);
}

void Compare(const std::string& path) {
  SCOPED_TRACE(path);
  const std::vector<std::string> theirs = Theirs(path);
  short error = 0;
  const std::vector<std::string> ours = Ours(path, theirs, &error);
  ASSERT_EQ(error, 0);
  EXPECT_EQ(ours, theirs);
  for (size_t i = 0; i < std::max(ours.size(), theirs.size()); ++i) {
    const std::string a = i < ours.size() ? ours[i] : "", b = i < theirs.size() ? theirs[i] : "";
    if (a != b) {
      ADD_FAILURE() << "first difference: ours " << a << " theirs " << b;
      break;
    }
  }
}

// The file's tables as ezdxf lists them (less the references' symbols,
// which loading drops) and as the drawing holds them.
void CompareTables(const std::string& path) {
  SCOPED_TRACE(path);
  int rc = -1;
  std::istringstream in(r12test::RunScript("exchange/r13/tests/check_r13.py", "tableread '" + path + "'", &rc));
  ASSERT_EQ(rc, 0);
  std::vector<std::string> theirs;
  for (std::string l; std::getline(in, l);)
    if (l[0] != 'X' || l[1] == 'A' || l[1] == 'V') theirs.push_back(l[0] == 'X' ? l.substr(1) : l);
  CR13Drawing d(nullptr, 0);
  ASSERT_EQ(d.OpenDXF(winpath::ToWindows(path).c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(d.LoadDXF(), 1);
  EXPECT_EQ(r13test::TableLines(d), theirs);
}

TEST(R13Ezdxf, SamplesOfOtherWritersReadAsEzdxfReadsThem) {
  const std::string samples = SamplesFolder();
  if (samples.empty()) {
    if (std::getenv("CI")) FAIL() << "no ../shared/dxf-samples";
    GTEST_SKIP() << "no ../shared/dxf-samples";
  }
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  int r13 = 0, refused = 0;
  for (const auto& entry : std::filesystem::directory_iterator(samples)) {
    const std::string path = entry.path().string();
    const std::string release = Release(path);
    if (release == "AC1012") {
      ++r13;
      Compare(path);
      CompareTables(path);
    } else if (release == "AC1014" || release == "AC1015") {
      SCOPED_TRACE(path);
      ++refused;
      CR13Drawing d(nullptr, 0);
      EXPECT_EQ(d.OpenDXF(winpath::ToWindows(path).c_str(), CDB_OPEN_READ), 0);
      EXPECT_EQ(d.GetError(), -405);
    }
  }
  EXPECT_GT(r13, 0);
  EXPECT_GT(refused, 0);
}

// The R13 DWG sample of another writer reads with the entities of its DXF
// twin as ezdxf reads it; the types the library has no reader for yet are
// counted, not dropped unnoticed.
TEST(R13Ezdxf, TheSampleDwgReadsAsItsDxfTwin) {
  const std::string samples = SamplesFolder();
  const std::string dwg = samples + "/../dwg-samples/ldwg_example_r13.dwg";
  if (samples.empty() || !std::filesystem::exists(dwg)) {
    if (std::getenv("CI")) FAIL() << "no ../shared/dwg-samples/ldwg_example_r13.dwg";
    GTEST_SKIP() << "no ../shared/dwg-samples/ldwg_example_r13.dwg";
  }
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  // The twin was saved again by another program, which numbered the
  // anonymous blocks anew: the entities section and the named blocks are
  // compared.
  auto named = [](const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines) {
      const std::string where = l.compare(0, 2, "B|") == 0 ? l.substr(2) : l.substr(0, l.find('|'));
      const size_t values = l.find('|', l.find('|', l.find('|', l.find('|', l.find('|') + 1) + 1) + 1) + 1);
      const bool anonymousInsert = l.find("|INSERT|") != std::string::npos && l[values + 1] == '*';
      if (l.compare(0, 2, "H|") != 0 && (where == "-" || where[0] != '*') && !anonymousInsert) out.push_back(l);
      // Whether the text was placed by the user (128 in a dimension's
      // type) the other program's save decided anew.
      // A DWG spline by fit points holds only those: the knots and control
      // points the other program computed for its save are not compared.
      if (!out.empty() && out.back() == l && l.find("|SPLINE|") != std::string::npos) {
        std::istringstream in(l.substr(values + 1));
        std::string degree, flags, n;
        in >> degree >> flags >> n;
        std::vector<std::string> rest{std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
        size_t at = size_t(std::stoi(n));
        const size_t controls = at < rest.size() ? size_t(std::stoi(rest[at])) : 0;
        at += 1 + controls * ((std::stoi(flags) & 4) ? 4 : 3);
        if (at < rest.size() && rest[at] != "0") {
          std::string fits;
          for (size_t k = at; k < rest.size(); ++k) fits += " " + rest[k];
          out.back() = l.substr(0, values + 1) + degree + " " + flags + fits;
        }
      }
      if (!out.empty() && out.back() == l && l.find("|DIMENSION|") != std::string::npos) {
        const size_t end = l.find(' ', values + 1);
        const int type = std::stoi(l.substr(values + 1, end - values - 1)) & ~128;
        out.back() = l.substr(0, values + 1) + std::to_string(type) + l.substr(end);
      }
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  const std::vector<std::string> theirs = named(Theirs(samples + "/ldwg_example_r13.dxf"));
  short error = 0;
  std::string skips;
  const std::vector<std::string> ours = named(Ours(dwg, theirs, &error, true, &skips));
  ASSERT_EQ(error, 0);
  EXPECT_EQ(ours, theirs);
  // The lines only one side has, named.
  std::vector<std::string> onlyOurs, onlyTheirs;
  std::set_difference(ours.begin(), ours.end(), theirs.begin(), theirs.end(), std::back_inserter(onlyOurs));
  std::set_difference(theirs.begin(), theirs.end(), ours.begin(), ours.end(), std::back_inserter(onlyTheirs));
  for (const std::string& l : onlyOurs) ADD_FAILURE() << "only ours: " << l;
  for (const std::string& l : onlyTheirs) ADD_FAILURE() << "only theirs: " << l;
  EXPECT_GT(theirs.size(), 10u);
  // Its multiline texts are read now, not counted as skipped.
  EXPECT_EQ(skips.find("MTEXT"), std::string::npos) << skips;
}

// Whole DWG R13 files make_dwg13.py writes from the format, and their ezdxf
// twins: the lines, circle and block of the drawing equal the twin's, with
// an entity a later save wrote again (its old copy still in the file) read
// as the new one in its place and an object of more than 32 KiB read.
TEST(R13Ezdxf, FixtureDwgFilesReadAsTheirTwins) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  kadwix_test::TempFolder t;
  auto make = [&](const std::string& name, const std::string& json) {
    int rc = -1;
    const std::string out =
        r12test::RunScript("exchange/r13/tests/make_dwg13.py",
                           "dwg " + t.Linux(name + ".dwg") + " " + t.Linux(name + ".dxf") + " '" + json + "'", &rc);
    EXPECT_EQ(rc, 0) << out;
    return t.Linux(name + ".dwg");
  };
  const std::string a = make("a", R"({"layers": [{"name": "WALL", "color": 1}, {"name": "DOOR", "color": 3}],
      "entities": [{"type": "LINE", "layer": "WALL", "start": [-9000, -3000, 0], "end": [9000, -3000, 0]},
                   {"type": "CIRCLE", "layer": "DOOR", "center": [1, 2, 0], "radius": 3, "color": 5},
                   {"type": "ARC", "center": [4, 4, 0], "radius": 2, "start_angle": 0.5, "end_angle": 2.0},
                   {"type": "LINE", "layer": "WALL", "start": [-9000, 3000, 0], "end": [9000, 3000, 0]},
                   {"type": "INSERT", "block": "CKABE1", "insert": [-6000, -6000, 0], "rotation": 1.5707963267948966},
                   {"type": "MINSERT", "block": "CKABE1", "insert": [5, 6, 0], "columns": 3, "rows": 2,
                    "column_spacing": 10, "row_spacing": 5, "scale": [2, 2, 1]},
                   {"type": "TEXT", "text": "ABC", "insert": [1, 2], "height": 3.5, "rotation": 1.5707963267948966}],
      "rewritten": {"1": {"radius": 7.5, "center": [10, 20, 0]}}, "preview": {"3": 33000},
      "blocks": [{"name": "CKABE1", "entities": [{"type": "LINE", "start": [0, 0, 0], "end": [100, 0, 0]}]}]})");
  std::vector<std::string> theirs;
  for (const std::string& l : Theirs(t.Linux("a.dxf")))
    if (l.compare(0, 2, "H|") != 0) theirs.push_back(l);
  short error = 0;
  std::string skips = "unset";
  EXPECT_EQ(Ours(a, theirs, &error, true, &skips), theirs);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(skips, "");
  ASSERT_GE(theirs.size(), 6u);

  CR13Drawing d(nullptr, 0);
  ASSERT_EQ(d.OpenDWG(winpath::ToWindows(a).c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(d.LoadDWG(), 1);
  EXPECT_STREQ(d.GetAcadVersion(), "AC1012");
  CDB_VAR_VALUE_type v{};
  char acadver[] = "ACADVER";
  ASSERT_GT(d.GetVariableValue(acadver, &v), 0);
  EXPECT_STREQ(v.text, "AC1012");
  // The next handle follows the object map's last.
  uint32_t last = 0;
  for (int i = 0; i < d.GetObjectMap()->GetCount(); ++i)
    last = std::max(last, uint32_t(d.GetObjectMap()->GetAt(i).key));
  char seed[16];
  std::snprintf(seed, sizeof seed, "%X", last + 1);
  EXPECT_STREQ(d.GetHeader()->GetHandSeed(), seed);
  EXPECT_EQ(d.GetBlockList()->Find("*MODEL_SPACE"), -2);
  EXPECT_EQ(d.GetBlockList()->Find("*PAPER_SPACE"), -2);
  EXPECT_EQ(d.IsAnyPaperSpace(), 0);
  // The entity written again keeps its place, second.
  std::vector<short> types;
  std::vector<CDB_ENTITY> records;
  CDB_ENTITY e;
  for (int32_t id = d.FirstEntity(-1); id >= 0; id = d.NextEntity()) {
    d.GetCurrentEntity(&e);
    records.push_back(e);
    types.push_back(e.common.type);
    if (e.common.type == CDB_CIRCLE) {
      EXPECT_EQ(e.circle.radius, 7.5);
    }
  }
  EXPECT_EQ(types, (std::vector<short>{CDB_LINE, CDB_CIRCLE, CDB_ARC, CDB_LINE, CDB_INSERT, CDB_INSERT, CDB_TEXT,
                                       CDB_ENDBLK}));
  // A quarter turn: the insert's exact, the text's through the divisor of
  // the angle conversion; the MINSERT keeps its grid and its DWG type.
  ASSERT_EQ(records.size(), 8u);
  EXPECT_EQ(records[4].insert.rotation, 90.0);
  EXPECT_EQ(records[4].insert.block, d.GetBlockList()->Find("CKABE1"));
  EXPECT_EQ(records[5].insert.columns, 3);
  EXPECT_EQ(records[5].insert.rows, 2);
  EXPECT_EQ(records[5].insert.column_spacing, 10.0);
  EXPECT_EQ(d.GetEntitiesList()->GetAt(5)->m_dwgType, 8);
  EXPECT_EQ(d.GetEntitiesList()->GetAt(4)->m_dwgType, 7);
  EXPECT_EQ(records[6].text.rotation, 89.99999999999407);
  EXPECT_STREQ(records[6].text.value, "ABC");
  EXPECT_EQ(records[6].text.style, d.GetTable(53)->FindIndexByName("STANDARD"));
  for (CDB_ENTITY& r : records) KDW_FreeEntityCopy(&r);

  // LibreDWG reads the fixture as well, without an error: the format it is
  // written from is the one other programs read.
  std::string seen;
  if (Judged(a, &seen)) {
    EXPECT_EQ(seen,
              "error 0\ncritical 0\nE ARC 1\nE CIRCLE 1\nE INSERT 1\nE LINE 3\nE TEXT 1\nL 0\nL DOOR\nL WALL\nT ABC\n");
  }

  // A paper-space entity, and an entity whose extended data says more than
  // it holds: that one is skipped and counted, the ones after it come in.
  // A polyline run past the end of the model space's chain is left out
  // with its vertices.
  const std::string b = make("b", R"({"entities": [{"type": "LINE", "start": [0, 0, 0], "end": [1, 0, 0]},
      {"type": "LINE", "start": [0, 0, 0], "end": [2, 0, 0], "eed_size": 40, "eed_bytes": 3},
      {"type": "CIRCLE", "center": [0, 0, 0], "radius": 1}, {"type": "TEXT", "text": "A"}],
      "paper": [{"type": "LINE", "start": [5, 5, 0], "end": [6, 6, 0]}],
      "beyond": [{"vertices": [[0, 0, 0], [1, 1, 0]]}]})");
  CR13Drawing p(nullptr, 0);
  ASSERT_EQ(p.OpenDWG(winpath::ToWindows(b).c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(p.LoadDWG(), 1);
  EXPECT_EQ(p.GetDwgSkips().failed, 1);
  EXPECT_EQ(p.DescribeDwgSkips(), "1 entities failed to read");
  EXPECT_EQ(p.IsAnyPaperSpace(), 1);
  std::vector<int> spaces;
  for (int32_t id = p.FirstEntity(-1); id >= 0; id = p.NextEntity()) {
    p.GetCurrentEntity(&e);
    if (e.common.type != CDB_ENDBLK) spaces.push_back(e.common.paperspace);
    KDW_FreeEntityCopy(&e);
  }
  EXPECT_EQ(spaces, (std::vector<int>{0, 0, 0, 1}));
}

TEST(R13Ezdxf, EzdxfDrawingsWithTheR13WordInBothForms) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  kadwix_test::TempFolder t;
  int rc = -1;
  const std::string out =
      r12test::RunScript("exchange/r13/tests/check_r13.py", "make " + t.Linux("t.dxf") + " " + t.Linux("b.dxf"), &rc);
  ASSERT_EQ(rc, 0) << out;
  Compare(t.Linux("t.dxf"));
  Compare(t.Linux("b.dxf"));
  // ogrinfo lists the entities of the ASCII file that the walk gives.
  if (access("/usr/bin/ogrinfo", X_OK) != 0) return;
  std::vector<std::string> ogr, ours;
  if (FILE* p = popen(("/usr/bin/ogrinfo -ro -al -q '" + t.Linux("t.dxf") + "' 2>/dev/null").c_str(), "r")) {
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
      std::string l = line;
      const size_t at = l.find("EntityHandle (String) = ");
      if (at != std::string::npos) ogr.push_back(l.substr(at + 24, l.find_last_not_of("\r\n") - at - 23));
    }
    pclose(p);
  }
  CR13Drawing d(nullptr, 0);
  ASSERT_EQ(d.OpenDXF(winpath::ToWindows(t.Linux("t.dxf")).c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(d.LoadDXF(), 1);
  CDB_ENTITY e;
  for (int32_t id = d.FirstEntity(-1); id >= 0; id = d.NextEntity())
    if (d.GetCurrentEntity(&e) >= 0 && e.common.type != CDB_ENDBLK) ours.push_back(e.common.handle);
  EXPECT_EQ(ours.size(), 4u);
  EXPECT_EQ(ours, ogr);
}

// An ezdxf drawing of faces, solids, points, rays, multilines and
// multiline texts in both forms reads as ezdxf reads it, and keeps them
// saved and read again.
TEST(R13Ezdxf, FacesSolidsAndTextsOfEzdxfDrawings) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  kadwix_test::TempFolder t;
  int rc = -1;
  const std::string out =
      r12test::RunScript("exchange/r13/tests/check_r13.py", "faces " + t.Linux("t.dxf") + " " + t.Linux("b.dxf"), &rc);
  ASSERT_EQ(rc, 0) << out;
  for (const char* name : {"t.dxf", "b.dxf"}) {
    const std::string path = t.Linux(name);
    Compare(path);
    EXPECT_EQ(Theirs(path).size(), 19u + 10u) << "ezdxf saw another drawing";
    EXPECT_EQ(KDW_R13RoundTrip(path), "");
  }
}

// The drawing of `in` (DXF, or DWG) saved by the library as DXF R13 in the
// given form; false when it could not be read or saved.
bool SavedAsDxf(const std::string& in, const std::string& out, bool binary, bool dwg = false) {
  CR13Drawing d(nullptr, 0);
  const std::string win = winpath::ToWindows(in);
  if (dwg ? !d.OpenDWG(win.c_str(), CDB_OPEN_READ) || !d.LoadDWG()
          : !d.OpenDXF(win.c_str(), CDB_OPEN_READ) || !d.LoadDXF())
    return false;
  if (!d.TriggerLoading()) return false;
  static_cast<CBaseDrawing&>(d).SetBinaryDxf(binary ? 1 : 0);
  return d.WriteDxfFile(out.c_str()) == 1 && d.GetDxfLeftOut().empty();
}

// ezdxf's lines of a file but its header variables'; with `digits`, every
// number of them at that many significant digits (ASCII DXF carries 8).
std::vector<std::string> Entities(const std::string& path, int digits = 0) {
  std::vector<std::string> out;
  for (const std::string& l : Theirs(path)) {
    if (l.compare(0, 2, "H|") == 0) continue;
    if (!digits) {
      out.push_back(l);
      continue;
    }
    std::string cut;
    std::istringstream words(l);
    for (std::string w; std::getline(words, w, ' ');) {
      char* end = nullptr;
      const double v = std::strtod(w.c_str(), &end);
      char b[64];
      std::snprintf(b, sizeof b, "%.*g", digits, v);
      cut += (cut.empty() ? "" : " ") + (end && *end == 0 && !w.empty() ? std::string(b) : w);
    }
    out.push_back(cut);
  }
  return out;
}

}  // namespace

// ezdxf's solids, traces, splines (by fit points, control points and
// weights), construction line, tolerance and paper-space viewport with the
// R13 word, in both forms, read as ezdxf reads them.
TEST(R13Ezdxf, EzdxfSolidsSplinesTolerancesAndViewportsInBothForms) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  kadwix_test::TempFolder t;
  int rc = -1;
  const std::string out = r12test::RunScript("exchange/r13/tests/check_r13.py",
                                             "make_curves " + t.Linux("t.dxf") + " " + t.Linux("b.dxf"), &rc);
  ASSERT_EQ(rc, 0) << out;
  for (const char* name : {"t.dxf", "b.dxf"}) {
    Compare(t.Linux(name));
    std::vector<std::string> kinds;
    for (const std::string& l : Theirs(t.Linux(name)))
      if (l[0] == '-') kinds.push_back(l.substr(2, l.find('|', 2) - 2));
    EXPECT_EQ(kinds, (std::vector<std::string>{"SOLID", "SPLINE", "SPLINE", "SPLINE", "TOLERANCE", "TRACE", "VIEWPORT",
                                               "XLINE"}));
    // Saved again by the library in both forms, each kind written with its
    // own groups (none left out): ezdxf reads what it read of the source.
    for (bool binary : {false, true}) {
      const std::string saved = t.Linux(std::string(binary ? "sb-" : "sa-") + name);
      ASSERT_TRUE(SavedAsDxf(t.Linux(name), saved, binary)) << saved;
      EXPECT_EQ(Entities(saved), Entities(t.Linux(name))) << saved;
    }
  }
}

// A whole DWG R13 fixture of an ellipse, splines by fit points and by
// control points, a solid, a trace, a construction line, a tolerance and a
// paper-space viewport reads as its ezdxf twin, nothing counted as skipped.
TEST(R13Ezdxf, FixtureDwgOfSolidsSplinesTolerancesAndAViewportReadsAsItsTwin) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  kadwix_test::TempFolder t;
  int rc = -1;
  const std::string dwg = t.Linux("c.dwg");
  const std::string out = r12test::RunScript("exchange/r13/tests/make_dwg13.py",
                                             "dwg " + dwg + " " + t.Linux("c.dxf") + " '" + R"({
      "dimstyles": [{"name": "STANDARD"}], "layers": [{"name": "WALL", "color": 1}],
      "entities": [{"type": "ELLIPSE", "layer": "WALL", "center": [1, 2, 0], "major": [3, 0, 0], "ratio": 0.5},
                   {"type": "SPLINE", "fit": [[0, 0, 0], [2, 3, 0], [5, 1, 0]]},
                   {"type": "SPLINE", "knots": [0, 0, 0, 0, 1, 1, 1, 1],
                    "controls": [[0, 0, 0], [1, 2, 0], [3, 2, 0], [4, 0, 0]]},
                   {"type": "SOLID", "layer": "WALL", "elevation": 2, "corners": [[0, 0], [4, 0], [0, 3], [4, 3]]},
                   {"type": "TRACE", "color": 5, "corners": [[0, 5], [4, 5], [0, 6], [4, 6]]},
                   {"type": "XLINE", "point": [1, 2, 0], "direction": [0.6, 0.8, 0]},
                   {"type": "TOLERANCE", "insert": [3, 4, 0], "xdir": [0, 1, 0], "text": "{\\Fgdt;j}%%v0.1"}],
      "paper": [{"type": "VIEWPORT", "center": [5, 4, 0], "width": 10, "height": 8}]})" +
                                                 "'",
                                             &rc);
  ASSERT_EQ(rc, 0) << out;
  std::vector<std::string> theirs;
  for (const std::string& l : Theirs(t.Linux("c.dxf")))
    if (l.compare(0, 2, "H|") != 0) theirs.push_back(l);
  ASSERT_EQ(theirs.size(), 8u);
  short error = 0;
  std::string skips = "unset";
  EXPECT_EQ(Ours(dwg, theirs, &error, true, &skips), theirs);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(skips, "");
  // Saved as DXF R13, ASCII and binary: ezdxf reads the twin's entities.
  for (bool binary : {false, true}) {
    const std::string saved = t.Linux(binary ? "cb.dxf" : "ca.dxf");
    ASSERT_TRUE(SavedAsDxf(dwg, saved, binary, true)) << saved;
    const int digits = binary ? 0 : 7;
    EXPECT_EQ(Entities(saved, digits), Entities(t.Linux("c.dxf"), digits)) << saved;
  }
  // LibreDWG reads the file without an error and lists its entities (its
  // conversion has no TRACE).
  std::string seen;
  if (!Judged(dwg, &seen)) return;
  EXPECT_EQ(seen,
            "error 0\ncritical 0\nE ELLIPSE 1\nE SOLID 1\nE SPLINE 2\nE TOLERANCE 1\nE VIEWPORT 1\nE XLINE 1\nL 0\n"
            "L WALL\n");
}
