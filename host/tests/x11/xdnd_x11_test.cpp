// Another program's drawing dropped on the view, as a person does it on a
// virtual X display: a drag source (tools/testing/xdndsource.cpp) drags the
// address of a DXF drawing that python3-ezdxf wrote, with a page title,
// onto the view by XDND; the drawing becomes the part being placed, two
// clicks place two copies, each carrying the address and the title; the
// project saved, opened again and painted shows both copies where they
// were clicked. A dropped file nothing can read, and a drag whose link is
// no address, are each refused with a message.
#include <dirent.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/api/copybuf.h"
#include "core/api/frame.h"
#include "core/api/objects.h"
#include "core/api/state.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "core/io/parts/dropplace.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "host/tests/x11/session.h"
#include "platform/base/encoding.h"
#include "platform/kernel/paths.h"
#include "platform/user/script.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

bool Runs(const char* python) {
  return std::system((std::string("/usr/bin/python3 -c '") + python + "' 2>/dev/null").c_str()) == 0;
}

// A box of 2000 x 1000 with its lower left corner at the origin, as four
// lines of an R12 drawing.
bool WriteBox(const std::string& path) {
  const std::string make =
      "/usr/bin/python3 -c \"import sys, ezdxf\n"
      "doc = ezdxf.new('R12')\nmsp = doc.modelspace()\n"
      "for a, b in (((0, 0), (2000, 0)), ((2000, 0), (2000, 1000)), ((2000, 1000), (0, 1000)), ((0, 1000), (0, 0))):\n"
      "  msp.add_line(a, b)\n"
      "doc.saveas(sys.argv[1])\" '" +
      path + "'";
  return std::system(make.c_str()) == 0;
}

// The address another program gives a file: every byte but the plain ones escaped.
std::string FileUri(const std::string& path) {
  std::string out = "file://";
  char hex[4];
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
      out += static_cast<char>(c);
    } else {
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

// The driver's words that drag `uri` (with its title, UTF-8) onto the
// view's point by XDND.
std::string DragOnto(Session& s, POINT view, const std::string& uri, const std::string& title) {
  const POINT at = s.InView(view.x, view.y);
  return "\"$(dirname \"$TEKUMA_XWINDOW\")/tekuma_xdndsource\" \"$W\" " + N(at.x) + " " + N(at.y) + " '" + uri + "'" +
         (title.empty() ? std::string() : " '" + title + "'");
}

struct Part {
  std::string url, title;
  std::vector<ViewLine> lines;
};

// The parts objects (type TKMD:部品) of the view's project, by object, with
// their address, title and pen lines.
std::map<LONG, Part> Parts() {
  std::map<LONG, Part> out;
  CAD_FileData* f = ViewFile();
  CTkmdView* v = APP_GetView();
  if (!f || !v || CLI_SetCurProject(v->m_windowId) != 0) return out;
  char type[64];
  for (LONG i = 0; i < f->CountPrim(); ++i) {
    const CAD_PrimRec* r = f->PrimAt(i);
    if (!r || (r->Flags & PRIM_DELETE)) continue;
    f->SetCurPrim(i);
    const LONG object = f->GetCurPrimObject();
    if (object <= 0) continue;
    f->SetCurObject(object);
    if (f->GetObjectTypeName(static_cast<int16_t>(f->GetCurObjectType()), type) != 0 ||
        std::string(type) != "TKMD:部品")
      continue;
    Part& p = out[object];
    if (p.lines.empty() && p.url.empty()) {
      int n = 0;
      CLI_ObjectTypeAttrTag* attrs = nullptr;
      if (CLI_GetObjectSystemAttr(object, &n, &attrs) == 0)
        for (int a = 0; a < n; ++a) {
          if (std::string(attrs[a].Name) == "URL") p.url = attrs[a].Value;
          if (std::string(attrs[a].Name) == "URLﾀｲﾄﾙ") p.title = attrs[a].Value;
        }
    }
    f->StartPrimTrueData(i);
    double val[7];
    for (char k; (k = f->GetPrimData(val)) != 0;)
      if (k == 2) p.lines.push_back({val[0], val[1], val[2], val[3]});
  }
  return out;
}

// A world point of the view's drawing as a point of the main window's picture.
POINT Pictured(Session& s, double x, double y) {
  int sx = 0, sy = 0;
  s.ViewWindow()->WorldToScreen(x, y, &sx, &sy, 1);
  return s.InView(sx, sy);
}

// The middle of each side of a placed box, and its centre.
std::vector<POINT> SidesAndCentre(Session& s, const Part& p) {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const ViewLine& l : p.lines) {
    x0 = std::min({x0, l[0], l[2]}), x1 = std::max({x1, l[0], l[2]});
    y0 = std::min({y0, l[1], l[3]}), y1 = std::max({y1, l[1], l[3]});
  }
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  return {Pictured(s, cx, cy), Pictured(s, cx, y0), Pictured(s, x1, cy), Pictured(s, cx, y1), Pictured(s, x0, cy)};
}

// Says whether a message beginning with that text was shown since `from`.
bool Said(size_t from, const std::string& text) {
  const auto& h = script::History();
  for (size_t i = from; i < h.size(); ++i)
    if (h[i].text.rfind(text, 0) == 0) return true;
  return false;
}

// The message box in front (owned by the main window or by none) answered
// by Return once it holds the keyboard; done once its text began with
// `text` and it is gone.
Step ReturnOnBox(Session& s, size_t from, const std::string& text) {
  auto title = std::make_shared<std::string>();
  return Step{"Return on the message",
              [&s, title] {
                HWND box = GetActiveWindow();
                char got[128] = {};
                if (!box || box == s.Main()) return std::string();
                GetWindowTextA(box, got, sizeof got);
                *title = got;
                return ShownWindow(got, "D", true) + "xdotool key Return";
              },
              [from, text, title] { return Said(from, text) && !TopShows(title->c_str()); }};
}

// The entries of a folder whose names begin with `prefix` (the copies the
// insertions make beside a project, the folders the drops make).
std::vector<std::string> Named(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> out;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name).rfind(prefix, 0) == 0) out.push_back(e->d_name);
    closedir(d);
  }
  return out;
}
std::vector<std::string> CopiesBeside(const std::string& dir) { return Named(dir, "KMD"); }

// The folders of drops in the temporary folder the downloads go to.
std::vector<std::string> DropFolders() {
  char temp[MAX_PATH] = "";
  return GetTempPathA(sizeof temp, temp) ? Named(winpath::LinuxOf(temp), "KMDdrop") : std::vector<std::string>{};
}

void DropAndPlaceTwice(Session& s) {
  // A temporary folder of this session's own (the child's), so that what
  // the drops leave there is theirs alone.
  const std::string temp = s.Dir() + "/tmp";
  ASSERT_EQ(mkdir(temp.c_str(), 0700), 0);
  setenv("TMPDIR", temp.c_str(), 1);
  const std::string dxf = s.Dir() + "/dropped part.dxf";
  ASSERT_TRUE(WriteBox(dxf)) << "python3-ezdxf writes the drawing";
  const std::string uri = FileUri(dxf), title = "ドアの頁";
  const LONG projects = CLI_CountFile();
  ASSERT_EQ(DropFolders(), std::vector<std::string>{});

  // The drag: the download of the address becomes the part being placed.
  ASSERT_TRUE(s.Do(
      "drag the drawing's address onto the view", DragOnto(s, {300, 200}, uri, enc::Cp932ToUtf8(title)),
      [] { return CommandState.Command == &DropPlaceCom && CLI_CountCopyObject() > 0; }, 60));
  EXPECT_EQ(CLI_CountFile(), projects) << "the quiet project of the reading is gone";
  EXPECT_EQ(DropFolders(), std::vector<std::string>{}) << "the download's copy and its folder are gone";

  // Two clicks, two copies, each with the address and the title.
  const POINT first{200, 180}, second{450, 300};
  ASSERT_TRUE(s.Run({ClicksInView(s, "place the first copy", {first}, [] { return Parts().size() == 1; }),
                     ClicksInView(s, "place the second copy", {second}, [] { return Parts().size() == 2; })}));
  const std::map<LONG, Part> placed = Parts();
  for (const auto& [object, p] : placed) {
    EXPECT_EQ(p.url, uri) << "object " << object;
    EXPECT_EQ(p.title, title) << "object " << object;
    EXPECT_EQ(p.lines.size(), 4u) << "the box's four sides";
  }
  EscapeCommand(s);

  // Saved, opened again, painted: ink on each box's sides, none at its
  // centre, and each centre where it was clicked.
  const std::string saved = s.Dir() + "/dropped.kmd";
  ASSERT_EQ(ViewFile()->SaveProjectFile(winpath::ToWindows(saved).c_str()), 0);
  const LONG before = ViewFile()->GetFileId();
  const std::string open = MenuClicks(s, "ﾌｧｲﾙ", "開く");
  ASSERT_FALSE(open.empty()) << BarTexts(s);
  const char kOpen[] = "プロジェクトを開く";
  const std::string typed = enc::Cp932ToUtf8(winpath::ToWindows(saved));
  ASSERT_TRUE(s.Run(
      {Step{"File, Open", [open] { return open; }, [&] { return TopShows(kOpen); }},
       Step{"the saved project's name", [&] { return TypeAndReturn(kOpen, typed); },
            [&] { return !TopShows(kOpen) && ViewFile() && ViewFile()->GetFileId() != before; }},
       Step{"the saved project shows", [] { return std::string("sleep 0.5"); }, [] { return Parts().size() == 2; }}}));
  const std::map<LONG, Part> reloaded = Parts();
  ASSERT_EQ(reloaded.size(), 2u);
  std::vector<POINT> probe;
  for (const auto& [object, p] : reloaded) {
    EXPECT_EQ(p.url, uri);
    EXPECT_EQ(p.title, title);
    for (POINT q : SidesAndCentre(s, p)) probe.push_back(q);
  }
  // Each centre, as a click there, lies within a few pixels of a clicked point.
  for (size_t b = 0; b < 2; ++b) {
    const POINT c = probe[b * 5], want = s.InView(b == 0 ? first.x : second.x, b == 0 ? first.y : second.y),
                other = s.InView(b == 0 ? second.x : first.x, b == 0 ? second.y : first.y);
    const bool near = std::abs(c.x - want.x) <= 12 && std::abs(c.y - want.y) <= 12;
    const bool nearOther = std::abs(c.x - other.x) <= 12 && std::abs(c.y - other.y) <= 12;
    EXPECT_TRUE(near || nearOther) << "a box centred at " << c.x << "," << c.y;
  }
  // The first centre is background.
  const std::vector<int> ink = InkNear(s, "reloaded", probe[0], probe);
  ASSERT_EQ(ink.size(), probe.size());
  for (size_t i = 0; i < ink.size(); ++i) {
    if (i % 5 == 0)
      EXPECT_EQ(ink[i], 0) << "no ink at the centre of box " << i / 5;
    else
      EXPECT_GT(ink[i], 0) << "ink on side " << i % 5 << " of box " << i / 5;
  }

  // A file nothing reads: said with the path of its temporary copy.
  const std::string junk = s.Dir() + "/junk.bin";
  std::ofstream(junk, std::ios::binary) << std::string("\x00\x01\x02\xFF\xFE binary \x00\x00", 16);
  const std::string unreadable = "ﾄﾞﾛｯﾌﾟされたﾌｧｲﾙは読み込めない形式のﾌｧｲﾙです。\n";
  const size_t shown = script::History().size();
  ASSERT_TRUE(s.Run({Step{"drag a file nothing reads",
                          [&s, junk] {
                            return DragOnto(s, {300, 200}, FileUri(junk), "");
                          },
                          [&s] { return !IsWindowEnabled(s.Main()); }, 60},
                     ReturnOnBox(s, shown, unreadable)}));
  EXPECT_NE(script::History().back().text.find(".bin"), std::string::npos) << script::History().back().text;
  EXPECT_TRUE(IsWindowEnabled(s.Main()));
  EXPECT_EQ(CopiesBeside(s.Dir()), std::vector<std::string>{}) << "no copy of it is left beside the project";
  EXPECT_EQ(DropFolders(), std::vector<std::string>{}) << "nor in the temporary folder";

  // A link that is no address: the drop is refused and says why, in a box
  // of no owner (the drop came from another program) and no caption.
  const size_t before2 = script::History().size();
  const std::string refused = "ドロップされたデータは使えません。\nHTTP、FTPかファイルのアドレスではありません";
  ASSERT_TRUE(s.Run({Step{"drag a link that is no address",
                          [&s] {
                            return DragOnto(s, {300, 200}, "nonsense", "") + " || true";
                          },
                          [] { return TopShows("Error"); }, 30},
                     ReturnOnBox(s, before2, refused)}));
  EXPECT_NE(CommandState.Command, &DropPlaceCom) << "nothing to place";
}

TEST(X11Drop, AnotherProgramsDrawingDroppedByXdndIsPlacedTwiceWithItsAddressAndTitle) {
  if (!Runs("import ezdxf") || !Runs("import PIL")) {
    if (std::getenv("CI")) FAIL() << "python3-ezdxf and python3-pil are needed";
    GTEST_SKIP() << "python3-ezdxf or python3-pil is missing";
  }
  InChild("xdnd", true, DropAndPlaceTwice);
}

}  // namespace
