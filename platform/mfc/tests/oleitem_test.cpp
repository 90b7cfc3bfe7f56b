// Client items in a document: their stored form, what a damaged record does,
// and the rectangle tracker that moves and resizes them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/kernel/paths.h"
#include "platform/mfc/afxole.h"

namespace {

// Stands in for a program's document: a load asks it to turn each stored class name into a new,
// empty item. Null for an unknown name or a schema other than 0 is how it refuses, and the
// damaged-record test below relies on that refusal becoming an archive exception.
class ItemDoc : public COleDocument {
 public:
  COleClientItem* CreateItemOfClass(const std::string& name, UINT schema) override {
    return name == "COleClientItem" && schema == 0 ? new COleClientItem : nullptr;
  }
};

// A 2 x 1 bitmap, 24 bits.
std::vector<uint8_t> Bitmap() {
  std::vector<uint8_t> b = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  40,
                            0,   0,   0,  2, 0, 0, 0, 1, 0, 0, 0,  1, 0, 24, 0};
  // Fills the rest of the headers with zeros up to byte 54, where the pixels start. The resolution
  // fields are among these zeros, so the extent the tests expect is worked out at 96 dots an inch.
  b.resize(54, 0);
  // Two 24-bit pixels take 6 bytes, and a bitmap row is padded to a multiple of 4, hence the two
  // zeros and the total of 62.
  for (uint8_t v : {1, 2, 3, 4, 5, 6, 0, 0}) b.push_back(v);
  return b;
}

std::vector<uint8_t> Store(COleDocument& doc) {
  std::vector<uint8_t> bytes;
  CMemFile file(&bytes);
  CArchive ar(&file, CArchive::store);
  doc.SerializeItems(ar);
  // Closed before the bytes are returned, so nothing the archive still buffers is left out of
  // them.
  ar.Close();
  return bytes;
}

// Loads the bytes; the exception's cause, or -1 when none was raised.
int Load(COleDocument& doc, std::vector<uint8_t> bytes) {
  // The file wants a vector it may change, so the bytes come by value: a caller can load the same
  // record many times, whole or damaged.
  CMemFile file(&bytes);
  CArchive ar(&file, CArchive::load);
  try {
    doc.SerializeItems(ar);
  } catch (const CArchiveException& e) {
    return e.m_cause;
  }
  return -1;
}

TEST(OleItems, ItemsRoundTripThroughTheArchive) {
  ItemDoc doc;
  std::vector<uint8_t> bmp = Bitmap();
  // Items are made with new and tied to the document by the constructor; the test never deletes
  // them.
  COleClientItem* picture = new COleClientItem(&doc);
  ASSERT_TRUE(picture->CreateFromBytes(bmp.data(), bmp.size(), "ビットマップ"));
  SIZE e{};
  ASSERT_TRUE(picture->GetExtent(&e));
  // Extents are in hundredths of a millimetre, 2540 to the inch: 2 pixels at 96 an inch give 5080
  // / 96, cut to 52.
  EXPECT_EQ(e.cx, 2 * 2540 / 96);
  COleClientItem* link = new COleClientItem(&doc);
  ASSERT_TRUE(link->CreateFromBytes("abc", 3, "パッケージ", OT_LINK));
  // Three letters are no picture, so there is no size to give.
  EXPECT_FALSE(link->GetExtent(&e));
  std::vector<uint8_t> bytes = Store(doc);

  ItemDoc back;
  ASSERT_EQ(Load(back, bytes), -1) << AfxItemProblem();
  std::vector<COleClientItem*> items = back.ClientItems();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->m_data, bmp);
  EXPECT_TRUE(items[0]->GetExtent(&e));
  EXPECT_EQ(e.cx, 2 * 2540 / 96);
  EXPECT_EQ(items[0]->GetUserType(USERCLASSTYPE_SHORT), "ビットマップ");
  EXPECT_EQ(items[1]->GetType(), OT_LINK);
  EXPECT_EQ(items[1]->m_data, std::vector<uint8_t>({'a', 'b', 'c'}));
  EXPECT_EQ(items[1]->GetItemState(), COleClientItem::loadedState);
  EXPECT_EQ(items[1]->GetDocument(), &back);
  // The same bytes again: a store of what was read is the same.
  EXPECT_EQ(Store(back), bytes);
  // Data that ends with the document's own holds no items.
  EXPECT_EQ(Load(back, {}), -1);
  // A successful load replaces the items held before, even with none; a failed one, as the next
  // test shows, keeps them.
  EXPECT_TRUE(back.ClientItems().empty());
}

TEST(OleItems, ADamagedRecordRaisesAndLeavesTheItemsAsTheyWere) {
  ItemDoc source;
  COleClientItem* a = new COleClientItem(&source);
  a->CreateFromBytes("0123456789", 10, "パッケージ");
  COleClientItem* b = new COleClientItem(&source);
  b->CreateFromBytes("xy", 2, "パッケージ");
  const std::vector<uint8_t> whole = Store(source);

  ItemDoc doc;
  COleClientItem* kept = new COleClientItem(&doc);
  kept->CreateFromBytes("k", 1, "kept");
  // Every cut inside the record.
  for (size_t cut = 1; cut < whole.size(); ++cut) {
    // Cuts start at 1 because zero bytes are a valid, empty load, and stop short of the full size,
    // which loads without an error.
    SCOPED_TRACE(cut);
    std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<long>(cut));
    EXPECT_NE(Load(doc, part), -1);
    EXPECT_FALSE(AfxItemProblem().empty());
    // Loading is all or nothing: a cut in the second item must not leave the first, already read
    // whole, in the document.
    ASSERT_EQ(doc.ClientItems().size(), 1u);
    EXPECT_EQ(doc.ClientItems()[0], kept);
  }
  // Fields out of range, at their place in the first record (after the
  // count, the class name "COleClientItem" and the schema).
  const size_t first = 4 + 2 + 14 + 2;
  struct Case {
    const char* name;
    size_t at;
    std::vector<uint8_t> bytes;
    const char* says;
  } cases[] = {
      {"unknown class", 6, {'X'}, "no item of class"},
      {"schema", 20, {1, 0}, "schema 1"},
      {"object type", first, {9, 0}, "object type 9"},
      {"aspect", first + 2, {7, 0, 0, 0}, "aspect 7"},
      {"class name length", 4, {0, 1}, "class name's length"},
      {"object length", first + 2 + 4 + 2 + 10 + 1 + 8, {0xF0, 0xFF, 0xFF, 0xFF}, "claims"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so one case's damage does not carry into the next. Bytes are
    // overwritten and none inserted, which keeps the other offsets true.
    std::vector<uint8_t> bad = whole;
    std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + static_cast<long>(c.at));
    EXPECT_EQ(Load(doc, bad), CArchiveException::badRecord);
    EXPECT_NE(AfxItemProblem().find(c.says), std::string::npos) << AfxItemProblem();
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // message opens with the item's place in the record.
    EXPECT_EQ(AfxItemProblem().rfind("item 1 of 2: ", 0), 0u) << AfxItemProblem();
    EXPECT_EQ(doc.ClientItems().size(), 1u);
  }
}

TEST(OleItems, NoServerRunsForAnItem) {
  ItemDoc doc;
  COleClientItem* item = new COleClientItem(&doc);
  EXPECT_FALSE(item->CreateFromFile("C:\\no\\such\\file.txt"));
  EXPECT_EQ(item->GetItemState(), COleClientItem::emptyState);
  ASSERT_TRUE(item->CreateFromBytes("x", 1, "パッケージ"));
  EXPECT_FALSE(item->DoVerb(OLEIVERB_OPEN, nullptr));
  EXPECT_EQ(item->GetItemState(), COleClientItem::loadedState);
  // Set by hand, since no verb can bring the item to this state here; Close must then take it back
  // to loaded and not to empty, as its data is still there.
  item->SetItemState(COleClientItem::activeUIState);
  item->Close();
  EXPECT_EQ(item->GetItemState(), COleClientItem::loadedState);
  item->Delete(TRUE);
  EXPECT_TRUE(doc.ClientItems().empty());
}

TEST(OleItems, DataThatNamesAFileGivesTheFilesObjectEmbeddedOrLinked) {
  // An array and not a pointer to a literal, because mkdtemp writes the name it picks over the
  // X's.
  char folder[] = "/tmp/tekuma-olefrom-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string file = std::string(folder) + "/a.txt";
  FILE* f = std::fopen(file.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("abc", f);
  std::fclose(f);
  const std::string win = winpath::ToWindows(file);
  // Registering the same name again gives the same number, so the test and the item code agree on
  // the format without sharing a variable.
  const CLIPFORMAT name = static_cast<CLIPFORMAT>(RegisterClipboardFormatA(kAfxFileNameFormat));
  struct Case {
    const char* label;
    CLIPFORMAT format;
    std::string bytes;
    bool made;
  } cases[] = {
      {"a path ending in a zero", name, win + std::string(1, '\0'), true},
      {"a path without its zero", name, win, true},
      {"bytes after the zero are not the path", name, win + std::string(1, '\0') + "\\junk", true},
      {"an empty name", name, std::string(1, '\0'), false},
      {"a file that is not there", name, win + "x", false},
      {"text is no file name", CF_TEXT, win + std::string(1, '\0'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    COleDataObject data;
    data.SetData(c.format, c.bytes.data(), c.bytes.size());
    // These two belong to no document and end with the loop's pass.
    COleClientItem embedded, linked;
    EXPECT_EQ(embedded.CreateFromData(&data), c.made);
    EXPECT_EQ(linked.CreateLinkFromData(&data), c.made);
    if (!c.made) continue;
    EXPECT_EQ(embedded.GetType(), OT_EMBEDDED);
    EXPECT_EQ(linked.GetType(), OT_LINK);
    EXPECT_EQ(std::string(embedded.m_data.begin(), embedded.m_data.end()), "abc");
  }
  // The file goes first, as rmdir removes only an empty folder.
  std::remove(file.c_str());
  rmdir(folder);
}

TEST(RectTracker, HandlesResizeAndTheMiddleMoves) {
  CWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "tracker", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 300), nullptr, 0));
  CRect start(50, 50, 150, 100);
  CRectTracker t(&start, CRectTracker::solidLine | CRectTracker::resizeInside);
  t.m_sizeMin = CSize(16, 16);
  // With 7-pixel handles, handle 0 covers 50 to 56 both ways and handle 2 covers 143 to 149 by 93
  // to 99; the centre lies on none of them and counts as the inside, 8.
  EXPECT_EQ(t.HitTest(CPoint(51, 51)), 0);
  EXPECT_EQ(t.HitTest(CPoint(148, 98)), 2);
  EXPECT_EQ(t.HitTest(CPoint(100, 75)), 8);
  EXPECT_EQ(t.HitTest(CPoint(10, 10)), -1);
  // The bottom-right handle dragged far up and left stops at the minimum.
  PostMessageA(wnd.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(120, 80));
  // Both messages are queued before Track is called, since it does not return until the drag ends.
  // The release is 138 left of and 88 above the press, which would put right and bottom at 12; the
  // minimum holds both at 50 + 16 = 66.
  PostMessageA(wnd.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  EXPECT_TRUE(t.Track(&wnd, CPoint(148, 98)));
  EXPECT_EQ(t.m_rect.left, 50);
  EXPECT_EQ(t.m_rect.Width(), 16);
  EXPECT_EQ(t.m_rect.Height(), 16);
  // Esc gives the rectangle back.
  CRect before = t.m_rect;
  PostMessageA(wnd.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(90, 90));
  PostMessageA(wnd.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(t.Track(&wnd, CPoint(55, 55)));
  EXPECT_EQ(t.m_rect.left, before.left);
  EXPECT_EQ(t.m_rect.right, before.right);
  // The capture has to be given up on the cancelled path as well.
  EXPECT_EQ(GetCapture(), nullptr);
  wnd.DestroyWindow();
}

}  // namespace
