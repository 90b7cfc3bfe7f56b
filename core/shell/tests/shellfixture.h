// A test host for the shell: a fresh configuration folder with the
// settings file and two message files, the start-up run as a host runs it,
// and the application closed again afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "core/shell/frames.h"
#include "core/api/messages.h"
#include "core/database/cmdlog.h"
#include "core/shell/folders.h"
#include "core/shell/globals.h"
#include "core/shell/shell.h"
#include "core/shell/viewctl.h"
#include "platform/kernel/paths.h"
#include "platform/user/msgbox.h"
#include "platform/user/script.h"

namespace shelltest {

inline std::string ReadText(const std::string& linuxPath) {
  std::ifstream in(linuxPath, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteText(const std::string& linuxPath, const std::string& text) {
  std::ofstream out(linuxPath, std::ios::binary);
  out << text;
}

// A 24-bit picture of one light colour, written byte by byte.
inline void WriteBitmap(const std::string& linuxPath, int w, int h) {
  const int row = (w * 3 + 3) / 4 * 4;
  const uint32_t pixels = uint32_t(row * h);
  std::string b = "BM";
  auto u16 = [&](uint32_t v) { b += char(v & 0xFF), b += char((v >> 8) & 0xFF); };
  auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  u32(54 + pixels), u32(0), u32(54), u32(40), u32(uint32_t(w)), u32(uint32_t(h)), u16(1), u16(24), u32(0);
  u32(pixels), u32(2835), u32(2835), u32(0), u32(0);
  b += std::string(pixels, char(0xE0));
  WriteText(linuxPath, b);
}

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tekuma-shell-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    // Temporary files of a test's own: the start-up clears leftovers and the
    // auto-save unpacks there, which other programs' runs must not see.
    const char* tmp = std::getenv("TMPDIR");
    hadTmp_ = tmp != nullptr;
    if (tmp) tmpBefore_ = tmp;
    setenv("TMPDIR", dir_.c_str(), 1);
    script::Reset();
    Drain();
    msg2_.clear();  // the message files the build made beside the core library
    settings_ = "";
  }
  void TearDown() override {
    CloseApplication();
    script::Reset();
    std::system(("rm -rf " + dir_).c_str());
    if (hadTmp_)
      setenv("TMPDIR", tmpBefore_.c_str(), 1);
    else
      unsetenv("TMPDIR");
  }

  // The settings file's lines beyond the message files and a quiet start.
  void Settings(const std::string& extra) { settings_ += extra; }

  HWND Start() {
    std::string folder = dir_ + "/tekuma/qzPlugins";
    // An installation's folders: the plug-in folder and the parts folder beside it.
    std::system(("mkdir -p '" + folder + "' '" + dir_ + "/tekuma/parts'").c_str());
    std::string ini = (msg2_.empty() ? "" : "[ディレクトリ]\r\nMsg2=" + msg2_ + "\r\n") +
                      "[その他]\r\nErrorTrap=" + trap_ + "\r\nInitialBitmap=0\r\n" + settings_;
    WriteText(folder + "/Tkmd.ini", ini);
    return GetDllMainWnd();
  }

  // Closes the main window (answering every question "no") and lets the
  // queue run out.
  void CloseApplication() {
    if (CWnd* main = AfxGetMainWnd()) {
      script::OnMessageBox("", IDNO, false);
      main->SendMessage(WM_CLOSE);
      if (AfxGetMainWnd()) main->DestroyWindow();
    }
    Drain();
  }

  static void Drain() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
      if (m.message != WM_QUIT) DispatchMessageA(&m);
  }

  static std::string Win(const std::string& linuxPath) { return winpath::ToWindows(linuxPath); }
  std::string Config(const std::string& rest) const { return dir_ + "/tekuma/" + rest; }

  CMainFrame* Frame() { return APP_GetMainFrame(); }

  // A 400 x 300 host window of a class of its own with a drawing view made
  // inside it by host message 0x2400, as a host program asks for one; the
  // host window, or null.
  HWND MakeHostWithView(const char* className) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = className;
    RegisterClassA(&wc);
    HWND host = CreateWindowExA(0, className, "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                nullptr, nullptr, nullptr);
    if (host) SendMessageA(Frame()->m_hWnd, kHostCreateView, 0, reinterpret_cast<LPARAM>(host));
    return host;
  }

  std::string dir_, settings_;
  std::string msg2_;        // the second message file when a test names one
  std::string trap_ = "0";  // the error trap stays off unless a test asks for it
  std::string tmpBefore_;
  bool hadTmp_ = false;
};

}  // namespace shelltest
