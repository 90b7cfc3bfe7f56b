// The address-list editor ("URLﾘｽﾄの編集") over a list of 2,000 links in 200
// folders, and of 4,000 links in the same folders, in the running
// application, headless:
//   - opening: from the dialog's call until it is shown with the whole tree
//     read, against reading every section and key of the same file once
//     through the platform's profile reader (the least the editor must
//     read); target: at most 2 times;
//   - OK: from the button until the dialog has ended with the list written,
//     against one whole-file write of the same bytes (temporary file, flush,
//     rename: kernel::WriteFileAtomic) meeting the disk as OK's write does,
//     after a pause; target: at most 2 times. The same write straight after
//     another is printed too: a disk that has just flushed takes the next
//     flush faster;
//   - 4,000 links against 2,000: at most 2.2 times, opening and OK alike.
// The list goes where a person's list lies, on a disk (a folder of the run's
// own under /tmp, or the one given); in memory-backed storage the flush
// costs nothing and the OK figure shows the dialog's close alone.
// Best of the runs; the figures and whether they meet the targets are
// printed, nothing here decides them. Pin it to one core or two with
// taskset; the editor runs on the interface thread alone.
//
// bench_urllist [folder] [runs]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "bench/hostview.h"
#include "core/dialogs/urllistdlg.h"
#include "platform/kernel/config.h"
#include "platform/kernel/cpus.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "platform/user/dialog.h"
#include "platform/user/script.h"

namespace {

using benchutil::Now;

constexpr int kFolders = 200;

// The list: the root names the folders, each folder holds its share of the
// links (addresses of a usual length).
std::string MakeList(int links) {
  std::string out = "[Root:1]\r\n";
  for (int f = 0; f < kFolders; ++f)
    out += std::to_string(f + 1) + "=Folder" + std::to_string(f) + ":" + std::to_string(f + 2) + "\r\n";
  for (int f = 0; f < kFolders; ++f) {
    out += "[Folder" + std::to_string(f) + ":" + std::to_string(f + 2) + "]\r\n";
    const int here = links / kFolders + (f < links % kFolders ? 1 : 0);
    for (int k = 0; k < here; ++k)
      out += std::to_string(k + 1) + "=Link" + std::to_string(f) + "_" + std::to_string(k) +
             ",URL:http://plans.example.jp/projects/" + std::to_string(f) + "/drawing" + std::to_string(k) + ".kmd\r\n";
  }
  return out;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A section's keys through the profile reader, into a buffer that grows
// until they fit, as a reader that does not know their size reads them.
void ReadSection(const char* section, const std::string& windowsPath, std::vector<char>& buf) {
  for (;;) {
    const DWORD n = GetPrivateProfileSectionA(section, buf.data(), DWORD(buf.size()), windowsPath.c_str());
    if (n + 2 < buf.size() || buf.size() >= (1u << 26)) return;
    buf.resize(buf.size() * 4);
  }
}

// Every section and key of the file once through the profile reader; the
// count of keys read (so that the work cannot be left out).
long ReadEveryKey(const std::string& windowsPath) {
  std::vector<char> names(4096), keys(4096);
  for (;;) {
    const DWORD n = GetPrivateProfileSectionNamesA(names.data(), DWORD(names.size()), windowsPath.c_str());
    if (n + 2 < names.size() || names.size() >= (1u << 26)) break;
    names.resize(names.size() * 4);
  }
  long count = 0;
  for (const char* s = names.data(); *s; s += std::strlen(s) + 1) {
    ReadSection(s, windowsPath, keys);
    for (const char* k = keys.data(); *k; k += std::strlen(k) + 1) count += std::strchr(k, '=') != nullptr;
  }
  return count;
}

// A file of the moment is read again at every call (its times may not
// show a change made within their step); a person's list is older. Both
// sides read a settled file, parsed once and then kept.
void Settle() { usleep(150 * 1000); }

struct Times {
  double open = 1e9, ok = 1e9, read = 1e9, write = 1e9, writeAtOnce = 1e9;
  long keys = 0;
  size_t bytes = 0;
  bool written = true;
};

Times Measure(const std::string& folder, int links, int runs) {
  Times t;
  const std::string path = folder + "/list" + std::to_string(links) + ".ini";
  const std::string list = MakeList(links);
  const std::string windowsPath = winpath::ToWindows(path);
  t.bytes = list.size();
  for (int r = 0; r < runs; ++r) {
    // The same bytes before each side, so that the editor reads the list as
    // made and the write writes what OK wrote.
    if (!kernel::WriteFileAtomic(path, list)) return t;
    Settle();
    double t0 = Now();
    t.keys = ReadEveryKey(windowsPath);
    t.read = std::min(t.read, Now() - t0);

    // The editor reads the same file as made, unparsed as the reader saw it.
    if (!kernel::WriteFileAtomic(path, list)) return t;
    Settle();
    double shown = 0, pressed = 0;
    script::OnDialog("URLﾘｽﾄの編集", [&](HWND d) {
      shown = Now();
      pressed = Now();
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(d, IDOK)));
    });
    CUrlListEditDlg dlg;
    t0 = Now();
    const INT_PTR answer = dlg.DoModal(nullptr, windowsPath, windowsPath);
    const double ended = Now();
    hostview::Drain();
    if (answer != IDOK || shown == 0) {
      t.written = false;
      return t;
    }
    t.open = std::min(t.open, shown - t0);
    t.ok = std::min(t.ok, ended - pressed);

    // The plain write of the bytes OK wrote, once straight after OK's
    // (a disk that has just flushed) and once after the same pause as OK's
    // write met (the editor opened a settled file): the figure is the
    // second, the state a person's OK meets.
    const std::string wrote = ReadAll(path);
    t0 = Now();
    t.written = kernel::WriteFileAtomic(path, wrote) && t.written;
    t.writeAtOnce = std::min(t.writeAtOnce, Now() - t0);
    Settle();
    t0 = Now();
    t.written = kernel::WriteFileAtomic(path, wrote) && t.written;
    t.write = std::min(t.write, Now() - t0);
  }
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = argc > 1 ? argv[1] : "";
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  setvbuf(stdout, nullptr, _IOLBF, 0);
  hostview::View v;
  if (!hostview::Start(v, "bench_urllist")) _exit(1);
  const int processors = kernel::ProcessorCount();
  std::printf("processors (affinity): %d   threads: 1 (the interface thread)\n", processors);
  std::printf("(best of %d runs each)\n", runs);
  bool made = false;
  if (folder.empty()) {
    folder = benchutil::MakeDiskFolder("urllist"), made = true;
    if (folder.empty()) _exit(1);
  }
  Times got[2];
  const int sizes[2] = {2000, 4000};
  for (int i = 0; i < 2; ++i) {
    got[i] = Measure(folder, sizes[i], runs);
    const Times& t = got[i];
    if (!t.written) {
      std::fprintf(stderr, "bench_urllist: the editor did not open or write the list of %d links\n", sizes[i]);
      _exit(1);
    }
    std::printf(
        "%5d links in %d folders (%zu bytes, %ld keys): open %.2f ms, profile read %.2f ms, ratio %.2f "
        "(target <= 2: %s)\n",
        sizes[i], kFolders, t.bytes, t.keys, t.open * 1e3, t.read * 1e3, t.open / std::max(t.read, 1e-9),
        benchutil::Verdict(t.open <= 2 * t.read));
    std::printf(
        "%5d links: OK %.2f ms, whole-file write after the same pause %.2f ms, ratio %.2f (target <= 2: %s)"
        "; straight after OK's write %.2f ms, ratio %.2f\n",
        sizes[i], t.ok * 1e3, t.write * 1e3, t.ok / std::max(t.write, 1e-9), benchutil::Verdict(t.ok <= 2 * t.write),
        t.writeAtOnce * 1e3, t.ok / std::max(t.writeAtOnce, 1e-9));
  }
  const double openGrow = got[1].open / std::max(got[0].open, 1e-9);
  const double okGrow = got[1].ok / std::max(got[0].ok, 1e-9);
  std::printf("4,000 against 2,000 links: open %.2f, OK %.2f (target <= 2.2: %s, %s)\n", openGrow, okGrow,
              benchutil::Verdict(openGrow <= 2.2), benchutil::Verdict(okGrow <= 2.2));
  if (made) benchutil::RemoveFolder(folder);
  benchutil::RemoveFolder(v.dir);
  _exit(0);
}
