// Drags of other programs: their links read safely from the bytes they
// offer, made the data of a Windows drop, and handed to the window that
// registered for drops under the point.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/memory.h"
#include "platform/ole/dataobject.h"
#include "platform/user/clipboard.h"
#include "platform/user/dragdrop.h"
#include "platform/user/script.h"
#include "platform/user/user.h"
#include "tools/fuzz/fuzz.h"

namespace {

// Tests the dnd functions from the parsers outwards: first plain strings, then MakeData filling a
// COleDataObject whose contents are read back, then drags and drops over real windows, and last a
// corpus run. In the window test a Sink registered for one window writes each call it gets into a
// Heard, which the test compares with the expected list. A drop reaches the Sink only once Pump
// has dispatched the queued messages, so checks on a drop come after Pump.
std::string Utf16le(const std::string& ascii) {
  std::string out;
  for (char c : ascii) out += c, out += '\0';
  return out;
}

// What the view reads: the address format's text.
std::string AddressIn(COleDataObject& data) {
  HGLOBAL mem = data.GetGlobalData(static_cast<CLIPFORMAT>(RegisterClipboardFormatA("UniformResourceLocator")));
  if (!mem) return "<none>";
  std::string out(static_cast<const char*>(GlobalLock(mem)));
  GlobalUnlock(mem);
  GlobalFree(mem);
  return out;
}

TEST(DroppedLinks, AddressesAreCheckedAndFileAddressesDecoded) {
  struct Case {
    std::string uri, address;  // "" address: refused
  };
  const std::vector<Case> cases = {
      {"file:///home/u/door.dxf", "file:///home/u/door.dxf"},
      {"file://localhost/home/u/a%20b.dxf", "file:///home/u/a%20b.dxf"},
      {"file:/home/u/x.dxf", "file:///home/u/x.dxf"},
      // Escapes decoded and written again; raw bytes beyond ASCII escaped.
      {"file:///tmp/%E3%83%89%e3%82%a2.dxf", "file:///tmp/%E3%83%89%E3%82%A2.dxf"},
      {"file:///tmp/\xE3\x83\x89.dxf", "file:///tmp/%E3%83%89.dxf"},
      {"file:///tmp/a.dxf#frag", "file:///tmp/a.dxf"},
      {"http://parts.example/door.dxf?v=1", "http://parts.example/door.dxf?v=1"},
      {"HTTP://parts.example/\xE3\x83\x89", "HTTP://parts.example/%E3%83%89"},
      {"ftp://ftp.example/p/door.dxf", "ftp://ftp.example/p/door.dxf"},
      {"file://otherhost/etc/passwd", ""},
      {"file:///tmp/a%00b.dxf", ""},
      {"file:///tmp/a%0Ab.dxf", ""},
      {"file:///tmp/bad%zz", ""},
      {"file:///tmp/cut%4", ""},
      {"file:relative/path", ""},
      {"javascript:alert(1)", ""},
      {"mailto:a@b", ""},
      {"http://", ""},
      {"http://a b/", ""},
      {"http://a/\x01", ""},
      {"nonsense", ""},
      {"", ""},
      {"file:///" + std::string(dnd::kMostAddress, 'a'), ""},
  };
  for (const Case& c : cases) {
    // Both strings are new for each case, so a reason left by one refusal can't satisfy the check
    // on the next.
    std::string address, why;
    const bool ok = dnd::AddressOf(c.uri, &address, &why);
    EXPECT_EQ(ok, !c.address.empty()) << c.uri << ": " << why;
    if (ok) {
      EXPECT_EQ(address, c.address) << c.uri;
    } else {
      EXPECT_FALSE(why.empty()) << c.uri;
    }
  }
  std::string path, why;
  // Unlike AddressOf, this gives the raw path: %20 becomes a space and %E3%83%89 becomes three
  // bytes, with nothing escaped again.
  ASSERT_TRUE(dnd::FilePathOf("file:///tmp/a%20%E3%83%89.dxf", &path, &why));
  EXPECT_EQ(path, "/tmp/a \xE3\x83\x89.dxf");
}

TEST(DroppedLinks, UriListsAndMozUrlsInBothEncodings) {
  std::string uri, title, why;
  // The comment and the blank line are skipped and the first of the two addresses wins. A list
  // with comments only has no address and fails, as does one line a single byte over kMostAddress.
  ASSERT_TRUE(dnd::FirstOfUriList("# a comment\r\n\r\nfile:///a.dxf\r\nfile:///b.dxf\r\n", &uri, &why));
  EXPECT_EQ(uri, "file:///a.dxf");
  EXPECT_FALSE(dnd::FirstOfUriList("# only a comment\r\n", &uri, &why));
  EXPECT_FALSE(dnd::FirstOfUriList(std::string(dnd::kMostAddress + 1, 'x'), &uri, &why));

  // UTF-16LE without a mark (as browsers send it), with marks of either order, and UTF-8.
  const std::string door = "\xE3\x83\x89\xE3\x82\xA2";  // ドア in UTF-8
  // The two letters are U+30C9 and U+30A2, so low byte first they are C9 30 A2 30, and high byte
  // first 30 C9 30 A2.
  const std::string doorLe = std::string("\xC9\x30\xA2\x30", 4), doorBe = std::string("\x30\xC9\x30\xA2", 4);
  // Each pair is the bytes offered and the title wanted. The big-endian text needs its length
  // given, 23 characters of two bytes making 46, because it starts with a zero byte and would
  // otherwise end there. The two zero bytes closing the first entry must not show up in the title.
  const std::vector<std::pair<std::string, std::string>> mozs = {
      {Utf16le("http://p.example/d.dxf\n") + doorLe + std::string(2, '\0'), door},
      {"\xFF\xFE" + Utf16le("http://p.example/d.dxf\n") + doorLe, door},
      {std::string("\xFE\xFF", 2) +
           std::string("\0h\0t\0t\0p\0:\0/\0/\0p\0.\0e\0x\0a\0m\0p\0l\0e\0/\0d\0.\0d\0x\0f\0\n", 46) + doorBe,
       door},
      {"http://p.example/d.dxf\r\n" + door + "\n", door},
      {"http://p.example/d.dxf", ""},
  };
  for (const auto& [bytes, wanted] : mozs) {
    // The strings are shared by all the cases, so the last one, which has no title line, also
    // shows that the title of the case before it is cleared.
    ASSERT_TRUE(dnd::ReadMozUrl(bytes, &uri, &title, &why)) << why;
    EXPECT_EQ(uri, "http://p.example/d.dxf");
    EXPECT_EQ(title, wanted);
  }
  // A lone surrogate and an empty address refuse it.
  EXPECT_FALSE(dnd::ReadMozUrl(Utf16le("h") + std::string("\x00\xD8", 2), &uri, &title, &why));
  EXPECT_FALSE(dnd::ReadMozUrl(Utf16le("\nTitle"), &uri, &title, &why));
}

TEST(DroppedLinks, DataOffersTheAddressAndTheTitleAsABrowserDrop) {
  COleDataObject data;
  std::string why;
  dnd::Offer offer;
  offer.uriList = "file:///tmp/a%20b.dxf\r\n";
  offer.mozUrl = Utf16le("file:///tmp/a%20b.dxf\n") + std::string("\xC9\x30\xA2\x30", 4);
  ASSERT_TRUE(dnd::MakeData(offer, &data, &why)) << why;
  // The same link is read twice, once through the plain address format and once through MozUrlOf,
  // which also gives the title.
  EXPECT_EQ(AddressIn(data), "file:///tmp/a%20b.dxf");
  std::string address, title;
  ASSERT_TRUE(dnd::MozUrlOf(&data, &address, &title));
  EXPECT_EQ(address, "file:///tmp/a%20b.dxf");
  EXPECT_EQ(title, "ドア");  // Shift-JIS, as the system's texts are

  // A list alone: its first address, no title; garbage in the link is refused with why.
  COleDataObject listed;
  ASSERT_TRUE(dnd::MakeData(dnd::Offer{"file:///tmp/x.dxf\r\n", ""}, &listed, &why));
  ASSERT_TRUE(dnd::MozUrlOf(&listed, &address, &title));
  EXPECT_EQ(address, "file:///tmp/x.dxf");
  EXPECT_EQ(title, "");
  COleDataObject refused;
  EXPECT_FALSE(dnd::MakeData(dnd::Offer{"\x01\x02garbage", ""}, &refused, &why));
  EXPECT_FALSE(why.empty());
  // A refused offer leaves no address format behind in the data object.
  EXPECT_EQ(AddressIn(refused), "<none>");
}

// Kept apart from the Sink so that the test can read and clear it while the Sink stays registered.
struct Heard {
  std::vector<std::string> calls;
  // Screen point of the latest DragOver or Drop; DragLeave doesn't touch it.
  POINT at{};
};

// Borrows the Heard, which must outlive it. The test declares the Heard first for that reason.
class Sink : public dnd::Target {
 public:
  explicit Sink(Heard* h) : h_(h) {}
  DWORD DragOver(HWND, COleDataObject*, DWORD keys, POINT screen) override {
    // The key flags are written as a decimal sum: MK_LBUTTON alone gives "over 1", and with
    // MK_SHIFT added 1 + 4 gives "over 5".
    h_->calls.push_back("over " + std::to_string(keys));
    h_->at = screen;
    return DROPEFFECT_COPY;
  }
  void DragLeave(HWND) override { h_->calls.push_back("leave"); }
  BOOL Drop(HWND, COleDataObject* data, DWORD effect, POINT screen) override {
    h_->calls.push_back("drop " + std::to_string(effect) + " " + AddressIn(*data));
    h_->at = screen;
    return TRUE;
  }

 private:
  Heard* h_;
};

// Takes messages for any window of this thread until the queue is empty, then returns without
// waiting for more.
void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

// The registered child under the point hears the drag; a child of it
// passes it up; outside it, or with its window disabled by a modal one,
// nothing takes it; the drop comes from the message loop.
TEST(DroppedLinks, TheRegisteredWindowUnderThePointTakesTheDrag) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "DragDropTest";
  RegisterClassA(&wc);
  // A popup without a border has its client area at its own corner, so a client point becomes a
  // screen point by adding 100 to each coordinate. In client points of this window the view covers
  // 10 to 210 across and 10 to 110 down, and the inner child 10 to 60 both ways.
  HWND top = CreateWindowExA(0, "DragDropTest", "top", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr,
                             nullptr, nullptr);
  HWND view =
      CreateWindowExA(0, "DragDropTest", "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 100, top, nullptr, nullptr, nullptr);
  HWND inner =
      CreateWindowExA(0, "DragDropTest", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, view, nullptr, nullptr, nullptr);
  ASSERT_TRUE(top && view && inner);
  Heard heard;
  Sink sink(&heard);
  dnd::Register(view, &sink);
  // Shared, because Drop returns before the data is used and the queued drop needs it later.
  auto data = std::make_shared<COleDataObject>();
  std::string why;
  ASSERT_TRUE(dnd::MakeData(dnd::Offer{"file:///tmp/x.dxf\r\n", ""}, data.get(), &why));

  // The point 20, 20 lies in the inner child, which isn't registered, so its parent view answers,
  // and hears the screen point 120, 120.
  EXPECT_EQ(dnd::DragOver(top, 20, 20, data.get(), MK_LBUTTON), DROPEFFECT_COPY);  // over the inner child
  EXPECT_EQ(heard.at.x, 120);
  EXPECT_EQ(heard.at.y, 120);
  // 250 is past the view's right edge at 210, so the view that had the drag is told that it left.
  EXPECT_EQ(dnd::DragOver(top, 250, 150, data.get(), MK_LBUTTON), DWORD(DROPEFFECT_NONE));  // beside the view
  EnableWindow(top, FALSE);
  EXPECT_EQ(dnd::DragOver(top, 100, 50, data.get(), MK_LBUTTON), DWORD(DROPEFFECT_NONE));
  EXPECT_FALSE(dnd::Drop(top, 100, 50, data, DROPEFFECT_COPY));
  EnableWindow(top, TRUE);
  // One "leave" only: the drag and the drop tried while the top window was disabled add nothing.
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"over 1", "leave"}));

  heard.calls.clear();
  EXPECT_EQ(dnd::DragOver(top, 100, 50, data.get(), MK_LBUTTON | MK_SHIFT), DROPEFFECT_COPY);
  ASSERT_TRUE(dnd::Drop(top, 100, 50, data, DROPEFFECT_COPY));
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"over 5"})) << "the drop waits for the message loop";
  Pump();
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"over 5", "drop 1 file:///tmp/x.dxf"}));
  EXPECT_EQ(heard.at.x, 200);
  EXPECT_EQ(heard.at.y, 150);

  // Revoked, or gone before the loop ran: nothing more is heard.
  ASSERT_TRUE(dnd::Drop(top, 100, 50, data, DROPEFFECT_COPY));
  // The drop is already queued here, so Pump has to find the target gone; the count stays at the
  // two calls heard earlier.
  dnd::Revoke(view);
  Pump();
  EXPECT_EQ(dnd::DragOver(top, 100, 50, data.get(), MK_LBUTTON), DWORD(DROPEFFECT_NONE));
  EXPECT_EQ(heard.calls.size(), 2u);
  DestroyWindow(top);
}

TEST(DroppedLinks, ARefusedDropSaysWhy) {
  // The count of one below covers the whole history, so it has to start empty.
  script::Reset();
  dnd::Refused("アドレスがありません");
  Pump();
  ASSERT_EQ(script::History().size(), 1u);
  EXPECT_EQ(script::History()[0].text, "ドロップされたデータは使えません。\nアドレスがありません");
}

TEST(DroppedLinks, ParsersTakeTheirCorpusAndMutants) {
  EXPECT_EQ(fuzz::CheckCorpus(TEKUMA_SOURCE_DIR "/platform/user/tests/corpus/dnd", dnd_fuzz::FuzzOne, 3000, 6), "");
}

}  // namespace
