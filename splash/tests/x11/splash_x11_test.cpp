// QzStart on a virtual X display with the real clock: the picture window
// appears at 556 x 413 in the middle of the screen, above the other windows,
// shows one of the four pictures, and the program ends three ticks later.
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Xlib after the test library: its macros (None, Bool) clash with it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "tools/testing/scratchdir.h"

extern char** environ;

namespace {

std::string Output(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

int Field(const std::string& info, const std::string& name) {
  size_t at = info.find(name);
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + name.size());
}

// An 8-bit BMP with a colour table as 0xRRGGBB rows, top row first.
bool ReadBmp8(const std::string& path, int& w, int& h, std::vector<uint32_t>& px) {
  std::ifstream f(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  auto u32 = [&](size_t o) {
    return o + 4 <= b.size()
               ? uint32_t(b[o]) | uint32_t(b[o + 1]) << 8 | uint32_t(b[o + 2]) << 16 | uint32_t(b[o + 3]) << 24
               : 0u;
  };
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || (b[28] | b[29] << 8) != 8) return false;
  uint32_t bits = u32(10), hdr = u32(14), colors = u32(46) ? u32(46) : 256;
  w = static_cast<int>(u32(18));
  int32_t sh = static_cast<int32_t>(u32(22));
  h = sh < 0 ? -sh : sh;
  size_t stride = (static_cast<size_t>(w) + 3) & ~size_t(3);
  if (w <= 0 || h <= 0 || bits + stride * h > b.size() || 14 + hdr + colors * 4 > b.size()) return false;
  px.assign(static_cast<size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y) {
    size_t row = bits + stride * (sh < 0 ? y : h - 1 - y);
    for (int x = 0; x < w; ++x) {
      size_t c = 14 + hdr + b[row + x] * 4u;
      px[static_cast<size_t>(y) * w + x] = uint32_t(b[c + 2]) << 16 | uint32_t(b[c + 1]) << 8 | b[c];
    }
  }
  return true;
}

bool ReadPng(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgb) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
  img.format = PNG_FORMAT_RGB;
  rgb.assign(PNG_IMAGE_SIZE(img), 0);
  w = static_cast<int>(img.width);
  h = static_cast<int>(img.height);
  return png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr) != 0;
}

// How many of the four pictures a frame of 556 x 413 pixels (0xRRGGBB,
// rows top first) shows, pixel for pixel; -1 when a picture cannot be read
// or the frame has another size.
int PicturesIn(int pw, int ph, const std::vector<uint32_t>& frame) {
  if (pw != 556 || ph != 413 || frame.size() != size_t(556) * 413) return -1;
  int matched = 0;
  for (int i = 1; i <= 4; ++i) {
    int bw = 0, bh = 0;
    std::vector<uint32_t> bmp;
    if (!ReadBmp8(std::string(TEKUMA_SOURCE_DIR) + "/splash/pictures/splash" + std::to_string(i) + ".bmp", bw, bh, bmp))
      return -1;
    bool same = bw == 556 && bh >= 413;
    for (int yy = 0; same && yy < 413; ++yy)
      for (int xx = 0; same && xx < 556; ++xx)
        same = bmp[static_cast<size_t>(yy) * bw + xx] == frame[static_cast<size_t>(yy) * 556 + xx];
    matched += same ? 1 : 0;
  }
  return matched;
}

int PicturesShown(const std::string& shot) {
  int pw = 0, ph = 0;
  std::vector<uint8_t> rgb;
  if (!ReadPng(shot, pw, ph, rgb)) return -1;
  std::vector<uint32_t> frame(rgb.size() / 3);
  for (size_t k = 0; k < frame.size(); ++k)
    frame[k] = uint32_t(rgb[k * 3]) << 16 | uint32_t(rgb[k * 3 + 1]) << 8 | rgb[k * 3 + 2];
  return PicturesIn(pw, ph, frame);
}

// QzStart as the core starts it: no arguments, real time, the X11 presenter asked for.
pid_t StartSplash() {
  std::string exe = std::string(TEKUMA_BINARY_DIR) + "/lib/qzPlugins/QzStart.exe";
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("TEKUMA_TESTING=", 0) != 0) env.push_back(*e);
  env.push_back("TEKUMA_PRESENTER=x11");
  std::vector<char*> envp;
  for (auto& s : env) envp.push_back(&s[0]);
  envp.push_back(nullptr);
  char* argv[] = {&exe[0], nullptr};
  pid_t pid = 0;
  return posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()) == 0 ? pid : -1;
}

TEST(SplashOnScreen, ShowsAPictureCentredOnTopForThreeTicks) {
  testing_support::ScratchDir scratch("/tmp/tekuma-splash");
  ASSERT_TRUE(scratch.ok());
  const char* dir = scratch.path().c_str();
  std::string shot = std::string(dir) + "/splash.png";
  auto started = std::chrono::steady_clock::now();
  pid_t pid = StartSplash();
  ASSERT_GT(pid, 0);

  std::string id = Output("\"$TEKUMA_XWINDOW\" -t 10 --class tekuma 2>/dev/null");
  while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
  auto appeared = std::chrono::steady_clock::now();
  std::string info = id.empty() ? "" : Output("xwininfo -id " + id);
  std::string stack = Output("xwininfo -root -children");
  // The children of the root are listed from the bottom up: the splash is
  // to be the last one shown (windows never mapped, such as the one that holds
  // the clipboard, hide nothing).
  std::vector<std::string> shown;
  // The children are the indented lines after the count of them.
  std::istringstream lines(stack.substr(std::min(stack.size(), stack.find("child"))));
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos || at == 0 || line.compare(at, 2, "0x") != 0) continue;
    const std::string child = line.substr(at, line.find(' ', at) - at);
    if (Output("xwininfo -id " + child).find("Map State: IsViewable") != std::string::npos) shown.push_back(child);
  }
  std::string root = Output("xwininfo -root");
  // A shot that comes before the server has drawn what it was sent is taken
  // again until it shows one of the pictures, or until half its life has gone.
  bool shotTaken = false;
  int matched = 0;
  for (int tries = 0; !id.empty() && tries < 15 && matched != 1; ++tries) {
    if (tries) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    shotTaken = std::system(("import -window " + id + " " + shot).c_str()) == 0;
    if (shotTaken) matched = PicturesShown(shot);
  }

  // The program ends by itself; a bounded wait, then it is stopped.
  int status = -1;
  bool ended = false;
  for (int i = 0; i < 100 && !ended; ++i) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  auto finished = std::chrono::steady_clock::now();
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  ASSERT_FALSE(id.empty()) << "the splash window never appeared";
  EXPECT_TRUE(ended) << "the splash did not end within ten seconds";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  double life = std::chrono::duration<double>(finished - appeared).count();
  double start = std::chrono::duration<double>(appeared - started).count();
  EXPECT_GT(life + start, 2.5) << "three ticks of a second each";
  EXPECT_LT(life, 6.0);

  int w = Field(info, "Width: "), h = Field(info, "Height: ");
  int x = Field(info, "Absolute upper-left X: "), y = Field(info, "Absolute upper-left Y: ");
  int sw = Field(root, "Width: "), sh = Field(root, "Height: ");
  EXPECT_EQ(w, 556);
  EXPECT_EQ(h, 413);
  EXPECT_EQ(x, (sw - 556) / 2);
  EXPECT_EQ(y, (sh - 413) / 2);
  EXPECT_NE(info.find("Override Redirect State: yes"), std::string::npos) << "placed exactly, over every window";
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(std::stoul(shown.back(), nullptr, 16), std::stoul(id, nullptr, 0));

  ASSERT_TRUE(shotTaken);
  EXPECT_EQ(matched, 1) << "the window shows exactly one of the four pictures";
  std::printf("splash screenshot kept at %s\n", shot.c_str());
}

// The first frame the screen shows of the window is a picture: a client of
// the test's own takes the window's pixels the moment the server tells it
// the window is mapped (they were the server's white background then, the
// picture coming a round trip and a paint later).
TEST(SplashOnScreen, TheFirstFrameMappedIsAPicture) {
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  // A window gone before it is looked at fails a request: no reason to end the test.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  ::Window root = DefaultRootWindow(d);
  XSelectInput(d, root, SubstructureNotifyMask);
  XSync(d, False);
  pid_t pid = StartSplash();
  ASSERT_GT(pid, 0);
  std::vector<uint32_t> frame;
  int fw = 0, fh = 0;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (frame.empty() && std::chrono::steady_clock::now() < until) {
    if (!XPending(d)) {
      pollfd p{ConnectionNumber(d), POLLIN, 0};
      poll(&p, 1, 100);
      continue;
    }
    XEvent e;
    XNextEvent(d, &e);
    if (e.type != MapNotify || !e.xmap.override_redirect) continue;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, e.xmap.window, &a)) continue;
    XImage* img = XGetImage(d, root, a.x, a.y, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                            AllPlanes, ZPixmap);
    if (!img) break;
    fw = a.width;
    fh = a.height;
    frame.resize(static_cast<size_t>(fw) * fh);
    for (int y = 0; y < fh; ++y)
      for (int x = 0; x < fw; ++x) frame[static_cast<size_t>(y) * fw + x] = XGetPixel(img, x, y) & 0xFFFFFF;
    XDestroyImage(img);
  }
  XCloseDisplay(d);
  int status = -1;
  bool ended = false;
  for (int i = 0; i < 100 && !ended; ++i) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  ASSERT_FALSE(frame.empty()) << "the splash window was never mapped";
  long white = 0;
  for (uint32_t v : frame) white += v == 0xFFFFFF;
  EXPECT_EQ(PicturesIn(fw, fh, frame), 1) << fw << " x " << fh << ", " << white << " pixels white";
  EXPECT_TRUE(ended);
}

}  // namespace
