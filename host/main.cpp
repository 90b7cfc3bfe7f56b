// The host program: loads the core library and, until the application shell
// exists, runs a short tour of what works.
//
//   tekuma --tour SAMPLES OUT   runs the tour on the sample folder, writing into OUT
//   tekuma                      says what is there
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "core/classlib/containers.h"
#include "core/classlib/file.h"
#include "core/classlib/jpegfile.h"
#include "core/classlib/targafile.h"
#include "platform/base/bytes.h"
#include "platform/base/crtfmt.h"
#include "platform/kernel/paths.h"

int Vantic_DllMain();
extern C_FILE File;

namespace {

// The system names files as Windows texts.
std::string Win(const std::string& linuxPath) {
  char buf[4096];
  if (!realpath(linuxPath.c_str(), buf)) return winpath::ToWindows(linuxPath);
  return winpath::ToWindows(buf);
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
  if (!File.Close() || !saved) {
    std::printf("  record file: could not write %s\n", path.c_str());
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
  std::string bmp = Win(samples + "/plan.bmp");
  std::string o = Win(out);
  C_JPEGFILE jpeg;
  C_TARGAFILE targa;
  bool ok = jpeg.Bmp2Jpeg(bmp.c_str(), (o + "\\plan.jpg").c_str()) == 1 &&
            targa.Jpeg2Targa((o + "\\plan.jpg").c_str(), (o + "\\plan.tga").c_str()) == 1 &&
            targa.Targa2Jpeg((o + "\\plan.tga").c_str(), (o + "\\plan2.jpg").c_str()) == 0 &&
            jpeg.Jpeg2Bmp((o + "\\plan2.jpg").c_str(), (o + "\\plan2.bmp").c_str()) == 1;
  if (!ok) {
    std::printf("  pictures: a conversion failed\n");
    return false;
  }
  std::printf("  pictures: plan.bmp (%ld bytes) -> plan.jpg (%ld) -> plan.tga (%ld) -> plan2.jpg (%ld) -> "
              "plan2.bmp (%ld), %dx%d pixels\n",
              FileSize(samples + "/plan.bmp"), FileSize(out + "/plan.jpg"), FileSize(out + "/plan.tga"),
              FileSize(out + "/plan2.jpg"), FileSize(out + "/plan2.bmp"), targa.Width(), targa.Height());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (Vantic_DllMain() != 1) {
    std::fprintf(stderr, "tekuma: the core library did not answer\n");
    return 1;
  }
  std::printf("Tekuma: core library loaded.\n");
  int rc = 0;
  if (argc == 4 && std::strcmp(argv[1], "--tour") == 0) {
    std::string samples = argv[2], out = argv[3];
    mkdir(out.c_str(), 0755);
    std::printf("Tour of what works (output in %s):\n", out.c_str());
    if (!TourRecordFile(out)) rc = 1;
    if (!TourPictures(samples, out)) rc = 1;
    std::printf("  numbers as the original run-time wrote them: %s\n",
                crt_format("%e %.2f", 123456789.0, 0.125).c_str());
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: tekuma [--tour SAMPLES OUT]\n");
    return 2;
  }
  std::printf("The drafting window is not there yet.\n");
  return rc;
}
