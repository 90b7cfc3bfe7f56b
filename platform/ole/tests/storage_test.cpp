// Compound files written here are read back here and by an outside reader
// (python3-olefile), and a failed write leaves the old file whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kernel/paths.h"
#include "platform/mfc/archive.h"
#include "platform/ole/storage.h"

namespace fs = std::filesystem;

namespace {

// Makes a new directory for one test and deletes it with everything in it on destruction. The
// tests declare it before the storages and streams they keep in variables, so those are destroyed
// first.
struct TempDir {
  fs::path dir;
  TempDir() {
    // mkdtemp writes its chosen suffix over the six X's, so the template has to be a writable
    // array and not a pointer to a literal.
    char tmpl[] = "/tmp/oletestXXXXXX";
    dir = mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(dir); }
  std::string Win(const char* name) const { return winpath::ToWindows((dir / name).string()); }
};

// The i * 7 part repeats every 256 bytes, and the i >> 9 part adds one more for each further 512
// bytes, so neighbouring 512-byte blocks differ and a swapped or repeated block shows up. Byte 0
// is 0, byte 1 is 7, and byte 512 is 1, because 512 * 7 is 0 modulo 256.
std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
  return v;
}

// Gives the command's standard output. An empty text also stands for a command that could not be
// started, and the exit status is dropped, so a failing command shows only through the missing
// output.
std::string Shell(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

}  // namespace

TEST(OleStorage, WritesStreamsAndStoragesThatReadBack) {
  TempDir t;
  std::string path = t.Win("a.kmc");
  // A small stream (mini stream) and a large one (regular sectors).
  std::vector<uint8_t> small = Pattern(300), large = Pattern(200000);
  {
    auto root = ole::CreateStorageFile(path.c_str());
    ASSERT_TRUE(root);
    auto s = root->CreateStream("Contents");
    ASSERT_TRUE(s);
    // Two writes go to one stream, so the second must carry on at byte 100000 for the comparison
    // below to hold.
    EXPECT_TRUE(s->Write(large.data(), 100000));
    EXPECT_TRUE(s->Write(large.data() + 100000, large.size() - 100000));
    EXPECT_TRUE(s->Close());
    auto sub = root->CreateStorage("Sub");
    ASSERT_TRUE(sub);
    auto s2 = sub->CreateStream("Small");
    ASSERT_TRUE(s2 && s2->Write(small.data(), small.size()) && s2->Close());
    // The substorage is finished from the inside out: its stream is closed and dropped, then it is
    // committed and dropped, and only then is the root committed.
    s2.reset();
    EXPECT_TRUE(sub->Commit());
    sub.reset();
    EXPECT_TRUE(root->Commit());
  }
  auto in = ole::OpenStorageFile(path.c_str());
  ASSERT_TRUE(in) << ole::Problem();
  std::vector<std::string> children = in->Children();
  // Sorted because Children gives the stored order, which this test does not pin down.
  std::sort(children.begin(), children.end());
  EXPECT_EQ(children, (std::vector<std::string>{"Contents", "Sub"}));
  EXPECT_TRUE(in->HasStream("Contents"));
  EXPECT_FALSE(in->HasStream("Sub"));
  // "Sub" exists but is a storage, so asking for it as a stream gives null just as a missing name
  // does.
  EXPECT_EQ(in->OpenStream("Sub"), nullptr);
  EXPECT_EQ(in->OpenStream("Missing"), nullptr);
  auto s = in->OpenStream("Contents");
  ASSERT_TRUE(s);
  ASSERT_EQ(s->Size(), large.size());
  // Ten bytes more than the stream holds, so the read must stop at the end and report 200000
  // instead of the 200010 asked for.
  std::vector<uint8_t> back(large.size() + 10);
  EXPECT_EQ(s->Read(back.data(), back.size()), large.size());
  back.resize(large.size());
  EXPECT_EQ(back, large);
  // The read above left the position at the end, so this also proves that a stream can go back.
  EXPECT_TRUE(s->Seek(5));
  uint8_t b = 0;
  EXPECT_EQ(s->Read(&b, 1), 1u);
  EXPECT_EQ(b, large[5]);
  EXPECT_FALSE(s->Seek(large.size() + 1));
  auto sub = in->OpenStorage("Sub");
  ASSERT_TRUE(sub);
  auto s2 = sub->OpenStream("Small");
  ASSERT_TRUE(s2);
  std::vector<uint8_t> back2(small.size());
  EXPECT_EQ(s2->Read(back2.data(), back2.size()), small.size());
  EXPECT_EQ(back2, small);

  // An outside reader sees the same streams and bytes.
  std::string host = winpath::LinuxOf(path.c_str());
  std::string out = Shell(
      "/usr/bin/python3 -c \"import olefile,sys,hashlib; o=olefile.OleFileIO(sys.argv[1]); "
      "print(sorted('/'.join(e) for e in o.listdir())); "
      "print(len(o.openstream('Contents').read())); "
      "print(o.openstream('Sub/Small').read()[:4].hex())\" " +
      host);
  // The listing names streams by their full path, so "Sub" has no entry of its own. 00070e15 is
  // the first four bytes of Pattern in hex: 0, 7, 14 and 21.
  EXPECT_EQ(out, "['Contents', 'Sub/Small']\n200000\n" + std::string("00070e15") + "\n");
}

TEST(OleStorage, DroppedOrFailedWriteLeavesTheOldFileWhole) {
  TempDir t;
  std::string path = t.Win("old.kmc");
  { std::ofstream(t.dir / "old.kmc") << "old bytes"; }
  {
    auto root = ole::CreateStorageFile(path.c_str());
    ASSERT_TRUE(root);
    // Declared after root, so at the closing brace the stream is destroyed first and its parent
    // storage after it.
    auto s = root->CreateStream("Contents");
    s->Write("x", 1);
  }  // dropped without Commit
  std::ifstream in(t.dir / "old.kmc");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "old bytes");
  size_t files = 0;
  for (auto& e : fs::directory_iterator(t.dir)) (void)e, ++files;
  EXPECT_EQ(files, 1u);  // no temporary file left beside it
  // A folder that does not exist takes no compound file.
  EXPECT_EQ(ole::CreateStorageFile(t.Win("missing/x.kmc").c_str()), nullptr);
}

TEST(OleStorage, RefusesBytesThatAreNoCompoundFile) {
  const char junk[] = "TKMD2 HEADER\0\0\0\0 not a compound file at all";
  // sizeof counts the embedded zeros and the closing one, so the whole array is offered and not
  // just the text up to its first zero.
  EXPECT_EQ(ole::OpenStorageMemory(junk, sizeof junk), nullptr);
  EXPECT_FALSE(ole::Problem().empty());
  EXPECT_EQ(ole::OpenStorageMemory(nullptr, 0), nullptr);
  TempDir t;
  EXPECT_EQ(ole::OpenStorageFile(t.Win("none.kmc").c_str()), nullptr);
}

TEST(OleArchive, BuffersWritesAndReadsAndRaisesOnFailure) {
  TempDir t;
  std::string path = t.Win("arc.kmc");
  std::vector<uint8_t> data = Pattern(10000);
  {
    auto root = ole::CreateStorageFile(path.c_str());
    auto s = root->CreateStream("Contents");
    COleStreamFile f(s.get());
    CArchive ar(&f, CArchive::store);
    for (size_t i = 0; i < 1000; ++i) ar.Write(&data[i], 1);  // buffered
    ar.Write(data.data() + 1000, 9000);                       // past the buffer
    // Closing the archive comes before closing the stream, because bytes still in the archive's
    // buffer have to reach the stream while it takes writes.
    ar.Close();
    EXPECT_TRUE(s->Close());
    s.reset();
    ASSERT_TRUE(root->Commit());
  }
  auto in = ole::OpenStorageFile(path.c_str());
  auto s = in->OpenStream("Contents");
  COleStreamFile f(s.get());
  EXPECT_EQ(f.GetLength(), data.size());
  CArchive ar(&f, CArchive::load);
  std::vector<uint8_t> back(data.size());
  EXPECT_EQ(ar.Read(back.data(), 3), 3u);
  EXPECT_EQ(ar.Read(back.data() + 3, 9000), 9000u);
  // 3 + 9000 bytes are already read, which leaves 10000 - 9003 = 997 of the 5000 asked for.
  EXPECT_EQ(ar.Read(back.data() + 9003, 5000), 997u);  // short only at the end
  EXPECT_EQ(back, data);
  // A stream that takes no bytes (one opened for reading) raises on flush.
  CArchive bad(&f, CArchive::store);
  // Three bytes only go into the archive's buffer, so the refusal by the stream is expected at
  // Flush and not here.
  bad.Write("abc", 3);
  EXPECT_THROW(bad.Flush(), CArchiveException);
}
