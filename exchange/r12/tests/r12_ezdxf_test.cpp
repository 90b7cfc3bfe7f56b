// ezdxf makes R12 DXF drawings in both forms and is their reference: every
// header variable and table field the library reads equals ezdxf's reading
// of the same file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/r12/tests/r12fixture.h"
#include "platform/base/sjis.h"

namespace {

using r12test::NoControlFile;
using r12test::TempFolder;

// Commas count as blanks, so "1.5,2" gives {1.5, 2}. Parsing stops at the first token that is not
// a number, and an empty string gives an empty vector. Callers therefore take elements with at(),
// which throws when a value is missing.
std::vector<double> Numbers(const std::string& s) {
  std::vector<double> v;
  std::string t = s;
  for (char& c : t)
    if (c == ',') c = ' ';
  std::istringstream in(t);
  double d;
  while (in >> d) v.push_back(d);
  return v;
}

// The reading's fields are split at blanks, so a text there can hold none. This puts the library's
// text into the same shape: "a b" becomes "a,b", and null becomes an empty string.
std::string Spaced(const char* s) {
  std::string t = s ? s : "";
  for (char& c : t)
    if (c == ' ') c = ',';
  return t;
}

// Reals as exact as the file holds them: ASCII DXF that the library writes
// carries 8 significant digits, so its reading is compared within that.
double g_relative = 0;
// ezdxf gives a drawing it loads its own creation time.
bool g_skipCreateTime = false;
// With g_relative at 0 the match is to within 4 units in the last place. Otherwise the margin
// scales with the wanted value: 1e-7 allows 2e-5 around 200, but nothing around 0, where the
// reading must be exactly 0.
void ExpectReal(double got, double want) {
  if (g_relative == 0)
    EXPECT_DOUBLE_EQ(got, want);
  else
    EXPECT_NEAR(got, want, g_relative * std::fabs(want));
}

// A negative index stands for no record and gives an empty name, without asking the table.
std::string NameOf(CR12Drawing& d, int kind, int index) {
  char name[40] = "";
  if (index >= 0) d.GetTable(kind)->GetNameAt(int16_t(index), name);
  return name;
}

// Goes from the special cases to the general one: variables held as a table index are compared by
// name, a few texts and the user reals straight from the header struct, and the rest through
// GetVariableValue by lower-case name. Each special branch returns, so one variable is checked by
// one rule only.
void CheckHeader(CR12Drawing& d, const std::string& var, const std::string& value) {
  SCOPED_TRACE(var + " = " + value);
  CDB_HEADER_type* h = d.GetAllVars();
  // For each variable that names a table record: the table to look in, and the header member that
  // holds the record's index.
  static const std::map<std::string, std::pair<int, int16_t CDB_HEADER_type::*>> kNamed = {
      {"$CLAYER", {KDW_R12_LAYER, &CDB_HEADER_type::clayer}},
      {"$TEXTSTYLE", {KDW_R12_STYLE, &CDB_HEADER_type::textstyle}},
      {"$DIMSTYLE", {KDW_R12_DIMSTYLE, &CDB_HEADER_type::dimstyle}},
      {"$UCSNAME", {KDW_R12_UCS, &CDB_HEADER_type::ucsname}},
      {"$PUCSNAME", {KDW_R12_UCS, &CDB_HEADER_type::pucsname}},
      {"$CELTYPE", {KDW_R12_LTYPE, &CDB_HEADER_type::celtype}}};
  if (var == "$FINGERPRINTGUID" || var == "$VERSIONGUID") return;  // not R12 variables
  if (g_skipCreateTime && var == "$TDCREATE") return;
  auto named = kNamed.find(var);
  if (named != kNamed.end()) {
    int16_t index = h->*(named->second.second);
    // BYLAYER and BYBLOCK are the reserved indexes -1 and -2, so they are settled before the
    // lookup by name. With no record called BYBLOCK, the branch for unknown names below would
    // expect -1 instead of -2.
    if (sjis::CompareNoCase(value.c_str(), "BYLAYER") == 0) {
      EXPECT_EQ(index, -1);
      return;
    }
    if (sjis::CompareNoCase(value.c_str(), "BYBLOCK") == 0) {
      EXPECT_EQ(index, -2);
      return;
    }
    // A name that no record has (ezdxf's default dimension style) is -1.
    if (d.GetTable(named->second.first)->Find(value.c_str()) < 0) {
      EXPECT_EQ(index, -1);
      return;
    }
    // Reached only when the table does hold a record called *UNNAMED; the header index is expected
    // to be -1 even so.
    if (var == "$DIMSTYLE" && value == "*UNNAMED") {
      EXPECT_EQ(index, -1);
      return;
    }
    EXPECT_EQ(NameOf(d, named->second.first, index), value);
    return;
  }
  if (var == "$ACADVER") {
      EXPECT_EQ(std::string(h->acadver), value);
      return;
    }
  if (var == "$DWGCODEPAGE") {
      EXPECT_EQ(std::string(h->dwgcodepage), value);
      return;
    }
  if (var == "$HANDSEED") {
      // The seed is a hexadecimal number in text form, so the case of its letters does not count.
      EXPECT_EQ(sjis::CompareNoCase(h->handseed, value.c_str()), 0) << h->handseed;
      return;
    }
  if (var == "$MENU") {
      // Only the first 15 characters of the menu name are compared; a longer name in ezdxf's
      // reading is cut to that before the check.
      EXPECT_EQ(std::string(h->menu), value.substr(0, 15));
      return;
    }
  // The library's names have no dollar sign and are in lower case: "$LTSCALE" is asked for as
  // "ltscale".
  std::string name = var.substr(1);
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  // The user integers have a longer name in the library: "useri1" becomes "userivar1".
  if (name.compare(0, 5, "useri") == 0) name = "userivar" + name.substr(5);
  // The digit picks the member: "userr3" has '3' at position 5, which gives reals[2]. The array
  // has five entries, so the digit must be 1 to 5.
  if (name.compare(0, 5, "userr") == 0) {
    double* reals[] = {&h->userrvar1, &h->userrvar2, &h->userrvar3, &h->userrvar4, &h->userrvar5};
    ExpectReal(*reals[name[5] - '1'], Numbers(value).at(0));
    return;
  }
  CDB_VAR_VALUE_type v;
  // The returned kind tells which member of v was filled, and so how many numbers the wanted value
  // must have.
  short kind = d.GetVariableValue(&name[0], &v);
  std::vector<double> want = Numbers(value);
  switch (kind) {
    case CDB_VAR_SHORT: EXPECT_EQ(v.shortval, int16_t(want.at(0))); break;
    case CDB_VAR_REAL: ExpectReal(v.realval, want.at(0)); break;
    case CDB_VAR_POINT2D:
      // A 2D variable may come with a third coordinate in the reading, which is ignored. A 3D one
      // must have exactly three.
      ASSERT_GE(want.size(), 2u);
      for (int i = 0; i < 2; ++i) ExpectReal(v.point2d[i], want[size_t(i)]);
      break;
    case CDB_VAR_POINT3D:
      ASSERT_EQ(want.size(), 3u);
      for (int i = 0; i < 3; ++i) ExpectReal(v.point3d[i], want[size_t(i)]);
      break;
    case CDB_VAR_TEXT:
      // A drawing without a seed writes "0".
      EXPECT_EQ(name == "handseed" && !v.text[0] ? std::string("0") : std::string(v.text), value);
      break;
    default: ADD_FAILURE() << "the library does not know " << var;
  }
}

// Where ezdxf's attribute of a table record lands in the exported record.
enum Kind { D, S, U, T, P2, P3 };
// One row ties a key of the reading to a place in the record struct. The kinds are the types read
// there: D a double, S a 16-bit integer, U an unsigned byte, T a char pointer, P2 and P3 two or
// three doubles in a row.
struct FieldOf {
  const char* table;
  const char* key;
  size_t offset;
  Kind kind;
};
// The compiler does not check the kind against the member's type. CheckField reads raw memory by
// it, so a new row with the wrong letter still builds but reads the wrong bytes.
#define F(tbl, type, key, member, kind) {tbl, key, offsetof(type, member), kind}
const FieldOf kFields[] = {
    F("LAYER", CDB_LAYER_TBL_type, "color", color, S),
    F("LTYPE", CDB_LTYPE_TBL_type, "description", description, T),
    F("LTYPE", CDB_LTYPE_TBL_type, "count", dash_count, S),
    F("LTYPE", CDB_LTYPE_TBL_type, "length", pattern_length, D),
    F("STYLE", CDB_STYLE_TBL_type, "height", height, D),
    F("STYLE", CDB_STYLE_TBL_type, "width", width_factor, D),
    F("STYLE", CDB_STYLE_TBL_type, "oblique", oblique, D),
    F("STYLE", CDB_STYLE_TBL_type, "generation_flags", generation, U),
    F("STYLE", CDB_STYLE_TBL_type, "last_height", last_height, D),
    F("STYLE", CDB_STYLE_TBL_type, "font", font_file, T),
    F("STYLE", CDB_STYLE_TBL_type, "bigfont", bigfont_file, T),
    F("VIEW", CDB_VIEW_TBL_type, "height", view_height, D),
    F("VIEW", CDB_VIEW_TBL_type, "width", view_width, D),
    F("VIEW", CDB_VIEW_TBL_type, "center", view_center, P2),
    F("VIEW", CDB_VIEW_TBL_type, "direction", view_dir, P3),
    F("VIEW", CDB_VIEW_TBL_type, "target", target, P3),
    F("VIEW", CDB_VIEW_TBL_type, "focal_length", lens_length, D),
    F("VIEW", CDB_VIEW_TBL_type, "view_twist", twist, D),
    F("VIEW", CDB_VIEW_TBL_type, "front_clipping", front_clip, D),
    F("VIEW", CDB_VIEW_TBL_type, "back_clipping", back_clip, D),
    F("VIEW", CDB_VIEW_TBL_type, "view_mode", view_mode, S),
    F("UCS", CDB_UCS_TBL_type, "origin", origin, P3),
    F("UCS", CDB_UCS_TBL_type, "xaxis", x_axis, P3),
    F("UCS", CDB_UCS_TBL_type, "yaxis", y_axis, P3),
    F("VPORT", CDB_VPORT_TBL_type, "lower_left", lower_left, P2),
    F("VPORT", CDB_VPORT_TBL_type, "upper_right", upper_right, P2),
    F("VPORT", CDB_VPORT_TBL_type, "center", view_center, P2),
    F("VPORT", CDB_VPORT_TBL_type, "snap_base", snap_base, P2),
    F("VPORT", CDB_VPORT_TBL_type, "snap_spacing", snap_spacing, P2),
    F("VPORT", CDB_VPORT_TBL_type, "grid_spacing", grid_spacing, P2),
    F("VPORT", CDB_VPORT_TBL_type, "direction_point", view_dir, P3),
    F("VPORT", CDB_VPORT_TBL_type, "target_point", target, P3),
    F("VPORT", CDB_VPORT_TBL_type, "height", view_height, D),
    F("VPORT", CDB_VPORT_TBL_type, "aspect_ratio", aspect, D),
    F("VPORT", CDB_VPORT_TBL_type, "focal_length", lens_length, D),
    F("VPORT", CDB_VPORT_TBL_type, "front_clipping", front_clip, D),
    F("VPORT", CDB_VPORT_TBL_type, "back_clipping", back_clip, D),
    F("VPORT", CDB_VPORT_TBL_type, "snap_rotation", snap_angle, D),
    F("VPORT", CDB_VPORT_TBL_type, "view_twist", twist, D),
    F("VPORT", CDB_VPORT_TBL_type, "view_mode", view_mode, S),
    F("VPORT", CDB_VPORT_TBL_type, "circle_zoom", circle_zoom, S),
    F("VPORT", CDB_VPORT_TBL_type, "fast_zoom", fast_zoom, S),
    F("VPORT", CDB_VPORT_TBL_type, "ucs_icon", ucs_icon, S),
    F("VPORT", CDB_VPORT_TBL_type, "snap_on", snap_on, S),
    F("VPORT", CDB_VPORT_TBL_type, "grid_on", grid_on, S),
    F("VPORT", CDB_VPORT_TBL_type, "snap_style", snap_style, S),
    F("VPORT", CDB_VPORT_TBL_type, "snap_isopair", snap_isopair, S),
    F("DIMSTYLE", CDB_DIMSTYLE_TBL_type, "dimpost", dimpost, T),
    F("DIMSTYLE", CDB_DIMSTYLE_TBL_type, "dimapost", dimapost, T),
    F("DIMSTYLE", CDB_DIMSTYLE_TBL_type, "dimblk", dimblk, T),
    F("DIMSTYLE", CDB_DIMSTYLE_TBL_type, "dimblk1", dimblk1, T),
    F("DIMSTYLE", CDB_DIMSTYLE_TBL_type, "dimblk2", dimblk2, T),
    F("DIMSTYLE", CDB_DIMSTYLE_TBL_type, "dimclrd", dimclrd, S),
    F("DIMSTYLE", CDB_DIMSTYLE_TBL_type, "dimclre", dimclre, S),
    F("DIMSTYLE", CDB_DIMSTYLE_TBL_type, "dimclrt", dimclrt, S),
    F("DIMSTYLE", CDB_DIMSTYLE_TBL_type, "dimtfac", dimtfac, D),
    F("DIMSTYLE", CDB_DIMSTYLE_TBL_type, "dimgap", dimgap, D),
};
#undef F
// The fifteen reals and fourteen switches of a dimension style lie in rows.
const char* const kDimReals[15] = {"dimscale", "dimasz", "dimexo", "dimdli", "dimexe", "dimrnd", "dimdle", "dimtp",
                                   "dimtm",    "dimtxt", "dimcen", "dimtsz", "dimaltf", "dimlfac", "dimtvp"};
// The order of the names in both lists must be the order of the struct members, because
// CheckRecord computes each member's offset from the position of its name.
const char* const kDimSwitches[14] = {"dimtol", "dimlim", "dimtih",  "dimtoh", "dimse1", "dimse2", "dimtad",
                                      "dimzin", "dimalt", "dimaltd", "dimtofl", "dimsah", "dimtix", "dimsoxd"};

// Returns the record's data inside the drawing, or null for an unknown table name or an index
// without a record.
void* RecordOf(CR12Drawing& d, const std::string& table, int i) {
  for (int k = 0; k < KDW_R12_TABLES; ++k) {
    // The position of a name is the table number passed to GetTable, so this list must keep the
    // order of the KDW_R12 table constants.
    static const char* const kNames[] = {"BLOCK", "LAYER", "STYLE", "LTYPE", "VIEW", "UCS", "VPORT", "APPID", "DIMSTYLE", "VX"};
    if (table == kNames[k]) {
      CR12TableRecord* r = d.GetTable(k)->GetAt(int16_t(i));
      return r ? r->Data() : nullptr;
    }
  }
  return nullptr;
}

void CheckField(void* rec, size_t offset, Kind kind, const std::string& want) {
  char* p = static_cast<char*>(rec) + offset;
  // Done for texts too, where the result is not used. For the numeric kinds at() throws if the
  // wanted value has no number.
  std::vector<double> n = Numbers(want);
  switch (kind) {
    case D:
      // The 1 added to the size keeps a margin near zero, unlike ExpectReal. A wanted 0 allows
      // 1e-12 when g_relative is 0; a wanted 99 with 1e-7 allows 1e-5.
      EXPECT_NEAR(*reinterpret_cast<double*>(p), n.at(0), std::max(1e-12, g_relative) * (1 + std::fabs(n.at(0))));
      break;
    case S: EXPECT_EQ(*reinterpret_cast<int16_t*>(p), int(n.at(0))); break;
    case U: EXPECT_EQ(*reinterpret_cast<unsigned char*>(p), int(n.at(0))); break;
    case T: {
      // A null or empty text is written as "-" in the reading, so both are turned into that before
      // the comparison.
      const char* t = *reinterpret_cast<char**>(p);
      EXPECT_EQ(Spaced(t && *t ? t : "-"), want);
      break;
    }
    case P2:
    case P3:
      for (int k = 0; k < (kind == P2 ? 2 : 3); ++k)
        ExpectReal(reinterpret_cast<double*>(p)[k], n.at(size_t(k)));
      break;
  }
}

// Returns how many fields were compared, counting the name, or 0 when the record does not exist.
// The map is taken by value because operator[] adds an empty entry for a key that is missing.
int CheckRecord(CR12Drawing& d, const std::string& table, int i, std::map<std::string, std::string> f) {
  SCOPED_TRACE(table + " " + std::to_string(i) + " " + f["name"]);
  void* rec = RecordOf(d, table, i);
  if (!rec) {
    ADD_FAILURE() << "no record";
    return 0;
  }
  // Every record kind but BLOCK starts with its name text and flags.
  const char* name = *static_cast<char**>(rec);
  EXPECT_EQ(std::string(name ? name : ""), f["name"]);
  int checked = 1;
  for (const FieldOf& fd : kFields) {
    // A key that the reading does not give is passed over and not counted, so the caller's total
    // shows whether enough was really compared.
    if (table != fd.table || !f.count(fd.key)) continue;
    SCOPED_TRACE(fd.key);
    CheckField(rec, fd.offset, fd.kind, f[fd.key]);
    ++checked;
  }
  if (table == "DIMSTYLE") {
    // Offsets step by the 8 bytes of a double from dimscale: dimexo is at position 2, so it is
    // read 16 bytes further on.
    for (int k = 0; k < 15; ++k)
      if (f.count(kDimReals[k]))
        CheckField(rec, offsetof(CDB_DIMSTYLE_TBL_type, dimscale) + 8u * k, D, f[kDimReals[k]]), ++checked;
    // The switches are 16-bit, so the step is 2 bytes: dimtih, at position 2, lies 4 bytes after
    // dimtol.
    for (int k = 0; k < 14; ++k)
      if (f.count(kDimSwitches[k]))
        CheckField(rec, offsetof(CDB_DIMSTYLE_TBL_type, dimtol) + 2u * k, S, f[kDimSwitches[k]]), ++checked;
  }
  if (table == "LAYER") {
    auto* r = static_cast<CDB_LAYER_TBL_type*>(rec);
    // The layer holds its linetype as an index, so the name is looked up first. The check for 0 or
    // more is needed as well, since a missing linetype could give -1 on both sides and pass as
    // equal.
    EXPECT_EQ(r->ltype, d.GetTable(KDW_R12_LTYPE)->Find(f["ltype"].c_str()));
    EXPECT_GE(r->ltype, 0);
  }
  if (table == "LTYPE") {
    auto* r = static_cast<CDB_LTYPE_TBL_type*>(rec);
    std::vector<double> dashes = Numbers(f["dashes"]);
    // Runs over the library's count; at() throws if ezdxf lists fewer dashes. Surplus dashes in
    // the reading are noticed only through the "count" field.
    for (int k = 0; k < r->dash_count; ++k) EXPECT_DOUBLE_EQ(r->dashes[k], dashes.at(size_t(k)));
  }
  return checked;
}

// Every "H" and "T" line of ezdxf's reading checked against the drawing.
void CompareLines(CR12Drawing& d, const std::string& out, int* headers, int* records, int* fields) {
    // Lines with another tag, such as the AUDIT line, are passed over. The three counters are
    // added to and never reset here, so the caller starts them at 0.
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream in(line);
      std::string tag;
      in >> tag;
      if (tag == "H") {
        std::string var, value;
        in >> var;
        // The value is the rest of the line, blanks included. Only the one separating blank is
        // removed, so a text that starts with blanks keeps its own, and an empty value stays
        // empty.
        std::getline(in, value);
        if (!value.empty() && value[0] == ' ') value.erase(0, 1);
        CheckHeader(d, var, value);
        ++*headers;
      } else if (tag == "T") {
        std::string table, kv;
        int i;
        in >> table >> i;
        std::map<std::string, std::string> f;
        // "T LAYER 1 name=WALL color=3" gives table LAYER, index 1 and two map entries. The split
        // is at the first '=', so a value may contain more of them.
        while (in >> kv) {
          size_t eq = kv.find('=');
          f[kv.substr(0, eq)] = kv.substr(eq + 1);
        }
        *fields += CheckRecord(d, table, i, f);
        ++*records;
      }
    }
}

TEST(R12Ezdxf, HeaderAndTablesAsEzdxfReadsThem) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  NoControlFile nc;
  TempFolder t;
  for (const char* form : {"ascii", "bin"}) {
    SCOPED_TRACE(form);
    std::string name = std::string("ez_") + form + ".dxf";
    int rc = -1;
    std::string out = r12test::RunScript("exchange/r12/tests/make_dxf.py", t.Linux(name) + " " + form, &rc);
    // Comes before the check of rc, so that a machine without ezdxf skips the test instead of
    // failing it.
    if (out.find("No module named") != std::string::npos) GTEST_SKIP() << "ezdxf is not installed";
    ASSERT_EQ(rc, 0) << out;
    CR12Drawing d(nullptr, 0);
    ASSERT_EQ(d.OpenDXF(t.Windows(name).c_str(), CDB_OPEN_READ), 1);
    EXPECT_EQ(d.FileKind(), std::string(form) == "bin" ? 2 : 1);
    ASSERT_EQ(d.LoadDXF(), 1) << d.GetError();
    // Layers 0, WALL, DOOR in file order; names are exact.
    ASSERT_EQ(d.GetLayerTableCount(), 3);
    EXPECT_STREQ(d.GetLayerTable(1)->name, "WALL");
    EXPECT_EQ(d.GetLayerTable(1)->color, 3);
    EXPECT_STREQ(d.GetLayerTable(2)->name, "DOOR");
    // The lookup is case-sensitive: "wall" does not find the layer WALL.
    EXPECT_EQ(d.GetTable(KDW_R12_LAYER)->Find("wall"), -1);
    int headers = 0, records = 0, fields = 0;
    // ezdxf stamps the drawing it loads with its own clock, so its $TDCREATE
    // can be a second past the file's under load: take the file's own value.
    g_skipCreateTime = true;
    CompareLines(d, out, &headers, &records, &fields);
    // The flag is shared by the whole file and would otherwise keep $TDCREATE unchecked in later
    // comparisons.
    g_skipCreateTime = false;
    // Only the ASCII form can be searched line by line for the variable's name.
    if (std::string(form) == "ascii") {
      std::ifstream raw(t.Linux(name));
      std::string line;
      while (std::getline(raw, line) && line != "$TDCREATE") {
      }
      // After the name come two lines, the group code and then the value, so the second read
      // leaves the value in line. If the name was never found, the stream is at its end and the
      // first read fails.
      ASSERT_TRUE(std::getline(raw, line) && std::getline(raw, line)) << "no $TDCREATE in the file";
      EXPECT_DOUBLE_EQ(d.GetAllVars()->tdcreate, std::stod(line));
    }
    // Without these lower limits a reading with few or no lines would pass, since CompareLines
    // checks only what it is given.
    EXPECT_GT(headers, 100);
    EXPECT_GT(records, 15);
    EXPECT_GT(fields, 120);
    d.CloseDWGFile();
  }
}

// The library writes the drawing that it read from ezdxf's file, in both
// forms; ezdxf reads what it wrote, its audit finds no error, and every
// header variable and table record equals the library's.
TEST(R12Ezdxf, WrittenHeaderAndTablesReadByEzdxf) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  NoControlFile nc;
  TempFolder t;
  int rc = -1;
  std::string made = r12test::RunScript("exchange/r12/tests/make_dxf.py", t.Linux("src.dxf") + " ascii", &rc);
  if (made.find("No module named") != std::string::npos) GTEST_SKIP() << "ezdxf is not installed";
  ASSERT_EQ(rc, 0) << made;
  // This one drawing is the source for both forms and the standard for both comparisons, so it
  // stays open until the loop is done.
  CR12Drawing d(nullptr, 0);
  ASSERT_EQ(d.OpenDXF(t.Windows("src.dxf").c_str(), CDB_OPEN_READ), 1);
  ASSERT_EQ(d.LoadDXF(), 1) << d.GetError();
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "ascii");
    const std::string name = binary ? "out_bin.dxf" : "out.dxf";
    ASSERT_EQ(r12test::WriteDxfFile(d, t.Windows(name), binary), 1);
    std::string out = r12test::RunScript("exchange/r12/tests/check_dxf.py", t.Linux(name), &rc);
    ASSERT_EQ(rc, 0) << out;
    // The script's output must begin with this line, 8 characters with its line end. On failure
    // the first 2000 characters are shown.
    EXPECT_EQ(out.compare(0, 8, "AUDIT 0\n"), 0) << out.substr(0, 2000);
    int headers = 0, records = 0, fields = 0;
    // Rounding to 8 significant digits moves a value by at most 5e-8 of its size, so 1e-7 covers
    // the ASCII form. Binary DXF holds whole doubles and gets no extra margin.
    g_relative = binary ? 0 : 1e-7;
    g_skipCreateTime = true;
    CompareLines(d, out, &headers, &records, &fields);
    g_relative = 0;
    g_skipCreateTime = false;
    // The creation time as written, by the library's own reader.
    CR12Drawing back(nullptr, 0);
    ASSERT_EQ(back.OpenDXF(t.Windows(name).c_str(), CDB_OPEN_READ), 1);
    ASSERT_EQ(back.LoadDXF(), 1);
    const double created = d.GetAllVars()->tdcreate;
    // A margin of 0.0 demands the identical double from the binary file. The date counts days, so
    // for a value near 2460000 the ASCII margin is about a quarter of a day.
    EXPECT_NEAR(back.GetAllVars()->tdcreate, created, binary ? 0.0 : 1e-7 * created);
    back.CloseDWGFile();
    EXPECT_GT(headers, 100);
    EXPECT_GT(records, 15);
    EXPECT_GT(fields, 120);
  }
  d.CloseDWGFile();
}

}  // namespace
