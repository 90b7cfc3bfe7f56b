// The reconciliation of a space block's entity list read from DWG R13.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "exchange/r13/r13drawing.h"
#include "exchange/r13/r13entities.h"
#include "exchange/r13/r13handles.h"
#include "exchange/r13/r13reconcile.h"
#include "platform/mfc/afxcoll.h"

namespace {

// An entity of a type and handle.
struct Entity : CR13EntLine {
  Entity(CR13Drawing* d, short type, const char* handle) : CR13EntLine(d) {
    m_record.common.type = type;
    SetHandleText(handle);
  }
};

// A block whose list holds entities of the types and handles given, and
// the handles that list holds afterwards.
struct Space {
  CR13Drawing d{nullptr, 0};
  CR13Block block{&d};
  static CR13Entity* Make(CR13Drawing* d, short type, uint32_t handle) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", unsigned(handle));
    return new Entity(d, type, text);
  }
  void Add(short type, uint32_t handle) { block.GetEntityList()->Add(Make(&d, type, handle)); }
  std::vector<std::string> Handles() {
    std::vector<std::string> out;
    CR13EntityList* l = block.GetEntityList();
    for (int i = 0; i < l->GetCount(); ++i) out.push_back(l->GetAt(i)->GetHandle());
    return out;
  }
};

TEST(R13Reconcile, LinkGapsMarkTheHandlesBetween) {
  struct Case {
    const char* prev;
    const char* next;
    std::vector<std::string> left;  // of 1A to 24
  } cases[] = {
      {"4", "3", {"1A", "1B", "1C", "20", "23", "24"}},
      {"0", "1", {"1A", "1B", "1C", "1D", "1E", "1F", "20", "21", "22", "23", "24"}},
      {"1000001", "", {"1A", "1B", "1C", "1D", "1E", "1F", "20", "21", "22", "23", "24"}},
      // A link near the top of the handles: one range, not millions of handles.
      {"", "FFFFFF", {"1A", "1B", "1C", "1D", "1E", "1F", "20"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.prev) + "/" + c.next);
    Space s;
    for (uint32_t h = 0x1A; h <= 0x24; ++h) s.Add(CDB_LINE, h);
    CR13EntityReconciler r(&s.block);
    CR13Entity* e = s.block.GetEntityList()->GetAt(0x20 - 0x1A);
    e->SetLinkTexts(c.prev, c.next);
    r.AddLinkGaps(e);
    r.Apply();
    EXPECT_EQ(s.Handles(), c.left);
  }
}

TEST(R13Reconcile, RunsGoWithTheirOwnerAndReplacementsKeepThePlace) {
  Space s;
  s.Add(CDB_LINE, 0x10);
  s.Add(CDB_POLYLINE, 0x11);
  s.Add(CDB_VERTEX, 0x12);
  s.Add(CDB_VERTEX, 0x13);
  s.Add(CDB_SEQEND, 0x14);
  s.Add(CDB_LINE, 0x15);
  s.Add(CDB_INSERT, 0x16);
  s.Add(CDB_ATTRIB, 0x17);
  s.Add(CDB_SEQEND, 0x18);
  s.Add(CDB_LINE, 0x19);
  s.Add(CDB_ATTRIB, 0x1A);
  s.Add(CDB_LINE, 0x1B);
  s.Add(CDB_ENDBLK, 0x1C);
  CR13EntityReconciler r(&s.block);
  // The gaps of 0x10 and 0x15 reach 0x11 and 0x16 (a POLYLINE and an
  // INSERT), and 0x1A, an ATTRIB, which stays.
  CR13Entity* first = s.block.GetEntityList()->GetAt(0);
  first->SetLinkTexts("", "2");
  CR13Entity* line = s.block.GetEntityList()->GetAt(5);
  line->SetLinkTexts("", "2");
  CR13Entity* last = s.block.GetEntityList()->GetAt(11);
  last->SetLinkTexts("2", "");
  for (CR13Entity* e : {first, line, last}) r.AddLinkGaps(e);
  CR13Entity* again = Space::Make(&s.d, CDB_LINE, 0x1B);
  again->Record().line.start[0] = 7;
  r.AddReplacement(again);
  r.Apply();
  EXPECT_EQ(s.Handles(), (std::vector<std::string>{"10", "15", "19", "1A", "1B", "1C"}));
  EXPECT_EQ(s.block.GetEntityList()->GetAt(4), again);
  // Nothing recorded: nothing changes; the destructor applies nothing.
  {
    CR13EntityReconciler idle(&s.block);
    idle.Apply();
    idle.AddLinkGaps(first);
  }
  EXPECT_EQ(s.Handles().size(), 6u);
  EXPECT_EQ(KDW_HandleTextEqual("0A1", "a1"), 0);
}

TEST(R13EntityIds, BlocksBeyondTheirRangeAreRefused) {
  short index = 0, block = 0;
  KDW_UnpackEntityId(KDW_PackEntityId(0x3FFF, 7), &index, &block);
  EXPECT_EQ(block, 0x3FFF);
  EXPECT_EQ(index, 7);
  KDW_UnpackEntityId(KDW_PackEntityId(-1, 5), &index, &block);
  EXPECT_EQ(block, -1);
  EXPECT_EQ(KDW_PackEntityId(0x4000, 5), -123);
  EXPECT_EQ(KDW_PackEntityId(-2, 5), -123);
}

TEST(R13Utilities, BytesAsHexAndObjectListsEmptied) {
  char hex[3] = {'x', 'x', 'x'};
  for (auto [byte, text] :
       {std::pair<unsigned char, const char*>{0x00, "00"}, {0x0A, "0A"}, {0xA0, "A0"}, {0xFF, "FF"}}) {
    KDW_ByteToHex(hex, byte);
    EXPECT_STREQ(hex, text);
  }
  // The objects go through their own destructors; the cleared list stays
  // usable, the deleted one goes with them.
  struct Counted : CObject {
    explicit Counted(int* n) : count(n) {}
    ~Counted() override { ++*count; }
    int* count;
  };
  int gone = 0;
  auto* list = new CObList;
  for (int i = 0; i < 3; ++i) list->AddTail(new Counted(&gone));
  KDW_ClearObList(list);
  EXPECT_EQ(gone, 3);
  EXPECT_TRUE(list->IsEmpty());
  list->AddTail(new Counted(&gone));
  KDW_DeleteObList(list);
  EXPECT_EQ(gone, 4);
  KDW_DeleteObList(nullptr);
}

TEST(R13Reconcile, ManyEntitiesAreReconciledInOnePass) {
  Space s;
  const uint32_t n = 40000;
  for (uint32_t h = 1; h <= n; ++h) s.Add(CDB_LINE, h * 3);
  CR13EntityReconciler r(&s.block);
  std::vector<CR13Entity*> replacements;
  // Every entity's gaps (the handles between the multiples of three hold
  // no entity) and a tenth read again.
  for (uint32_t h = 1; h <= n; ++h) {
    CR13Entity* e = s.block.GetEntityList()->GetAt(int(h - 1));
    e->SetLinkTexts("3", "");
    r.AddLinkGaps(e);
    if (h % 10 == 0) {
      replacements.push_back(Space::Make(&s.d, CDB_LINE, h * 3));
      r.AddReplacement(replacements.back());
    }
  }
  r.Apply();
  ASSERT_EQ(s.block.GetEntityList()->GetCount(), int(n));
  for (uint32_t k = 0; k < replacements.size(); ++k)
    ASSERT_EQ(s.block.GetEntityList()->GetAt(int(10 * k + 9)), replacements[k]) << k;
}

}  // namespace
