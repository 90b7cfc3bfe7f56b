#include "core/classlib/imagefuzz.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/classlib/bmpfile.h"
#include "core/classlib/jpegfile.h"
#include "core/classlib/metafile.h"
#include "core/classlib/targafile.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/paths.h"

namespace {

// A private folder of the process for the input and output files.
const std::string& Folder() {
  // Removed again at exit (each input's files are removed after it), so
  // that runs leave no folders behind in /tmp.
  static char made[32];
  static const std::string folder = [] {
    char tmpl[] = "/tmp/tekuma-imagefuzz-XXXXXX";
    if (!mkdtemp(tmpl)) return std::string("/tmp");
    std::snprintf(made, sizeof made, "%s", tmpl);
    std::atexit([] { ::rmdir(made); });
    return std::string(tmpl);
  }();
  return folder;
}

// The bytes as a file of the folder; its Windows name.
std::string Put(const char* name, const uint8_t* data, size_t size) {
  std::string path = Folder() + "/" + name;
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  return winpath::ToWindows(path);
}

void Drop(const char* name) { std::remove((Folder() + "/" + name).c_str()); }

}  // namespace

namespace bmp_fuzz {
int FuzzOne(const uint8_t* data, size_t size) {
  C_BMPFILE b;
  if (b.ReadBmpFile(Put("in.bmp", data, size).c_str()) == 1) {
    // What was read is painted, so that every row the header promises is touched.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateCompatibleBitmap(dc, 8, 8);
    HGDIOBJ old = SelectObject(dc, bm);
    b.StretchDIBits(dc, 0, 0, 8, 8);
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
  }
  Drop("in.bmp");
  return 0;
}
}  // namespace bmp_fuzz

namespace jpeg_fuzz {
int FuzzOne(const uint8_t* data, size_t size) {
  C_JPEGFILE j;
  std::string in = Put("in.jpg", data, size);
  j.ReadHeader(in.c_str());
  // The output goes to the null device: written in place, nothing flushed to a disk.
  j.Jpeg2Bmp(in.c_str(), winpath::ToWindows("/dev/null").c_str());
  Drop("in.jpg");
  return 0;
}
}  // namespace jpeg_fuzz

namespace targa_fuzz {
int FuzzOne(const uint8_t* data, size_t size) {
  C_TARGAFILE t;
  std::string in = Put("in.tga", data, size);
  t.Targa2Jpeg(in.c_str(), winpath::ToWindows("/dev/null").c_str());
  Drop("in.tga");
  return 0;
}
}  // namespace targa_fuzz

namespace placeable_fuzz {
int FuzzOne(const uint8_t* data, size_t size) {
  C_METAFILE m;
  if (m.Read(Put("in.wmf", data, size).c_str()) == 1 && m.m_metafile) {
    int box[4], units = 0;
    m.Bounds(box, &units);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateCompatibleBitmap(dc, 32, 32);
    HGDIOBJ old = SelectObject(dc, bm);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetViewportExtEx(dc, 32, 32, nullptr);
    m.Play(dc);
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
  }
  Drop("in.wmf");
  return 0;
}
}  // namespace placeable_fuzz
