#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/classlib/clipboard.h"
#include "platform/kernel/memory.h"
#include "platform/user/clipboard.h"

namespace {

// The clipboard's plain text as another program would take it.
std::string Board() {
  if (!OpenClipboard(nullptr)) return "<busy>";
  std::string s = "<none>";
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    const char* p = static_cast<const char*>(GlobalLock(h));
    s.assign(p, strnlen(p, GlobalSize(h)));
    GlobalUnlock(h);
  }
  CloseClipboard();
  return s;
}

// Puts text on the clipboard as another program would; `terminate` false
// leaves the block without its NUL.
void SetBoard(const std::string& text, bool terminate = true) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  size_t n = text.size() + (terminate ? 1 : 0);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
  char* p = static_cast<char*>(GlobalLock(h));
  std::memcpy(p, text.data(), n);
  GlobalUnlock(h);
  SetClipboardData(CF_TEXT, h);
  CloseClipboard();
}

// Reads the whole text with the usual loop: rows of fields.
std::vector<std::vector<std::string>> ReadAll(int limit = 0) {
  C_CLIPBOARD c;
  std::vector<std::vector<std::string>> rows;
  if (!c.Open() || !c.GetText()) return rows;
  while (!c.Eof()) {
    std::vector<std::string> row;
    do row.push_back(c.Get(limit));
    while (!c.Eol());
    c.CrLf();
    rows.push_back(row);
  }
  c.Close();
  return rows;
}

TEST(Clipboard, WritesTabSeparatedFieldsAndCrLfRows) {
  C_CLIPBOARD c;
  ASSERT_EQ(c.Create(), 1);
  c.Put("a");
  c.Tab();
  c.Put("b");
  c.CrLf();
  c.Put("c");
  EXPECT_EQ(c.m_length, 6);
  c.SetText();
  EXPECT_EQ(c.m_hText, nullptr);  // the clipboard's now
  c.Close();
  EXPECT_EQ(Board(), "a\tb\r\nc");
  EXPECT_EQ(GetOpenClipboardWindow(), nullptr);
}

TEST(Clipboard, ReadsFieldByFieldAndRowByRow) {
  SetBoard("a\tb\r\nc");
  C_CLIPBOARD c;
  ASSERT_EQ(c.Open(), 1);
  ASSERT_EQ(c.GetText(), 1);
  EXPECT_STREQ(c.Get(0), "a");
  EXPECT_EQ(c.Eol(), 0);
  EXPECT_STREQ(c.Get(0), "b");
  EXPECT_EQ(c.Eol(), 1);
  EXPECT_EQ(c.Eof(), 0);
  c.CrLf();  // at the end of the row already: nothing more
  EXPECT_STREQ(c.Get(0), "c");
  EXPECT_EQ(c.Eol(), 1);
  EXPECT_EQ(c.Eof(), 1);
  c.Close();
  EXPECT_EQ(Board(), "a\tb\r\nc");  // taken, not freed
}

TEST(Clipboard, RowsOfTables) {
  struct Case {
    const char* text;
    std::vector<std::vector<std::string>> rows;
  } cases[] = {
      {"x\ty\r\n1\t2\r\n", {{"x", "y"}, {"1", "2"}}},
      {"\t\r\n", {{"", ""}}},
      {"one", {{"one"}}},
      {"a\r\n\r\nb", {{"a"}, {""}, {"b"}}},
      {"表\tソ\r\n能", {{"表", "ソ"}, {"能"}}},  // trail bytes 0x5C are no separators
      {"", {}},
  };
  for (const Case& c : cases) {
    SetBoard(c.text);
    EXPECT_EQ(ReadAll(), c.rows) << c.text;
  }
}

TEST(Clipboard, CrLfSkipsTheRestOfARow) {
  SetBoard("a\tskip\tme\r\nb\tc");
  C_CLIPBOARD c;
  ASSERT_EQ(c.Open(), 1);
  ASSERT_EQ(c.GetText(), 1);
  EXPECT_STREQ(c.Get(0), "a");
  c.CrLf();
  EXPECT_STREQ(c.Get(0), "b");
  c.CrLf();  // to the end of the text
  EXPECT_EQ(c.Eof(), 1);
  EXPECT_STREQ(c.Get(0), "");
  c.Close();
}

TEST(Clipboard, LimitCutsOnACharacterBoundary) {
  struct Case {
    int limit;
    const char* want;
  } cases[] = {{3, "表"}, {2, "表"}, {1, ""}, {4, "表示"}, {0, "表示"}, {5, "表示"}};
  for (const Case& k : cases) {
    SetBoard("表示");  // 0x95 0x5C 0x8E 0xA6
    EXPECT_EQ(ReadAll(k.limit), std::vector<std::vector<std::string>>{{k.want}}) << k.limit;
  }
  // A trail byte in the lead range does not count as a lead byte.
  SetBoard(
      "a\x81\x81"
      "b");
  EXPECT_EQ(ReadAll(3), std::vector<std::vector<std::string>>{{"a\x81\x81"}});
}

TEST(Clipboard, BlockDoublesAsTextGrows) {
  C_CLIPBOARD c;
  ASSERT_EQ(c.Create(), 1);
  c.Put("x");
  EXPECT_EQ(c.m_capacity, 32768);
  std::string run(32766, 'r');
  c.Put(run.c_str());  // 32,767 bytes and the NUL reach the capacity
  EXPECT_EQ(c.m_capacity, 65536);
  std::string more(32768, 's');
  c.Put(more.c_str());
  EXPECT_EQ(c.m_capacity, 131072);
  EXPECT_EQ(c.m_length, 65535);
  c.SetText();
  c.Close();
  std::string board = Board();
  EXPECT_EQ(board.size(), 65535u);
  EXPECT_EQ(board, "x" + run + more);
}

TEST(Clipboard, WritingAndReadingNeedTheirMode) {
  SetBoard("keep");
  C_CLIPBOARD c;
  c.Put("lost");  // not open
  c.Tab();
  EXPECT_EQ(c.m_hText, nullptr);
  ASSERT_EQ(c.Open(), 1);
  c.Put("lost");  // reading
  EXPECT_EQ(c.m_length, 0);
  c.Close();
  EXPECT_EQ(Board(), "keep");

  ASSERT_EQ(c.Create(), 1);
  EXPECT_EQ(c.GetText(), 0);  // writing
  c.Close();                  // an empty clipboard, no block handed over
  EXPECT_EQ(Board(), "<none>");
}

TEST(Clipboard, HeldByAnotherWindow) {
  ASSERT_TRUE(OpenClipboard(nullptr));  // held by somebody else
  C_CLIPBOARD c;
  EXPECT_EQ(c.Create(), 0);
  c.Put("x");
  EXPECT_EQ(c.m_hText, nullptr);
  EXPECT_EQ(c.Open(), 0);
  EXPECT_STREQ(c.Get(0), "");
  CloseClipboard();
}

TEST(Clipboard, TextWithoutItsNulEndsAtItsBlock) {
  SetBoard("ab\tcd", false);
  EXPECT_EQ(ReadAll(), (std::vector<std::vector<std::string>>{{"ab", "cd"}}));
}

}  // namespace
