// The header variables through the interface header record.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/tests/fixture.h"

namespace {

// Checks how CDBGetAllVariables and CDBSetAllVariables carry values between the interface record
// and the drawing's own CRweHeader. SetUp makes a fresh version 14 drawing and keeps its number in
// n, and Header() reaches behind the interface to plant values or to see what was stored. Most
// tests read the whole record, change a few fields and write it all back, so the read has to come
// first: the untouched fields then carry the drawing's own values.
class HeaderApi : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    n = CDBNew(Path("h.tmp").c_str(), 14);
    ASSERT_GE(n, 0);
  }
  CRweHeader& Header() { return Drawing(n)->header; }
  // Stays -1 until CDBNew succeeds; drawing numbers start at 0.
  int32_t n = -1;
};

TEST_F(HeaderApi, NewDrawingValues) {
  RWE_HEADER h;
  // The junk bytes make a field that the call leaves unfilled show up, which the zero check on
  // reserved relies on.
  std::memset(&h, 0xCD, sizeof h);
  ASSERT_EQ(CDBGetAllVariables(n, &h), 0);
  // The system's own drawings hold Shift-JIS texts (a departure kept in
  // engine/README.md from "ANSI_1252").
  EXPECT_STREQ(h.DWGCODEPAGE, "ANSI_932");
  EXPECT_EQ(h.USRTIMER, 1);
  EXPECT_EQ(h.MEASUREMENT, 0);
  EXPECT_EQ(h.UCSXDIR.x, 1.0);
  EXPECT_EQ(h.UCSXDIR.y, 0.0);
  EXPECT_EQ(h.UCSXDIR.z, 0.0);
  EXPECT_EQ(h.UCSYDIR.y, 1.0);
  EXPECT_EQ(h.UCSYDIR.z, 0.0);
  EXPECT_EQ(h.CONSTANT1, 1);
  EXPECT_EQ(h.CONSTANT5, 5);
  EXPECT_STREQ(h.ACADVER, "AC1014");
  EXPECT_EQ(*h.CLAYER, Header().CLAYER);
  // The record points at the header's own handle and holds no copy, so the pointer is good only as
  // long as the drawing is.
  EXPECT_EQ(h.CLAYER, &Header().CLAYER);
  EXPECT_STREQ(h.MENU, "Acad");
  // Bytes the header does not fill are zero, never stale.
  for (unsigned char c : h.reserved) EXPECT_EQ(c, 0);
  EXPECT_EQ(CDBGetAllVariables(n, nullptr), RWE_INVALID_PARAMETER);
  EXPECT_TRUE(Refused(CDBGetAllVariables(77, &h), RWE_INVALID_DRAWING));
}

TEST_F(HeaderApi, WritingBackChangesOnlyWhatChanged) {
  RWE_HEADER h;
  ASSERT_EQ(CDBGetAllVariables(n, &h), 0);
  // A copy, not a reference: a reference would compare the header with itself after the write.
  CRweHeader before = Header();
  h.DIMTXT = 0.25;
  ASSERT_EQ(CDBSetAllVariables(n, &h), 0);
  EXPECT_EQ(Header().DIMTXT, 0.25);
  EXPECT_EQ(Header().DIMTP, before.DIMTP);
  EXPECT_EQ(Header().DIMTSZ, before.DIMTSZ);
  EXPECT_EQ(Header().DIMTVP, before.DIMTVP);
  EXPECT_EQ(Header().DIMZIN, before.DIMZIN);
  EXPECT_EQ(Header().CLAYER, before.CLAYER);
  EXPECT_EQ(Header().LTSCALE, before.LTSCALE);
  EXPECT_EQ(Header().ORTHOMODE, before.ORTHOMODE);
  EXPECT_STREQ(Header().DWGCODEPAGE, before.DWGCODEPAGE);
  EXPECT_EQ(Header().CODEPAGE, 38);
  EXPECT_EQ(Header().UCSXDIR.x, before.UCSXDIR.x);
  EXPECT_STREQ(Header().FINGERPRINTGUID, before.FINGERPRINTGUID);
}

TEST_F(HeaderApi, FieldsThatAreNotReadBack) {
  // Planted values that differ from those put in the record below, so a field wrongly read back is
  // seen: day 2450000 must not become 1.
  Header().TDUPDATE = {2450000, 5};
  Header().UCSXDIR.z = 0.5;
  Header().SHADEDGE = 3;
  RWE_HEADER h;
  ASSERT_EQ(CDBGetAllVariables(n, &h), 0);
  h.TDUPDATE[0] = 1;
  h.TDUPDATE[1] = 2;
  h.DIMCLRT = 77;
  h.SHADEDGE = 1;
  h.PELEVATION = 9;
  h.UCSXDIR.z = 3;
  h.MEASUREMENT = 1;
  // The one field checked here that is read back; it shows that the call did store something while
  // the others stayed.
  h.TDCREATE[0] = 2451000;
  ASSERT_EQ(CDBSetAllVariables(n, &h), 0);
  EXPECT_EQ(Header().TDUPDATE.day, 2450000);
  EXPECT_EQ(Header().TDUPDATE.time, 5);
  EXPECT_NE(Header().DIMCLRT, 77);
  EXPECT_EQ(Header().SHADEDGE, 3);
  EXPECT_EQ(Header().PELEVATION, 0.0);
  EXPECT_EQ(Header().UCSXDIR.z, 0.5);
  EXPECT_EQ(Header().TDCREATE.day, 2451000);
}

TEST_F(HeaderApi, TextsHandedInAreCopied) {
  RWE_HEADER h;
  ASSERT_EQ(CDBGetAllVariables(n, &h), 0);
  std::string menu = "mymenu", post = "<> mm", code = "ANSI_932";
  std::string guid(80, 'G');
  h.MENU = menu.c_str();
  h.DIMPOST = post.c_str();
  h.DWGCODEPAGE = code.c_str();
  h.FINGERPRINTGUID = guid.c_str();
  ASSERT_EQ(CDBSetAllVariables(n, &h), 0);
  // Same length, so each string is overwritten in its own buffer: a header that had kept the
  // pointer would now read "xxxxxx" for the menu.
  menu.assign(menu.size(), 'x');
  post.assign(post.size(), 'x');
  code.assign(code.size(), 'x');
  EXPECT_STREQ(Header().MENU, "mymenu");
  EXPECT_STREQ(Header().DIMPOST, "<> mm");
  EXPECT_STREQ(Header().DWGCODEPAGE, "ANSI_932");
  EXPECT_EQ(Header().CODEPAGE, 38);
  // A long text is cut to its buffer and terminated.
  EXPECT_EQ(std::strlen(Header().FINGERPRINTGUID), sizeof Header().FINGERPRINTGUID - 1);
  // An unknown code page has number 0.
  h.DWGCODEPAGE = "EBCDIC";
  // MENU, DIMPOST and the guid are handed in again here, the first two with their spoilt texts, so
  // only CODEPAGE is worth checking after this call.
  ASSERT_EQ(CDBSetAllVariables(n, &h), 0);
  EXPECT_EQ(Header().CODEPAGE, 0);
}

TEST_F(HeaderApi, HandlesByPointerAndLineweightSnapped) {
  RWE_HEADER h;
  ASSERT_EQ(CDBGetAllVariables(n, &h), 0);
  // No layer of this handle is made here; the value is expected to be stored as given.
  RWE_HANDLE layer = 0x1234;
  h.CLAYER = &layer;
  h.TEXTSTYLE = nullptr;  // none keeps the handle
  h.CELWEIGHT = 24;
  // Two different values show which field wins: FLAGSBYTE0 must follow PROXYGRAPHICS with 7, not
  // this 5.
  h.PROXYGRAPHICSBYTE = 5;
  h.PROXYGRAPHICS = 7;
  RWE_HANDLE style = Header().TEXTSTYLE;
  ASSERT_EQ(CDBSetAllVariables(n, &h), 0);
  EXPECT_EQ(Header().CLAYER, 0x1234u);
  EXPECT_EQ(Header().TEXTSTYLE, style);
  // 24 is not kept as it is but moved to 25, as for a layer's lineweight.
  EXPECT_EQ(Header().CELWEIGHT, 25);
  EXPECT_EQ(Header().FLAGSBYTE0, 7);
  EXPECT_EQ(Header().PROXYGRAPHICS, 7);
}

TEST_F(HeaderApi, R2000ArrowBlocksByName) {
  int32_t m = CDBNew(Path("r2000.tmp").c_str(), 15);
  ASSERT_GE(m, 0);
  RWE_HANDLE* arrow = AddBlock(m, "ARROW");
  ASSERT_NE(arrow, nullptr);
  RWE_HEADER h;
  ASSERT_EQ(CDBGetAllVariables(m, &h), 0);
  EXPECT_STREQ(h.ACADVER, "AC1015");
  RWE_HANDLE before = Drawing(m)->header.DIMBLK1;
  // The record names arrow blocks while the header keeps their handles. The name is found without
  // regard to case, and the later read gives the block's own spelling, "ARROW".
  h.DIMBLK = "arrow";
  // A name with no block leaves the old handle in place, and the call still returns 0.
  h.DIMBLK1 = "NO SUCH BLOCK";
  ASSERT_EQ(CDBSetAllVariables(m, &h), 0);
  EXPECT_EQ(Drawing(m)->header.DIMBLK, *arrow);
  EXPECT_EQ(Drawing(m)->header.DIMBLK1, before);
  ASSERT_EQ(CDBGetAllVariables(m, &h), 0);
  EXPECT_STREQ(h.DIMBLK, "ARROW");
}

}  // namespace

namespace {

// "HANDSEED in the record is what the readers found in the file" (1 for a
// new drawing), and reading the variables changes nothing; the writers send
// the drawing's handle counter.
TEST_F(HeaderApi, HandseedIsWhatTheReaderFound) {
  RWE_HEADER h;
  ASSERT_EQ(CDBGetAllVariables(n, &h), 0);
  EXPECT_EQ(*h.HANDSEED, 1u);
  EXPECT_GT(Drawing(n)->seed, 1u);
  RWE_LAYER_TBL l;
  ASSERT_EQ(CDBLayerTableDefault(&l), 0);
  l.name = "NEXT";
  // The new layer needs a handle of its own, yet HANDSEED must read 1 before and after it.
  ASSERT_EQ(CDBLayerTableAdd(n, &l), 0);
  ASSERT_EQ(CDBGetAllVariables(n, &h), 0);
  EXPECT_EQ(*h.HANDSEED, 1u);
  EXPECT_EQ(Drawing(n)->header.HANDSEED, 1u);

  // A file's "$HANDSEED" 2AF gives 687, whatever the drawing's counter.
  std::string in = Path("seed.dxf");
  FILE* f = std::fopen(in.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // The LINE's handle, hex 3000, lies above the file's seed 2AF, so the drawing's counter must end
  // past the LINE and not at the seed.
  std::fputs("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$HANDSEED\n5\n2AF\n0\nENDSEC\n"
             "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n3000\n8\n0\n0\nENDSEC\n0\nEOF\n",
             f);
  std::fclose(f);
  int32_t m = CDBStartFileReading(in.c_str());
  ASSERT_GE(m, 0) << RWE_Registry().Message();
  ASSERT_EQ(CDBGetAllVariables(m, &h), 0);
  EXPECT_EQ(*h.HANDSEED, 0x2AFu);
  EXPECT_GT(Drawing(m)->seed, 0x3000u);
  // The written file carries the counter.
  std::string out = Path("seed-out.dxf");
  ASSERT_EQ(CDBSaveAsDxf14(m, out.c_str(), 0), 0);
  char seedText[32];
  // The counter is read after the save, and the file is expected to hold that value plus 3 in
  // upper-case hex: a counter of 3001 would be looked for as 3004.
  std::snprintf(seedText, sizeof seedText, "$HANDSEED\r\n5\r\n%llX\r\n",
                static_cast<unsigned long long>(Drawing(m)->seed + 3));
  // Binary mode keeps the CR LF pairs that seedText contains.
  f = std::fopen(out.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::string bytes;
  char buf[4096];
  for (size_t k; (k = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, k);
  std::fclose(f);
  EXPECT_NE(bytes.find(seedText), std::string::npos) << seedText;
  // Saving must not put the counter into the header.
  EXPECT_EQ(Drawing(m)->header.HANDSEED, 0x2AFu);
}

}  // namespace
