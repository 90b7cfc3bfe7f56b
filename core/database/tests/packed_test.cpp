// Packed projects: KMD2 and KMC written and read back, their members and the
// rewritten path file, the registry of temporary copies, the project
// information reader, and damaged or hostile packed files refused before
// anything is written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/database/packed.h"
#include "core/database/projectinfo.h"
#include "core/database/tests/filetestutil.h"
#include "core/database/tests/fixture.h"
#include "platform/kernel/files.h"
#include "platform/ole/storage.h"
#include "platform/user/msgbox.h"
#include "platform/user/script.h"
#include "tools/fuzz/fuzz.h"

namespace fs = std::filesystem;

namespace {

using filetest::ReadFile;
using filetest::WriteFile;

std::string Host(const std::string& win) {
  std::string h = win.substr(2);
  for (char& c : h)
    if (c == '\\') c = '/';
  return h;
}
std::string Win(const std::string& host) {
  std::string w = "C:" + host;
  for (char& c : w)
    if (c == '/') c = '\\';
  return w;
}

std::vector<uint8_t> Bytes(size_t n, int seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 13 + seed);
  return v;
}

std::string Text(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// The "~KM" folders of the per-user temporary folder.
// The packed copies' folders lie in the temporary folder; this program's
// are looked for in a folder of its own, since other test programs running
// beside it make and remove theirs in the user's. Removed at the end.
struct OwnTemp {
  std::string folder;
  OwnTemp() {
    std::string t = fs::temp_directory_path().string() + "/tekuma-packed-test-XXXXXX";
    if (mkdtemp(t.data())) {
      folder = t;
      setenv("TMPDIR", folder.c_str(), 1);
    }
  }
  ~OwnTemp() {
    std::error_code ec;
    if (!folder.empty()) fs::remove_all(folder, ec);
  }
} g_ownTemp;

std::set<std::string> TempFolders() {
  char tmp[MAX_PATH];
  GetTempPathA(sizeof tmp, tmp);
  std::set<std::string> out;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(Host(tmp), ec))
    if (e.is_directory() && e.path().filename().string().rfind("~KM", 0) == 0) out.insert(e.path());
  return out;
}
// The packed copies' folders there now and not in `before`.
std::vector<std::string> FoldersAddedSince(const std::set<std::string>& before) {
  std::vector<std::string> added;
  for (const std::string& f : TempFolders())
    if (!before.count(f)) added.push_back(f);
  return added;
}

// A KMD2 put together by hand: entries of (name, size), then data.
std::vector<uint8_t> Kmd2(const char* word, const std::vector<std::pair<std::string, uint32_t>>& entries,
                          const std::vector<uint8_t>& data, int countDelta = 0) {
  filetest::Bytes b;
  std::vector<uint8_t> w(16, 0);
  std::memcpy(w.data(), word, std::strlen(word));
  for (uint8_t c : w) b.U8(c);
  b.U32(static_cast<uint32_t>(static_cast<int>(entries.size()) + countDelta));
  for (auto& e : entries) {
    std::vector<uint8_t> n(32, 0);
    std::memcpy(n.data(), e.first.data(), std::min<size_t>(e.first.size(), 32));
    for (uint8_t c : n) b.U8(c);
    b.U32(e.second);
  }
  for (uint8_t c : data) b.U8(c);
  return b.b;
}

std::vector<uint8_t> KmcContents(const std::vector<std::pair<std::string, uint32_t>>& entries,
                                 const std::vector<uint8_t>& data, const char* word = kKmcHeader) {
  filetest::Bytes b;
  std::vector<uint8_t> w(16, 0);
  std::memcpy(w.data(), word, std::strlen(word));
  for (uint8_t c : w) b.U8(c);
  b.U32(static_cast<uint32_t>(entries.size()));
  for (auto& e : entries) {
    std::vector<uint8_t> n(128, 0);
    std::memcpy(n.data(), e.first.data(), e.first.size());
    for (uint8_t c : n) b.U8(c);
    b.U32(e.second);
  }
  for (uint8_t c : data) b.U8(c);
  return b.b;
}

// A compound file whose stream "Contents" holds the bytes (or none).
void WriteCompound(const std::string& win, const std::vector<uint8_t>* contents, const char* streamName = "Contents") {
  auto root = ole::CreateStorageFile(win.c_str());
  ASSERT_TRUE(root);
  auto s = root->CreateStream(streamName);
  if (contents) s->Write(contents->data(), contents->size());
  s->Close();
  s.reset();
  ASSERT_TRUE(root->Commit());
}

std::string RunPython(const std::string& script, const std::string& arg) {
  std::string cmd = "/usr/bin/python3 -c \"" + script + "\" '" + arg + "' 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  char buf[4096];
  size_t n;
  while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  if (p) pclose(p);
  return out;
}

// Runs `work` while writes past 64 KiB fail in this process, as on a full
// disk (the signal of the file-size limit ignored, so that the write fails).
template <class F>
int WithFullDisk(F work) {
  struct sigaction ign {
  }, old{};
  ign.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ign, &old);
  rlimit was{};
  getrlimit(RLIMIT_FSIZE, &was);
  rlimit small = was;
  small.rlim_cur = 65536;
  setrlimit(RLIMIT_FSIZE, &small);
  int result = work();
  setrlimit(RLIMIT_FSIZE, &was);
  sigaction(SIGXFSZ, &old, nullptr);
  return result;
}

class Packed : public fixture::Project {
 protected:
  void SetUp() override {
    fixture::Project::SetUp();
    char tmpl[] = "/tmp/tekuma-packed-XXXXXX";
    root_ = mkdtemp(tmpl);
    fs::create_directory(root_ + "/pics");
  }
  void TearDown() override {
    PKD_DeleteTempKMD2();
    fs::remove_all(root_);
    fixture::Project::TearDown();
  }
  std::string W(const std::string& name) const { return Win(root_ + "/" + name); }
  std::string H(const std::string& name) const { return root_ + "/" + name; }

  // The fixture's project saved as plan.kmd, with a setting file and a path
  // file naming a relative picture, an absolute one and a missing one.
  void SaveWithCompanions() {
    ASSERT_EQ(f->SaveProjectFile(W("plan.kmd").c_str()), 0);
    ASSERT_EQ(f->SaveSetFile(W("plan.set").c_str()), 0);
    WriteFile(H("pics/a.bmp"), Bytes(5000, 1));
    WriteFile(H("b.bmp"), Bytes(300, 2));
    std::string pth = "1:BITMAP[pics\\a.bmp]\r\n2:BITMAP[" + W("b.bmp") + "]\r\n\r\n3:JPEG[" + W("gone.jpg") + "]\r\n";
    WriteFile(H("plan.pth"), std::vector<uint8_t>(pth.begin(), pth.end()));
  }

  std::string root_;
};

TEST_F(Packed, AProjectAloneIsAOneMemberKmd2) {
  ASSERT_EQ(f->SaveProjectFile(W("solo.kmd").c_str()), 0);
  std::vector<uint8_t> project = ReadFile(H("solo.kmd"));
  ASSERT_EQ(PKD_CompressKMD2(W("solo.kmd").c_str(), W("solo.kmd2").c_str()), 0);
  std::vector<uint8_t> b = ReadFile(H("solo.kmd2"));
  ASSERT_EQ(b.size(), 20 + 36 + project.size());
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b.data())), "TKMD2 HEADER");
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 12, b.begin() + 16), std::vector<uint8_t>(4, 0));
  EXPECT_EQ(filetest::U32(b, 16), 1u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[20])), "solo.kmd");
  EXPECT_EQ(filetest::U32(b, 52), project.size());
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 56, b.end()), project);
  EXPECT_TRUE(PKD_MissingMembers().empty());
}

TEST_F(Packed, CompanionsAndExternalFilesPackAndUnpackIntoAPrivateFolder) {
  SaveWithCompanions();
  std::string packed = W("plan.kmd2");
  ASSERT_EQ(PKD_CompressKMD2(W("plan.kmd").c_str(), packed.c_str()), 0);
  // The missing picture is listed empty, and reported.
  ASSERT_EQ(PKD_MissingMembers().size(), 1u);
  EXPECT_EQ(PKD_MissingMembers()[0], W("gone.jpg"));
  std::vector<uint8_t> b = ReadFile(H("plan.kmd2"));
  ASSERT_EQ(filetest::U32(b, 16), 6u);
  const char* names[] = {"plan.kmd", "plan.set", "plan.pth", "a.bmp", "b.bmp", "gone.jpg"};
  for (int i = 0; i < 6; ++i) EXPECT_STREQ(reinterpret_cast<char*>(&b[20 + 36 * i]), names[i]);
  EXPECT_EQ(filetest::U32(b, 20 + 36 * 5 + 32), 0u);

  int copies = PKD_GetTempKMD2Count();
  char project[256];
  ASSERT_EQ(PKD_ExpandKMD2(packed.c_str(), project, 1), 0);
  ASSERT_EQ(PKD_GetTempKMD2Count(), copies + 1);
  char folder[256], key[256];
  ASSERT_EQ(PKD_GetTempKMD2(copies, folder, key), 0);
  EXPECT_EQ(std::string(key), packed);
  EXPECT_EQ(std::string(project), std::string(folder) + "\\plan.kmd");
  struct stat st;
  ASSERT_EQ(stat(Host(folder).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(ReadFile(Host(folder) + "/plan.kmd"), ReadFile(H("plan.kmd")));
  EXPECT_EQ(ReadFile(Host(folder) + "/a.bmp"), Bytes(5000, 1));
  EXPECT_EQ(ReadFile(Host(folder) + "/b.bmp"), Bytes(300, 2));
  EXPECT_TRUE(ReadFile(Host(folder) + "/gone.jpg").empty());  // KMD2 writes empty members
  // Every named file now lies in the folder itself.
  EXPECT_EQ(Text(ReadFile(Host(folder) + "/plan.pth")), "1:BITMAP[" + std::string(folder) + "\\a.bmp]\r\n2:BITMAP[" +
                                                            folder + "\\b.bmp]\r\n3:JPEG[" + folder +
                                                            "\\gone.jpg]\r\n");
  // The registry finds it by the packed name in any case.
  std::string upper = packed;
  for (char& c : upper) c = static_cast<char>(toupper(c));
  char again[256];
  ASSERT_EQ(PKD_GetTempKMD(upper.c_str(), again), 0);
  EXPECT_STREQ(again, project);
  ASSERT_EQ(PKD_DeleteTempKMD2(packed.c_str()), 0);
  EXPECT_NE(stat(Host(folder).c_str(), &st), 0);
  EXPECT_EQ(PKD_GetTempKMD(packed.c_str(), again), -1);
  EXPECT_STREQ(again, "");
  EXPECT_EQ(PKD_GetTempKMD2Count(), copies);
}

TEST_F(Packed, ThePathFileRewriteKeepsLinesByTheirShape) {
  ASSERT_EQ(f->SaveProjectFile(W("r.kmd").c_str()), 0);
  // A bracketed path without a folder, one ending in a folder, a line with
  // no bracket, and a Shift-JIS name whose trail byte is a backslash.
  std::string pth =
      "1:TEXT[plain.txt]\r\n2:TEXT[C:\\dir\\]\n"
      "junk line\r\n3:TEXT[C:\\d\\\x95\x5C.txt]\r\n";
  WriteFile(H("r.pth"), std::vector<uint8_t>(pth.begin(), pth.end()));
  ASSERT_EQ(PKD_CompressKMD2(W("r.kmd").c_str(), W("r.kmd2").c_str()), 0);
  char project[256];
  ASSERT_EQ(PKD_ExpandKMD2(W("r.kmd2").c_str(), project, 1), 0);
  std::string folder = std::string(project).substr(0, std::strlen(project) - 6);
  EXPECT_EQ(Text(ReadFile(Host(folder) + "/r.pth")),
            "1:TEXT[]\r\n2:TEXT[]\r\n3:TEXT[" + folder + "\\\x95\x5C.txt]\r\n");
}

TEST_F(Packed, OpeningOneFileTwiceKeepsTwoCopiesUnderOneKey) {
  SaveWithCompanions();
  std::string packed = W("plan.kmd2");
  ASSERT_EQ(PKD_CompressKMD2(W("plan.kmd").c_str(), packed.c_str()), 0);
  char p1[256], p2[256], found[256];
  ASSERT_EQ(PKD_ExpandKMD2(packed.c_str(), p1, 1), 0);
  ASSERT_EQ(PKD_ExpandKMD2(packed.c_str(), p2, 1), 0);
  EXPECT_STRNE(p1, p2);
  ASSERT_EQ(PKD_GetTempKMD(packed.c_str(), found), 0);
  EXPECT_STREQ(found, p1);
  int count = PKD_GetTempKMD2Count();
  PKD_DeleteTempKMD2(packed.c_str());
  // The member files of both go; the first copy's folder and record.
  EXPECT_FALSE(fs::exists(Host(p1)));
  EXPECT_FALSE(fs::exists(Host(p2)));
  EXPECT_FALSE(fs::exists(fs::path(Host(p1)).parent_path()));
  EXPECT_EQ(PKD_GetTempKMD2Count(), count - 1);
  ASSERT_EQ(PKD_GetTempKMD(packed.c_str(), found), 0);
  EXPECT_STREQ(found, p2);
}

// A damaged or hostile KMD2 gives -1, makes no folder, writes no file and
// registers nothing.
TEST_F(Packed, DamagedOrHostileKmd2IsRefusedBeforeAnythingIsWritten) {
  std::vector<uint8_t> data = Bytes(40, 4);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* file;
  } cases[] = {
      {"parent_folder", Kmd2("TKMD2 HEADER", {{"p.kmd", 10}, {"..\\evil.txt", 10}}, data), "a.kmd2"},
      {"slash_parent", Kmd2("TKMD2 HEADER", {{"p.kmd", 10}, {"../evil.txt", 10}}, data), "a.kmd2"},
      {"drive", Kmd2("TKMD2 HEADER", {{"p.kmd", 10}, {"C:\\evil.txt", 10}}, data), "a.kmd2"},
      {"rooted", Kmd2("TKMD2 HEADER", {{"\\tmp\\evil.kmd", 10}}, data), "a.kmd2"},
      {"dot_dot", Kmd2("TKMD2 HEADER", {{"..", 10}}, data), "a.kmd2"},
      {"lead_byte_last", Kmd2("TKMD2 HEADER", {{"p\x95", 10}}, data), "a.kmd2"},
      // Names the file system cannot spell as the directory does.
      {"no_shift_jis_byte", Kmd2("TKMD2 HEADER", {{"p.kmd", 10}, {"q\xFF.txt", 10}}, data), "a.kmd2"},
      {"bar", Kmd2("TKMD2 HEADER", {{"p.kmd", 10}, {"q|r.txt", 10}}, data), "a.kmd2"},
      {"wildcard", Kmd2("TKMD2 HEADER", {{"p.kmd", 10}, {"q*.txt", 10}}, data), "a.kmd2"},
      {"trailing_dot", Kmd2("TKMD2 HEADER", {{"p.kmd.", 10}}, data), "a.kmd2"},
      {"trailing_space", Kmd2("TKMD2 HEADER", {{"p.kmd", 10}, {"q.txt ", 10}}, data), "a.kmd2"},
      {"no_end_of_name", Kmd2("TKMD2 HEADER", {{std::string(32, 'n'), 10}}, data), "a.kmd2"},
      {"size_past_end", Kmd2("TKMD2 HEADER", {{"p.kmd", 10}, {"q.set", 31}}, data), "a.kmd2"},
      {"huge_size", Kmd2("TKMD2 HEADER", {{"p.kmd", 0xFFFFFFF0u}, {"q.set", 0x20u}}, data), "a.kmd2"},
      {"count_past_end", Kmd2("TKMD2 HEADER", {{"p.kmd", 10}}, data, 1000), "a.kmd2"},
      {"huge_count", Kmd2("TKMD2 HEADER", {{"p.kmd", 10}}, data, -2), "a.kmd2"},
      {"no_project_name", Kmd2("TKMD2 HEADER", {{"", 10}, {"q.set", 10}}, data), "a.kmd2"},
      {"header_word", Kmd2("TKMC HEADER", {{"p.kmd", 10}}, data), "a.kmd2"},
      {"too_short", std::vector<uint8_t>(10, 0), "a.kmd2"},
      {"empty", {}, "a.kmd2"},
      {"kmd_extension", Kmd2("TKMD2 HEADER", {{"p.kmd", 10}}, data), "a.kmd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(H(c.file), c.bytes);
    const std::set<std::string> before = TempFolders();
    int copies = PKD_GetTempKMD2Count();
    char project[256] = "x";
    EXPECT_EQ(PKD_ExpandKMD2(W(c.file).c_str(), project, 1), -1);
    EXPECT_STREQ(project, "");
    EXPECT_FALSE(PKD_Problem().empty());
    EXPECT_EQ(FoldersAddedSince(before), std::vector<std::string>{});
    EXPECT_EQ(PKD_GetTempKMD2Count(), copies);
    EXPECT_FALSE(fs::exists("/tmp/evil.kmd"));
  }
  // A name whose trail byte is a backslash is a plain name.
  WriteFile(H("ok.kmd2"), Kmd2("TKMD2 HEADER", {{"p.kmd", 10}, {"\x95\x5C.txt", 10}}, Bytes(20, 4)));
  char project[256];
  ASSERT_EQ(PKD_ExpandKMD2(W("ok.kmd2").c_str(), project, 1), 0);
  std::string folder = Host(project).substr(0, Host(project).size() - 6);
  std::vector<uint8_t> four = Bytes(20, 4), five = Bytes(20, 5);
  EXPECT_EQ(ReadFile(folder + "/\xE8\xA1\xA8.txt"), std::vector<uint8_t>(four.begin() + 10, four.end()));
  // A nameless entry is skipped with its bytes; all = 0 writes the first.
  WriteFile(H("skip.kmd2"), Kmd2("TKMD2 HEADER", {{"p.kmd", 10}, {"", 5}, {"t.txt", 5}}, Bytes(20, 5)));
  ASSERT_EQ(PKD_ExpandKMD2(W("skip.kmd2").c_str(), project, 1), 0);
  folder = Host(project).substr(0, Host(project).size() - 6);
  EXPECT_EQ(ReadFile(folder + "/t.txt"), std::vector<uint8_t>(five.begin() + 15, five.end()));
  ASSERT_EQ(PKD_ExpandKMD2(W("skip.kmd2").c_str(), project, 0), 0);
  folder = Host(project).substr(0, Host(project).size() - 6);
  EXPECT_TRUE(fs::exists(folder + "/p.kmd"));
  EXPECT_FALSE(fs::exists(folder + "/t.txt"));
}

TEST_F(Packed, AFailedPackLeavesTheOldPackedFileWhole) {
  ASSERT_EQ(f->SaveProjectFile(W("big.kmd").c_str()), 0);
  WriteFile(H("big.set"), Bytes(200000, 6));  // more than the file limit below
  WriteFile(H("big.kmd2"), Bytes(77, 7));
  int result = WithFullDisk([&] { return PKD_CompressKMD2(W("big.kmd").c_str(), W("big.kmd2").c_str()); });
  EXPECT_EQ(result, -1);
  EXPECT_EQ(ReadFile(H("big.kmd2")), Bytes(77, 7));
  // The reason names what failed: writing the packed file, not the member.
  EXPECT_EQ(PKD_Problem(),
            std::string("the packed file cannot be written (") + std::strerror(EFBIG) + "): " + W("big.kmd2"));
  for (auto& e : fs::directory_iterator(root_))
    EXPECT_EQ(e.path().filename().string().find("big.kmd2."), std::string::npos) << e.path();
  // A member name that a directory entry cannot hold fails before writing.
  std::string longName = std::string(40, 'L') + ".kmd";
  ASSERT_EQ(f->SaveProjectFile(W(longName).c_str()), 0);
  EXPECT_EQ(PKD_CompressKMD2(W(longName).c_str(), W("big.kmd2").c_str()), -1);
  EXPECT_EQ(ReadFile(H("big.kmd2")), Bytes(77, 7));
  // A packed file that cannot be created is told to the user.
  script::Reset();
  EXPECT_EQ(PKD_CompressKMD2(W("big.kmd").c_str(), W("no\\such\\x.kmd2").c_str()), -1);
  ASSERT_FALSE(script::History().empty());
  EXPECT_EQ(script::History().back().caption, "TkmdCon");
  EXPECT_EQ(script::History().back().text, "ﾌｧｲﾙが保存できません");
  EXPECT_EQ(script::History().back().type & MB_ICONMASK, MB_ICONSTOP);
}

// Stand-ins for the kernel's copies: one that copies nothing, one that is
// refused, and one that copies a little at a time and then is refused, as a
// copy across two file systems is.
long CopiesNothing(int, int64_t*, int, size_t) { return 0; }
long Refused(int, int64_t*, int, size_t) {
  errno = EXDEV;
  return -1;
}
long ShortThenRefused(int in, int64_t* at, int out, size_t n) {
  static int calls = 0;
  if (++calls % 4 == 0) return Refused(in, at, out, n);
  std::vector<uint8_t> b(std::min<size_t>(n, 700));
  ssize_t r = pread(in, b.data(), b.size(), *at);
  if (r > 0) *at += r;
  return r > 0 ? static_cast<long>(write(out, b.data(), static_cast<size_t>(r))) : r;
}
// Stand-ins for the pack's reads: one that reads a little at a time and is
// now and then interrupted, and one that cuts the 5000-byte member short
// once it is being read.
long ShortReads(int fd, void* out, size_t n, int64_t at) {
  static int calls = 0;
  if (++calls % 5 == 0) {
    errno = EINTR;
    return -1;
  }
  return pread(fd, out, std::min<size_t>(n, 700), at);
}
std::string g_shrink;  // the member the next stand-in cuts short
long ShrinksTheSource(int fd, void* out, size_t n, int64_t at) {
  struct stat st;
  if (fstat(fd, &st) == 0 && st.st_size == 5000) {
    EXPECT_EQ(truncate(g_shrink.c_str(), 100), 0);
  }
  return ShortReads(fd, out, n, at);
}

// Where the kernel copies short, nothing or not at all, unpacking takes the
// next way, and where reads come short a pack goes on: both give the same
// bytes. A member that really ended early still fails the pack.
TEST_F(Packed, ACopyTheKernelCannotFinishIsFinishedAnotherWay) {
  SaveWithCompanions();
  ASSERT_EQ(PKD_CompressKMD2(W("plan.kmd").c_str(), W("want.kmd2").c_str()), 0);
  const std::vector<uint8_t> want = ReadFile(H("want.kmd2"));
  struct Case {
    const char* name;
    pkd_testing::KernelCopy range, send;
  } cases[] = {
      {"the range copy gives nothing", CopiesNothing, nullptr},
      {"the range copy copies short, then is refused", ShortThenRefused, Refused},
      {"neither kernel copy does anything", Refused, CopiesNothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pkd_testing::SetKernelCopies(c.range, c.send);
    char project[256];
    ASSERT_EQ(PKD_ExpandKMD2(W("want.kmd2").c_str(), project, 1), 0) << PKD_Problem();
    std::string folder = Host(project).substr(0, Host(project).size() - 9);
    EXPECT_EQ(ReadFile(folder + "/plan.kmd"), ReadFile(H("plan.kmd")));
    EXPECT_EQ(ReadFile(folder + "/a.bmp"), Bytes(5000, 1));
    EXPECT_EQ(ReadFile(folder + "/b.bmp"), Bytes(300, 2));
    PKD_DeleteTempKMD2(W("want.kmd2").c_str());
  }
  pkd_testing::SetKernelCopies(nullptr, nullptr);
  pkd_testing::SetPackRead(ShortReads);
  EXPECT_EQ(PKD_CompressKMD2(W("plan.kmd").c_str(), W("got.kmd2").c_str()), 0) << PKD_Problem();
  EXPECT_EQ(ReadFile(H("got.kmd2")), want);
  g_shrink = H("pics/a.bmp");
  pkd_testing::SetPackRead(ShrinksTheSource);
  EXPECT_EQ(PKD_CompressKMD2(W("plan.kmd").c_str(), W("want.kmd2").c_str()), -1);
  pkd_testing::SetPackRead(nullptr);
  EXPECT_EQ(PKD_Problem(), "the member cannot be read (the file ended early): " + W("pics/a.bmp"));
  EXPECT_EQ(ReadFile(H("want.kmd2")), want);
}

// Members larger than the pack's copy blocks, at offsets that meet none of
// their ends, land byte for byte where the directory says (their bytes
// never repeat, so a block read from or written to the wrong place shows).
TEST_F(Packed, LargeMembersAtOddOffsetsPackByteForByte) {
  ASSERT_EQ(f->SaveProjectFile(W("big.kmd").c_str()), 0);
  const size_t sizes[] = {1, 4095, (size_t(2) << 20) - 1, (size_t(2) << 20) + 1, (size_t(9) << 20) + 3};
  std::string pth;
  std::vector<std::pair<std::string, uint32_t>> entries = {{"big.kmd", 0}};
  std::vector<uint8_t> data = ReadFile(H("big.kmd"));
  entries[0].second = static_cast<uint32_t>(data.size());
  uint32_t x = 12345;
  for (size_t i = 0; i < std::size(sizes); ++i) {
    std::vector<uint8_t> m(sizes[i]);
    for (uint8_t& c : m) c = static_cast<uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
    std::string name = "m" + std::to_string(i) + ".bmp";
    WriteFile(H(name), m);
    pth += std::to_string(i + 1) + ":BITMAP[" + name + "]\r\n";
    entries.emplace_back(name, static_cast<uint32_t>(m.size()));
    data.insert(data.end(), m.begin(), m.end());
  }
  WriteFile(H("big.pth"), std::vector<uint8_t>(pth.begin(), pth.end()));
  entries.insert(entries.begin() + 1, {"big.pth", static_cast<uint32_t>(pth.size())});
  data.insert(data.begin() + entries[0].second, pth.begin(), pth.end());
  ASSERT_EQ(PKD_CompressKMD2(W("big.kmd").c_str(), W("big.kmd2").c_str()), 0) << PKD_Problem();
  EXPECT_TRUE(ReadFile(H("big.kmd2")) == Kmd2("TKMD2 HEADER", entries, data));
}

TEST_F(Packed, AnUnpackingThatFailsLeavesNoFolderAndNoCopy) {
  std::vector<uint8_t> data = Bytes(40, 4);
  std::vector<uint8_t> bar = KmcContents({{"p.kmd", 10}, {"q|r.txt", 10}}, data);
  std::vector<uint8_t> ff = KmcContents({{"p\xFF.kmd", 10}}, data);
  std::vector<uint8_t> emptyFirst = KmcContents({{"p.kmd", 0}, {"q.txt", 10}}, data);
  std::vector<uint8_t> emptyFirstBar = KmcContents({{"p|q.kmd", 0}, {"q.txt", 10}}, data);
  WriteCompound(W("bar.kmc"), &bar);
  WriteCompound(W("ff.kmc"), &ff);
  WriteCompound(W("empty.kmc"), &emptyFirst);
  WriteCompound(W("emptybar.kmc"), &emptyFirstBar);
  WriteFile(H("bar.kmd2"), Kmd2("TKMD2 HEADER", {{"p.kmd", 10}, {"q|r.txt", 10}}, data));
  WriteFile(H("ff.kmd2"), Kmd2("TKMD2 HEADER", {{"p\xFF.kmd", 10}}, data));
  auto kmd2 = [&](const char* name, int all) {
    char p[256];
    return PKD_ExpandKMD2(W(name).c_str(), p, all);
  };
  auto kmc = [&](const char* name, int all) {
    char p[256];
    return PKD_ExpandKMC(W(name).c_str(), p, all);
  };
  struct Case {
    const char* name;
    std::function<int()> open;
  } cases[] = {
      {"kmd2 with a bar", [&] { return kmd2("bar.kmd2", 1); }},
      {"kmd2 project of a byte no text has", [&] { return kmd2("ff.kmd2", 0); }},
      {"kmd2 information", [&] { return PKD_InfoLoad2(W("bar.kmd2").c_str()); }},
      {"kmd2 information of the project", [&] { return PKD_InfoLoad2(W("ff.kmd2").c_str()); }},
      {"kmc with a bar", [&] { return kmc("bar.kmc", 1); }},
      {"kmc project of a byte no text has", [&] { return kmc("ff.kmc", 1); }},
      {"kmc information", [&] { return PKD_InfoLoadC(W("bar.kmc").c_str()); }},
      {"kmc project without bytes", [&] { return kmc("empty.kmc", 1); }},
      {"kmc project without bytes and with a bar", [&] { return PKD_InfoLoadC(W("emptybar.kmc").c_str()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::set<std::string> before = TempFolders();
    int copies = PKD_GetTempKMD2Count();
    EXPECT_EQ(c.open(), -1);
    EXPECT_FALSE(PKD_Problem().empty());
    EXPECT_EQ(FoldersAddedSince(before), std::vector<std::string>{});
    EXPECT_EQ(PKD_GetTempKMD2Count(), copies);
  }

  // A member that cannot be written (the disk fills up) takes the folder
  // and what was written before it away again.
  WriteFile(H("big.kmd2"), Kmd2("TKMD2 HEADER", {{"p.kmd", 10}, {"big.bmp", 200000}}, Bytes(200010, 3)));
  const std::set<std::string> before = TempFolders();
  int copies = PKD_GetTempKMD2Count();
  char project[256];
  int result = WithFullDisk([&] { return PKD_ExpandKMD2(W("big.kmd2").c_str(), project, 1); });
  EXPECT_EQ(result, -1);
  EXPECT_NE(PKD_Problem().find("big.bmp"), std::string::npos) << PKD_Problem();
  EXPECT_EQ(FoldersAddedSince(before), std::vector<std::string>{});
  EXPECT_EQ(PKD_GetTempKMD2Count(), copies);
}

TEST_F(Packed, KmcIsACompoundFileThatAnOutsideReaderLists) {
  SaveWithCompanions();
  std::string kmc = W("plan.kmc");
  ASSERT_EQ(PKD_SaveKMC(W("plan.kmd").c_str(), kmc.c_str()), 0);
  // python3-olefile: the stream, its header, 132-byte entries and the bytes.
  std::string script =
      "import olefile,sys,struct\n"
      "o=olefile.OleFileIO(sys.argv[1])\n"
      "print(o.listdir())\n"
      "d=o.openstream('Contents').read()\n"
      "print(d[:16].rstrip(bytes(1)).decode())\n"
      "n=struct.unpack('<I',d[16:20])[0]\n"
      "pos=20+132*n\n"
      "for i in range(n):\n"
      "  e=d[20+132*i:20+132*(i+1)]\n"
      "  name=e[:128].split(bytes(1))[0].decode()\n"
      "  size=struct.unpack('<I',e[128:])[0]\n"
      "  print(name,size,d[pos:pos+size]==open(sys.argv[1].rsplit('/',1)[0]+'/'+('pics/' if name=='a.bmp' else "
      "'')+name,'rb').read() if size else '-')\n"
      "  pos+=size\n"
      "print(pos==len(d))\n";
  std::string out = RunPython(script, H("plan.kmc"));
  EXPECT_EQ(out, "[['Contents']]\nTKMC HEADER\nplan.kmd " + std::to_string(ReadFile(H("plan.kmd")).size()) +
                     " True\nplan.set " + std::to_string(ReadFile(H("plan.set")).size()) + " True\nplan.pth " +
                     std::to_string(ReadFile(H("plan.pth")).size()) +
                     " True\na.bmp 5000 True\nb.bmp 300 True\ngone.jpg 0 -\nTrue\n");

  char project[256];
  ASSERT_EQ(PKD_ExpandKMC(kmc.c_str(), project, 1), 0);
  std::string folder = Host(project).substr(0, Host(project).size() - 9);
  EXPECT_EQ(ReadFile(folder + "/plan.kmd"), ReadFile(H("plan.kmd")));
  EXPECT_EQ(ReadFile(folder + "/a.bmp"), Bytes(5000, 1));
  EXPECT_FALSE(fs::exists(folder + "/gone.jpg"));  // KMC writes no empty member
  EXPECT_NE(Text(ReadFile(folder + "/plan.pth")).find(Win(folder) + "\\b.bmp]"), std::string::npos);
  char again[256];
  ASSERT_EQ(PKD_GetTempKMD(kmc.c_str(), again), 0);
  EXPECT_STREQ(again, project);
  // A failed save leaves the old compound file whole.
  std::vector<uint8_t> before = ReadFile(H("plan.kmc"));
  EXPECT_EQ(PKD_SaveKMC(W("none.kmd").c_str(), kmc.c_str()), -1);
  EXPECT_EQ(ReadFile(H("plan.kmc")), before);
}

TEST_F(Packed, KmcSizesAreCheckedAgainstTheStream) {
  std::vector<uint8_t> data = Bytes(30, 8);
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, uint32_t>> entries;
    std::vector<const char*> present, absent;
  } cases[] = {
      {"last_member_exactly_fits", {{"p.kmd", 10}, {"q.txt", 20}}, {"p.kmd", "q.txt"}, {}},
      {"size_past_the_end", {{"p.kmd", 10}, {"r.txt", 5}, {"q.txt", 21}}, {"p.kmd", "r.txt"}, {"q.txt"}},
      {"huge_size", {{"p.kmd", 10}, {"q.txt", 0xFFFFFFFFu}}, {"p.kmd"}, {"q.txt"}},
      {"size_zero", {{"p.kmd", 10}, {"z.txt", 0}, {"q.txt", 20}}, {"p.kmd", "q.txt"}, {"z.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> contents = KmcContents(c.entries, data);
    WriteCompound(W("c.kmc"), &contents);
    char project[256];
    ASSERT_EQ(PKD_ExpandKMC(W("c.kmc").c_str(), project, 1), 0);
    std::string folder = Host(project).substr(0, Host(project).size() - 6);
    for (const char* n : c.present) EXPECT_TRUE(fs::exists(folder + "/" + n)) << n;
    for (const char* n : c.absent) EXPECT_FALSE(fs::exists(folder + "/" + n)) << n;
  }
  std::vector<uint8_t> exact = KmcContents({{"p.kmd", 10}, {"q.txt", 20}}, data);
  WriteCompound(W("c.kmc"), &exact);
  char project[256];
  ASSERT_EQ(PKD_ExpandKMC(W("c.kmc").c_str(), project, 1), 0);
  std::string folder = Host(project).substr(0, Host(project).size() - 6);
  EXPECT_EQ(ReadFile(folder + "/q.txt"), std::vector<uint8_t>(data.begin() + 10, data.end()));

  // Refused with -1 and no folder: no stream, an empty one, a hostile name,
  // a count that runs past the stream, another header, no compound file, a
  // .KMD2 name.
  std::vector<uint8_t> evil = KmcContents({{"p.kmd", 10}, {"..\\..\\evil", 20}}, data);
  std::vector<uint8_t> word = KmcContents({{"p.kmd", 10}}, data, "TKMD2 HEADER");
  std::vector<uint8_t> count = KmcContents({{"p.kmd", 10}}, data);
  count[16] = 0xFF;
  count[17] = 0xFF;
  std::vector<uint8_t> none;
  struct Bad {
    const char* name;
    const std::vector<uint8_t>* contents;
    const char* stream;
    const char* file;
  } bad[] = {{"no_contents_stream", &exact, "Other", "b.kmc"}, {"empty_stream", &none, "Contents", "b.kmc"},
             {"hostile_name", &evil, "Contents", "b.kmc"},     {"count_past_end", &count, "Contents", "b.kmc"},
             {"header_word", &word, "Contents", "b.kmc"},      {"kmd2_extension", &exact, "Contents", "b.kmd2"}};
  for (const Bad& c : bad) {
    SCOPED_TRACE(c.name);
    WriteCompound(W(c.file), c.contents, c.stream);
    const std::set<std::string> before = TempFolders();
    EXPECT_EQ(PKD_ExpandKMC(W(c.file).c_str(), project, 1), -1);
    EXPECT_EQ(FoldersAddedSince(before), std::vector<std::string>{});
  }
  WriteFile(H("junk.kmc"), Bytes(600, 9));
  EXPECT_EQ(PKD_ExpandKMC(W("junk.kmc").c_str(), project, 1), -1);
}

// The reader finds a plan's n-th entry without a walk of all entries: a
// caller that asked each of 60,000 took a walk for every one (3 s under the
// sanitizers).
TEST_F(Packed, TheInformationReaderFindsAPlansEntriesByNumber) {
  CAD_PlanRec plan{};
  std::strcpy(plan.Name, "big");
  const int16_t big = static_cast<int16_t>(f->InsertPlan(&plan, -1));
  CAD_PlanLayer first{};
  ASSERT_EQ(f->GetPlanLayer(planId_, &first, 0), 0);
  const int kEntries = 60000;
  for (int i = 0; i < kEntries; ++i) {
    CAD_PlanLayer e = first;
    e.PlanId = i % 5 ? big : planId_;
    e.OriginX = i;  // tells the entries apart
    ASSERT_GE(f->InsertPlanLayer(static_cast<int16_t>(e.PlanId), &e, -1), 0);
  }
  ASSERT_EQ(f->SaveProjectFile(W("many.kmd").c_str()), 0);
  CAD_ProjectInfoReader r;
  ASSERT_EQ(r.Load(W("many.kmd").c_str()), 0);
  // What a walk of the file's entries gives, in order.
  std::map<LONG, std::vector<double>> walked;
  for (LONG i = 0; i < f->CountPlanLayerAll(); ++i) {
    CAD_PlanLayer e{};
    ASSERT_EQ(f->GetPlanLayerAt(&e, i), 0);
    walked[e.PlanId].push_back(e.OriginX);
  }
  const auto start = std::chrono::steady_clock::now();
  for (int16_t p : {planId_, big, int16_t(99)}) {
    const std::vector<double>& want = walked[p];
    ASSERT_EQ(r.CountPlanLayer(p), LONG(want.size()));
    for (LONG n = -1; n <= LONG(want.size()); ++n) {
      CAD_PlanLayer e{};
      const bool inside = n >= 0 && n < LONG(want.size());
      ASSERT_EQ(r.GetPlanLayer(p, &e, n), inside ? 0 : -1) << n;
      if (inside) {
        ASSERT_EQ(e.OriginX, want[size_t(n)]) << n;
      }
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("the reader gave 60,000 entries by number in %.3f s\n", seconds);
  EXPECT_LT(seconds, 1.0);
}

TEST_F(Packed, TheInformationReaderCountsPlansWithoutOpening) {
  CAD_ProjectInfoReader r;
  EXPECT_EQ(r.CountPlan(), -1);
  EXPECT_EQ(r.CountPlanLayer(0), -1);
  for (const char* name : {"2F", "3F"}) {
    CAD_PlanRec plan{};
    std::strcpy(plan.Name, name);
    f->InsertPlan(&plan, -1);
  }
  ASSERT_EQ(f->SaveProjectFile(W("info.kmd").c_str()), 0);
  ASSERT_EQ(r.Load(W("info.kmd").c_str()), 0);
  EXPECT_EQ(r.CountPlan(), 3);
  EXPECT_EQ(r.CountLayer(), 3);
  EXPECT_EQ(r.CountPlanLayer(0), 3);
  EXPECT_EQ(r.CountPlanLayer(planId_), 3);
  CAD_PlanLayer e{};
  EXPECT_EQ(r.GetPlanLayer(planId_, &e, 1), 0);
  EXPECT_EQ(r.GetPlanLayer(planId_, &e, 3), -1);
  CAD_PlanRec p{};
  ASSERT_EQ(r.GetPlan(&p, 2), 0);
  EXPECT_STREQ(p.Name, "3F");
  EXPECT_EQ(r.GetPlan(&p, 3), -1);
  // A path that does not exist keeps the answers; a damaged file gives none.
  EXPECT_EQ(r.Load(W("nothing.kmd").c_str()), -1);
  EXPECT_EQ(r.CountPlan(), 3);
  std::vector<uint8_t> cut = ReadFile(H("info.kmd"));
  cut.resize(cut.size() / 3);
  WriteFile(H("cut.kmd"), cut);
  EXPECT_EQ(r.Load(W("cut.kmd").c_str()), -1);
  EXPECT_EQ(r.CountPlan(), -1);

  // Packed paths go through a short-lived copy that leaves nothing behind.
  ASSERT_EQ(PKD_CompressKMD2(W("info.kmd").c_str(), W("info.kmd2").c_str()), 0);
  ASSERT_EQ(PKD_SaveKMC(W("info.kmd").c_str(), W("info.kmc").c_str()), 0);
  for (const char* packed : {"info.kmd2", "info.kmc", "info.kmd"}) {
    SCOPED_TRACE(packed);
    const std::set<std::string> before = TempFolders();
    int copies = PKD_GetTempKMD2Count();
    InfoReader.Load(W("cut.kmd").c_str());
    ASSERT_EQ(PKD_InfoLoad(W(packed).c_str()), 0);
    EXPECT_EQ(InfoReader.CountPlan(), 3);
    EXPECT_EQ(FoldersAddedSince(before), std::vector<std::string>{});
    EXPECT_EQ(PKD_GetTempKMD2Count(), copies);
  }
  // The copy of an open packed project is not the one removed.
  char open[256];
  ASSERT_EQ(PKD_ExpandKMD2(W("info.kmd2").c_str(), open, 1), 0);
  ASSERT_EQ(PKD_InfoLoad(W("info.kmd2").c_str()), 0);
  char still[256];
  ASSERT_EQ(PKD_GetTempKMD(W("info.kmd2").c_str(), still), 0);
  EXPECT_STREQ(still, open);
  EXPECT_TRUE(fs::exists(Host(open)));
  EXPECT_EQ(PKD_InfoLoad(W("nothing.kmd2").c_str()), -1);
}

TEST(PackedNames, ExtensionsAndCompanions) {
  EXPECT_EQ(PKD_Extension("C:\\a.b\\plan.kmd2"), ".KMD2");
  EXPECT_EQ(PKD_Extension("C:\\a.b\\plan"), "");
  EXPECT_EQ(PKD_WithExtension("C:\\a.b\\plan.kmd", ".SET"), "C:\\a.b\\plan.SET");
  EXPECT_EQ(PKD_WithExtension("C:\\a.b\\plan", ".SET"), "C:\\a.b\\plan.SET");
  char temp[MAX_PATH];
  ASSERT_EQ(PKD_TempFileName(temp), 1);
  struct stat st;
  ASSERT_EQ(stat(Host(temp).c_str(), &st), 0);  // made, exclusively, empty
  EXPECT_EQ(st.st_size, 0);
  EXPECT_NE(std::string(temp).find("\\~KM"), std::string::npos);
  std::remove(Host(temp).c_str());
}

TEST(PackedFuzz, ReadersSurviveTheirCorpora) {
  std::string base = std::string(TEKUMA_SOURCE_DIR) + "/core/database/tests/corpus/";
  EXPECT_GT(fuzz::ReplayCorpus(base + "kmd2", kmd2_fuzz::FuzzOne), 0u);
  EXPECT_GT(fuzz::ReplayCorpus(base + "kmc", kmc_fuzz::FuzzOne), 0u);
  EXPECT_GT(fuzz::ReplayCorpus(base + "projectinfo", projectinfo_fuzz::FuzzOne), 0u);
  fuzz::MutateCorpus(base + "kmd2", kmd2_fuzz::FuzzOne, 3000, 17);
  fuzz::MutateCorpus(base + "kmc", kmc_fuzz::FuzzOne, 300, 17);
  fuzz::MutateCorpus(base + "projectinfo", projectinfo_fuzz::FuzzOne, 300, 17);
}

}  // namespace
