// Picture output (外部画像ファイルの出力, command 235) of a plan of 200,000
// prims at 4000 x 2400 pixels, in the running application with its drawing
// view, headless, from the command's call to the file written (its file and
// size dialogs answered at once):
//   - JPEG against painting the view into a bitmap of that size and encoding
//     it in memory with libjpeg at quality 95; target: at most 1.5 times;
//   - EPS against the same paint and a bare pass writing the same hex text
//     (a table lookup a sample, one write a row); target: at most 1.5 times.
// Best of the runs; the figures and whether they meet the targets are
// printed, nothing here decides them. Pin it to one core or two with
// taskset (the paint threads follow the affinity).
//
// bench_pictureout [runs]
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "bench/benchutil.h"
#include "bench/hostview.h"
#include "core/api/frame.h"
#include "core/api/grid.h"
#include "core/api/planlayer.h"
#include "core/classlib/bmpfile.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/quietproject.h"
#include "core/io/imageout.h"
#include "core/shell/frames.h"
#include "platform/kernel/cpus.h"
#include "platform/kernel/paths.h"
#include "platform/user/commdlg.h"
#include "platform/user/dialog.h"
#include "platform/user/script.h"

namespace {

using benchutil::Now;

constexpr int kPrims = 200000, kLayers = 10, kWidth = 4000, kHeight = 2400;

// One plan of ten layers of short lines and circles spread over the
// A3 paper; made quietly and shown in the view. Its window id.
LONG MakeProject(CTkmdView* view) {
  const LONG window = hostview::NewShownPlan(view, kLayers, "レイヤ%02d");
  if (window <= 0) return -1;
  const short id = CLI_GetCurPlan();
  CAD_FileData* f = CurFile;
  if (!f) return -1;
  unsigned seed = 4711;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
  for (int k = 0; k < kPrims; ++k) {
    const LONG number = CLI_GetLayerIdx(id, k % kLayers);
    const double x = next() % 40000 / 100.0 - 200, y = next() % 28000 / 100.0 - 140;
    const LONG p = f->InsertPrim();
    f->SetCurPrim(p);
    if (k % 10 == 9)
      f->DrawCircle(x, y, 1 + next() % 500 / 100.0);
    else
      f->DrawLine(x, y, x + next() % 2000 / 100.0 - 10, y + next() % 2000 / 100.0 - 10);
    f->PrimAt(p)->Layer = static_cast<int16_t>(number);
    f->PrimAt(p)->Color = static_cast<int16_t>(1 + k % 7);
    f->RefreshPrimExtent(p);
  }
  return window;
}

// The view painted into a bitmap of the picture's size, its pixels as the
// bottom-up 24-bit rows the writers take; false when nothing was painted.
bool Paint(std::vector<unsigned char>* rows) {
  C_BMPFILE bmp;
  if (!API_PaintViewBitmap(&bmp, kWidth, kHeight, 24)) return false;
  const size_t stride = (size_t(kWidth) * 3 + 3) / 4 * 4;
  rows->assign(stride * kHeight, 0);
  return bmp.GetRgb(reinterpret_cast<char*>(rows->data()), LONG(rows->size())) != 0;
}

// The rows encoded in memory by libjpeg at quality 95; the bytes made.
size_t EncodeJpeg(const std::vector<unsigned char>& rows) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = kWidth;
  c.image_height = kHeight;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  const size_t stride = (size_t(kWidth) * 3 + 3) / 4 * 4;
  std::vector<unsigned char> line(size_t(kWidth) * 3);
  while (c.next_scanline < c.image_height) {
    // Top row first, blue-green-red turned to red-green-blue.
    const unsigned char* src = rows.data() + stride * (kHeight - 1 - c.next_scanline);
    for (int x = 0; x < kWidth; ++x)
      line[size_t(x) * 3] = src[x * 3 + 2], line[size_t(x) * 3 + 1] = src[x * 3 + 1],
                       line[size_t(x) * 3 + 2] = src[x * 3];
    JSAMPROW row = line.data();
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::free(out);
  return size;
}

// The EPS body's hex text written bare: each row's reds, greens and blues,
// 32 samples a line; the bytes written.
size_t WriteHex(const std::vector<unsigned char>& rows, const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  const size_t stride = (size_t(kWidth) * 3 + 3) / 4 * 4;
  std::string text;
  size_t count = 0, written = 0;
  for (int y = 0; y < kHeight; ++y) {
    const unsigned char* row = rows.data() + stride * (kHeight - 1 - y);
    text.clear();
    for (int channel = 2; channel >= 0; --channel)
      for (int x = 0; x < kWidth; ++x) {
        const unsigned char v = row[x * 3 + channel];
        text += kHex[v >> 4];
        text += kHex[v & 15];
        if (++count % 32 == 0) text += "\r\n";
      }
    written += std::fwrite(text.data(), 1, text.size(), f);
  }
  std::fclose(f);
  return written;
}

// One run of the command writing `path` (the file dialog's type `type`:
// 3 JPEG, 5 EPS) at the custom size; its seconds, or -1 when no file came.
double Output(const std::string& linuxPath, int type) {
  std::remove(linuxPath.c_str());
  const std::string path = winpath::ToWindows(linuxPath);
  script::OnFileDialog("", [path, type](script::FileRequest& r) {
    r.path = path;
    r.filterIndex = DWORD(type);
    return true;
  });
  script::OnDialog("EDT_BMPFILE_SIZE", [](HWND d) {
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(120, BN_CLICKED), LPARAM(GetDlgItem(d, 120)));
    SetDlgItemInt(d, 121, kWidth, TRUE);
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(d, IDOK)));
  });
  const double t0 = Now();
  IMG_OutputImage(235);
  const double t = Now() - t0;
  hostview::Drain();
  struct stat st {};
  return stat(linuxPath.c_str(), &st) == 0 && st.st_size > 0 ? t : -1;
}

using benchutil::Verdict;

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  setvbuf(stdout, nullptr, _IOLBF, 0);
  hostview::View v;
  if (!hostview::Start(v, "bench_pictureout")) _exit(1);
  const int processors = kernel::ProcessorCount();
  std::printf("processors (affinity): %d   paint threads: %d\n", processors, benchutil::PaintThreads(processors));
  std::printf("(best of %d runs each)\n", runs);
  if (MakeProject(v.view) <= 0) {
    std::fprintf(stderr, "bench_pictureout: the plan could not be made\n");
    _exit(1);
  }
  hostview::Drain();
  const std::string folder = benchutil::MakeFolder();
  if (folder.empty()) _exit(1);
  double jpeg = 1e9, eps = 1e9, paintJpeg = 1e9, paintHex = 1e9;
  size_t jpegBytes = 0, hexBytes = 0;
  for (int r = 0; r < runs; ++r) {
    const double j = Output(folder + "/plan.jpg", 3), e = Output(folder + "/plan.eps", 5);
    if (j < 0 || e < 0) {
      std::fprintf(stderr, "bench_pictureout: the command wrote no %s\n", j < 0 ? "JPEG" : "EPS");
      _exit(1);
    }
    jpeg = std::min(jpeg, j), eps = std::min(eps, e);
    std::vector<unsigned char> rows;
    double t0 = Now();
    if (!Paint(&rows)) _exit(1);
    jpegBytes = EncodeJpeg(rows);
    paintJpeg = std::min(paintJpeg, Now() - t0);
    t0 = Now();
    if (!Paint(&rows)) _exit(1);
    hexBytes = WriteHex(rows, folder + "/bare.hex");
    paintHex = std::min(paintHex, Now() - t0);
  }
  std::printf(
      "%d prims at %d x %d: JPEG %.0f ms, paint and in-memory libjpeg (q95, %zu bytes) %.0f ms, ratio %.2f "
      "(target <= 1.5: %s)\n",
      kPrims, kWidth, kHeight, jpeg * 1e3, jpegBytes, paintJpeg * 1e3, jpeg / paintJpeg,
      Verdict(jpeg <= 1.5 * paintJpeg));
  std::printf(
      "%d prims at %d x %d: EPS %.0f ms, paint and bare hex pass (%zu bytes) %.0f ms, ratio %.2f "
      "(target <= 1.5: %s)\n",
      kPrims, kWidth, kHeight, eps * 1e3, hexBytes, paintHex * 1e3, eps / paintHex, Verdict(eps <= 1.5 * paintHex));
  benchutil::RemoveFolder(folder);
  benchutil::RemoveFolder(v.dir);
  _exit(0);
}
