// The class library's text, arrays, object list and disk file.
#include "platform/mfc/afxcoll.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/kernel/paths.h"
#include "platform/mfc/diskfile.h"

namespace {

struct Item : CObject {
  explicit Item(int v) : v(v) {}
  int v;
};

std::vector<int> Values(CObList& l) {
  std::vector<int> out;
  // GetNext returns the present element and moves p on; p becomes null after the last one, which
  // ends the loop.
  for (POSITION p = l.GetHeadPosition(); p;) out.push_back(static_cast<Item*>(l.GetNext(p))->v);
  return out;
}

TEST(ObList, InsertsRemovesAndWalksBothWays) {
  CObList l(2);
  std::vector<Item> items;
  items.reserve(100);
  for (int i = 0; i < 100; ++i) items.emplace_back(i);
  // The list stores pointers into the vector, so items must not grow from here on.
  for (int i = 0; i < 100; ++i) l.AddTail(&items[size_t(i)]);
  EXPECT_EQ(l.GetCount(), 100);
  EXPECT_EQ(static_cast<Item*>(l.RemoveHead())->v, 0);
  EXPECT_EQ(static_cast<Item*>(l.RemoveTail())->v, 99);
  // With both ends removed the list holds 1 to 98, so index 3 is the value 4.
  POSITION p = l.FindIndex(3);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(static_cast<Item*>(l.GetAt(p))->v, 4);
  l.RemoveAt(p);
  // After 4 is removed the list runs 1, 2, 3, 5. With 50 put in front, index 4 is 5. Items 50 and
  // 7 are now in the list twice, which it allows.
  l.InsertBefore(l.GetHeadPosition(), &items[50]);
  l.InsertAfter(l.GetTailPosition(), &items[7]);
  std::vector<int> v = Values(l);
  EXPECT_EQ(v.front(), 50);
  EXPECT_EQ(v[4], 5);
  EXPECT_EQ(v.back(), 7);
  EXPECT_EQ(l.FindIndex(-1), nullptr);
  EXPECT_EQ(l.FindIndex(l.GetCount()), nullptr);
  EXPECT_NE(l.Find(&items[7]), nullptr);
  while (!l.IsEmpty()) l.RemoveHead();
  l.AddHead(&items[1]);
  l.AddHead(&items[2]);
  EXPECT_EQ(Values(l), (std::vector<int>{2, 1}));
  // Walking back from the tail of 2, 1 meets 1, then 2, and leaves t null.
  POSITION t = l.GetTailPosition();
  EXPECT_EQ(static_cast<Item*>(l.GetPrev(t))->v, 1);
  EXPECT_EQ(static_cast<Item*>(l.GetPrev(t))->v, 2);
  EXPECT_EQ(t, nullptr);
}

TEST(Arrays, GrowCutAndBoundedAccess) {
  CWordArray w;
  w.SetAtGrow(4, 9);
  EXPECT_EQ(w.GetSize(), 5);
  EXPECT_EQ(w.GetAt(0), 0);
  EXPECT_EQ(w.GetAt(7), 0);  // outside: zero, never a stray read
  // 0 0 0 0 9 becomes 0 3 3 0 0 0 9, and without its first element 3 3 0 0 0 9: six elements led
  // by 3.
  w.InsertAt(1, 3, 2);
  w.RemoveAt(0);
  EXPECT_EQ(w[0], 3);
  EXPECT_EQ(w.GetSize(), 6);
  CPtrArray p;
  int x = 0;
  EXPECT_EQ(p.Add(&x), 0);
  p.SetSize(0);
  EXPECT_EQ(p.GetSize(), 0);
  CString s("abc");
  s += "DEF";
  EXPECT_EQ(s.GetLength(), 6);
  EXPECT_EQ(s.CompareNoCase("ABCdef"), 0);
  char* b = s.GetBuffer(10);
  // The terminator written into the buffer sets the new length when ReleaseBuffer measures the
  // text, so "abcDEF" shrinks to "ab".
  b[2] = 0;
  s.ReleaseBuffer();
  EXPECT_STREQ(s, "ab");
}

TEST(DiskFile, OpensByFlagWordsAndThrowsOnlyFromSeekLengthClose) {
  char dir[] = "/tmp/diskfile-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string linux = std::string(dir) + "/f.bin";
  std::string win = winpath::ToWindows(linux);
  std::ofstream(linux, std::ios::binary) << "0123456789";
  CDiskFile f;
  CFileException e;
  ASSERT_TRUE(f.Open(win.c_str(), 0x8020, &e));  // read, binary, others may not write
  EXPECT_EQ(f.GetLength(), 10u);
  EXPECT_EQ(f.Seek(4, CDiskFile::begin), 4);
  char buf[4] = {};
  EXPECT_EQ(f.Read(buf, 3), 3u);
  EXPECT_EQ(std::string(buf, 3), "456");
  // The position was 7 after the read. Two before the end is 8, and 20 back from there would be
  // -12, which must throw.
  EXPECT_EQ(f.Seek(-2, CDiskFile::end), 8);
  EXPECT_THROW(f.Seek(-20, CDiskFile::current), CFileException);
  EXPECT_FALSE(f.Write("x", 1));  // opened for reading
  f.Close();
  EXPECT_THROW(f.GetLength(), CFileException);
  // A failed Open returns FALSE and reports the cause through e, where GetLength on the closed
  // file throws.
  EXPECT_FALSE(f.Open((win + ".none").c_str(), CDiskFile::modeRead, &e));
  EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
  // Create cuts the file to length 0.
  CDiskFile c;
  ASSERT_TRUE(c.Open(win.c_str(), 0x9002));
  EXPECT_EQ(c.GetLength(), 0u);
  EXPECT_TRUE(c.Write("ab", 2));
  c.Close();
  // Two bytes on disk show that none of the ten old ones outlived the second Open.
  EXPECT_EQ(std::filesystem::file_size(linux), 2u);
  std::filesystem::remove_all(dir);
}

}  // namespace
