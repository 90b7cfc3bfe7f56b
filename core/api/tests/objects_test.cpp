// Objects, their types and attributes, the object search and groups through
// the programming interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/api/frame.h"
#include "core/api/objects.h"
#include "core/database/tests/fixture.h"
#include "core/shell/defaultparams.h"

namespace {

char* S(const char* s) { return const_cast<char*>(s); }

class Objects : public fixture::Project {
 protected:
  void SetUp() override {
    fixture::Project::SetUp();
    ASSERT_EQ(CLI_SetCurProject(windowId_), 0);
    w->SetCurPlan(planId_);
  }
  // A typed object with one line on the current layer.
  LONG Typed(short type) {
    LONG o = CLI_InsertObject(type);
    LONG p = f->InsertPrim();
    f->SetCurPrim(p);
    f->DrawLine(0, 0, 10, 0);
    return o;
  }
  CLI_ObjectTypeAttrTag Entry(const char* name, const char* value, int seq = 0) {
    CLI_ObjectTypeAttrTag e;
    std::memset(&e, 0, sizeof e);
    std::strcpy(e.Name, name);
    std::strcpy(e.Value, value);
    e.SeqFlag = seq;
    return e;
  }
  std::string Value(LONG object, const char* name) {
    int n = 0;
    CLI_ObjectTypeAttrTag* a = nullptr;
    if (CLI_GetObjectSystemAttr(object, &n, &a) != 0) return "<none>";
    for (int i = 0; i < n; ++i)
      if (std::strcmp(a[i].Name, name) == 0) return a[i].Value;
    return "<absent>";
  }
};

}  // namespace

TEST_F(Objects, ATypeNeedsADefinitionEndingInAColon) {
  fixture::LogCapture log;
  LONG before = f->CountObjectType();
  short id = CLI_SetObjectType(S("X"), S("SCOL:extra"));
  EXPECT_EQ(id, before + 1);
  EXPECT_EQ(CLI_SetObjectType(S("X"), S("other:")), id);
  char def[16] = "";
  CLI_GetObjectTypeDefault(id, def);
  EXPECT_STREQ(def, "SCOL:");
  EXPECT_EQ(CLI_SetObjectType(S("Y"), S("SCOL")), 0);
  std::vector<std::string> lines = log.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "\tError!! Object is need \":\""), lines.end());
  EXPECT_EQ(CLI_GetObjectTypeId(S("Y")), 0);
  // Without a project: nothing registered.
  FileWindowList.SetCurFile(0);
  EXPECT_EQ(CLI_SetObjectType(S("Z"), S("Z:")), 0);
  EXPECT_EQ(CLI_GetCurObjectType(), -1);
}

TEST_F(Objects, ALongValueIsKeptInPiecesAndReadBackWhole) {
  short type = CLI_SetObjectType(S("柱"), S("COL:"));
  LONG o = Typed(type);
  short no = CLI_SetSystemAttType(type, S("TKMD:備考"));
  const std::string value = "123456789012345678901234567890";  // 30 bytes
  ASSERT_EQ(CLI_SetSystemAttribute(no, &std::string(value)[0], 1, 0, 0), 0);
  EXPECT_EQ(f->CountCurObjectAttribute(1), 3);  // 14 + 14 + 2 and the terminator
  char out[300] = "";
  int copy = 0, mask = 1, seq = 1;
  ASSERT_EQ(CLI_GetSystemAttribute(no, out, &copy, &mask, &seq), 0);
  EXPECT_EQ(out, value);
  EXPECT_EQ(copy, 1);
  EXPECT_EQ(mask, 0);
  EXPECT_EQ(Value(o, "備考"), value);
  // A value without a current object is refused.
  CLI_SetCurObject(0);
  EXPECT_EQ(CLI_SetSystemAttribute(no, S("x"), 0, 0, 0), -1);
}

TEST_F(Objects, ASequenceValueReadsAsItsPrefixAndTheSequenceNumber) {
  short type = CLI_SetObjectType(S("梁"), S("BM:"));
  LONG o = Typed(type);
  f->SetObjectData2(o, 12);
  CLI_SetCurObject(o);
  short no = CLI_SetSystemAttType(type, S("TKMD:番号"));
  ASSERT_EQ(CLI_SetSystemAttribute(no, S("A:"), 0, 0, 1), 0);
  char out[64] = "";
  int seq = 0;
  ASSERT_EQ(CLI_FindSystemAttributeFast(), 1);
  ASSERT_EQ(CLI_FindSystemAttributeNext(no, out, nullptr, nullptr, &seq), 0);
  EXPECT_STREQ(out, "A:12");
  EXPECT_EQ(seq, 1);
  EXPECT_EQ(Value(o, "番号"), "A:12");
}

TEST_F(Objects, TheArrayWriterChangesWhatDiffersAndKeepsSequenceValuesSafe) {
  short type = CLI_SetObjectType(S("壁"), S("WL:"));
  LONG o = Typed(type);
  f->SetObjectData2(o, 7);
  CLI_ObjectTypeAttrTag in[] = {Entry("幅", "100"), Entry("記号", "W-3:", 1), Entry("名前", "noColon", 1)};
  ASSERT_EQ(CLI_SetObjectSystemAttr(o, 3, in), 0);
  EXPECT_EQ(Value(o, "幅"), "100");
  EXPECT_EQ(Value(o, "記号"), "W-3:7");
  // A sequence value without a colon has no prefix to cut: it is kept whole.
  EXPECT_EQ(Value(o, "名前"), "noColon7");
  CLI_ObjectTypeAttrTag change[] = {Entry("幅", "120")};
  ASSERT_EQ(CLI_SetObjectSystemAttr(o, 1, change), 0);
  EXPECT_EQ(Value(o, "幅"), "120");
  int n = 0;
  CLI_ObjectTypeAttrTag* first = nullptr;
  CLI_ObjectTypeAttrTag* second = nullptr;
  CLI_GetObjectSystemAttr(o, &n, &first);
  CLI_GetObjectSystemAttr(o, &n, &second);
  EXPECT_EQ(first, second);  // the one shared buffer
  EXPECT_EQ(n, 3);
  // An object without a type cannot take attributes: the caller is told.
  LONG untyped = Typed(0);
  EXPECT_EQ(CLI_SetObjectSystemAttr(untyped, 1, change), -1);
  EXPECT_EQ(CLI_SetObjectSystemAttr(untyped, 0, nullptr), 0);
}

// The values of many objects read a hundred at a time are those read one
// object at a time: objects over three blocks of values, long values in
// pieces, values written again (their old pieces deleted, the new ones
// after other objects' values), sequence values, an empty value, a name
// the type lacks, and objects of two types.
TEST_F(Objects, ValuesReadForManyObjectsAreThoseReadOneByOne) {
  short room = CLI_SetObjectType(S("室"), S("RM:"));
  short hall = CLI_SetObjectType(S("廊下"), S("HL:"));
  const short area = CLI_SetSystemAttType(room, S("TKMD:面積"));
  const short note = CLI_SetSystemAttType(room, S("TKMD:備考"));
  const short code = CLI_SetSystemAttType(room, S("TKMD:記号"));
  const short hallNote = CLI_SetSystemAttType(hall, S("TKMD:備考"));
  std::vector<LONG> objects;
  for (int i = 0; i < 250; ++i) {
    const bool isHall = i % 50 >= 40;
    LONG o = Typed(isHall ? hall : room);
    f->SetObjectData2(o, i);
    CLI_SetCurObject(o);
    std::string a = std::to_string(i * 3), n = std::string(size_t(i % 40), char('a' + i % 26));
    // One longer than a value read gives, a double-byte character across the cut.
    if (i == 4) n = std::string(255, 'a') + "表" + "bbb";
    if (isHall) {
      CLI_SetSystemAttribute(hallNote, &n[0], 0, 0, 0);
    } else {
      CLI_SetSystemAttribute(area, &a[0], 0, 0, 0);
      if (i % 3) CLI_SetSystemAttribute(note, &n[0], 0, 0, 0);
      if (i % 5 == 0) CLI_SetSystemAttribute(code, S("R-"), 0, 0, 1);
    }
    objects.push_back(o);
  }
  // Written again after the others: new pieces at the end of their blocks.
  for (size_t i = 0; i < objects.size(); i += 7) {
    if (i % 50 >= 40) continue;
    CLI_SetCurObject(objects[i]);
    std::string again = "再" + std::to_string(i) + std::string(20, 'x');
    CLI_SetSystemAttribute(area, &again[0], 0, 0, 0);
  }
  // And once more, the last first: pieces no longer in the objects' order.
  for (size_t i = objects.size(); i-- > 0;) {
    if (i % 11 || i % 50 >= 40) continue;
    CLI_SetCurObject(objects[i]);
    std::string last = "後" + std::to_string(i);
    CLI_SetSystemAttribute(area, &last[0], 0, 0, 0);
  }
  const std::vector<const char*> names = {"面積", "備考", "記号", "無い名前"};
  std::vector<std::string> values;
  ASSERT_EQ(API_ReadSystemValues(objects, names, &values), objects.size());
  ASSERT_EQ(values.size(), objects.size() * names.size());
  for (size_t i = 0; i < objects.size(); ++i)
    for (size_t k = 0; k < names.size(); ++k) {
      std::string want = Value(objects[i], names[k]);
      if (want == "<absent>") want = "";
      EXPECT_EQ(values[i * names.size() + k], want) << "object " << i << " " << names[k];
    }
  // An object without a type ends the list there.
  std::vector<LONG> withUntyped = {objects[0], Typed(0), objects[1]};
  EXPECT_EQ(API_ReadSystemValues(withUntyped, names, &values), 1u);
  EXPECT_EQ(values.size(), names.size());
}

TEST_F(Objects, TheSearchFindsObjectsByTypeLayerAndEveryFilter) {
  short wall = CLI_SetObjectType(S("TKMD:壁2"), S("WL:"));
  short col = CLI_SetObjectType(S("TKMD:柱2"), S("COL:"));
  LONG a = Typed(wall), b = Typed(wall), c = Typed(col);
  CLI_ObjectTypeAttrTag ab[] = {Entry("幅", "100"), Entry("高", "3")};
  CLI_ObjectTypeAttrTag bb[] = {Entry("幅", "100"), Entry("高", "4")};
  CLI_SetObjectSystemAttr(a, 2, ab);
  CLI_SetObjectSystemAttr(b, 2, bb);
  struct Case {
    const char* name;
    const char* type;
    std::vector<const char*> filters;
    std::vector<LONG> found;
  } cases[] = {
      {"every object of the plan", nullptr, {}, {a, b, c}},
      {"one type", "壁2", {}, {a, b}},
      {"one filter", "壁2", {"幅:100"}, {a, b}},
      {"two filters, both met", nullptr, {"幅:100", "高:4"}, {b}},
      {"a filter without a value is ignored", "壁2", {"幅:"}, {a, b}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<char*> filters;
    for (const char* s : k.filters) filters.push_back(S(s));
    int n = CLI_FindObjectFast(nullptr, 0, nullptr, S(k.type), int(filters.size()), filters.data());
    ASSERT_EQ(n, int(k.found.size()));
    std::vector<LONG> got;
    int ns = 0, nu = 0;
    CLI_ObjectTypeAttrTag *sys = nullptr, *user = nullptr;
    for (LONG i = CLI_FindObjectNext(&ns, &nu, &sys, &user); i >= 0; i = CLI_FindObjectNext(&ns, &nu, &sys, &user))
      got.push_back(i);
    EXPECT_EQ(got, k.found);
  }
  EXPECT_EQ(CLI_FindObjectFast(nullptr, 0, nullptr, S("無い"), 0, nullptr), -1);
  EXPECT_EQ(CLI_FindObjectFast(S("無い図面"), 0, nullptr, nullptr, 0, nullptr), -1);
}

TEST_F(Objects, GroupAttributesLiveOnTheGroupsSystemObject) {
  LONG g = CLI_CreateGroup(S("G1"));
  ASSERT_GT(g, 0);
  LONG layers = f->CountLayer();
  CLI_ObjectTypeAttrTag a[] = {Entry("名称", "階段")};
  // Made, on a management layer the plan did not have: the caller is told so.
  EXPECT_EQ(CLI_SetGroupAttr(g, 1, a), 0);
  EXPECT_EQ(f->CountLayer(), layers + 1);
  LONG sys = CLI_GetGroupSystemObject(g);
  ASSERT_GT(sys, 0);
  int n = 0;
  CLI_ObjectTypeAttrTag* out = nullptr;
  ASSERT_EQ(CLI_GetGroupAttr(g, &n, &out), 0);
  ASSERT_EQ(n, 1);
  EXPECT_STREQ(out[0].Name, "名称");
  EXPECT_STREQ(out[0].Value, "階段");
  EXPECT_EQ(CLI_GetGroupAttr(g + 5, &n, &out), -1);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(CLI_GetGroupId(S("G1")), g);
  EXPECT_EQ(CLI_ResetGroup(S("無い")), -1);
}

TEST_F(Objects, UserDefaultsRegisterTheirAttributesInTheirOrder) {
  short wall = CLI_SetObjectType(S("TKMD:壁"), S("W:"));
  short door = CLI_SetObjectType(S("TKMD:扉"), S("D:"));
  ASSERT_GT(wall, 0);
  ASSERT_GT(door, 0);
  std::vector<APP_AttTypeDefault>& defaults = APP_DefaultLists().UserAttr;
  const std::vector<APP_AttTypeDefault> kept = defaults;
  auto add = [&](const char* type, const char* attr) {
    APP_AttTypeDefault d{};
    std::strncpy(d.Type, type, sizeof d.Type);
    std::strncpy(d.Attr, attr, sizeof d.Attr);
    defaults.push_back(d);
  };
  add("TKMD:壁", "TKMD:仕上");
  add("TKMD:窓", "TKMD:枠");
  add("TKMD:壁", "TKMD:色");
  CLI_UpdateUserAttType();
  const short finish = CLI_GetUserAttTypeId(wall, S("TKMD:仕上"));
  const short colour = CLI_GetUserAttTypeId(wall, S("TKMD:色"));
  EXPECT_GT(finish, 0);
  EXPECT_GT(colour, finish);  // in the defaults' order
  EXPECT_LE(CLI_GetUserAttTypeId(door, S("TKMD:仕上")), 0);
  // Again: nothing new is registered.
  CLI_UpdateUserAttType();
  EXPECT_EQ(CLI_GetUserAttTypeId(wall, S("TKMD:色")), colour);
  defaults = kept;
}
