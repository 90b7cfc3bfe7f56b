// ezdxf makes R12 DXF drawings in both forms and is their reference: every
// header variable and table field the library reads equals ezdxf's reading
// of the same file.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/r12/tests/r12fixture.h"
#include "platform/base/sjis.h"

namespace {

using r12test::NoControlFile;
using r12test::TempFolder;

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

std::string Spaced(const char* s) {
  std::string t = s ? s : "";
  for (char& c : t)
    if (c == ' ') c = ',';
  return t;
}

std::string NameOf(CR12Drawing& d, int kind, int index) {
  char name[40] = "";
  if (index >= 0) d.GetTable(kind)->GetNameAt(int16_t(index), name);
  return name;
}

void CheckHeader(CR12Drawing& d, const std::string& var, const std::string& value) {
  SCOPED_TRACE(var + " = " + value);
  CDB_HEADER_type* h = d.GetAllVars();
  static const std::map<std::string, std::pair<int, int16_t CDB_HEADER_type::*>> kNamed = {
      {"$CLAYER", {KDW_R12_LAYER, &CDB_HEADER_type::clayer}},
      {"$TEXTSTYLE", {KDW_R12_STYLE, &CDB_HEADER_type::textstyle}},
      {"$DIMSTYLE", {KDW_R12_DIMSTYLE, &CDB_HEADER_type::dimstyle}},
      {"$UCSNAME", {KDW_R12_UCS, &CDB_HEADER_type::ucsname}},
      {"$PUCSNAME", {KDW_R12_UCS, &CDB_HEADER_type::pucsname}},
      {"$CELTYPE", {KDW_R12_LTYPE, &CDB_HEADER_type::celtype}}};
  if (var == "$FINGERPRINTGUID" || var == "$VERSIONGUID") return;  // not R12 variables
  auto named = kNamed.find(var);
  if (named != kNamed.end()) {
    int16_t index = h->*(named->second.second);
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
      EXPECT_EQ(sjis::CompareNoCase(h->handseed, value.c_str()), 0) << h->handseed;
      return;
    }
  if (var == "$MENU") {
      EXPECT_EQ(std::string(h->menu), value.substr(0, 15));
      return;
    }
  std::string name = var.substr(1);
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (name.compare(0, 5, "useri") == 0) name = "userivar" + name.substr(5);
  if (name.compare(0, 5, "userr") == 0) {
    double* reals[] = {&h->userrvar1, &h->userrvar2, &h->userrvar3, &h->userrvar4, &h->userrvar5};
    EXPECT_DOUBLE_EQ(*reals[name[5] - '1'], Numbers(value).at(0));
    return;
  }
  CDB_VAR_VALUE_type v;
  short kind = d.GetVariableValue(&name[0], &v);
  std::vector<double> want = Numbers(value);
  switch (kind) {
    case CDB_VAR_SHORT: EXPECT_EQ(v.shortval, int16_t(want.at(0))); break;
    case CDB_VAR_REAL: EXPECT_DOUBLE_EQ(v.realval, want.at(0)); break;
    case CDB_VAR_POINT2D:
      ASSERT_GE(want.size(), 2u);
      for (int i = 0; i < 2; ++i) EXPECT_DOUBLE_EQ(v.point2d[i], want[size_t(i)]);
      break;
    case CDB_VAR_POINT3D:
      ASSERT_EQ(want.size(), 3u);
      for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(v.point3d[i], want[size_t(i)]);
      break;
    case CDB_VAR_TEXT: EXPECT_EQ(std::string(v.text), value); break;
    default: ADD_FAILURE() << "the library does not know " << var;
  }
}

void CheckRecord(CR12Drawing& d, const std::string& table, int i, std::map<std::string, std::string> f) {
  SCOPED_TRACE(table + " " + std::to_string(i) + " " + f["name"]);
  auto num = [&](const char* k) { return Numbers(f[k]).at(0); };
  if (table == "LAYER") {
    CDB_LAYER_TBL_type* r = d.GetLayerTable(i);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::string(r->name), f["name"]);
    EXPECT_EQ(r->color, int(num("color")));
    EXPECT_EQ(r->ltype, d.GetTable(KDW_R12_LTYPE)->Find(f["ltype"].c_str()));
    EXPECT_GE(r->ltype, 0);
  } else if (table == "LTYPE") {
    CDB_LTYPE_TBL_type* r = d.GetLtypeTable(i);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::string(r->name), f["name"]);
    EXPECT_EQ(Spaced(r->description), f["description"]);
    ASSERT_EQ(r->dash_count, int(num("count")));
    EXPECT_DOUBLE_EQ(r->pattern_length, num("length"));
    std::vector<double> dashes = Numbers(f["dashes"]);
    for (int k = 0; k < r->dash_count; ++k) EXPECT_DOUBLE_EQ(r->dashes[k], dashes.at(size_t(k)));
  } else if (table == "STYLE") {
    CDB_STYLE_TBL_type* r = d.GetStyleTable(i);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::string(r->name), f["name"]);
    EXPECT_EQ(std::string(r->font_file ? r->font_file : ""), f["font"]);
    EXPECT_DOUBLE_EQ(r->height, num("height"));
    EXPECT_DOUBLE_EQ(r->width_factor, num("width"));
    EXPECT_NEAR(r->oblique, num("oblique"), 1e-12);
  } else if (table == "DIMSTYLE") {
    CDB_DIMSTYLE_TBL_type* r = d.GetDimstyleTable(i);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::string(r->name), f["name"]);
    EXPECT_DOUBLE_EQ(r->dimscale, num("dimscale"));
    EXPECT_DOUBLE_EQ(r->dimasz, num("dimasz"));
    EXPECT_DOUBLE_EQ(r->dimtxt, num("dimtxt"));
    EXPECT_EQ(r->dimtad, int(num("dimtad")));
  } else if (table == "VIEW") {
    CDB_VIEW_TBL_type* r = d.GetViewTable(i);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::string(r->name), f["name"]);
    EXPECT_DOUBLE_EQ(r->view_height, num("height"));
    EXPECT_DOUBLE_EQ(r->view_width, num("width"));
    EXPECT_DOUBLE_EQ(r->view_center[0], Numbers(f["center"]).at(0));
    EXPECT_DOUBLE_EQ(r->view_center[1], Numbers(f["center"]).at(1));
  } else if (table == "UCS") {
    CDB_UCS_TBL_type* r = d.GetUcsTable(i);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::string(r->name), f["name"]);
    for (int k = 0; k < 3; ++k) {
      EXPECT_DOUBLE_EQ(r->origin[k], Numbers(f["origin"]).at(size_t(k)));
      EXPECT_DOUBLE_EQ(r->x_axis[k], Numbers(f["xaxis"]).at(size_t(k)));
      EXPECT_DOUBLE_EQ(r->y_axis[k], Numbers(f["yaxis"]).at(size_t(k)));
    }
  } else if (table == "APPID") {
    CDB_APPID_TBL_type* r = d.GetAppidTable(i);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::string(r->name), f["name"]);
  } else if (table == "VPORT") {
    CDB_VPORT_TBL_type* r = d.GetVportTable(i);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::string(r->name), f["name"]);
    EXPECT_DOUBLE_EQ(r->view_height, num("height"));
    EXPECT_DOUBLE_EQ(r->view_center[0], Numbers(f["center"]).at(0));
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
    EXPECT_EQ(d.GetTable(KDW_R12_LAYER)->Find("wall"), -1);
    int headers = 0, records = 0;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream in(line);
      std::string tag;
      in >> tag;
      if (tag == "H") {
        std::string var, value;
        in >> var;
        std::getline(in, value);
        if (!value.empty() && value[0] == ' ') value.erase(0, 1);
        CheckHeader(d, var, value);
        ++headers;
      } else if (tag == "T") {
        std::string table, kv;
        int i;
        in >> table >> i;
        std::map<std::string, std::string> f;
        while (in >> kv) {
          size_t eq = kv.find('=');
          f[kv.substr(0, eq)] = kv.substr(eq + 1);
        }
        CheckRecord(d, table, i, f);
        ++records;
      }
    }
    EXPECT_GT(headers, 100);
    EXPECT_GT(records, 15);
    d.CloseDWGFile();
  }
}

}  // namespace
