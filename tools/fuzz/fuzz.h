// Shared driver of the readers' fuzz entry points.
//
// Every reader of outside bytes offers an entry point of the form
//     int FuzzOne(const uint8_t* data, size_t size);
// (in a namespace of its own, so that several live in one program). It feeds
// the bytes to the reader and returns 0; whatever it finds wrong must come
// back as the reader's error, never as a crash, a hang or a sanitizer report.
//
// Each reader keeps a corpus folder (seeds and every input that ever broke
// it). Tests call ReplayCorpus on that folder and MutateCorpus from a fixed
// seed, so a run is the same every time; both run under the sanitizers like
// every other test; CheckCorpus does both in one call, CheckCorpora for a
// table of readers. The header needs only the standard library and POSIX,
// so modules that link nothing of the system (the read/write engine) use it too.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace fuzz {

using Entry = std::function<int(const uint8_t*, size_t)>;

// For readers that take files: the bytes go whole into a fresh private
// temporary file, whose path `use` gets; the file is removed afterwards.
// Nothing is called when the file cannot be made or written whole.
inline void WithTempFile(const uint8_t* data, size_t size, const std::function<void(const std::string&)>& use) {
  char name[] = "/tmp/tekuma-fuzz-XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) return;
  const bool whole = size == 0 || ::write(fd, data, size) == static_cast<ssize_t>(size);
  ::close(fd);
  if (whole) use(name);
  std::remove(name);
}

// The files of a corpus folder, sorted by name so that runs are repeatable.
inline std::vector<std::filesystem::path> CorpusFiles(const std::string& dir) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

inline std::vector<uint8_t> ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Feeds every file of the folder once; returns how many were fed, so that a
// test can insist that the corpus is not empty.
inline size_t ReplayCorpus(const std::string& dir, const Entry& entry) {
  size_t n = 0;
  for (const auto& p : CorpusFiles(dir)) {
    std::vector<uint8_t> bytes = ReadAll(p);
    entry(bytes.data(), bytes.size());
    ++n;
  }
  return n;
}

// One mutation of an input: bit flips, byte sets to boundary values, cuts,
// duplicated or removed spans, inserted digits (text formats read numbers).
inline void Mutate(std::vector<uint8_t>& b, std::mt19937& rng) {
  auto pick = [&](size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng) : 0; };
  static const uint8_t kValues[] = {0x00, 0x01, 0x7F, 0x80, 0xFF, 0xFE, '-', '9', '\n', '\r', ' ', 0x81, 0xE0};
  switch (pick(7)) {
    case 0:
      if (!b.empty()) b[pick(b.size())] ^= uint8_t(1u << pick(8));
      break;
    case 1:
      if (!b.empty()) b[pick(b.size())] = kValues[pick(sizeof kValues)];
      break;
    case 2:
      if (!b.empty()) b.resize(pick(b.size()));
      break;
    case 3:
      if (!b.empty()) {
        size_t at = pick(b.size()), len = std::min<size_t>(pick(64) + 1, b.size() - at);
        std::vector<uint8_t> span(b.begin() + at, b.begin() + at + len);
        b.insert(b.begin() + pick(b.size() + 1), span.begin(), span.end());
      }
      break;
    case 4:
      if (!b.empty()) {
        size_t at = pick(b.size()), len = std::min<size_t>(pick(64) + 1, b.size() - at);
        b.erase(b.begin() + at, b.begin() + at + len);
      }
      break;
    case 5: {
      static const char* kNumbers[] = {"999999999999", "-1", "2147483648", "1e308", "nan", "0"};
      std::string s = kNumbers[pick(6)];
      b.insert(b.begin() + pick(b.size() + 1), s.begin(), s.end());
      break;
    }
    default:
      if (b.size() >= 4) {  // a 32-bit field set to a huge or negative count
        size_t at = pick(b.size() - 3);
        uint32_t v = pick(2) ? 0xFFFFFFFFu : 0x7FFFFFF0u;
        for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
      }
      break;
  }
}

// Feeds `count` mutants of the corpus files, each made by 1 to 4 mutations of
// a seed picked in turn, from a fixed random seed.
inline size_t MutateCorpus(const std::string& dir, const Entry& entry, size_t count, uint32_t seed = 12345) {
  std::vector<std::vector<uint8_t>> seeds;
  for (const auto& p : CorpusFiles(dir)) seeds.push_back(ReadAll(p));
  if (seeds.empty()) return 0;
  std::mt19937 rng(seed);
  for (size_t i = 0; i < count; ++i) {
    std::vector<uint8_t> b = seeds[i % seeds.size()];
    int rounds = 1 + int(rng() % 4);
    for (int r = 0; r < rounds; ++r) Mutate(b, rng);
    entry(b.data(), b.size());
  }
  return count;
}

// Replays the folder, then feeds `mutants` mutants of it. Returns an empty
// text when the folder held at least `leastFiles` files and every mutant was
// fed, else what fell short, so that a test reads
//     EXPECT_EQ(fuzz::CheckCorpus(dir, entry, 2000), "");
inline std::string CheckCorpus(const std::string& dir, const Entry& entry, size_t mutants, size_t leastFiles = 1,
                               uint32_t seed = 12345) {
  size_t files = ReplayCorpus(dir, entry);
  if (files < leastFiles || files == 0)
    return "corpus " + dir + " holds " + std::to_string(files) + " files, fewer than " +
           std::to_string(leastFiles ? leastFiles : 1);
  size_t fed = MutateCorpus(dir, entry, mutants, seed);
  if (fed != mutants)
    return "corpus " + dir + ": " + std::to_string(fed) + " of " + std::to_string(mutants) + " mutants fed";
  return "";
}

// One reader of a folder of corpora: its corpus is the folder's `name`.
struct Reader {
  const char* name;
  Entry entry;
  size_t mutants;
};

// CheckCorpus for each reader in turn, `before` run ahead of each (to reset
// what a reader leaves behind); the shortfalls one a line, each led by the
// reader's name, or an empty text.
inline std::string CheckCorpora(const std::string& root, const std::vector<Reader>& readers,
                                const std::function<void()>& before = nullptr) {
  std::string out;
  for (const Reader& r : readers) {
    if (before) before();
    std::string why = CheckCorpus(root + "/" + r.name, r.entry, r.mutants);
    if (!why.empty()) out += std::string(r.name) + ": " + why + "\n";
  }
  return out;
}

}  // namespace fuzz
