// Object types, attribute types and attribute values of a project.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/database/filedata.h"
#include "core/database/tests/logcapture.h"

namespace {

// Fixture giving each test a fresh project with file id 2 and an object at index 0. The first
// object a test adds therefore takes index 1, the lowest index the attribute calls accept, and the
// log lines it causes show PRJID=2.
class AttributesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f = std::make_unique<CAD_FileData>();
    f->Init();
    f->SetFileId(2);
    f->InsertObject(0);  // the sentinel
  }
  // A live object of a new or existing type, made current.
  LONG NewObject(int16_t type) {
    LONG o = f->InsertObject(type);
    f->SetCurObject(o);
    return o;
  }
  // Reads one value of the current object. The flags start at 7, which no expected result uses, so
  // a call that left a flag alone would show. An object from index 1 up must be current: for index
  // 0 or -1 GetAttribute leaves the buffer untouched, and out has no contents of its own to
  // return.
  std::string Get(int kind, int16_t no, int* copy = nullptr, int* mask = nullptr, int* seq = nullptr,
                  LONG* result = nullptr) {
    char out[CAD_ATTR_VALUE_MAX];
    int c = 7, m = 7, s = 7;
    LONG r = f->GetAttribute(kind, no, out, &c, &m, &s);
    if (copy) *copy = c;
    if (mask) *mask = m;
    if (seq) *seq = s;
    if (result) *result = r;
    return out;
  }
  // Copies the record at pos out of the block that holds objectIndex. The position counts within
  // the whole block, so it may reach a value of another object in that block. The block must
  // exist, since the pointer is used without a check.
  CAD_AttrRec Rec(int kind, LONG objectIndex, LONG pos) {
    return *reinterpret_cast<CAD_AttrRec*>(f->AttrBlock(kind, objectIndex)->Ptr(pos));
  }
  std::unique_ptr<CAD_FileData> f;
};

// The definition is cut after its colon, so "WAL:x" reads back as "WAL:". Setting "A" again
// returns its id 1 and ignores the new definition. Unknown entries answer differently by call: id
// 0 for a name, -1 for a name lookup, 0 for a count.
TEST_F(AttributesTest, ObjectTypesGetIdsInOrderAndKeepTheirFirstDefinition) {
  EXPECT_EQ(f->SetObjectType("A", "WAL:x"), 1);
  EXPECT_EQ(f->SetObjectType("B", "GIR:"), 2);
  EXPECT_EQ(f->SetObjectType("A", "SCOL:"), 1);
  EXPECT_EQ(f->CountObjectType(), 2);
  char def[16];
  ASSERT_EQ(f->GetObjectTypeDefault(1, def), 0);
  EXPECT_STREQ(def, "WAL:");
  EXPECT_EQ(f->GetObjectTypeId("B"), 2);
  EXPECT_EQ(f->GetObjectTypeId("C"), 0);
  EXPECT_EQ(f->GetObjectTypeName(9, def), -1);
  EXPECT_EQ(f->GetObjectTypeCount(9), 0);
}

// A refusal returns id 0 and adds no type. The colon in the type name does not count; it is the
// definition "WALL" that lacks one.
TEST_F(AttributesTest, DefinitionWithoutColonIsRefusedAndLoggedAndFlushed) {
  LogCapture log;
  EXPECT_EQ(f->SetObjectType("TKMD:開口（平面）", "WALL"), 0);
  EXPECT_EQ(f->CountObjectType(), 0);
  EXPECT_EQ(APP_CmdLogQueued(), 0u);  // flushed
  std::vector<std::string> lines = log.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Set Object Type:PRJID=2, TypeName=TKMD:開口（平面）, TypeDef=WALL");
  EXPECT_EQ(lines[1], "\tError!! Object is need \":\"");
}

// Each call queues two lines, the request and its outcome, so two calls make four and the outcomes
// stand at 1 and 3. The outcome line tells a new type from one found again, though both carry id
// 1.
TEST_F(AttributesTest, ObjectTypeLogLinesStayQueued) {
  LogCapture log;
  f->SetObjectType("A", "WAL:");
  f->SetObjectType("A", "WAL:");
  EXPECT_EQ(APP_CmdLogQueued(), 4u);
  std::vector<std::string> lines = log.Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "\tNew Object Type return:TypeId=1");
  EXPECT_EQ(lines[3], "\tExist Object Type return:TypeId=1");
}

// Only the first 28 characters of a name take part, so the longer name ending in "-more" is the
// same type and gets id 1 again.
TEST_F(AttributesTest, TwentyEightCharacterNamesAreComparedAndCopiedBounded) {
  const char* longName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01";  // 28, stored without a NUL
  ASSERT_EQ(f->SetObjectType(longName, "D:"), 1);
  EXPECT_EQ(f->SetObjectType("ABCDEFGHIJKLMNOPQRSTUVWXYZ01-more", "E:"), 1);
  char name[40];
  // The fill makes a write past the end visible: 28 characters take 0 to 27, the NUL goes to 28,
  // and 29 must still be X.
  std::memset(name, 'X', sizeof name);
  int16_t id = 0;
  ASSERT_EQ(f->GetObjectType(0, &id, name), 0);
  EXPECT_EQ(id, 1);
  EXPECT_STREQ(name, longName);  // 28 characters and a NUL, nothing more
  EXPECT_EQ(name[29], 'X');
  // Position 1 is empty, which proves that the longer name added no second record.
  EXPECT_EQ(f->GetObjectType(1, &id, name), -1);
}

// Eleven letters and the colon make 12 bytes, the whole stored field, which leaves no room for a
// NUL. The reader has to add one, or the text would run on into the X bytes.
TEST_F(AttributesTest, TwelveCharacterDefinitionFillsTheField) {
  ASSERT_EQ(f->SetObjectType("T", "ABCDEFGHIJK:"), 1);
  char def[20];
  std::memset(def, 'X', sizeof def);
  ASSERT_EQ(f->GetObjectTypeDefault(1, def), 0);
  EXPECT_STREQ(def, "ABCDEFGHIJK:");
}

// Numbers run within one kind and one object type: type 3 gets 1 and 2, and type 4 starts at 1
// again for the same name. Setting a known name returns its number. The count covers the kind's
// whole table, here two records of type 3 and one of type 4.
TEST_F(AttributesTest, AttributeTypesAreNumberedPerObjectType) {
  for (int kind : {1, 2}) {
    EXPECT_EQ(f->SetAttType(kind, 3, "幅"), 1);
    EXPECT_EQ(f->SetAttType(kind, 3, "高さ"), 2);
    EXPECT_EQ(f->SetAttType(kind, 4, "幅"), 1);
    EXPECT_EQ(f->SetAttType(kind, 3, "幅"), 1);
    EXPECT_EQ(f->GetAttTypeId(kind, 3, "高さ"), 2);
    EXPECT_EQ(f->GetAttTypeId(kind, 5, "高さ"), 0);
    char name[40];
    ASSERT_EQ(f->GetAttTypeName(kind, 3, 2, name), 0);
    EXPECT_STREQ(name, "高さ");
    EXPECT_EQ(f->GetAttTypeName(kind, 3, 9, name), -1);
    EXPECT_EQ(f->CountAttType(kind), 3);
  }
}

// Detaching sets the object type of the records to 0 and keeps them in the table, so positions do
// not shift. The second call finds nothing left of type 3 and returns 0. The next name is numbered
// from 1, as the detached records no longer count.
TEST_F(AttributesTest, DetachedAttributeTypesAreNotFoundAndNumberingRestarts) {
  f->SetAttType(1, 3, "a");
  f->SetAttType(1, 3, "b");
  char name[40];
  ASSERT_EQ(f->GetAttTypeName(1, 3, 1, name), 0);  // records a start position
  EXPECT_EQ(f->UpdateAttType(1, 3), 1);
  EXPECT_EQ(f->UpdateAttType(1, 3), 0);
  EXPECT_EQ(f->GetAttTypeId(1, 3, "a"), 0);
  EXPECT_EQ(f->SetAttType(1, 3, "c"), 1);
  int16_t type = -1, no = -1;
  ASSERT_EQ(f->GetAttTypeAt(1, 0, &type, &no, name), 0);
  EXPECT_EQ(type, 0);
  // Positions 0 to 2 hold the two detached records and "c", so 3 is the first one past the end.
  EXPECT_EQ(f->GetAttTypeAt(1, 3, &type, &no, name), -1);
}

TEST_F(AttributesTest, SearchFromAStartPositionFallsBackToTheWholeTable) {
  // Type 5's index entry points past type 2's records: a search for type 2
  // starts at type 1's entry and must still find what lies before it.
  f->SetAttType(1, 2, "early");
  f->SetAttType(1, 1, "one");
  char name[40];
  ASSERT_EQ(f->GetAttTypeName(1, 1, 1, name), 0);  // entry 1 -> position 1
  EXPECT_EQ(f->GetAttTypeId(1, 2, "early"), 1);
  // The new number also depends on finding "early" at position 0. A search that began at position
  // 1 and stopped at the end would give "late" number 1, and two names of type 2 would share it.
  EXPECT_EQ(f->SetAttType(1, 2, "late"), 2);
}

// A value length and the number of records it must take: the length divided by 14, rounded up, but
// at least one. An empty value still has a record, which is what tells it from a value that was
// never set.
struct PieceCase {
  const char* name;
  size_t length;
  LONG records;
};

class AttributeValuePieces : public AttributesTest, public ::testing::WithParamInterface<PieceCase> {};

// Each piece repeats the object's id, the number and the flags, so a record can be matched to its
// value without looking at its neighbours.
TEST_P(AttributeValuePieces, ValueIsStoredInPiecesOfFourteenAndReadBackWhole) {
  const PieceCase& c = GetParam();
  std::string value;
  // The letters run on across the pieces, so a lost or swapped piece changes the text: the second
  // piece starts with "o", not with "a" again.
  for (size_t i = 0; i < c.length; ++i) value += static_cast<char>('a' + i % 26);
  LONG o = NewObject(0);
  ASSERT_EQ(f->SetAttribute(1, 1, value.c_str(), 1, 0, 0), 0);
  EXPECT_EQ(f->CountAttrInBlock(0, 1), c.records);
  for (LONG i = 0; i < c.records; ++i) {
    CAD_AttrRec r = Rec(1, o, i);
    // Records name their object by its stored Id, not by its index in the object table.
    EXPECT_EQ(r.ObjectId, reinterpret_cast<CAD_ObjectRec*>(f->m_objects.Ptr(o))->Id);
    EXPECT_EQ(r.No, 1);
    EXPECT_EQ(r.Flags, ATTRIBUTE_COPY);
  }
  int copy = 0, mask = 1, seq = 1;
  LONG result = 1;
  EXPECT_EQ(Get(1, 1, &copy, &mask, &seq, &result), value);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(copy, 1);
  EXPECT_EQ(mask, 0);
  EXPECT_EQ(seq, 0);
}

// The lengths lie on both sides of the piece limit: 14 fits one record, 15 needs two, 28 fills
// two, and 30 takes three. The names become part of the test names, so gtest needs them unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lengths, AttributeValuePieces,
                         ::testing::Values(PieceCase{"empty", 0, 1}, PieceCase{"short", 5, 1},
                                           PieceCase{"fourteen", 14, 1}, PieceCase{"fifteen", 15, 2},
                                           PieceCase{"twentyEight", 28, 2}, PieceCase{"thirty", 30, 3}),
                         [](const ::testing::TestParamInfo<PieceCase>& i) { return i.param.name; });

// A full piece uses all 14 bytes and has no NUL, so it must be read by length. Only the last,
// shorter piece "ST" ends in a NUL and can be compared as a C string.
TEST_F(AttributesTest, ThirtyCharacterValueLayout) {
  LONG o = NewObject(0);
  f->SetAttribute(1, 1, "0123456789ABCDEFGHIJKLMNOPQRST", 0, 0, 0);
  EXPECT_EQ(std::string(Rec(1, o, 0).Text, 14), "0123456789ABCD");
  EXPECT_EQ(std::string(Rec(1, o, 1).Text, 14), "EFGHIJKLMNOPQR");
  EXPECT_STREQ(Rec(1, o, 2).Text, "ST");
}

// Writing a value again marks the old records as deleted and appends new ones, because undo needs
// the old text.
TEST_F(AttributesTest, SettingAgainDeletesTheOldRunInTheCurrentStep) {
  f->ClearUndo();
  f->SetUndoPending(1);
  f->SetUndo();
  LONG o = NewObject(0);
  f->SetUndo();
  // Records are stamped with this marker. It is 3 for the first value, and the SetUndo after that
  // write makes it 4 for the second, which is the step expected in the stamps below.
  ASSERT_EQ(f->GetUndoMarker(), 3);
  f->SetAttribute(1, 1, "first value is long", 0, 0, 0);
  f->SetUndo();
  f->SetAttribute(1, 1, "second", 0, 0, 0);
  // The first value has 19 characters and so takes positions 0 and 1. Both pieces must be marked,
  // or the rest of the old text would stay live beside "second" at position 2.
  EXPECT_TRUE(Rec(1, o, 0).Flags & ATTRIBUTE_DELETE);
  EXPECT_TRUE(Rec(1, o, 1).Flags & ATTRIBUTE_DELETE);
  EXPECT_FALSE(Rec(1, o, 2).Flags & ATTRIBUTE_DELETE);
  // The stamps lie in a block parallel to the values: stamp i belongs to value record i, so the
  // two blocks have to grow together.
  C_DIMEXT* stamps = f->AttrStampBlock(1, o);
  EXPECT_EQ(reinterpret_cast<CAD_UndoStamp*>(stamps->Ptr(0))->Deleted, 4);
  EXPECT_EQ(reinterpret_cast<CAD_UndoStamp*>(stamps->Ptr(1))->Deleted, 4);
  EXPECT_EQ(reinterpret_cast<CAD_UndoStamp*>(stamps->Ptr(2))->Created, 4);
  EXPECT_EQ(Get(1, 1), "second");
  f->SetUndo();
  // Undoing step 4 both lifts the deletion from positions 0 and 1 and takes back the record at
  // position 2. With only one of the two done, the value would read wrong.
  ASSERT_EQ(f->Undo(), 0);
  EXPECT_EQ(Get(1, 1), "first value is long");
}

// Both objects keep their values in the same block. The writes of a are mixed with those of b, so
// its old value is not simply the last record when it is replaced.
TEST_F(AttributesTest, SettingAgainLeavesOneLiveValueAmongOtherObjectsValues) {
  LONG a = NewObject(0);
  f->SetAttribute(1, 1, "one", 0, 0, 0);
  LONG b = NewObject(0);
  f->SetAttribute(1, 1, "other", 0, 0, 0);
  f->SetCurObject(a);
  f->SetAttribute(1, 1, "two", 0, 0, 0);
  f->SetCurObject(b);
  f->SetAttribute(1, 2, "more", 0, 0, 0);
  f->SetCurObject(a);
  f->SetAttribute(1, 1, "three", 0, 0, 0);
  LONG live = 0;
  LONG aId = reinterpret_cast<CAD_ObjectRec*>(f->m_objects.Ptr(a))->Id;
  // Walks the whole block and filters by object id, number and delete flag, as b's records and a's
  // replaced ones are in there too. Of a's three writes only the last may still be live.
  for (LONG i = 0; i < f->CountAttrInBlock(0, 1); ++i) {
    CAD_AttrRec r = Rec(1, a, i);
    if (r.ObjectId == aId && r.No == 1 && !(r.Flags & ATTRIBUTE_DELETE)) ++live;
  }
  EXPECT_EQ(live, 1);
  EXPECT_EQ(Get(1, 1), "three");
  f->SetCurObject(b);
  EXPECT_EQ(Get(1, 1), "other");
}

// With the sequence flag set, the stored text is not returned. The third object of the type is
// current, so the value reads "3".
TEST_F(AttributesTest, SequenceAttributeReadsAsTheObjectsNumberWithinItsType) {
  int16_t type = f->SetObjectType("T", "D:");
  NewObject(type);
  NewObject(type);
  NewObject(type);
  f->SetAttribute(2, 1, "ignored", 0, 0, 1);
  int seq = 0;
  EXPECT_EQ(Get(2, 1, nullptr, nullptr, &seq), "3");
  EXPECT_EQ(seq, 1);
}

// A value that was never set still clears the buffer and writes all three flags. Only the result
// -1 tells it from a stored empty value, which returns 0.
TEST_F(AttributesTest, UnsetAttributeReadsEmptyWithNoValue) {
  NewObject(0);
  int copy = 7, mask = 7, seq = 7;
  LONG result = 0;
  EXPECT_EQ(Get(1, 4, &copy, &mask, &seq, &result), "");
  EXPECT_EQ(result, -1);
  // No default table is linked: the flags read 0.
  EXPECT_EQ(copy, 0);
  EXPECT_EQ(mask, 0);
  EXPECT_EQ(seq, 0);
}

// With no object current, or with index 0, each call fails before it touches its output, so "keep"
// survives. The count answers 0 here where the other calls answer -1.
TEST_F(AttributesTest, OperationsNeedACurrentObjectFromIndexOne) {
  for (LONG cur : {LONG(-1), LONG(0)}) {
    f->SetCurObject(cur);
    EXPECT_EQ(f->SetAttribute(1, 1, "x", 0, 0, 0), -1);
    EXPECT_EQ(f->AddAttribute(1, 1, "x", 0, 0, 0), -1);
    char out[8] = "keep";
    EXPECT_EQ(f->GetAttribute(1, 1, out, nullptr, nullptr, nullptr), -1);
    EXPECT_STREQ(out, "keep");
    EXPECT_EQ(f->FindAttributeFast(1), -1);
    EXPECT_EQ(f->DeleteAttribute(1, 1), -1);
    EXPECT_EQ(f->CountCurObjectAttribute(1), 0);
  }
  // The refused writes left no record behind, not even in the block that index 0 falls into.
  EXPECT_EQ(f->CountAttrInBlock(0, 1), 0);
}

// A block serves 100 object indices, so index 250 belongs to block 250 / 100 = 2. Writing there
// also makes blocks 0 and 1. Existing empty blocks count 0 records, while block 3, which does not
// exist, answers -1.
TEST_F(AttributesTest, ObjectTwoHundredFiftyKeepsItsValuesInBlockTwo) {
  // Index 0 is taken already, so these 249 objects fill 1 to 249 and the next one gets 250.
  for (int i = 1; i < 250; ++i) f->InsertObject(0);
  LONG o = NewObject(0);
  ASSERT_EQ(o, 250);
  f->SetAttribute(1, 1, "v", 0, 0, 0);
  EXPECT_EQ(f->CountAttrBlock(1), 3);
  EXPECT_EQ(f->CountAttrInBlock(2, 1), 1);
  EXPECT_EQ(f->CountAttrInBlock(0, 1), 0);
  EXPECT_EQ(f->CountAttrInBlock(3, 1), -1);
  EXPECT_EQ(f->CountCurObjectAttribute(1), 1);
  CAD_AttrRec r;
  EXPECT_EQ(f->GetCurObjectAttributeAt(1, &r, 0), 0);
  EXPECT_STREQ(r.Text, "v");
  EXPECT_EQ(f->GetCurObjectAttributeAt(1, &r, 1), -1);
}

// FindAttributeFast collects the live records of the current object and returns how many there
// are; FindAttributeNext then joins those of one number into a text.
TEST_F(AttributesTest, GatheredValuesAreReadAndDeletedByNumber) {
  LONG o = NewObject(0);
  f->SetAttribute(2, 1, "one", 1, 0, 0);
  f->SetAttribute(2, 2, "two and a longer tail", 0, 1, 0);
  // Adding deletes nothing: the new piece joins what number 2 already has. The records are now one
  // for number 1, two for the 21 characters of number 2, and this one, four in all.
  f->AddAttribute(2, 2, "+", 1, 0, 0);
  EXPECT_EQ(f->FindAttributeFast(2), 4);
  char out[64];
  int copy = 0, mask = 0, seq = 0;
  ASSERT_EQ(f->FindAttributeNext(2, 2, out, &copy, &mask, &seq), 0);
  EXPECT_STREQ(out, "two and a longer tail+");
  EXPECT_EQ(copy, 1);  // set by one piece, never cleared again
  EXPECT_EQ(mask, 1);
  // A number without records still empties the buffer, so the text of the previous read cannot be
  // taken for its value.
  EXPECT_EQ(f->FindAttributeNext(2, 3, out, &copy, &mask, &seq), -1);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(f->DeleteAttribute(2, 2), 0);
  EXPECT_EQ(f->DeleteAttribute(2, 2), -1);
  // The deletion took all three records of number 2, the added one included, so only that of
  // number 1 is gathered.
  EXPECT_EQ(f->FindAttributeFast(2), 1);
  EXPECT_EQ(Get(2, 1), "one");
  EXPECT_TRUE(Rec(2, o, 3).Flags & ATTRIBUTE_DELETE);
}

TEST_F(AttributesTest, LongValuesAreCutToTheCallersBufferOnACharacterBoundary) {
  NewObject(0);
  std::string value = "ab";
  for (int i = 0; i < 20; ++i) value += "漢";  // two bytes each
  f->SetAttribute(1, 1, value.c_str(), 0, 0, 0);
  char out[8];
  std::memset(out, 'X', sizeof out);
  // The last argument is the size of the buffer with its NUL. "ab" and one character take 4 bytes;
  // a second would make 6 and leave none for the NUL, so the copy stops at 4.
  ASSERT_EQ(f->GetAttribute(1, 1, out, nullptr, nullptr, nullptr, 6), 0);
  EXPECT_STREQ(out, "ab漢");  // 4 bytes: the next character would not fit with its NUL
  EXPECT_EQ(out[6], 'X');
  char big[CAD_ATTR_VALUE_MAX];
  ASSERT_EQ(f->GetAttribute(1, 1, big, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(std::string(big), value);
}

// Kind 1 is logged as System and kind 2 as User. Set and add lines wait in the queue, while a
// delete writes out its own line and those waiting before it. Gathering logs nothing, so there are
// three lines in total.
TEST_F(AttributesTest, ValueLogLinesCarryTheirArgumentsAndDeletesAreFlushed) {
  LogCapture log;
  NewObject(0);
  log.Clear();  // the object's own line
  f->SetAttribute(1, 3, "v", 1, 0, 1);
  f->AddAttribute(2, 4, "w", 0, 1, 0);
  EXPECT_EQ(APP_CmdLogQueued(), 2u);
  f->FindAttributeFast(2);
  f->DeleteAttribute(2, 4);
  EXPECT_EQ(APP_CmdLogQueued(), 0u);
  std::vector<std::string> lines = log.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Set System Attribute:PRJID=2, CurObj=1, No=3, Att=v, Copy=1, Mask=0, Seq=1");
  EXPECT_EQ(lines[1], "Add User Attribute:PRJID=2, CurObj=1, No=4, Att=w, Copy=0, Mask=1, Seq=0");
  EXPECT_EQ(lines[2], "Delete User Attribute:PRJID=2, CurObj=1, No=4");
}

// Pins the stored bytes: numbers have their low byte first and fields follow each other without
// gaps, whatever alignment the compiler would choose. A change here makes existing data
// unreadable.
TEST_F(AttributesTest, StoredLayoutsOfTheRecords) {
  CAD_AttrRec a{};
  a.ObjectId = 0x01020304;
  a.No = 0x0506;
  a.Flags = ATTRIBUTE_COPY | ATTRIBUTE_SEQNO;
  std::memcpy(a.Text, "ABCDEFGHIJKLMN", 14);
  std::vector<uint8_t> b = CAD_Encode(a);
  // Id 4 bytes, number 2, flags 1 and text 14 make 21, so one byte follows the text. The text
  // starts at 7 and its last character is at 20.
  ASSERT_EQ(b.size(), 22u);
  EXPECT_EQ(b[0], 0x04);
  EXPECT_EQ(b[3], 0x01);
  EXPECT_EQ(b[4], 0x06);
  EXPECT_EQ(b[6], 0x0A);
  EXPECT_EQ(b[7], 'A');
  EXPECT_EQ(b[20], 'N');
  CAD_AttrRec back{};
  ASSERT_TRUE(CAD_Decode(b.data(), b.size(), back));
  EXPECT_EQ(back.ObjectId, a.ObjectId);
  // The text fills its field and has no NUL, so the string is built with an explicit length.
  EXPECT_EQ(std::string(back.Text, 14), "ABCDEFGHIJKLMN");

  CAD_ObjectTypeRec t{};
  t.Id = 3;
  t.MaxSerial = 0x11223344;
  std::strncpy(t.Name, "TKMD:壁", sizeof t.Name);
  std::strncpy(t.DefaultName, "WAL:", sizeof t.DefaultName);
  b = CAD_Encode(t);
  // Id 2, highest serial 4, name 28 and definition 12 bytes make 46. The serial starts at offset
  // 2, directly behind the id.
  ASSERT_EQ(b.size(), 46u);
  EXPECT_EQ(b[0], 3);
  EXPECT_EQ(b[2], 0x44);
  EXPECT_EQ(b[6], 'T');
  EXPECT_EQ(b[34], 'W');

  CAD_AttTypeRec at{};
  at.TypeId = 7;
  at.No = 2;
  std::strncpy(at.Name, "n", sizeof at.Name);
  b = CAD_Encode(at);
  ASSERT_EQ(b.size(), 32u);
  EXPECT_EQ(b[0], 7);
  EXPECT_EQ(b[2], 2);
  EXPECT_EQ(b[4], 'n');
  // One byte short of the 32 is refused instead of being decoded in part.
  EXPECT_FALSE(CAD_Decode(b.data(), 31, at));
}

}  // namespace

namespace {

// The values and their undo stamps of every block, byte for byte.
std::string ValueBlocks(CAD_FileData& f, LONG objects) {
  std::string s;
  // Steps of 100 visit each block once: objects 1, 101 and 201 stand for blocks 0, 1 and 2.
  for (LONG o = 1; o < objects; o += 100) {
    for (C_DIMEXT* b : {f.AttrBlock(1, o), f.AttrStampBlock(1, o)}) {
      if (!b) continue;
      // Values and stamps differ in record size, so the size is chosen by which of the two blocks
      // this pointer is.
      const size_t size = b == f.AttrBlock(1, o) ? sizeof(CAD_AttrRec) : sizeof(CAD_UndoStamp);
      for (LONG i = 0; i < b->Count(); ++i) s.append(b->Ptr(i), size);
      s += '|';
    }
  }
  return s;
}

}  // namespace

// Values written together leave the blocks, their stamps and the undo step
// as the same writes one by one do: objects in two blocks, one written
// twice, long values in pieces, objects that cannot take a value, and a
// run of both values of a whole block after them.
TEST(AttributeWrites, TogetherTheyLeaveWhatOneByOneLeaves) {
  // Counts index 0 as well, so the objects with values are 1 to 229.
  constexpr LONG kObjects = 230;
  auto make = [](CAD_FileData& f) {
    f.Init();
    f.SetFileId(2);
    f.InsertObject(0);
    f.ClearUndo();
    f.SetUndoPending(1);
    f.SetUndo();
    for (LONG o = 1; o < kObjects; ++o) {
      f.SetCurObject(f.InsertObject(1));
      // Objects whose index divides by 3 start with a value of three pieces, the others with one.
      // Object 6 therefore has several old records to replace, and 5 and 7 have one.
      f.SetAttribute(1, 1, o % 3 ? "0" : "an old value of thirty bytes.", 1, 1, 0);
      f.SetAttribute(1, 2, "kept", 1, 1, 0);
    }
    // Closes the setup as a step of its own, so that the later undo takes back the writes and not
    // the objects.
    f.SetUndo();
  };
  CAD_FileData together, oneByOne;
  make(together);
  make(oneByOne);
  // Every value of every object, as read back.
  auto values = [](CAD_FileData& f) {
    std::string s;
    char value[CAD_ATTR_VALUE_MAX];
    for (LONG o = 1; o < kObjects; ++o)
      for (int16_t number : {1, 2}) {
        if (f.SetCurObject(o) != 0) continue;
        // Emptied each time, so a read that writes nothing cannot repeat the previous object's
        // text.
        value[0] = '\0';
        f.GetAttribute(1, number, value, nullptr, nullptr, nullptr);
        s += value;
        s += '|';
      }
    return s;
  };
  const std::string before = values(together);
  std::vector<CAD_FileData::AttributeWrite> writes = {
      {5, 1, "12.5"},          {7, 1, "a new value longer than one piece"},
      {5, 1, "13"},            {130, 1, "3.25"},
      {0, 1, "the sentinel"},  {9999, 1, "no such object"},
      {131, 2, "changed"},     {6, 1, ""},
      {229, 1, "last"},
  };
  // The writes keep pointers into these strings. The list is finished before the first pointer is
  // taken, as a vector that grows moves its strings.
  std::vector<std::string> texts;
  for (LONG o = 100; o < 200; ++o)
    for (int number : {1, 2}) texts.push_back("block " + std::to_string(o * number));
  for (size_t k = 0; k < texts.size(); ++k)
    writes.push_back({LONG(100 + k / 2), int16_t(1 + k % 2), texts[k].c_str()});
  // Nine writes and the 200 of the block make 209. Those for objects 0 and 9999 are not counted,
  // which leaves 207.
  EXPECT_EQ(together.SetAttributeValues(1, writes, 1, 1, 0), 207u);
  for (const CAD_FileData::AttributeWrite& w : writes)
    if (oneByOne.SetCurObject(w.object) == 0) oneByOne.SetAttribute(1, w.number, w.value, 1, 1, 0);
  // Compared before the values are read back, because that reading changes the current object.
  EXPECT_EQ(together.GetCurObject(), oneByOne.GetCurObject());
  // Compares deleted records and stamps too, so the order of the records and the step they were
  // written in must agree, not just the readable values.
  EXPECT_EQ(ValueBlocks(together, kObjects), ValueBlocks(oneByOne, kObjects));
  const std::string written = values(together);
  EXPECT_EQ(written, values(oneByOne));
  char value[CAD_ATTR_VALUE_MAX];
  together.SetCurObject(5);
  together.GetAttribute(1, 1, value, nullptr, nullptr, nullptr);
  EXPECT_STREQ(value, "13");
  together.SetCurObject(7);
  together.GetAttribute(1, 1, value, nullptr, nullptr, nullptr);
  EXPECT_STREQ(value, "a new value longer than one piece");
  // One undo step takes every write back.
  for (CAD_FileData* f : {&together, &oneByOne}) {
    f->SetUndo();
    ASSERT_EQ(f->Undo(), 0);
  }
  EXPECT_EQ(ValueBlocks(together, kObjects), ValueBlocks(oneByOne, kObjects));
  together.SetCurObject(6);
  together.GetAttribute(1, 1, value, nullptr, nullptr, nullptr);
  EXPECT_STREQ(value, "an old value of thirty bytes.");
  EXPECT_EQ(values(together), before);
  // Redo puts every write back, as it does for the writes one by one.
  for (CAD_FileData* f : {&together, &oneByOne}) ASSERT_EQ(f->Redo(), 0);
  EXPECT_EQ(ValueBlocks(together, kObjects), ValueBlocks(oneByOne, kObjects));
  EXPECT_EQ(values(together), written);
  // Guards the checks above: had the writes changed nothing, undo and redo would seem to work
  // without doing anything.
  EXPECT_NE(written, before);
}

// Many objects' values read in one call are what FindAttributeFast and
// FindAttributeNext (serial appended) read object by object, whatever the
// order of the objects and the numbers asked: pieces of a number split by
// another number's (only the first run counts), values written again,
// sequence values, numbers asked twice, 0 and numbers no value carries.
// The last object read is left current, as reading one by one leaves it.
TEST_F(AttributesTest, ValuesReadTogetherAreThoseReadObjectByObject) {
  const int16_t type = f->SetObjectType("T", "D:");
  std::vector<LONG> objects;
  for (int i = 0; i < 230; ++i) {
    objects.push_back(NewObject(type));
    f->SetAttribute(1, 1, ("a" + std::to_string(i)).c_str(), 0, 0, 0);
    // Odd objects only, with 1 to 39 characters, so number 2 takes between one and three pieces or
    // is missing.
    if (i % 2) f->SetAttribute(1, 2, std::string(size_t(i % 40), char('b' + i % 20)).c_str(), 0, 0, 0);
    if (i % 3 == 0) f->AddAttribute(1, 1, "+late", 0, 0, 0);  // after number 2's pieces: not read
    if (i % 5 == 0) f->SetAttribute(1, 3, "S-", 0, 0, 1);
  }
  for (size_t i = 0; i < objects.size(); i += 7) {  // new pieces after the other objects' values
    f->SetCurObject(objects[i]);
    f->SetAttribute(1, 2, ("again" + std::to_string(i) + std::string(20, 'x')).c_str(), 0, 0, 0);
  }
  // The reference reading. The buffer starts zeroed, so a number without a value gives an empty
  // string and the result of FindAttributeNext need not be checked. It changes the current object.
  auto OneByOne = [&](LONG o, int16_t number, size_t outSize) {
    f->SetCurObject(o);
    std::vector<char> out(outSize);
    int c = 0, m = 0, s = 0;
    if (f->FindAttributeFast(1) < 0) return std::string();
    f->FindAttributeNext(1, number, out.data(), &c, &m, &s, outSize, true);
    return std::string(out.data());
  };
  std::vector<LONG> reversed(objects.rbegin(), objects.rend());
  std::vector<LONG> mixed;
  // 37 and 230 share no factor, so the positions jump about without repeating: 0, 111, 222, 103.
  // The first object is then added again to have one read twice.
  for (size_t i = 0; i < objects.size(); i += 3) mixed.push_back(objects[(i * 37) % objects.size()]);
  mixed.push_back(mixed.front());
  struct Case {
    const char* what;
    std::vector<LONG> objects;
    std::vector<int16_t> numbers;
    size_t outSize;
  };
  const Case cases[] = {
      {"in order", objects, {1, 2, 3}, CAD_ATTR_VALUE_MAX},
      {"reversed", reversed, {3, 1, 2}, CAD_ATTR_VALUE_MAX},
      {"mixed, repeated", mixed, {2, 2, 1, 2}, CAD_ATTR_VALUE_MAX},
      {"unknown numbers", objects, {0, 9, 1, -1}, CAD_ATTR_VALUE_MAX},
      {"short buffer", mixed, {2, 1}, 8},
  };
  for (const Case& c : cases) {
    std::vector<std::string> values;
    ASSERT_EQ(f->ReadAttributeValues(1, c.objects, c.numbers, c.outSize, &values), c.objects.size()) << c.what;
    // Has to come before the comparison loop, since OneByOne makes other objects current.
    EXPECT_EQ(f->GetCurObject(), c.objects.back()) << c.what;
    ASSERT_EQ(values.size(), c.objects.size() * c.numbers.size()) << c.what;
    for (size_t i = 0; i < c.objects.size(); ++i)
      for (size_t k = 0; k < c.numbers.size(); ++k)
        EXPECT_EQ(values[i * c.numbers.size() + k], OneByOne(c.objects[i], c.numbers[k], c.outSize))
            << c.what << ": object " << i << " number " << c.numbers[k];
  }
  // An index out of range ends the list there and leaves no object current.
  std::vector<std::string> values;
  EXPECT_EQ(f->ReadAttributeValues(1, {objects[0], 100000, objects[1]}, {1}, CAD_ATTR_VALUE_MAX, &values), 1u);
  EXPECT_EQ(f->GetCurObject(), -1);
}
