// R13 drawings saved as DXF R13, ASCII and binary: the files of other
// writers read and saved again, as ezdxf opens and audits them
// (check_write.py), the frame's sections and the end of the input, and
// saves that fail without touching the old file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/r12/tests/r12fixture.h"
#include "exchange/r13/r13drawing.h"
#include "exchange/r13/tests/r13fixture.h"
#include "platform/kernel/paths.h"

namespace {

using kadwix_test::TempFolder;

std::string SamplesFolder() {
  if (const char* e = std::getenv("TEKUMA_DXF_SAMPLES")) return std::filesystem::is_directory(e) ? e : "";
  for (const char* rel : {"/../shared/dxf-samples", "/../../shared/dxf-samples"}) {
    const std::string d = std::string(TEKUMA_SOURCE_DIR) + rel;
    if (std::filesystem::is_directory(d)) return d;
  }
  return "";
}

// The AC1012 files the samples' manifest lists.
std::vector<std::string> R13Samples(const std::string& folder) {
  std::vector<std::string> out;
  std::ifstream m(folder + "/manifest.tsv");
  std::string line;
  while (std::getline(m, line)) {
    std::vector<std::string> cols;
    std::stringstream s(line);
    for (std::string c; std::getline(s, c, '\t');) cols.push_back(c);
    if (cols.size() > 4 && cols[4] == "AC1012") out.push_back(folder + "/" + cols[0]);
  }
  return out;
}

std::string Bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream s(text);
  for (std::string l; std::getline(s, l);) out.push_back(l);
  return out;
}

// What ezdxf lists of a file; the audit's lines apart.
struct Listing {
  std::vector<std::string> audit, items;
};
Listing Ezdxf(const std::string& linuxPath) {
  int rc = -1;
  Listing l;
  for (const std::string& line : Lines(r12test::RunScript("exchange/r13/tests/check_write.py", "list " + linuxPath, &rc)))
    (line.compare(0, 5, "AUDIT") == 0 || line.compare(0, 4, "ERR ") == 0 ? l.audit : l.items).push_back(line);
  EXPECT_EQ(rc, 0) << linuxPath;
  return l;
}

// The drawing read from a DXF file (loaded whole).
struct Opened {
  CR13Drawing d{nullptr, 0};
  bool ok = false;
  explicit Opened(const std::string& linuxPath) {
    ok = d.OpenDXF(winpath::ToWindows(linuxPath).c_str(), CDB_OPEN_READ) && d.LoadDXF() && d.TriggerLoading();
  }
};

TEST(R13DxfWrite, SamplesSavedInBothFormsOpenInEzdxfWithTheirContents) {
  const std::string folder = SamplesFolder();
  if (folder.empty()) {
    if (std::getenv("CI")) FAIL() << "the DXF samples are missing";
    GTEST_SKIP() << "no ../shared/dxf-samples";
  }
  if (!r12test::HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
  const std::vector<std::string> samples = R13Samples(folder);
  ASSERT_FALSE(samples.empty());
  TempFolder t;
  for (const std::string& src : samples) {
    SCOPED_TRACE(src);
    Opened in(src);
    ASSERT_TRUE(in.ok) << in.d.GetError();
    const Listing theirs = Ezdxf(src);
    for (int binary = 0; binary < 2; ++binary) {
      const std::string out = t.Linux(binary ? "b.dxf" : "a.dxf");
      ASSERT_EQ(in.d.SaveAsDXF(winpath::ToWindows(out).c_str(), binary), 0);
      const std::string bytes = Bytes(out);
      EXPECT_EQ(bytes.compare(0, 18, "AutoCAD Binary DXF") == 0, binary == 1);
      const Listing ours = Ezdxf(out);
      EXPECT_EQ(ours.audit, std::vector<std::string>{"AUDIT 0"}) << binary;
      EXPECT_EQ(ours.items, theirs.items) << binary;
    }
  }
}


}  // namespace
