#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/kernel/paths.h"
#include "platform/mfc/afxwin.h"
#include "platform/user/msgbox.h"
#include "platform/user/script.h"

// A small application in the shape the shell has: an MDI main frame, a
// template of document, child frame and view, commands handled at every
// level of the routing.
namespace {

std::vector<std::string> g_log;

class TestDoc : public CDocument {
 public:
  std::string text;
  TestDoc() {
    OnCommandRange(20, 20, [](UINT id) { g_log.push_back("doc " + std::to_string(id)); });
  }
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar.Write(text.data(), static_cast<UINT>(text.size()));
    } else {
      text.clear();
      char buf[64];
      for (UINT n; (n = ar.Read(buf, sizeof buf)) > 0;) text.append(buf, n);
    }
  }
};

class TestView : public CView {
 public:
  int draws = 0, initial = 0;
  TestView() {
    OnCommandRange(10, 10, [](UINT id) { g_log.push_back("view " + std::to_string(id)); });
  }
  void OnDraw(CDC* dc) override {
    ++draws;
    EXPECT_NE(dc->GetSafeHdc(), nullptr);
  }
  void OnInitialUpdate() override {
    ++initial;
    CView::OnInitialUpdate();
  }
};

class TestChild : public CMDIChildWnd {};

class TestMain : public CMDIFrameWnd {
 public:
  TestMain() {
    OnCommandRange(30, 30, [](UINT id) { g_log.push_back("frame " + std::to_string(id)); });
  }
};

class TestBar : public CControlBar {
 public:
  explicit TestBar(int h, int w = 50) { m_sizeDefault = CSize(w, h); }
};

class TestApp : public CWinApp {
 public:
  int idles = 0;
  int pretranslated = 0;
  TestApp() : CWinApp("Framework Test") {
    OnCommandRange(1, 10000, [](UINT id) { g_log.push_back("app " + std::to_string(id)); });
    OnUpdateRange(1, 32768, [this](CCmdUI* ui) {
      if (ui->m_nID == 41) ui->Enable(FALSE);
      if (ui->m_nID == 42) ui->SetCheck(1);
      ++updates;
    });
  }
  int updates = 0;
  BOOL InitInstance() override {
    AddDocTemplate(
        new CMultiDocTemplate(129, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestChild), RUNTIME_CLASS(TestView)));
    TestMain* main = new TestMain;
    main->m_hMenuDefault = MakeMenu();
    if (!main->LoadFrame(128)) return FALSE;
    m_pMainWnd = main;
    return TRUE;
  }
  BOOL OnIdle(LONG count) override {
    ++idles;
    return CWinApp::OnIdle(count);
  }
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_USER + 7) {
      ++pretranslated;
      return TRUE;  // taken before dispatch
    }
    return CWinApp::PreTranslateMessage(msg);
  }
  static HMENU MakeMenu() {
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, 40, "a");
    AppendMenuA(file, MF_STRING, 41, "b");
    AppendMenuA(file, MF_STRING, 42, "c");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "File");
    HMENU win = CreatePopupMenu();
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(win), "Window");
    return bar;
  }
};

class Framework : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tekuma-mfc-XXXXXX";
    dir_ = mkdtemp(tmpl);
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    g_log.clear();
    script::Reset();
    MSG m;  // a quit left by an earlier test's main window
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    app_ = new TestApp;
    ASSERT_TRUE(app_->InitInstance());
  }
  void TearDown() override {
    app_->CloseAllDocuments(FALSE);
    if (app_->m_pMainWnd && app_->m_pMainWnd->m_hWnd) app_->m_pMainWnd->DestroyWindow();
    delete app_;
    script::Reset();
    std::system(("rm -rf " + dir_).c_str());
  }
  TestMain* Main() { return static_cast<TestMain*>(app_->m_pMainWnd); }
  std::string dir_;
  TestApp* app_ = nullptr;
};

TEST_F(Framework, NewDocumentMakesChildFrameAndViewInTheClient) {
  EXPECT_EQ(AfxGetApp(), app_);
  Main()->ShowWindow(SW_SHOW);
  ASSERT_NE(Main()->m_hWndMDIClient, nullptr);
  app_->OnFileNew();
  ASSERT_EQ(app_->DocTemplates()[0]->Documents().size(), 1u);
  TestDoc* doc = static_cast<TestDoc*>(app_->DocTemplates()[0]->Documents()[0]);
  ASSERT_EQ(doc->Views().size(), 1u);
  TestView* view = static_cast<TestView*>(doc->Views()[0]);
  EXPECT_EQ(view->initial, 1);
  CMDIChildWnd* child = Main()->MDIGetActive();
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(view->GetParentFrame(), child);
  EXPECT_EQ(GetParent(child->m_hWnd), Main()->m_hWndMDIClient);
  EXPECT_EQ(Main()->GetActiveView(), view);
  EXPECT_EQ(Main()->GetActiveDocument(), doc);
  // Painting reaches OnDraw.
  view->Invalidate();
  view->UpdateWindow();
  EXPECT_GE(view->draws, 1);
}

TEST_F(Framework, CommandsGoViewDocumentFrameApplication) {
  app_->OnFileNew();
  struct Case {
    UINT id;
    const char* who;
  } cases[] = {{10, "view 10"}, {20, "doc 20"}, {30, "frame 30"}, {555, "app 555"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    g_log.clear();
    Main()->SendMessage(WM_COMMAND, c.id, 0);
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_EQ(g_log[0], c.who);
  }
  // A control's notification is not a command; an id outside every range is not handled.
  g_log.clear();
  Main()->SendMessage(WM_COMMAND, MAKEWPARAM(555, 1), reinterpret_cast<LPARAM>(Main()->m_hWnd));
  EXPECT_FALSE(Main()->OnCmdMsg(20000, CN_COMMAND, nullptr));
  EXPECT_TRUE(g_log.empty());
  // Without a document the view's and document's handlers are gone.
  app_->CloseAllDocuments(FALSE);
  Main()->SendMessage(WM_COMMAND, 10, 0);
  ASSERT_EQ(g_log.size(), 1u);
  EXPECT_EQ(g_log[0], "app 10");
}

TEST_F(Framework, UpdateHandlersSetMenuStatesAndAutoEnableGreysTheRest) {
  HMENU file = GetSubMenu(Main()->GetMenu(), 0);
  Main()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
  EXPECT_EQ(app_->updates, 3);
  EXPECT_FALSE(GetMenuState(file, 40, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(GetMenuState(file, 41, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_TRUE(GetMenuState(file, 42, MF_BYCOMMAND) & MF_CHECKED);

  // An item without any handler is greyed only while auto-enable is on.
  HMENU bare = CreatePopupMenu();
  AppendMenuA(bare, MF_STRING, 40000, "none");
  Main()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(bare), 0);
  EXPECT_TRUE(GetMenuState(bare, 40000, MF_BYCOMMAND) & MF_GRAYED);
  EnableMenuItem(bare, 40000, MF_BYCOMMAND | MF_ENABLED);
  Main()->m_bAutoMenuEnable = FALSE;
  Main()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(bare), 0);
  EXPECT_FALSE(GetMenuState(bare, 40000, MF_BYCOMMAND) & MF_GRAYED);
  DestroyMenu(bare);
}

TEST_F(Framework, DocumentSavesSafelyReadsBackAndAsksBeforeClosing) {
  app_->OnFileNew();
  TestDoc* doc = static_cast<TestDoc*>(app_->DocTemplates()[0]->Documents()[0]);
  doc->text = "plan 1F";
  doc->SetModifiedFlag();
  std::string path = winpath::ToWindows(dir_) + "\\a.doc";
  ASSERT_TRUE(doc->DoSave(path.c_str()));
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(doc->GetPathName(), path);
  EXPECT_EQ(doc->GetTitle(), "a.doc");

  CDocument* again = app_->OpenDocumentFile(path.c_str());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(static_cast<TestDoc*>(again)->text, "plan 1F");
  EXPECT_EQ(app_->OpenDocumentFile((path + "x").c_str()), nullptr);  // missing: nothing made
  EXPECT_EQ(app_->DocTemplates()[0]->Documents().size(), 2u);

  // Closing the main window asks about the modified document: cancel keeps everything.
  doc->SetModifiedFlag();
  script::OnMessageBox("a.doc", IDCANCEL);
  Main()->SendMessage(WM_CLOSE);
  ASSERT_NE(Main()->m_hWnd, nullptr);
  EXPECT_EQ(app_->DocTemplates()[0]->Documents().size(), 2u);
  // No: the window and both documents go, the file stays as saved.
  script::OnMessageBox("a.doc", IDNO);
  Main()->SendMessage(WM_CLOSE);
  EXPECT_EQ(app_->m_pMainWnd, nullptr);
  EXPECT_TRUE(app_->DocTemplates()[0]->Documents().empty());
  std::ifstream in(winpath::LinuxOf(path.c_str()));
  std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(back, "plan 1F");
}

TEST_F(Framework, ClosingTheLastChildFrameClosesItsDocumentUnlessRefused) {
  app_->OnFileNew();
  CDocTemplate* t = app_->DocTemplates()[0];
  ASSERT_EQ(t->Documents().size(), 1u);
  CMDIChildWnd* child = Main()->MDIGetActive();
  ASSERT_NE(child, nullptr);
  HWND h = child->m_hWnd;
  t->Documents()[0]->SetModifiedFlag();
  script::OnMessageBox("", IDCANCEL);
  SendMessageA(h, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(h));
  ASSERT_EQ(t->Documents().size(), 1u);
  t->Documents()[0]->SetModifiedFlag(FALSE);
  SendMessageA(h, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_TRUE(t->Documents().empty());
  EXPECT_EQ(Main()->MDIGetActive(), nullptr);
}

TEST_F(Framework, DockedBarsTakeTheirSidesAndTheClientGetsTheRest) {
  Main()->ShowWindow(SW_SHOW);
  MoveWindow(Main()->m_hWnd, 0, 0, 400, 300, TRUE);
  TestBar top(20), bottom(10);
  ASSERT_TRUE(top.CreateBar(Main(), WS_VISIBLE | CBRS_TOP, 0xE803));
  ASSERT_TRUE(bottom.CreateBar(Main(), WS_VISIBLE | CBRS_BOTTOM, 0xE807));
  Main()->EnableDocking(CBRS_ALIGN_ANY);
  Main()->DockControlBar(&top, AFX_IDW_DOCKBAR_TOP);
  Main()->DockControlBar(&bottom, AFX_IDW_DOCKBAR_BOTTOM);
  RECT client, t, b, m;
  GetClientRect(Main()->m_hWnd, &client);
  GetWindowRect(top.m_hWnd, &t);
  GetWindowRect(bottom.m_hWnd, &b);
  GetWindowRect(Main()->m_hWndMDIClient, &m);
  EXPECT_EQ(t.bottom - t.top, 20);
  EXPECT_EQ(b.bottom - b.top, 10);
  EXPECT_EQ(m.bottom - m.top, client.bottom - client.top - 30);
  // A hidden bar gives its room back.
  Main()->ShowControlBar(&top, FALSE, FALSE);
  GetWindowRect(Main()->m_hWndMDIClient, &m);
  EXPECT_EQ(m.bottom - m.top, client.bottom - client.top - 10);
  Main()->FloatControlBar(&bottom, CPoint(0, 0));
  EXPECT_TRUE(bottom.IsFloating());
  GetWindowRect(Main()->m_hWndMDIClient, &m);
  EXPECT_EQ(m.bottom - m.top, client.bottom - client.top);
}

// Bars saved in one line come back to it: a line is as thick as its
// thickest bar, so a narrower bar docked first leaves the line's edge a
// pixel or more inside the place a wider one saved (the personal box came
// back beside the coordinate box, in a line of its own).
TEST_F(Framework, ABarDockedAtItsSavedPlaceJoinsTheLineThatPlaceLiesIn) {
  Main()->ShowWindow(SW_SHOW);
  MoveWindow(Main()->m_hWnd, 0, 0, 400, 300, TRUE);
  Main()->EnableDocking(CBRS_ALIGN_ANY);
  TestBar narrow(40, 49), wide(40, 50), apart(40, 50);
  ASSERT_TRUE(narrow.CreateBar(Main(), WS_VISIBLE | CBRS_ALIGN_RIGHT, 0xE804));
  ASSERT_TRUE(wide.CreateBar(Main(), WS_VISIBLE | CBRS_ALIGN_RIGHT, 0xE805));
  ASSERT_TRUE(apart.CreateBar(Main(), WS_VISIBLE | CBRS_ALIGN_RIGHT, 0xE806));
  Main()->DockControlBar(&narrow, AFX_IDW_DOCKBAR_RIGHT);
  RECT n, client, m;
  GetWindowRect(narrow.m_hWnd, &n);
  ASSERT_EQ(n.right - n.left, 49);
  // The wide bar's saved place: below the narrow one, one pixel further left.
  RECT saved{n.right - 50, n.bottom + 1, n.right, n.bottom + 41};
  Main()->DockControlBar(&wide, AFX_IDW_DOCKBAR_RIGHT, &saved);
  RECT w;
  GetWindowRect(wide.m_hWnd, &w);
  GetWindowRect(narrow.m_hWnd, &n);
  EXPECT_LT(w.left, n.right) << "one line";
  EXPECT_GT(w.right, n.left) << "one line";
  EXPECT_GE(w.top, n.bottom) << "below the narrow bar";
  GetClientRect(Main()->m_hWndMDIClient, &m);
  GetClientRect(Main()->m_hWnd, &client);
  EXPECT_EQ(m.right - m.left, client.right - client.left - 50);
  // A place left of the line opens a line of its own.
  RECT left{w.left - 60, n.top, w.left - 10, n.top + 40};
  Main()->DockControlBar(&apart, AFX_IDW_DOCKBAR_RIGHT, &left);
  RECT a;
  GetWindowRect(apart.m_hWnd, &a);
  EXPECT_LT(a.left, n.left);
}

TEST_F(Framework, RunPreTranslatesDispatchesIdlesAndEndsOnQuit) {
  Main()->PostMessage(WM_USER + 7);  // taken by pre-translation
  Main()->PostMessage(WM_COMMAND, 555);
  int rc = app_->Run();  // ends when nothing more can come
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(app_->pretranslated, 1);
  ASSERT_EQ(g_log.size(), 1u);
  EXPECT_EQ(g_log[0], "app 555");
  EXPECT_GE(app_->idles, 1);
  // Closing the main window (no documents) ends the next loop at once.
  Main()->PostMessage(WM_CLOSE);
  int idles = app_->idles;
  EXPECT_EQ(app_->Run(), 0);
  EXPECT_EQ(app_->m_pMainWnd, nullptr);
  EXPECT_EQ(app_->idles, idles);
}

TEST_F(Framework, ProfileAndCommandLine) {
  app_->SetRegistryKey("Company");
  EXPECT_EQ(app_->GetProfileInt("Settings", "Length", 7), 7u);
  EXPECT_TRUE(app_->WriteProfileInt("Settings", "Length", 44));
  EXPECT_EQ(app_->GetProfileInt("Settings", "Length", 7), 44u);
  EXPECT_TRUE(app_->WriteProfileString("Recent File List", "File1", "C:\\a.kmd"));
  app_->LoadStdProfileSettings(4);
  ASSERT_EQ(app_->RecentFiles().size(), 1u);
  EXPECT_EQ(app_->RecentFiles()[0], "C:\\a.kmd");

  AfxSetArguments({"/Embedding", "plan.kmd"});
  CCommandLineInfo info;
  app_->ParseCommandLine(info);
  EXPECT_TRUE(info.m_bRunEmbedded);
  EXPECT_FALSE(info.m_bRunAutomated);
  EXPECT_EQ(info.m_strFileName, "plan.kmd");
  EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileOpen);
  AfxSetArguments({});
}

// A view that prints: the framework's job asks it for the printer, then
// for each page, and tells it the end; what it saw is logged.
class PrintingView : public CView {
 public:
  UINT pages = 0xFFFF;
  std::vector<std::string> seen;
  void OnDraw(CDC* dc) override {
    seen.push_back(dc->IsPrinting() ? "draw printing" : "draw");
    Rectangle(dc->GetSafeHdc(), 100, 100, 1000, 800);
  }
  BOOL OnPreparePrinting(CPrintInfo* info) override {
    info->SetMaxPage(pages);
    seen.push_back("prepare");
    return DoPreparePrinting(info);
  }
  void OnBeginPrinting(CDC*, CPrintInfo*) override { seen.push_back("begin"); }
  void OnPrint(CDC* dc, CPrintInfo* info) override {
    seen.push_back("page " + std::to_string(info->m_nCurPage) + " " + std::to_string(info->m_rectDraw.Width()) + "x" +
                   std::to_string(info->m_rectDraw.Height()));
    CView::OnPrint(dc, info);
  }
  void OnEndPrinting(CDC*, CPrintInfo*) override { seen.push_back("end"); }
};

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// The print job on the PDF printer: a known page count prints each page
// through OnPrint (which draws with OnDraw on a printing context), an
// unknown one prints one page, and a cancelled dialog starts nothing.
TEST_F(Framework, APrintJobRunsTheViewsPrintingSteps) {
  TekumaSetPrintFolder(dir_.c_str());
  PrintingView& view = *new PrintingView;  // its window's end deletes it
  ASSERT_TRUE(view.CreateEx(0, nullptr, "v", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100), nullptr, 0));
  // A4 portrait at 600 dpi, less a sixth of an inch on every side.
  const std::string a4 = "4761x6816";
  struct Case {
    UINT pages;
    bool ok;
    std::vector<std::string> seen;
    const char* pdfPages;
  } cases[] = {
      {2, true, {"prepare", "begin", "page 1 " + a4, "draw printing", "page 2 " + a4, "draw printing", "end"}, "2"},
      {0xFFFF, true, {"prepare", "begin", "page 1 " + a4, "draw printing", "end"}, "1"},
      {2, false, {"prepare"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pages);
    view.pages = c.pages;
    view.seen.clear();
    script::OnPrintDialog([ok = c.ok](DEVMODEA& m, PRINTDLGA&) {
      m.dmPaperSize = DMPAPER_A4;
      m.dmOrientation = DMORIENT_PORTRAIT;
      return ok;
    });
    const std::string before = TekumaLastPrintedFile();
    view.OnFilePrint();
    EXPECT_EQ(view.seen, c.seen);
    const std::string pdf = TekumaLastPrintedFile();
    if (!c.pdfPages) {
      EXPECT_EQ(pdf, before);
      continue;
    }
    ASSERT_NE(pdf, before);
    const std::string info = Output("pdfinfo '" + pdf + "' 2>&1");
    const size_t at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos) << info;
    EXPECT_EQ(std::stoi(info.substr(at + 6)), std::stoi(c.pdfPages)) << info;
  }
  view.DestroyWindow();
  TekumaSetPrintFolder(nullptr);
}

}  // namespace
