// The symbol tables of R13 drawings: the table and record objects, their
// lookups and maintenance, and their reading from DXF R13 in both forms.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "exchange/interface/shapetable.h"
#include "exchange/interface/cdb.h"
#include "exchange/interface/cdbwrite.h"
#include "exchange/r12/tests/r12fixture.h"
#include "exchange/r13/r13drawing.h"
#include "exchange/r13/r13tables.h"
#include "exchange/r13/tests/r13fixture.h"

namespace {

using kadwix_test::TempFolder;

// DXF groups, written as ASCII or as R13 binary (two-byte codes, values
// typed by their codes as the R13 reader takes them).
struct Groups {
  std::vector<std::pair<int, std::string>> g;
  Groups& G(int code, const std::string& value) {
    g.emplace_back(code, value);
    return *this;
  }
  Groups& Add(const Groups& other) {
    g.insert(g.end(), other.g.begin(), other.g.end());
    return *this;
  }
  static bool In(int c, int lo, int hi) { return c >= lo && c <= hi; }
  std::string Ascii() const {
    std::string s;
    for (const auto& [c, v] : g) s += std::to_string(c) + "\n" + v + "\n";
    return s;
  }
  std::string Binary() const {
    std::string s(KDW_BinaryDxfSentinel, 22);
    for (const auto& [c, v] : g) {
      s += char(c & 255);
      s += char((c >> 8) & 255);
      if (In(c, 10, 59) || In(c, 110, 149) || In(c, 210, 239)) {
        const double d = std::stod(v);
        s.append(reinterpret_cast<const char*>(&d), 8);
      } else if (In(c, 90, 99)) {
        const int32_t i = std::stoi(v);
        s.append(reinterpret_cast<const char*>(&i), 4);
      } else if (In(c, 60, 79) || In(c, 170, 179) || In(c, 270, 289) || In(c, 370, 389)) {
        const int16_t i = int16_t(std::stoi(v));
        s.append(reinterpret_cast<const char*>(&i), 2);
      } else {
        s += v;
        s += '\0';
      }
    }
    return s;
  }
};

// A drawing of the given TABLES groups and OBJECTS groups.
Groups Drawing(const Groups& tables, const Groups& objects = Groups()) {
  Groups d;
  d.G(0, "SECTION").G(2, "HEADER").G(9, "$ACADVER").G(1, "AC1012").G(9, "$HANDSEED").G(5, "FF").G(0, "ENDSEC");
  d.G(0, "SECTION").G(2, "TABLES").Add(tables).G(0, "ENDSEC");
  d.G(0, "SECTION").G(2, "ENTITIES").G(0, "ENDSEC");
  d.G(0, "SECTION").G(2, "OBJECTS").Add(objects).G(0, "ENDSEC").G(0, "EOF");
  return d;
}

struct Loaded {
  TempFolder t;
  CR13Drawing d{nullptr, 0};
  int load = 0;
  Loaded(const std::string& bytes) {
    if (d.OpenDXF(t.Put("a.dxf", bytes).c_str(), CDB_OPEN_READ) == 1) load = d.LoadDXF() && d.TriggerLoading();
  }
  CR13SymbolTable* T(int type) { return d.GetTable(type); }
  CR13TableRecord* Named(int type, const char* name) {
    CR13SymbolTable* t = T(type);
    for (int i = 0; i < t->GetCount(); ++i)
      if (std::strcmp(t->GetRecordAt(i)->GetName(), name) == 0) return t->GetRecordAt(i);
    return nullptr;
  }
};

Groups Records() {
  Groups t;
  // A header as ezdxf writes it (5, 330, 100, 70), records with subclass markers.
  t.G(0, "TABLE").G(2, "LTYPE").G(5, "5").G(330, "0").G(100, "AcDbSymbolTable").G(70, "3");
  t.G(0, "LTYPE").G(5, "14").G(100, "AcDbSymbolTableRecord").G(2, "BYBLOCK").G(70, "0").G(73, "0");
  t.G(0, "LTYPE").G(5, "16").G(2, "CONTINUOUS").G(70, "0").G(3, "Solid line").G(72, "65").G(73, "0");
  // 73 says three, two 49 given; a 74 before any 49 has no dash.
  t.G(0, "LTYPE").G(5, "30").G(2, "DASHED").G(70, "0").G(74, "9").G(73, "3").G(40, "1.0");
  t.G(49, "0.5").G(74, "0").G(49, "-0.25").G(74, "2");
  t.G(0, "ENDTAB");
  // No group 5 in this header; an unknown record type is passed over.
  t.G(0, "TABLE").G(2, "LAYER").G(70, "2");
  t.G(0, "LAYER").G(5, "20").G(2, "WALL").G(70, "0").G(62, "3").G(6, "DASHED");
  t.G(0, "LAYERX").G(5, "99").G(2, "NOTHING");
  t.G(0, "LAYER").G(5, "10").G(2, "0").G(70, "0").G(62, "7").G(6, "CONTINUOUS");
  t.G(0, "LAYER").G(5, "21").G(2, "BB").G(70, "0").G(62, "-1").G(6, "BYBLOCK");
  t.G(0, "LAYER").G(5, "22").G(2, "BL").G(70, "0").G(62, "1").G(6, "ByLayer");
  t.G(0, "LAYER").G(5, "23").G(2, "\x83\x61").G(70, "0").G(62, "1").G(6, "CONTINUOUS");
  t.G(0, "LAYER").G(5, "24").G(2, "\x83\x7C").G(70, "0").G(62, "1").G(6, "NOSUCH");
  t.G(0, "LAYER").G(5, "25").G(2, "X1|WALL").G(70, "0").G(62, "1").G(6, "CONTINUOUS");
  t.G(0, "ENDTAB");
  t.G(0, "TABLE").G(2, "DIMSTYLE").G(5, "A").G(70, "1");
  t.G(0, "DIMSTYLE").G(105, "2B").G(2, "ARCH").G(70, "0").G(3, "mm").G(40, "2.5").G(147, "0.625");
  t.G(71, "1").G(172, "1").G(176, "5").G(271, "3").G(288, "1").G(340, "1A");
  t.G(0, "DIMSTYLE").G(105, "2C").G(2, "PLAIN").G(70, "0");
  t.G(0, "ENDTAB");
  t.G(0, "TABLE").G(2, "BLOCK_RECORD").G(5, "1").G(70, "3");
  t.G(0, "BLOCK_RECORD").G(5, "1F").G(2, "*MODEL_SPACE");
  t.G(0, "BLOCK_RECORD").G(5, "1B").G(2, "*PAPER_SPACE");
  t.G(0, "BLOCK_RECORD").G(5, "40").G(2, "*model_space");
  t.G(0, "ENDTAB");
  t.G(0, "TABLE").G(2, "VIEW").G(5, "6").G(70, "2");
  t.G(0, "VIEW").G(5, "41").G(2, "FULL").G(70, "0").G(40, "5").G(10, "1").G(20, "2").G(11, "0").G(21, "0.5").G(31, "1");
  t.G(0, "VIEW").G(5, "42").G(2, "ODD").G(70, "0").G(10, "1").G(40, "9");
  t.G(0, "ENDTAB");
  t.G(0, "TABLE").G(2, "VPORT").G(5, "8").G(70, "1");
  t.G(0, "VPORT").G(5, "29").G(2, "*ACTIVE").G(70, "0").G(12, "5.5").G(22, "6.5").G(16, "0").G(26, "0").G(36, "1");
  t.G(41, "1.5").G(75, "1");
  t.G(0, "ENDTAB");
  return t;
}

Groups MlineStyles() {
  Groups o;
  o.G(0, "MLINESTYLE").G(5, "18").G(102, "{ACAD_REACTORS").G(330, "17").G(102, "}").G(100, "AcDbMlineStyle");
  o.G(2, "STANDARD").G(70, "0").G(3, "").G(62, "256").G(51, "90").G(52, "90").G(71, "2");
  o.G(49, "0.5").G(62, "-1").G(6, "BYLAYER").G(49, "-0.5").G(62, "256").G(6, "BYBLOCK");
  o.G(0, "MLINESTYLE").G(5, "19").G(2, "NEG").G(70, "0").G(62, "3").G(71, "-2").G(49, "1").G(62, "5");
  return o;
}

TEST(R13Tables, DxfRecordsOfEveryKindInBothForms) {
  const Groups file = Drawing(Records(), MlineStyles());
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "ascii");
    Loaded o(binary ? file.Binary() : file.Ascii());
    ASSERT_EQ(o.load, 1);
    EXPECT_EQ(o.d.GetFileKind(), binary ? 2 : 1);
    // LTYPE: a missing dash is 0, shape codes go with their dashes.
    CR13TableRecord* dashed = o.Named(57, "DASHED");
    ASSERT_NE(dashed, nullptr);
    EXPECT_EQ(dashed->m_number, 2);
    ASSERT_EQ(dashed->Ltype().dash_count, 3);
    EXPECT_EQ(dashed->Ltype().dashes[0], 0.5);
    EXPECT_EQ(dashed->Ltype().dashes[1], -0.25);
    EXPECT_EQ(dashed->Ltype().dashes[2], 0.0);
    EXPECT_EQ(dashed->Kind().m_shapeCodes, (std::vector<int16_t>{0, 2, 0}));
    EXPECT_STREQ(o.Named(57, "CONTINUOUS")->Ltype().description, "Solid line");
    EXPECT_EQ(o.T(57)->m_dxfCount, 3);
    EXPECT_EQ(o.T(57)->m_dxfHandle, "5");
    EXPECT_FALSE(o.T(51)->m_hasDxfHandle);
    // LAYER: "0" first, the reference's layer dropped, the line types by
    // handle and number; double-byte names kept as they are.
    CR13SymbolTable* layers = o.T(51);
    ASSERT_EQ(layers->GetCount(), 6);
    EXPECT_STREQ(layers->GetRecordAt(0)->GetName(), "0");
    EXPECT_EQ(layers->FindIndexByName("x1|wall"), -1);
    EXPECT_EQ(layers->FindIndexByName("wall"), 1);
    struct {
      const char* name;
      const char* handle;
      short index;
    } lt[] = {{"WALL", "30", 2}, {"0", "16", 1}, {"BB", "0", 0}, {"BL", "-1", -1}, {"\x83\x7C", "", -1}};
    for (const auto& c : lt) {
      CR13TableRecord* r = o.Named(51, c.name);
      ASSERT_NE(r, nullptr) << c.name;
      EXPECT_EQ(r->m_ltypeHandle, c.handle) << c.name;
      EXPECT_EQ(r->Layer().ltype, c.index) << c.name;
    }
    CDB_LAYER_TBL_type out{};
    o.Named(51, "BB")->CopyOut(&out);
    EXPECT_EQ(out.ltype, 0);
    EXPECT_EQ(o.Named(51, "BB")->Layer().color, -1);
    EXPECT_GE(layers->FindIndexByName("\x83\x61"), 0);
    EXPECT_EQ(layers->FindIndexByName("\x83\x41"), -1);
    // DIMSTYLE: handle from 105, bytes, shorts, the members beyond the
    // interface record, the text style's handle as a number.
    CR13TableRecord* arch = o.Named(69, "ARCH");
    ASSERT_NE(arch, nullptr);
    EXPECT_STREQ(arch->GetHandle(), "2B");
    EXPECT_STREQ(arch->Dimstyle().dimpost, "mm");
    EXPECT_EQ(arch->Dimstyle().dimscale, 2.5);
    EXPECT_EQ(arch->Dimstyle().dimgap, 0.625);
    EXPECT_EQ(arch->Dimstyle().dimtol, 1);
    EXPECT_EQ(arch->Dimstyle().dimtofl, 1);
    EXPECT_EQ(arch->Dimstyle().dimclrd, 5);
    EXPECT_EQ(arch->Kind().m_dimExtra[1], 3);
    EXPECT_EQ(arch->Kind().m_dimExtra[14], 1);
    EXPECT_EQ(arch->Kind().m_dimtxstyRef.value, 26u);
    EXPECT_EQ(o.Named(69, "PLAIN")->Kind().m_dimtxstyRef.value, 0u);
    // BLOCK_RECORD: the two spaces are the drawing's, "*model_space" a block.
    EXPECT_EQ(o.T(49)->GetCount(), 1);
    ASSERT_NE(o.d.GetSpaceRecord(0), nullptr);
    EXPECT_STREQ(o.d.GetSpaceRecord(0)->GetHandle(), "1F");
    EXPECT_STREQ(o.d.GetSpaceRecord(1)->GetName(), "*PAPER_SPACE");
    // VIEW: a point's y and z are the groups after its x, whatever their codes.
    CR13TableRecord* full = o.Named(61, "FULL");
    EXPECT_EQ(full->View().view_center[1], 2);
    EXPECT_EQ(full->View().view_dir[2], 1);
    EXPECT_EQ(o.Named(61, "ODD")->View().view_center[1], 9);
    EXPECT_EQ(o.Named(61, "ODD")->View().view_height, 0);
    CR13TableRecord* active = o.Named(65, "*ACTIVE");
    EXPECT_EQ(active->Vport().view_center[1], 6.5);
    EXPECT_EQ(active->Vport().view_dir[2], 1);
    EXPECT_EQ(active->Vport().aspect, 1.5);
    // MLINESTYLE from OBJECTS: colours -1 as 256, BYLAYER -1, BYBLOCK 0; a
    // negative count opens no list.
    ASSERT_EQ(o.T(73)->GetCount(), 2);
    const auto& m = o.T(73)->GetRecordAt(0)->Kind().m_mline;
    ASSERT_EQ(m.elements.size(), 2u);
    EXPECT_EQ(m.elements[0].offset, 0.5);
    EXPECT_EQ(m.elements[0].color, 256);
    EXPECT_EQ(m.elements[1].color, 256);
    EXPECT_EQ(m.elements[0].ltypeIndex, -1);
    EXPECT_EQ(m.elements[1].ltypeIndex, 0);
    EXPECT_EQ(m.fillColor, 256);
    EXPECT_EQ(m.startAngle, 90);
    EXPECT_EQ(m.reactorTexts[0], "{ACAD_REACTORS");
    EXPECT_EQ(m.reactorTexts[1], "}");
    EXPECT_EQ(m.ownerHandle, "17");
    const auto& neg = o.T(73)->GetRecordAt(1)->Kind().m_mline;
    EXPECT_TRUE(neg.elements.empty());
    EXPECT_EQ(neg.fillColor, 5);
    EXPECT_EQ(o.T(73)->GetHandleByName("standard"), std::string("18"));
  }
}

TEST(R13Tables, InputEndingInsideATableFailsTheLoad) {
  const std::string whole = Drawing(Records()).Ascii();
  for (const char* cut : {"DASHED\n", "AcDbSymbolTable\n", "ENDTAB\n0\nTABLE\n2\nLAYER\n"}) {
    std::string text = Drawing(Records()).Ascii();
    const size_t at = text.find(cut);
    ASSERT_NE(at, std::string::npos) << cut;
    text.resize(at + std::strlen(cut));
    Loaded o(text);
    EXPECT_EQ(o.load, 0) << cut;
    EXPECT_EQ(o.d.GetError(), -402) << cut;
  }
  Loaded whole2(whole);
  EXPECT_EQ(whole2.load, 1);
}

// A table of the kind holding records of the names and handles given.
struct Table {
  CR13Drawing d{nullptr, 0};
  CR13SymbolTable* t;
  Table(short type, std::vector<std::pair<const char*, const char*>> records) : t(d.GetTable(type)) {
    for (const auto& [name, handle] : records) {
      CR13TableRecord* r = KDW_NewR13Record(&d, type);
      r->SetName(name);
      r->SetHandle(handle);
      if (type == 57) r->m_number = t->GetCount();
      t->AddTail(r);
    }
  }
};

TEST(R13Tables, LookupsByNameHandleAndIndex) {
  Table layers(51, {{"0", "10"}, {"WALLS", "0A1"}, {"DOORS", "2B"}});
  CR13SymbolTable* t = layers.t;
  EXPECT_EQ(t->FindIndexByName("walls"), 1);
  EXPECT_EQ(t->m_walkIndex, 1);
  EXPECT_EQ(t->FindIndexByHandle("a1"), 1);
  EXPECT_EQ(t->FindRecordByHandle("00A1"), t->GetRecordAt(1));
  EXPECT_EQ(t->FindRecordByHandle(""), nullptr);
  EXPECT_STREQ(t->GetHandleByName("DOORS"), "2B");
  // Past the end and before the start name no record.
  EXPECT_EQ(t->GetRecordName(7), nullptr);
  EXPECT_STREQ(t->GetRecordName(2), "DOORS");
  EXPECT_EQ(t->GetHandleByIndex(-1), nullptr);
  EXPECT_STREQ(t->GetHandleByIndex(0), "10");
  EXPECT_EQ(t->GetHandleByIndex(3), nullptr);
  // A deleted record is found by name no more, by handle still.
  t->GetRecordAt(1)->MarkDeleted();
  EXPECT_EQ(t->FindIndexByName("walls"), -1);
  EXPECT_EQ(t->GetHandleByName("walls"), nullptr);
  EXPECT_EQ(t->FindIndexByHandle("A1"), 1);
  // The walk.
  EXPECT_EQ(t->First(), t->GetRecordAt(0));
  EXPECT_EQ(t->Next(), t->GetRecordAt(1));
  EXPECT_EQ(t->Next(), t->GetRecordAt(2));
  EXPECT_EQ(t->Next(), nullptr);
  EXPECT_EQ(t->m_walkIndex, 2);

  // LTYPE by number: 0, 2, 1 in list order.
  Table ltypes(57, {{"BYBLOCK", "14"}, {"DASHED", "30"}, {"DOTTED", "31"}});
  ltypes.t->GetRecordAt(1)->m_number = 2;
  ltypes.t->GetRecordAt(2)->m_number = 1;
  ltypes.t->GetRecordAt(0)->m_number = 5;
  EXPECT_EQ(ltypes.t->GetAt(1), ltypes.t->GetRecordAt(2));
  EXPECT_EQ(ltypes.t->FindIndexByName("byblock"), 0);
  EXPECT_EQ(ltypes.t->FindIndexByName("dashed"), 2);
  EXPECT_EQ(ltypes.t->FindIndexByHandle("31"), 1);
  EXPECT_STREQ(ltypes.t->GetHandleByIndex(2), "30");
  EXPECT_EQ(ltypes.t->GetRecordName(0), nullptr);
  EXPECT_EQ(ltypes.t->GetAt(3), nullptr);
  // The numbers stay found as records come in and move.
  CR13TableRecord* more = KDW_NewR13Record(&ltypes.d, 57);
  more->SetName("MORE");
  EXPECT_EQ(static_cast<CR13LtypeTable*>(ltypes.t)->InsertSecond(more), 3);
  EXPECT_EQ(ltypes.t->GetAt(3), more);
  EXPECT_EQ(ltypes.t->GetRecordAt(1), more);
  EXPECT_STREQ(ltypes.t->GetRecordName(1), "DOTTED");
  ltypes.t->MoveToHead("31");
  EXPECT_STREQ(ltypes.t->GetRecordName(2), "DASHED");
  EXPECT_STREQ(ltypes.t->GetRecordName(1), "DOTTED");
  EXPECT_EQ(ltypes.t->GetAt(0), nullptr);

  // A renamed record is found by its new name and no more by its old one;
  // a deleted record's name may be taken.
  Table named(51, {{"A", "1"}, {"B", "2"}, {"C", "3"}});
  named.t->GetRecordAt(1)->MarkDeleted();
  struct {
    short index;
    char name[8];
    short result;
  } renames[] = {{2, "b", 0}, {0, "b", -5}, {2, "z", 0}, {0, "b", 0}};
  for (auto& rn : renames) {
    CDB_LAYER_TBL_type in;
    CDBLayerTableDefault(&in);
    in.name = rn.name;
    EXPECT_EQ(named.t->ModifyRecord(rn.index, &in), rn.result) << rn.index << rn.name;
  }
  EXPECT_EQ(named.t->FindIndexByName("b"), 0);
  EXPECT_EQ(named.t->FindIndexByName("z"), 2);
  EXPECT_EQ(named.t->FindIndexByName("a"), -1);
  EXPECT_EQ(named.t->FindIndexByName("c"), -1);
  EXPECT_EQ(named.t->FindIndexByHandle("3"), 2);

  // Viewport entity headers are never found.
  Table headers(71, {{"X", "50"}});
  EXPECT_EQ(headers.t->FindIndexByName("X"), -1);
  EXPECT_EQ(headers.t->FindIndexByHandle("50"), -1);
  EXPECT_EQ(headers.t->GetRecordAt(0)->GetHandle(), nullptr);
  CR13TableRecord vh(&headers.d, 71);
  char next[kDxfValueSize] = {};
  EXPECT_EQ(vh.ReadDxf(next), 0);

  // The full-size tests of the DWG output.
  EXPECT_EQ(CR13TableRecord::IsFullDouble(-0.0) + CR13TableRecord::IsFullDouble(1.0), 0);
  EXPECT_EQ(CR13TableRecord::IsFullDouble(std::nan("")), 0);
  EXPECT_EQ(CR13TableRecord::IsFullDouble(1.0000000000000002), 1);
}

// The lookups' index against a plain model of it: keys that share slots
// (few keys, many positions, a slot table that wraps), removals that free
// slots in the middle of a probe run, and positions opened in the middle.
TEST(R13Tables, KeyIndexKeepsEachKeysPositionsInOrder) {
  KDW_KeyIndex index;
  std::vector<std::vector<int>> model(40);  // by key: positions in order
  // Keys with equal low bits probe into each other's runs.
  auto key = [](size_t k) { return uint64_t(k % 8) | uint64_t(k) << 40; };
  auto check = [&] {
    for (size_t k = 0; k < model.size(); ++k) {
      std::vector<int> got;
      for (int p = index.First(key(k)); p >= 0 && got.size() <= 1000; p = index.Next(p)) got.push_back(p);
      ASSERT_EQ(got, model[k]) << "key " << k;
    }
  };
  uint32_t seed = 12345;
  auto rnd = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  int positions = 0;
  for (int step = 0; step < 3000; ++step) {
    const uint32_t op = rnd(10);
    if (op < 6 || positions == 0) {
      // Appended, or placed into a position nobody holds (a key's move).
      const size_t k = rnd(uint32_t(model.size()));
      index.Insert(key(k), positions);
      model[k].push_back(positions++);
    } else if (op < 9) {
      const size_t k = rnd(uint32_t(model.size()));
      if (model[k].empty()) continue;
      const size_t at = rnd(uint32_t(model[k].size()));
      const int p = model[k][at];
      index.Remove(key(k), p);
      model[k].erase(model[k].begin() + std::ptrdiff_t(at));
      // The freed position goes to another key, in order there.
      const size_t to = rnd(uint32_t(model.size()));
      index.Insert(key(to), p);
      model[to].insert(std::lower_bound(model[to].begin(), model[to].end(), p), p);
    } else {
      const int from = int(rnd(uint32_t(positions)));
      index.OpenPosition(from);
      for (auto& list : model)
        for (int& p : list)
          if (p >= from) ++p;
      ++positions;
      const size_t k = rnd(uint32_t(model.size()));
      index.Insert(key(k), from);
      model[k].insert(std::lower_bound(model[k].begin(), model[k].end(), from), from);
    }
    if (step % 97 == 0) check();
  }
  check();
  // A key never inserted has no chain, and emptying a key frees it.
  EXPECT_EQ(index.First(key(1000)), -1);
  for (int p : model[3]) index.Remove(key(3), p);
  EXPECT_EQ(index.First(key(3)), -1);
  model[3].clear();
  check();
}

// A line type table keeps each add second in its list; its lookups follow
// the records that move behind it.
TEST(R13Tables, LineTypesAddedSecondAreFoundByNameAndHandle) {
  CR13Drawing d(nullptr, 0);
  d.SetDwg(1);
  d.GetHeader()->SetHandSeed("100");
  for (int i = 0; i < 300; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "LT%d", i);
    char desc[] = "";
    CDB_LTYPE_TBL_type r;
    CDBLineTypeTableDefault(&r);
    r.name = name;
    r.description = desc;
    ASSERT_GE(d.LineTypeTableAdd(&r), 0) << i;
  }
  CR13SymbolTable* t = d.GetTable(57);
  ASSERT_EQ(t->GetCount(), 300);
  EXPECT_STREQ(t->GetRecordAt(0)->GetName(), "LT0");
  EXPECT_STREQ(t->GetRecordAt(1)->GetName(), "LT299");
  for (int i = 0; i < t->GetCount(); ++i) {
    const std::string name = t->GetRecordAt(i)->GetName();
    const std::string handle = t->GetRecordAt(i)->GetHandle();
    std::string lower = name;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    // Line types answer by their numbers, which the list order is not.
    const short byName = t->FindIndexByName(lower.c_str());
    ASSERT_GE(byName, 0) << name;
    EXPECT_STREQ(t->GetAt(byName)->GetName(), name.c_str());
    EXPECT_EQ(t->FindIndexByHandle(("00" + handle).c_str()), byName) << handle;
  }
}

TEST(R13Tables, MaintenanceOfWholeTables) {
  Table layers(51, {{"0", "10"}, {"XREF1|WALL", "11"}, {"|WALL", "12"}, {"WALL", "13"}, {"\x83\x7C", "14"}});
  CR13SymbolTable* t = layers.t;
  t->DropXrefRecords();
  ASSERT_EQ(t->GetCount(), 4);
  EXPECT_EQ(t->FindIndexByName("xref1|wall"), -1);
  EXPECT_EQ(t->FindIndexByName("|WALL"), 1);
  t->MoveToHead("013");
  EXPECT_STREQ(t->GetRecordAt(0)->GetName(), "WALL");
  EXPECT_EQ(t->FindIndexByName("0"), 1);
  t->PrefixNames("PLAN");
  EXPECT_STREQ(t->GetRecordAt(0)->GetName(), "PLAN|WALL");
  EXPECT_EQ(t->FindIndexByName("plan|wall"), 0);
  t->DeleteFirst();
  EXPECT_EQ(t->GetCount(), 3);
  EXPECT_EQ(t->FindIndexByName("plan|0"), 0);
  // Layer "0" by its handle: index 0 less the host's base.
  layers.d.SetLayer0Handle("13");
  EXPECT_EQ(t->FindIndexByHandle("0013"), 0);
  layers.d.SetLayerIndexBase(4);
  EXPECT_EQ(t->FindIndexByHandle("13"), -4);

  Table vports(65, {{"*ACTIVE", "20"}, {"KEEP", "21"}, {"*active", "22"}});
  vports.t->DropActiveViewports();
  ASSERT_EQ(vports.t->GetCount(), 1);
  EXPECT_STREQ(vports.t->GetRecordAt(0)->GetName(), "KEEP");

  // An external reference's records outlive its drawing in the host's
  // table, which then answers for them (the sanitizers see any use of the
  // gone drawing); a table of another kind takes none.
  Table host(51, {{"0", "30"}});
  {
    CR13Drawing xref(nullptr, 0, 1);
    CR13SymbolTable* x = xref.GetTable(51);
    for (const char* name : {"PLAN|WALL", "PLAN|DOOR"}) {
      CR13TableRecord* r = KDW_NewR13Record(&xref, 51);
      r->SetName(name);
      r->SetHandle("31");
      x->AddTail(r);
    }
    x->HandOverRecords(vports.t);
    EXPECT_EQ(x->GetCount(), 2);
    x->HandOverRecords(host.t);
    EXPECT_EQ(x->GetCount(), 0);
    EXPECT_EQ(x->FindIndexByName("PLAN|WALL"), -1);
  }
  ASSERT_EQ(host.t->GetCount(), 3);
  EXPECT_EQ(host.t->FindIndexByName("plan|door"), 2);
  EXPECT_EQ(host.t->GetRecordAt(1)->GetDrawing(), &host.d);
  CDB_LAYER_TBL_type out{};
  host.t->GetRecordAt(1)->CopyOut(&out);
  EXPECT_STREQ(out.name, "PLAN|WALL");
}

TEST(R13Tables, EzdxfTablesReadAsEzdxfReadsThem) {
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  TempFolder t;
  int rc = -1;
  const std::string listing =
      r12test::RunScript("exchange/r13/tests/check_r13.py", "tables " + t.Linux("t.dxf") + " " + t.Linux("b.dxf"), &rc);
  ASSERT_EQ(rc, 0) << listing;
  // What ezdxf lists less the reference's layer, which loading drops.
  std::vector<std::string> theirs;
  std::istringstream in(listing);
  for (std::string l; std::getline(in, l);)
    if (l[0] != 'X') theirs.push_back(l);
  // ROMANS.SHX beside the drawings; the style's path names another folder.
  r12test::MakeFont(t, "shapes", "ROMANS.SHX", R"([[65, "A", "0100"]])");
  for (const char* name : {"t.dxf", "b.dxf"}) {
    SCOPED_TRACE(name);
    CR13Drawing d(nullptr, 0);
    ASSERT_EQ(d.OpenDXF(t.Windows(name).c_str(), CDB_OPEN_READ), 1);
    ASSERT_EQ(d.LoadDXF(), 1);
    EXPECT_EQ(r13test::TableLines(d), theirs);
    CR13SymbolTable* layers = d.GetTable(51);
    ASSERT_EQ(layers->GetCount(), 3);  // 0, Defpoints, WALLS
    EXPECT_STREQ(layers->GetRecordAt(0)->GetName(), "0");
    const short walls = layers->FindIndexByName("walls");
    ASSERT_GT(walls, 0);
    EXPECT_EQ(layers->GetRecordAt(walls)->Layer().ltype, d.GetTable(57)->FindIndexByName("DASHED"));
    EXPECT_EQ(layers->GetRecordAt(walls)->Layer().ltype, 3);
    // The styles' fonts: ROMANS.SHX read from the drawing's folder.
    std::string files;
    for (int i = 0; i < d.GetShapeTable()->GetFontCount(); ++i)
      files += d.GetShapeTable()->GetFont(i)->fileName + std::string(";");
    EXPECT_NE(files.find("\\ROMANS.SHX;"), std::string::npos) << files;
  }
}

// A caller's layer record of the name (its own buffer) and colour.
struct LayerIn {
  char name[64];
  CDB_LAYER_TBL_type r;
  LayerIn(const char* n, int16_t color = 1) {
    std::snprintf(name, sizeof name, "%s", n);
    CDBLayerTableDefault(&r);
    r.name = name;
    r.color = color;
  }
};

TEST(R13Tables, EditingThroughTheInterfaceRecords) {
  TempFolder t;
  const short h = CDBStartFileReading(t.Put("e.dxf", Drawing(Records()).Ascii()).c_str(), nullptr);
  ASSERT_GE(h, 0);
  const short before = CDBLayerTableCount(h);
  // Adds: a taken name (letters folded) refused, the caller's name upper-
  // cased where it has small letters only, "*" names never taken.
  struct Add {
    const char* name;
    int32_t result;  // -1: the next index
    const char* stored;
  } adds[] = {{"wall", -5, "WALL"}, {"Wall2", -1, "WALL2"},         {"*u", -1, "*U"},
              {"*U", -1, "*U"},     {"\x83\x61x", -1, "\x83\x61X"}, {"\x83\x61X", -5, "\x83\x61X"}};
  short count = before;
  for (const Add& a : adds) {
    LayerIn in(a.name);
    const int32_t r = CDBLayerTableAdd(h, &in.r);
    EXPECT_EQ(r, a.result < 0 && a.result != -5 ? count : a.result) << a.name;
    EXPECT_STREQ(in.name, a.stored);
    if (r >= 0) ++count;
  }
  EXPECT_EQ(CDBLayerTableCount(h), count);
  CDB_LAYER_TBL_type got{};
  ASSERT_EQ(CDBLayerTableGet(h, before, &got), 0);
  EXPECT_STREQ(got.name, "WALL2");
  // Delete marks: the name can be added again, the index stays.
  ASSERT_EQ(CDBLayerTableGet(h, 1, &got), 0);
  EXPECT_STREQ(got.name, "WALL");
  EXPECT_EQ(CDBLayerTableDelete(h, 1), 0);
  EXPECT_EQ(CDBLayerTableDelete(h, 1), 0);
  EXPECT_EQ(CDBLayerTableDelete(h, count), -123);
  LayerIn again("WALL");
  EXPECT_EQ(CDBLayerTableAdd(h, &again.r), count);
  ASSERT_EQ(CDBLayerTableGet(h, 1, &got), 0);
  EXPECT_NE(got.flags & CDB_FLAG_DELETED, 0);
  // Modify: to a live name -5, to a deleted one or its own 0.
  LayerIn live("wall2"), same("0", 5);
  EXPECT_EQ(CDBLayerTableModify(h, 0, &live.r), -5);
  LayerIn deleted("\x83\x61Z");
  EXPECT_EQ(CDBLayerTableAdd(h, &deleted.r), count + 1);
  EXPECT_EQ(CDBLayerTableDelete(h, count + 1), 0);
  LayerIn rename("\x83\x61z", 6);
  EXPECT_EQ(CDBLayerTableModify(h, before, &rename.r), 0);
  EXPECT_EQ(CDBLayerTableModify(h, 0, &same.r), 0);
  ASSERT_EQ(CDBLayerTableGet(h, 0, &got), 0);
  EXPECT_EQ(got.color, 5);
  EXPECT_EQ(CDBLayerTableModify(h, 99, &same.r), -123);
  EXPECT_EQ(CDBEndOperation(h), 0);
}

TEST(R13Tables, AddsRegisterHandlesInDrawingsReadFromDwg) {
  for (bool dwg : {false, true}) {
    SCOPED_TRACE(dwg ? "dwg" : "ascii dxf");
    Loaded o(Drawing(Records()).Ascii());
    ASSERT_EQ(o.load, 1);
    CR13Drawing& d = o.d;
    CR13SymbolTable* ltypes = o.T(57);
    if (dwg) {
      // The control object and entries the DWG reading would have kept.
      d.SetDwg(1);
      ltypes->m_control.handle = "5";
      ltypes->m_control.entryCount = 3;
      ltypes->m_control.entries = {{4, 0x14}, {4, 0x16}, {4, 0x30}, {4, 0x15}, {4, 0x14}};
    }
    const int mapBefore = d.GetObjectMap()->GetCount();
    const short dxfBefore = ltypes->m_dxfCount;
    char name[] = "c";
    char desc[] = "new";
    double dashes[] = {1, -0.5, 0.25};
    CDB_LTYPE_TBL_type in;
    CDBLineTypeTableDefault(&in);
    in.name = name;
    in.description = desc;
    in.dash_count = 3;
    in.dashes = dashes;
    EXPECT_EQ(d.LineTypeTableAdd(&in), 3);
    // Second in the list, found by its number.
    EXPECT_STREQ(ltypes->GetRecordAt(1)->GetName(), "C");
    EXPECT_EQ(ltypes->GetAt(3), ltypes->GetRecordAt(1));
    EXPECT_STREQ(d.GetLtypeTable(3)->name, "C");
    EXPECT_EQ(d.GetLtypeTable(3)->dashes[2], 0.25);
    EXPECT_NE(d.GetLtypeTable(3)->description, desc);
    CR13TableRecord* c = ltypes->GetRecordAt(1);
    EXPECT_STREQ(c->GetHandle(), "FF");
    EXPECT_EQ(ltypes->m_dxfCount, dxfBefore + 1);
    char name2[] = "D";
    in.name = name2;
    EXPECT_EQ(d.LineTypeTableAdd(&in), 4);
    EXPECT_STREQ(ltypes->GetAt(4)->GetHandle(), "100");
    EXPECT_STREQ(d.GetHeader()->GetHandSeed(), "101");
    if (dwg) {
      EXPECT_EQ(d.GetObjectMap()->GetCount(), mapBefore + 2);
      EXPECT_NE(d.GetObjectMap()->Find(0xFF), nullptr);
      ASSERT_EQ(ltypes->m_control.entries.size(), 7u);
      EXPECT_EQ(ltypes->m_control.entries[1].value, 0x100u);  // the later add is second
      EXPECT_EQ(ltypes->m_control.entries[2].value, 0xFFu);
      EXPECT_EQ(ltypes->m_control.entries[1].code, 2);
      EXPECT_EQ(ltypes->m_control.entryCount, 5);
      EXPECT_EQ(c->m_dwg.ownerRef.code, 4);  // 0xFF to 5: further back than 5
      EXPECT_EQ(c->m_dwg.ownerRef.value, 5u);
    } else {
      EXPECT_EQ(d.GetObjectMap()->GetCount(), mapBefore);
      EXPECT_TRUE(ltypes->m_control.entries.empty());
      EXPECT_EQ(c->m_dwg.ownerRef.code, 4);
      EXPECT_EQ(c->m_dwg.ownerRef.value, 0u);
    }
    EXPECT_EQ(c->m_dwg.xdicRef.code, 3);
    EXPECT_EQ(c->m_dwg.xrefRef.code, 5);
  }
}

TEST(R13Tables, ModifiedRecordsKeepTheirOwnTexts) {
  Loaded o(Drawing(Records()).Ascii());
  ASSERT_EQ(o.load, 1);
  CR13Drawing& d = o.d;
  // A record the getter handed out, changed and passed back.
  CDB_DIMSTYLE_TBL_type* arch = d.GetDimstyleTable(o.T(69)->FindIndexByName("ARCH"));
  ASSERT_NE(arch, nullptr);
  arch->dimscale = 4;
  EXPECT_EQ(d.DimStyleTableModify(o.T(69)->FindIndexByName("ARCH"), arch), 0);
  EXPECT_STREQ(arch->dimpost, "mm");
  EXPECT_EQ(arch->dimscale, 4);
  // More dashes than before; the caller's arrays freed after the call.
  const short dashed = o.T(57)->FindIndexByName("DASHED");
  CDB_LTYPE_TBL_type lt = *d.GetLtypeTable(dashed);
  std::vector<double>* more = new std::vector<double>{1, 2, 3, 4, 5};
  std::string* name = new std::string("DASHED");
  lt.name = &(*name)[0];
  lt.dashes = more->data();
  lt.dash_count = 5;
  EXPECT_EQ(d.LineTypeTableModify(dashed, &lt), 0);
  delete more;
  delete name;
  EXPECT_EQ(d.GetLtypeTable(dashed)->dash_count, 5);
  EXPECT_EQ(d.GetLtypeTable(dashed)->dashes[4], 5);
  EXPECT_STREQ(d.GetLtypeTable(dashed)->name, "DASHED");
  EXPECT_EQ(o.T(57)->GetRecordAt(2)->Kind().m_shapeCodes.size(), 5u);
  // The first VPORT add replaces the file's, later ones append.
  CDB_VPORT_TBL_type vp;
  CDBVportTableDefault(&vp);
  char active[] = "*ACTIVE";
  vp.name = active;
  EXPECT_EQ(d.VportTableAdd(&vp), 0);
  EXPECT_EQ(d.GetVportTableCount(), 1);
  EXPECT_EQ(d.VportTableAdd(&vp), 1);
  EXPECT_EQ(d.GetVportTableCount(), 2);
}

}  // namespace

namespace {

TEST(R13Header, VariablesSetByNameAndAllAtOnce) {
  TempFolder t;
  const short h = CDBStartFileReading(t.Put("v.dxf", Drawing(Groups()).Ascii()).c_str(), nullptr);
  ASSERT_GE(h, 0);
  struct Case {
    const char* name;
    int kind;  // 2 short, 4 real, 5 2-D, 6 3-D, 7 text, 0 refused
    int16_t in;
    const char* text;
  } cases[] = {
      {"CLAYER", 2, 3, nullptr},
      {"celtype", 2, -2, nullptr},
      {"userrvar1", 4, -2, nullptr},
      {"AngBase", 4, 0, nullptr},
      {"limmax", 5, 0, nullptr},
      {"pinsbase", 6, 0, nullptr},
      {"acadver", 7, 0, "AC1012 and a good deal more than seven"},
      {"menu", 7, 0, "acad"},
      {"dwgcodepage", 7, 0, "mac-roman"},
      {"celtscale", 0, 0, nullptr},
      {"$ACADVER", 0, 0, nullptr},
      {"useri1", 0, 0, nullptr},
      {"cmlstyle", 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDB_VAR_VALUE_type v{};
    v.shortval = c.in;
    if (c.kind == 4 && c.in == 0) v.realval = 1.25;
    if (c.kind == 5 || c.kind == 6) v.point3d[0] = 1, v.point3d[1] = 2, v.point3d[2] = 3;
    if (c.text) std::snprintf(v.text, sizeof v.text, "%s", c.text);
    const short r = CDBSetVariableValue(h, const_cast<char*>(c.name), &v);
    EXPECT_EQ(r, c.kind ? 0 : -123);
    if (!c.kind) {
      EXPECT_EQ(CDBGetErrorNumber(h), -410);
      continue;
    }
    CDB_VAR_VALUE_type back{};
    // "userrvar1" stores a real from the short.
    EXPECT_EQ(CDBGetVariableValue(h, const_cast<char*>(c.name), &back), c.kind);
    if (c.kind == 2) {
      EXPECT_EQ(back.shortval, c.in);
    }
    if (c.kind == 4) {
      EXPECT_EQ(back.realval, c.in ? double(c.in) : 1.25);
    }
    if (c.kind == 5) {
      EXPECT_EQ(back.point2d[1], 2);
    }
    if (c.kind == 6) {
      EXPECT_EQ(back.point3d[2], 3);
    }
    if (c.kind == 7) {
      EXPECT_STREQ(back.text, c.text);
    }
  }
  CDB_VAR_VALUE_type seed{};
  std::snprintf(seed.text, sizeof seed.text, "ABC");
  EXPECT_EQ(CDBSetVariableValue(h, const_cast<char*>("HANDSEED"), &seed), 0);
  // All at once: the caller's texts are copied, so they may go at once.
  CDB_HEADER_type all{};
  ASSERT_EQ(CDBGetAllVariables(h, &all), 0);
  EXPECT_STREQ(all.handseed, "ABC");
  std::string* menu = new std::string("mine");
  std::string* next = new std::string("1F0");
  all.menu = &(*menu)[0];
  all.handseed = &(*next)[0];
  all.ltscale = 4;
  EXPECT_EQ(CDBSetAllVariables(h, &all), 0);
  delete menu;
  delete next;
  CDB_VAR_VALUE_type back{};
  EXPECT_EQ(CDBGetVariableValue(h, const_cast<char*>("menu"), &back), 7);
  EXPECT_STREQ(back.text, "mine");
  EXPECT_EQ(CDBGetVariableValue(h, const_cast<char*>("ltscale"), &back), 4);
  EXPECT_EQ(back.realval, 4);
  CDB_HEADER_type again{};
  ASSERT_EQ(CDBGetAllVariables(h, &again), 0);
  EXPECT_STREQ(again.handseed, "1F0");
  // The header's own record set back changes nothing.
  EXPECT_EQ(CDBSetAllVariables(h, &again), 0);
  EXPECT_EQ(CDBGetVariableValue(h, const_cast<char*>("acadver"), &back), 7);
  EXPECT_STREQ(back.text, "AC1012 and a good deal more than seven");
  EXPECT_EQ(CDBEndOperation(h), 0);
}

}  // namespace
