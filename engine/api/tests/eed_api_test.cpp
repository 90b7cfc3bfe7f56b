// Extended data of the current entity through the interface: adding,
// walking, the stored coding, and what an entity change keeps.
#include <cstring>
#include <string>
#include <vector>

#include "engine/api/eed.h"
#include "engine/tests/fixture.h"

namespace {

// The whole record is cleared, not just the code, because the round trip test compares records
// with memcmp: the unused rest of the value has to hold known bytes.
RWE_EED Item(int16_t code) {
  RWE_EED e;
  std::memset(&e, 0, sizeof e);
  e.code = code;
  return e;
}
// strncpy fills the rest of the array with zeros but writes no terminator when the text takes up
// the whole array, so the text given here must be shorter than value.text.
RWE_EED Text(int16_t code, const char* t) {
  RWE_EED e = Item(code);
  std::strncpy(e.value.text, t, sizeof e.value.text);
  return e;
}

// Fixture with a new drawing that holds one line in model space. The extended data calls take no
// entity handle and work on the drawing's current entity, so the tests rely on this line staying
// current. The member line is its model object, through which tests inspect the stored blocks or
// put their own in place.
class EedApi : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    n = CDBNew(Path("x.tmp").c_str(), 14);
    ASSERT_GE(n, 0);
    ASSERT_EQ(CDBBlockTableFindHandle(n, "*MODEL_SPACE", &model), 0);
    RWE_ENTITY e;
    ASSERT_EQ(CDBEntityDefault(n, &e, RWE_LINE), 0);
    ASSERT_EQ(CDBEntityAdd(n, model, &e), 0);
    // Adding an entity makes it the current one, so the new line can be picked up here without a
    // search.
    line = Drawing(n)->current;
  }
  // The item added to the line under a new application of the name.
  int32_t AddUnder(const char* name, RWE_EED* item) {
    RWE_EED app = Text(RWE_EED_APPNAME, name);
    return CDBAddEedAppid(n, &app, item);
  }
  // The items of the current application block, from its first data item.
  std::vector<RWE_EED> Data() {
    std::vector<RWE_EED> out;
    RWE_EED r;
    // An empty vector stands for a refusal of the first call, so callers check the size before
    // they index.
    if (CDBGetFirstEedData(n, &r) != 0) return out;
    do out.push_back(r);
    while (CDBGetNextEedData(n, &r) == 0);
    // The loop ends at whatever nonzero answer comes; this check tells the regular end of a block
    // from a decoding error.
    EXPECT_EQ(CDBGetLastError(), RWE_EED_END);
    return out;
  }
  int32_t n = -1;
  RWE_HANDLE* model = nullptr;
  CRweEntity* line = nullptr;
};

TEST_F(EedApi, AddingAnApplicationRegistersItAndWalksBackUnchanged) {
  // The count before the add is also the index the new record gets, since it goes to the end of
  // the table; it is used as such below.
  int32_t appids = CDBAppidTableCount(n);
  RWE_EED h = Item(RWE_EED_HANDLE);
  // Eight different bytes, so a lost or swapped byte changes the value.
  h.value.handle = 0x0102030405060708ull;
  ASSERT_EQ(AddUnder("TEKUMA", &h), 0);
  EXPECT_EQ(CDBAppidTableCount(n), appids + 1);
  RWE_APPID_TBL rec;
  ASSERT_EQ(CDBAppidTableGet(n, appids, &rec), 0);
  EXPECT_STREQ(rec.name, "TEKUMA");

  // The texts mix character widths. The layer item names layer 0 because an item with an unknown
  // layer is refused.
  RWE_EED items[] = {Text(RWE_EED_TEXT, "壁 ｶﾅ text"),
                     Text(RWE_EED_CONTROL, "{"),
                     Text(RWE_EED_LAYER, "0"),
                     Item(RWE_EED_POINT),
                     Item(RWE_EED_REAL),
                     Item(RWE_EED_INT16),
                     Item(RWE_EED_INT32),
                     Item(RWE_EED_BINARY),
                     Text(RWE_EED_CONTROL, "}")};
  items[3].value.point = {1.5, -2.25, 1e10};
  items[4].value.real = 3.125;
  items[5].value.i16 = -12345;
  items[6].value.i32 = -123456789;
  // The three bytes are FF 00 81: the zero in the middle must not end the data, and values above
  // 127 must survive.
  items[7].value.binary.count = 3;
  items[7].value.binary.bytes[0] = 0xFF;
  items[7].value.binary.bytes[2] = 0x81;
  for (const RWE_EED& it : items) ASSERT_EQ(CDBAddEedData(n, const_cast<RWE_EED*>(&it)), 0);

  RWE_EED first;
  ASSERT_EQ(CDBGetFirstEedAppid(n, &first), 0);
  EXPECT_EQ(first.code, RWE_EED_APPNAME);
  EXPECT_STREQ(first.value.text, "TEKUMA");
  std::vector<RWE_EED> got = Data();
  // One handle item from AddUnder and the nine items added after it make ten, hence the offset of
  // one in the loop below.
  ASSERT_EQ(got.size(), 10u);
  EXPECT_EQ(got[0].code, RWE_EED_HANDLE);
  EXPECT_EQ(got[0].value.handle, 0x0102030405060708ull);
  for (size_t i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    // The comparison also covers the bytes behind the used part of the value, so decoding has to
    // leave them zero.
    EXPECT_EQ(std::memcmp(&got[i + 1], &items[i], sizeof(RWE_EED)), 0);
  }
  RWE_ENTITY back;
  ASSERT_EQ(CDBGetCurrentEntity(n, &back), 0);
  EXPECT_EQ(back.hasEed, 1);
}

TEST_F(EedApi, StoredHandlesAreMostSignificantByteFirst) {
  RWE_EED h = Item(RWE_EED_HANDLE);
  h.value.handle = 0x1122;
  ASSERT_EQ(AddUnder("APP", &h), 0);
  RWE_APPID_TBL rec;
  ASSERT_EQ(CDBAppidTableGet(n, CDBAppidTableCount(n) - 1, &rec), 0);
  RWE_HANDLE appHandle = *rec.handle;
  // The expected bytes below have room for one handle byte; a larger handle would not match them.
  ASSERT_LT(appHandle, 0x100u);
  const CRweEedBlock* b = line->eed;
  ASSERT_NE(b, nullptr);
  // Application reference: 80 + 1 and the handle's one byte; then code 5
  // and eight bytes of the handle, most significant first, as a file.
  std::vector<uint8_t> want = {81, static_cast<uint8_t>(appHandle), 5, 0, 0, 0, 0, 0, 0, 0x11, 0x22};
  // Eleven bytes in all: two for the application reference and nine of data, the code 5 and eight
  // handle bytes. dataSize counts the data alone, 11 - 2 = 9.
  ASSERT_EQ(b->length, want.size());
  EXPECT_EQ(std::vector<uint8_t>(b->bytes, b->bytes + b->length), want);
  EXPECT_EQ(b->dataSize, 9);

  // A read block in a file's coding decodes to the same items.
  auto* read = new CRweEedBlock;
  // Numbers are stored low byte first, unlike handles: 0x34, 0x12 reads as 0x1234. The text item
  // is code 0, its length 2 in two bytes, one further byte and then the characters without a
  // terminator.
  const uint8_t bytes[] = {81, static_cast<uint8_t>(appHandle), 0, 2, 0, 30, 'h', 'i', 2, 7, 70, 0x34, 0x12};
  ASSERT_TRUE(read->Append(bytes, sizeof bytes));
  // Both blocks now refer to the same application, so the second is reached by stepping from the
  // first.
  line->eed->next = read;
  RWE_EED r;
  ASSERT_EQ(CDBGetFirstEedAppid(n, &r), 0);
  ASSERT_EQ(CDBGetNextEedAppid(n, &r), 0);
  EXPECT_STREQ(r.value.text, "APP");
  std::vector<RWE_EED> got = Data();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_STREQ(got[0].value.text, "hi");
  EXPECT_STREQ(got[1].value.text, "}");  // any byte but 0 closes
  EXPECT_EQ(got[2].value.i16, 0x1234);
  EXPECT_TRUE(Refused(CDBGetNextEedAppid(n, &r), RWE_LAST_EED_APP));
}

TEST_F(EedApi, ApplicationsAreFoundWithoutRegardToCase) {
  RWE_EED acad = Text(RWE_EED_APPNAME, "ACAD");
  RWE_EED other = Text(RWE_EED_APPNAME, "OTHER");
  RWE_EED i1 = Item(RWE_EED_INT16), i2 = Item(RWE_EED_INT16), i3 = Item(RWE_EED_INT16);
  i1.value.i16 = 1;
  i2.value.i16 = 2;
  i3.value.i16 = 3;
  ASSERT_EQ(CDBAddEedAppid(n, &acad, &i1), 0);
  ASSERT_EQ(CDBAddEedAppid(n, &other, &i2), 0);
  RWE_EED lower = Text(RWE_EED_APPNAME, "acad");
  ASSERT_EQ(CDBAddEedAppid(n, &lower, &i3), 0);  // appended to ACAD's block

  // Three adds with two different names must give two blocks; a third would mean that acad was not
  // matched to ACAD.
  int blocks = 0;
  for (CRweEedBlock* b = line->eed; b; b = b->next) ++blocks;
  EXPECT_EQ(blocks, 2);
  ASSERT_EQ(CDBSetCurrentEedAppid(n, &lower), 0);
  RWE_EED r;
  // Right after finding the application, the next item is its first.
  ASSERT_EQ(CDBGetNextEedData(n, &r), 0);
  EXPECT_EQ(r.value.i16, 1);
  ASSERT_EQ(CDBGetNextEedData(n, &r), 0);
  // The 2 stored under OTHER is not met: a walk over items stays within one application.
  EXPECT_EQ(r.value.i16, 3);
  EXPECT_TRUE(Refused(CDBGetNextEedData(n, &r), RWE_EED_END));
  // The refused step clears the record, which held the item with the value 3 before.
  EXPECT_EQ(r.code, 0);

  RWE_EED none = Text(RWE_EED_APPNAME, "NOBODY");
  EXPECT_TRUE(Refused(CDBSetCurrentEedAppid(n, &none), RWE_EED_APP_NOT_FOUND));
  // Right after the first application, the next item is its first too.
  ASSERT_EQ(CDBGetFirstEedAppid(n, &r), 0);
  ASSERT_EQ(CDBGetNextEedData(n, &r), 0);
  EXPECT_EQ(r.value.i16, 1);
}

TEST_F(EedApi, RefusedItemsChangeNothing) {
  RWE_EED app = Text(RWE_EED_APPNAME, "APP");
  RWE_EED bin = Item(RWE_EED_BINARY);
  bin.value.binary.count = 200;
  RWE_EED longText = Item(RWE_EED_TEXT);
  std::memset(longText.value.text, 'a', sizeof longText.value.text);  // no terminator
  RWE_EED brace = Text(RWE_EED_CONTROL, "[");
  RWE_EED layer = Text(RWE_EED_LAYER, "NO SUCH LAYER");
  RWE_EED unknown = Item(1099);
  RWE_EED emptyName = Text(RWE_EED_APPNAME, "");
  RWE_EED ok = Item(RWE_EED_INT16);
  // In the first five rows the data item is wrong, in the eighth it is itself an application; in
  // the other three the application item is empty, of another code or null.
  struct {
    const char* name;
    RWE_EED* app;
    RWE_EED* data;
  } cases[] = {
      {"binary of 200 bytes", &app, &bin}, {"text without end", &app, &longText},  {"brace", &app, &brace},
      {"unknown layer", &app, &layer},     {"unknown code", &app, &unknown},       {"empty name", &emptyName, &ok},
      {"no application item", &ok, &ok},   {"data is an application", &app, &app}, {"none", nullptr, &ok}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Refused(CDBAddEedAppid(n, c.app, c.data), RWE_INVALID_PARAMETER));
  }
  // The checks have to come before anything is linked: a valid application with a bad data item
  // must not leave an empty block on the line.
  EXPECT_EQ(line->eed, nullptr);
  RWE_EED r;
  EXPECT_TRUE(Refused(CDBGetFirstEedAppid(n, &r), RWE_NO_EED));
  // With no application selected, the step is a wrong call and not the end of a list.
  EXPECT_TRUE(Refused(CDBGetNextEedData(n, &r), RWE_API_CALL_ERROR));
}

TEST_F(EedApi, TextsFitTheRecord) {
  RWE_EED app = Text(RWE_EED_APPNAME, "APP");
  RWE_EED t = Item(RWE_EED_TEXT);
  // 255 characters and the zero left by Item fill the 256 bytes of the text exactly.
  std::memset(t.value.text, 'b', 255);
  ASSERT_EQ(CDBAddEedAppid(n, &app, &t), 0);
  // The comma operator makes the application current before Data reads its items; app serves as
  // the output record here.
  std::vector<RWE_EED> got = (CDBGetFirstEedAppid(n, &app), Data());
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(std::strlen(got[0].value.text), 255u);

  // A stored text of 256 characters comes out cut and terminated; one
  // longer than that cannot be decoded.
  for (uint16_t len : {256, 257}) {
    SCOPED_TRACE(len);
    // The first two bytes are the application reference, taken over so that the new block names a
    // registered application. The second pass copies them from the block of the first.
    std::vector<uint8_t> bytes(line->eed->bytes, line->eed->bytes + 2);
    bytes.push_back(0);
    // The length goes in low byte first: 256 is 00 01 and 257 is 01 01.
    bytes.push_back(static_cast<uint8_t>(len & 0xFF));
    bytes.push_back(static_cast<uint8_t>(len >> 8));
    bytes.push_back(30);
    bytes.insert(bytes.end(), len, 'c');
    auto* b = new CRweEedBlock;
    ASSERT_TRUE(b->Append(bytes.data(), static_cast<uint16_t>(bytes.size())));
    line->eed = b;
    RWE_EED r;
    ASSERT_EQ(CDBGetFirstEedAppid(n, &r), 0);
    int32_t rc = CDBGetFirstEedData(n, &r);
    if (len == 256) {
      ASSERT_EQ(rc, 0);
      EXPECT_EQ(r.value.text[255], 0);
      EXPECT_EQ(std::strlen(r.value.text), 255u);
    } else {
      EXPECT_TRUE(Refused(rc, RWE_EED_CODING));
    }
  }
}

TEST_F(EedApi, DamagedStoredBlocksNeverReadPastTheirEnd) {
  RWE_EED i = Item(RWE_EED_INT16);
  ASSERT_EQ(AddUnder("APP", &i), 0);
  // Copied out now, because the loop puts other blocks in the place of this one.
  const uint8_t ref[2] = {line->eed->bytes[0], line->eed->bytes[1]};
  // Each item cut short, at the end of its block.
  const std::vector<std::vector<uint8_t>> tails = {
      {0}, {0, 5}, {0, 5, 0, 30, 'a'}, {3, 1, 2}, {4, 9, 1}, {5, 1}, {10, 0, 0}, {40, 1}, {70}, {71, 1, 2}, {99}};
  // For example, {0, 5, 0, 30, 'a'} announces five characters and holds one, {4, 9, 1} announces
  // nine bytes and holds one, and {5, 1} has one of eight handle bytes.
  for (const auto& tail : tails) {
    auto* b = new CRweEedBlock;
    ASSERT_TRUE(b->Append(ref, 2));
    ASSERT_TRUE(b->Append(tail.data(), static_cast<uint16_t>(tail.size())));
    line->eed = b;
    RWE_EED r;
    ASSERT_EQ(CDBGetFirstEedAppid(n, &r), 0);
    // Which answer a tail gets is left open. The guard catches a decoder that does not move
    // forward and would deliver the same item without end.
    int guard = 0;
    if (CDBGetFirstEedData(n, &r) == 0) {
      while (CDBGetNextEedData(n, &r) == 0) ASSERT_LT(++guard, 4);
    }
  }
}

TEST_F(EedApi, AChangedEntityKeepsItsExtendedData) {
  RWE_EED i = Item(RWE_EED_INT32);
  i.value.i32 = 77;
  ASSERT_EQ(AddUnder("KEEP", &i), 0);
  RWE_ENTITY e;
  ASSERT_EQ(CDBGetCurrentEntity(n, &e), 0);
  RWE_HANDLE h = line->handle;
  // The change finds its entity by the handle the record points to.
  e.handle = &h;
  e.line.end.x = 5;
  ASSERT_EQ(CDBEntityModify(n, model, &e), 0);
  RWE_EED r;
  // The line is looked up again by its handle, so the data comes from what the drawing holds after
  // the change.
  ASSERT_EQ(CDBGotoEntity(n, &h), 0);
  ASSERT_EQ(CDBGetFirstEedAppid(n, &r), 0);
  ASSERT_EQ(CDBGetNextEedData(n, &r), 0);
  EXPECT_EQ(r.value.i32, 77);
}

}  // namespace
