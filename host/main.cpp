// The host program: loads the core library, starts the application with
// the command line, makes the core's main frame the application's main
// window with the drawing view in it (host/mainwindow.h) and runs the
// message loop until the main window closes. Headless (no one to
// give input), the loop ends once nothing more can come, and the host then
// closes the application itself. It prints what it did.
//
//   tekuma [FILE] [/DLL=PLUGIN]...   starts the application (FILE opened at start-up)
//   tekuma --tour SAMPLES OUT        the tour of the core's parts on the sample folder,
//                                    writing into OUT (and OUT/plan.kmd, a project)
//   --presenter x11|headless         first on the line: how windows are shown (else
//                                    TEKUMA_PRESENTER, else x11 when DISPLAY is set)
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/classlib/containers.h"
#include "core/classlib/file.h"
#include "core/classlib/gdi.h"
#include "core/classlib/jpegfile.h"
#include "core/classlib/targafile.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/windowdata.h"
#include "platform/base/bytes.h"
#include "platform/base/encoding.h"
#include "platform/base/crtfmt.h"
#include "platform/kernel/lasterror.h"
#include "platform/kernel/paths.h"
#include "platform/user/presenter.h"
#include "platform/windows.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/shell.h"
#include "platform/mfc/afxwin.h"
#include "platform/user/script.h"
#include "host/filetypes.h"
#include "host/mainwindow.h"

extern C_FILE File;

namespace {

// The system names files as Windows texts.
std::string Win(const std::string& linuxPath) {
  char buf[4096];
  if (!realpath(linuxPath.c_str(), buf)) return winpath::ToWindows(linuxPath);
  return winpath::ToWindows(buf);
}

// The system's reason for a failure, for the terminal.
std::string Reason(DWORD error) {
  return error ? kernel::ErrorReason(error) : std::string("the file could not be written whole");
}

long FileSize(const std::string& linuxPath) {
  struct stat st;
  return stat(linuxPath.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// A table of 20-byte point records (code word and two doubles) written as one
// record of a record file and read back.
bool TourRecordFile(const std::string& out) {
  const LONG kCount = 10000;
  C_DIMEXT points;
  points.Init(20, 4096, 0);
  for (LONG i = 0; i < kCount; ++i) {
    std::vector<uint8_t> rec;
    bytes::Writer w(rec);
    w.U32(i == 0 ? 0x01000000u : 0x02000000u);
    w.F64(i * 0.5);
    w.F64(-i * 0.25);
    char* p = points.Ptr(i);
    if (!p) return false;
    std::memcpy(p, rec.data(), rec.size());
  }
  std::string path = Win(out) + "\\tour.rec";
  HANDLE h = File.Create(path.c_str());
  bool opened = h && h != INVALID_HANDLE_VALUE;
  int saved = opened ? File.Save(&points, 7) : 0;
  DWORD error = opened && saved ? 0 : GetLastError();
  if (!File.Close() || !saved) {
    if (!error) error = GetLastError();
    std::printf("  record file: cannot write %s: %s\n", (out + "/tour.rec").c_str(), Reason(error).c_str());
    return false;
  }
  C_DIMEXT back;
  back.Init(20, 4096, 0);
  h = File.OpenRead(path.c_str());
  int loaded = h && h != INVALID_HANDLE_VALUE ? File.Load(&back, 7) : 0;
  int closed = File.Close();
  bool same = loaded && closed && back.Count() == kCount;
  for (LONG i = 0; same && i < kCount; ++i) same = std::memcmp(points.Ptr(i), back.Ptr(i), 20) == 0;
  std::printf("  record file: %d point records written to tour.rec (%ld bytes) and read back %s\n",
              static_cast<int>(kCount), FileSize(out + "/tour.rec"), same ? "unchanged" : "DIFFERENT");
  points.Term();
  back.Term();
  return same;
}

// BMP -> JPEG -> Targa -> JPEG -> BMP.
bool TourPictures(const std::string& samples, const std::string& out) {
  C_JPEGFILE jpeg;
  C_TARGAFILE targa;
  struct Step {
    std::string from, to;
    std::function<bool(const char*, const char*)> convert;
  } steps[] = {
      {samples + "/plan.bmp", out + "/plan.jpg",
       [&](const char* a, const char* b) { return jpeg.Bmp2Jpeg(a, b) == 1; }},
      {out + "/plan.jpg", out + "/plan.tga", [&](const char* a, const char* b) { return targa.Jpeg2Targa(a, b) == 1; }},
      {out + "/plan.tga", out + "/plan2.jpg",
       [&](const char* a, const char* b) { return targa.Targa2Jpeg(a, b) == 0; }},
      {out + "/plan2.jpg", out + "/plan2.bmp", [&](const char* a, const char* b) { return jpeg.Jpeg2Bmp(a, b) == 1; }},
  };
  for (const Step& st : steps) {
    SetLastError(0);
    if (st.convert(Win(st.from).c_str(), Win(st.to).c_str())) continue;
    DWORD error = GetLastError();
    struct stat info;
    std::string why = stat(st.from.c_str(), &info) != 0 ? std::strerror(errno)
                      : error                           ? kernel::ErrorReason(error)
                                                        : "not a picture the conversion reads";
    std::printf("  pictures: cannot convert %s to %s: %s\n", st.from.c_str(), st.to.c_str(), why.c_str());
    return false;
  }
  std::printf(
      "  pictures: plan.bmp (%ld bytes) -> plan.jpg (%ld) -> plan.tga (%ld) -> plan2.jpg (%ld) -> "
      "plan2.bmp (%ld), %dx%d pixels\n",
      FileSize(samples + "/plan.bmp"), FileSize(out + "/plan.jpg"), FileSize(out + "/plan.tga"),
      FileSize(out + "/plan2.jpg"), FileSize(out + "/plan2.bmp"), targa.Width(), targa.Height());
  return true;
}

// A style record put into a project table: replaces the one of its id, or is added.
template <class Table, class Rec>
void PutStyle(Table& table, const Rec& rec) {
  if (table.Modify(&rec) < 0) table.Set(&rec, -1);
}

// The styles of the drawing: colours 1 black, 2 red, 3 blue, 4 pale blue;
// line styles 1 solid, 2 dashed (4 mm dashes, 1.5 mm gaps on paper); font 1
// a gothic 8 mm high.
void DrawingStyles(CAD_FileData* f) {
  const int rgb[4][3] = {{0, 0, 0}, {220, 0, 0}, {0, 0, 200}, {190, 220, 255}};
  for (int i = 0; i < 4; ++i) {
    CAD_ColorStruct c{};
    std::snprintf(c.Name, sizeof c.Name, "colour%c", char('1' + i));  // one digit: it fits
    c.Id = static_cast<int16_t>(i + 1);
    c.Red = static_cast<int16_t>(rgb[i][0]);
    c.Green = static_cast<int16_t>(rgb[i][1]);
    c.Blue = static_cast<int16_t>(rgb[i][2]);
    PutStyle(f->m_colors, c);
  }
  for (int i = 1; i <= 2; ++i) {
    CAD_LStyleStruct s{};
    std::strcpy(s.Name, i == 1 ? "solid" : "dashed");
    s.Id = static_cast<int16_t>(i);
    s.SizeType = 2;  // pitches in paper millimetres
    s.LineType = static_cast<char>(i);
    s.Pitch[0] = 4.0;
    s.Pitch[1] = 1.5;
    PutStyle(f->m_lstyles, s);
  }
  CAD_FontStruct font{};
  std::strcpy(font.Name, "text");
  std::strcpy(font.FaceName, "ＭＳ ゴシック");
  font.Id = 1;
  font.SizeType = 2;  // paper millimetres
  font.Size = 8.0;
  font.Width = 4.0;  // one byte
  font.LineSpace = 10.0;
  font.Weight = 400;
  PutStyle(f->m_fonts, font);
}

// A new prim of the current layer with the given pen, line style and fill.
void NewPrim(CAD_FileData* f, uint16_t color, uint16_t lstyle, uint16_t back = 0) {
  f->SetCurColor(color);
  f->SetCurLStyle(lstyle);
  f->SetCurBack(back);
  f->SetCurFont(1);
  f->SetCurPrim(f->InsertPrim());
}

// The plan of two rooms at 1:100 on A4: walls, a partition with a door, a
// filled area, a column, a dashed axis and the title.
void RecordPlan(CAD_FileData* f) {
  const double kPi = 3.141592653589793;
  NewPrim(f, 1, 1);  // the walls, one closed polyline
  f->DrawMove(-11000, -7000);
  f->DrawLineTo(11000, -7000);
  f->DrawLineTo(11000, 7000);
  f->DrawLineTo(-11000, 7000);
  f->DrawLineTo(-11000, -7000);
  NewPrim(f, 1, 1);  // the partition, open for the door
  f->DrawLine(1000, 7000, 1000, -5400);
  NewPrim(f, 1, 1);  // the door leaf, open
  f->DrawLine(1000, -5400, -600, -5400);
  NewPrim(f, 1, 1);  // its swing
  f->DrawArc(1000, -5400, 1600, kPi, 1.5 * kPi, 0.5 * kPi);
  NewPrim(f, 1, 1, 4);  // a filled area
  f->DrawMove(3000, 1000);
  f->DrawLineTo(9000, 1000);
  f->DrawLineTo(9000, 5500);
  f->DrawLineTo(3000, 5500);
  f->DrawLineTo(3000, 1000);
  NewPrim(f, 2, 1);  // a round column
  f->DrawCircle(-5000, 1500, 1500);
  NewPrim(f, 3, 2);  // an axis through it
  f->DrawLine(-5000, -9000, -5000, 9500);
  NewPrim(f, 1, 1);  // the title, centred below the walls
  f->DrawText(0, -8900, 0, "1F 平面図 1:100", 0x22);
}

// A current project of scale 100 on A4 with one plan "1F" showing one layer,
// and the drawing's styles; its id, or 0.
LONG NewPlanProject(int16_t* planId) {
  LONG fileId = FileWindowList.InsertFile();
  if (fileId <= 0 || FileWindowList.SetCurFile(fileId) != 0) return 0;
  CAD_FileData* f = CurFile;
  CAD_ProjectInfo info;
  f->GetInfo(&info);
  info.Scale = 100.0;
  info.Width = 297.0;  // A4 across
  info.Length = 210.0;
  f->SetInfo(&info);
  CAD_PlanRec plan{};
  std::strcpy(plan.Name, "1F");
  *planId = static_cast<int16_t>(f->InsertPlan(&plan, -1));
  CAD_LayerRec layer{};
  std::strcpy(layer.Name, "plan");
  layer.Mode = 2;
  CAD_PlanLayer entry{};
  entry.PlanId = *planId;
  entry.LayerId = f->InsertLayer(&layer);
  entry.Mode = 2;
  f->InsertPlanLayer(*planId, &entry, -1);
  f->InsertObject(0);  // the sentinel every project holds
  f->SetCurLayerIdx(0);
  DrawingStyles(f);
  return fileId;
}

// A plan built in memory and painted prim by prim through a drawing window
// onto a memory bitmap, saved as a PNG picture.
bool TourDrawing(const std::string& out) {
  const int kW = 400, kH = 300;
  int16_t planId = 0;
  LONG fileId = NewPlanProject(&planId);
  if (fileId == 0) {
    std::printf("  drawing: no project could be made\n");
    return false;
  }
  CAD_FileData* f = CurFile;

  // A white 32-bit bitmap in a memory context, the window sized to it.
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = kW;
  bi.bmiHeader.biHeight = -kH;  // top-down
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bm = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = bm ? SelectObject(dc, bm) : nullptr;
  uint32_t* px = static_cast<uint32_t*>(bits);
  if (px) std::fill(px, px + kW * kH, 0xFFFFFFu);
  C_GDI gdi;
  gdi.DC(dc);
  gdi.Init();
  FileWindowList.SetCurGdi(&gdi);
  LONG windowId = FileWindowList.InsertWindow(fileId);
  FileWindowList.SetCurWindow(windowId);
  CAD_WindowData* w = CurWindow;
  int prims = 0, painted = 0;
  if (w && px) {
    w->UpdateLayers(f, 1);
    w->SetCurPlan(planId);
    w->SetDrawLayer(0);
    w->SetWorkLayer(0);
    w->SetStatus(0.0, 0.0, 1.0);
    w->SetWysiwygMode(1);  // as it prints: paper dashes, texts always as characters
    w->SetCircleDivide(72);
    w->SetDrawSize(kW, kH);
    w->ResetGdiCache();
    RecordPlan(f);

    // Every prim through its layer's transform, as a paint pass does.
    int view[4];
    w->GetViewRect(&view[0], &view[1], &view[2], &view[3]);
    const CAD_LayerRec draw = w->DrawLayer();
    for (LONG i = 0; i < f->CountPrim(); ++i) {
      CAD_PrimRec p{};
      CAD_PrimExtRec ext{};
      CAD_LayerRec l{};
      if (f->GetPrim(i, &p) < 0 || f->GetPrimExt(i, &ext) < 0 || w->GetLayer(&l, p.Layer) < 0) continue;
      f->SetLayerTransform(&draw, &l);
      ++prims;
      if (f->DrawPrim(&p, &ext, view, l.Scale, draw.Scale, 0, 0, 1) > 0) ++painted;
    }
    w->FlushPolyBuffer();
  }
  int drawn = 0;
  for (int i = 0; px && i < kW * kH; ++i) drawn += (px[i] & 0xFFFFFFu) != 0xFFFFFFu;
  const std::string png = out + "/plan-drawing.png";
  bool saved = px && TekumaSavePng(dc, png.c_str());
  // The plan as a project file, for the application to open.
  std::string kmd = Win(out) + "\\plan.kmd";
  bool project = f->SaveProjectFile(kmd.c_str()) == 0;
  std::printf("  project: %s %s\n", (out + "/plan.kmd").c_str(), project ? "written" : "NOT WRITTEN");
  saved = saved && project;

  FileWindowList.SetCurGdi(nullptr);
  FileWindowList.DeleteWindow(windowId);
  FileWindowList.DeleteFile(fileId);
  gdi.DC(nullptr);
  if (old) SelectObject(dc, old);
  if (bm) DeleteObject(bm);
  DeleteDC(dc);
  if (!saved || painted != prims || prims == 0) {
    std::printf("  drawing: %d of %d prims painted, plan-drawing.png %s\n", painted, prims,
                saved ? "written" : "NOT WRITTEN");
    return false;
  }
  std::printf("  drawing: %d prims painted into plan-drawing.png (%dx%d pixels, %d drawn pixels)\n", painted, kW, kH,
              drawn);
  return true;
}

// The project the drawing view shows.
void PrintShown() {
  CTkmdView* view = APP_GetView();
  CAD_WindowData* w = view ? FileWindowList.FindWindow(view->m_windowId) : nullptr;
  CAD_FileData* f = w ? FileWindowList.FindFile(w->GetFileId()) : nullptr;
  char name[260] = {};
  if (f) f->GetFileName(name);
  std::printf("  the drawing view shows %s\n",
              !f ? "no project" : *name ? winpath::LinuxOf(name).c_str() : "an untitled project");
}

// The documents the application holds, with their prims.
void PrintProjects() {
  for (LONG i = 0; i < FileWindowList.CountFile(); ++i) {
    CAD_FileData* f = FileWindowList.FindFile(FileWindowList.GetFileId(i));
    if (!f) continue;
    char name[260] = {};
    f->GetFileName(name);
    std::printf("  project %ld: %s, %ld prims\n", static_cast<long>(f->GetFileId()),
                *name ? winpath::LinuxOf(name).c_str() : "(untitled)", static_cast<long>(f->CountPrim()));
  }
}

// Starts the application, makes the drawing view in a host window, runs the
// loop, closes. 0 when all of it worked; 3 when the start-up did not
// complete (for one because another instance runs and got the file).
int RunApplication(const std::vector<std::string>& args, bool shown) {
  AfxSetArguments(args);
  // This program is the application a person works in: the whole menu.
  APP_SetDesktopApplication(1);
  HWND main = GetDllMainWnd();
  if (!main) {
    std::printf("The start-up did not complete (another instance may run; it has the file).\n");
    return 3;
  }
  std::printf("Main window made; the start-up is complete.\n");
  // The plug-ins are loaded: the converter's drawing readers join the File dialogs.
  if (host::RegisterDrawingTypes() > 0) std::printf("DXF and DWG drawings can be opened.\n");
  if (!host::MakeMainWindow(main)) {
    std::printf("The drawing view could not be made in the main window.\n");
    PostMessageA(main, WM_CLOSE, 0, 0);
  } else {
    std::printf("Drawing view made in the main window.\n");
  }
  PrintProjects();
  PrintShown();
  // Headless nobody gives input: once the queue has run dry, the host
  // closes the application (as a person would close its window). Shown, the
  // person closes it.
  CWinApp* app = GetDllApp();
  bool closing = shown;
  script::OnIdle([&] {
    if (closing || !app->m_pMainWnd || !IsWindow(main)) return false;
    closing = true;
    std::printf("Nothing more to do: closing the application, which holds:\n");
    PrintProjects();
    PostMessageA(main, WM_CLOSE, 0, 0);
    return true;
  });
  int rc = app->Run();
  std::printf("The main window closed (%s).\n", IsWindow(main) ? "NOT destroyed" : "destroyed");
  return IsWindow(main) ? 1 : rc;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    // The system's texts are Shift-JIS; the terminal takes UTF-8.
    std::fputs(enc::Cp932ToUtf8(
        "usage: tekuma [--presenter x11|headless] [FILE] [/DLL=PLUGIN]...\n"
        "       tekuma [--presenter x11|headless] --tour SAMPLES OUT\n"
        "\n"
        "Opens the Tekuma window: the menu bar, the tool bars and boxes, the\n"
        "drawing view with its navigation frame, and the prompt line and status\n"
        "bar at its foot. The title names the drawing view's project (\"*\" while\n"
        "it has unsaved changes).\n"
        "\n"
        "In the window:\n"
        "  the menus         the full menu bar: new, open, save, close and print\n"
        "                    (a PDF named after the project); the drawing commands,\n"
        "                    dimensions and their edit, measurements, editing\n"
        "                    (select, move, copy, array, mirror, undo, trim, extend,\n"
        "                    partial delete, round, chamfer, layer change), walls,\n"
        "                    columns, beams, floors and grid axes; items not built\n"
        "                    yet are greyed; the keys the menu shows work (Ctrl+S, ...)\n"
        "  the bars' boxes   the line style, font, colour, pattern, plan and layer\n"
        "                    chosen there become current\n"
        "  wheel             scrolls the drawing up and down; Shift+wheel zooms\n"
        "                    about the centre; Ctrl+wheel zooms about the pointer\n"
        "  middle button     drag to scroll the way of the drag\n"
        "  navigation frame  click its zones at the view's edges to show all, zoom,\n"
        "                    scroll or redraw\n"
        "  close the window  ends the application; the places of the window and\n"
        "                    its bars come back at the next start\n"
        "\n"
        "FILE (a project, .kmd) is opened at start-up; /DLL= names plug-ins to load.\n"
        "When another instance runs, it gets FILE and this one ends.\n"
        "\n"
        "  --presenter x11       show the window on the X display (the default when\n"
        "                        DISPLAY is set; also TEKUMA_PRESENTER=x11)\n"
        "  --presenter headless  run without showing anything (the default without a\n"
        "                        display; also TEKUMA_PRESENTER=headless): the\n"
        "                        application closes again once nothing more can come\n"
        "  --tour SAMPLES OUT    shows the core's parts: writes and reads back a record\n"
        "                        file, converts the pictures of the SAMPLES folder\n"
        "                        (BMP, JPEG, Targa), paints a small plan into\n"
        "                        OUT/plan-drawing.png and saves it as OUT/plan.kmd, and\n"
        "                        prints numbers as the original run-time formatted them\n"
        "  --help                this text\n"
        "\n"
        "Not reachable from the window yet: the drawing and editing commands, New,\n"
        "Open, Save and Close (its menu does not offer them).\n").c_str(), stdout);
    return 0;
  }
  // "--presenter x11|headless" (or TEKUMA_PRESENTER) chooses; unasked, the
  // window shows when there is a display.
  std::vector<char*> argl(argv, argv + argc);
  const char* presenter = nullptr;
  if (argl.size() >= 3 && std::strcmp(argl[1], "--presenter") == 0) {
    presenter = argl[2];
    argl.erase(argl.begin() + 1, argl.begin() + 3);
  }
  argc = static_cast<int>(argl.size());
  argv = argl.data();
  std::string shown;
  present::Start(presenter, &shown);
  std::printf("Windows: %s.\n", shown.c_str());
  if (Vantic_DllMain(nullptr, 0, nullptr) != 1) {
    std::fprintf(stderr, "tekuma: the core library did not answer\n");
    return 1;
  }
  std::printf("Tekuma: core library loaded.\n");
  const char* usage =
      "usage: tekuma [--presenter x11|headless] [FILE] [/DLL=PLUGIN]... | --tour SAMPLES OUT "
      "(tekuma --help says more)\n";
  if (argc >= 2 && std::strcmp(argv[1], "--tour") == 0) {
    if (argc != 4) {
      std::fprintf(stderr, "%s", usage);
      return 2;
    }
    int rc = 0;
    std::string samples = argv[2], out = argv[3];
    struct stat st;
    if (mkdir(out.c_str(), 0755) != 0 && !(errno == EEXIST && stat(out.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
      std::fprintf(stderr, "tekuma: cannot make the folder %s: %s\n", out.c_str(),
                   std::strerror(errno == EEXIST ? ENOTDIR : errno));
      return 1;
    }
    std::printf("Tour of what works (output in %s):\n", out.c_str());
    if (!TourRecordFile(out)) rc = 1;
    if (!TourPictures(samples, out)) rc = 1;
    if (!TourDrawing(out)) rc = 1;
    std::printf("  numbers as the original run-time wrote them: %s\n",
                crt_format("%e %.2f", 123456789.0, 0.125).c_str());
    return rc;
  }
  // The command line as the application reads it: a file in Windows form.
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.size() > 1 && a[0] == '-') {  // no option of this program
      std::fprintf(stderr, "%s", usage);
      return 2;
    }
    args.push_back(a[0] == '/' && a.size() > 1 && (a[1] == 'D' || a[1] == 'd') ? a : Win(a));
  }
  return RunApplication(args, present::Visible());
}
