// Record-file throughput: 1,000,000 records of 56 bytes and 5,000,000 of 20
// bytes in C_DIMEXT tables, saved through the record file and loaded back,
// against a plain write and read of the same bytes in the same run.
// Prints MB/s (10^6 bytes) of each and the ratios; the best of several runs.
//
// bench_recordfile [folder] [runs]   (folder: default a new one in /dev/shm)
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchutil.h"
#include "core/classlib/containers.h"
#include "core/classlib/file.h"
#include "platform/kernel/kernel.h"

namespace {

using benchutil::MakeFolder;
using benchutil::Now;
using benchutil::RemoveFolder;

constexpr LONG kBigCount = 1000000;
constexpr unsigned kBigSize = 56;
constexpr LONG kSmallCount = 5000000;
constexpr unsigned kSmallSize = 20;

void FillTable(C_DIMEXT& t, LONG count, unsigned size, uint32_t seed) {
  for (LONG i = 0; i < count; ++i) {
    char* p = t.Ptr(i);
    uint32_t v = seed + static_cast<uint32_t>(i) * 2654435761u;
    for (unsigned k = 0; k < size; k += 4) std::memcpy(p + k, &v, std::min(4u, size - k)), v ^= v << 7;
  }
}

int KeepAll(char*) { return 1; }

bool WriteAllFd(int fd, const char* p, size_t n) {
  while (n) {
    ssize_t w = ::write(fd, p, n > (1u << 24) ? (1u << 24) : n);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}
bool ReadAllFd(int fd, char* p, size_t n) {
  while (n) {
    ssize_t r = ::read(fd, p, n > (1u << 24) ? (1u << 24) : n);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = argc > 1 ? argv[1] : "";
  int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
  bool ownFolder = folder.empty();
  if (ownFolder) {
    folder = MakeFolder();
    if (folder.empty()) return 1;
  }
  std::string recordPath = winpath::ToWindows(folder + "/bench.kmd");
  std::string plainPath = folder + "/plain.bin";

  C_DIMEXT big(kBigSize, 50000, 1), small(kSmallSize, 50000, 1);
  double t0 = Now();
  FillTable(big, kBigCount, kBigSize, 1);
  FillTable(small, kSmallCount, kSmallSize, 2);
  double appendTime = Now() - t0;
  const double bytes = double(kBigCount) * kBigSize + double(kSmallCount) * kSmallSize;
  std::printf("tables: %ld x %u + %ld x %u bytes = %.1f MB (appended in %.3f s)\n", long(kBigCount), kBigSize,
              long(kSmallCount), kSmallSize, bytes / 1e6, appendTime);

  // Best times: [0] without a filter, [1] with a filter that keeps all.
  double save[2] = {1e9, 1e9}, loadFresh[2] = {1e9, 1e9}, loadWarm = 1e9;
  double plainWrite = 1e9, readFresh = 1e9, readWarm = 1e9;
  const size_t bigBytes = size_t(kBigCount) * kBigSize, smallBytes = size_t(kSmallCount) * kSmallSize;
  std::vector<char> warmA(bigBytes, 1), warmB(smallBytes, 1);
  C_DIMEXT big2(kBigSize, 50000, 1), small2(kSmallSize, 50000, 1);  // kept between runs: warm tables
  // One round: the plain write and reads, or one record save with its
  // loads. The rounds take turns at going first, so that none is timed
  // always right after the same neighbour (the system's write-back and
  // memory reclaim otherwise favour one position). Each write makes a new file.
  auto plainRound = [&]() -> bool {
    ::unlink(plainPath.c_str());
    double t = Now();
    int fd = ::open(plainPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    bool ok = fd >= 0 && WriteAllFd(fd, big.Ptr(0), bigBytes) && WriteAllFd(fd, small.Ptr(0), smallBytes);
    if (fd >= 0) ::close(fd);
    plainWrite = std::min(plainWrite, Now() - t);
    if (!ok) return std::fprintf(stderr, "plain write failed\n"), false;
    for (int warm = 0; warm < 2; ++warm) {
      t = Now();
      fd = ::open(plainPath.c_str(), O_RDONLY);
      char* a = warm ? warmA.data() : static_cast<char*>(std::malloc(bigBytes));
      char* b = warm ? warmB.data() : static_cast<char*>(std::malloc(smallBytes));
      ok = fd >= 0 && a && b && ReadAllFd(fd, a, bigBytes) && ReadAllFd(fd, b, smallBytes);
      if (!warm) {
        std::free(a);
        std::free(b);
      }
      if (fd >= 0) ::close(fd);
      double& best = warm ? readWarm : readFresh;
      best = std::min(best, Now() - t);
      if (!ok) return std::fprintf(stderr, "plain read failed\n"), false;
    }
    return true;
  };
  auto recordRound = [&](int filtered) -> bool {
    C_FILE::Filter filter = filtered ? KeepAll : nullptr;
    DeleteFileA(recordPath.c_str());
    double t = Now();
    C_FILE f;
    bool ok =
        f.Create(recordPath.c_str()) != INVALID_HANDLE_VALUE && f.Save(&big, 1, filter) && f.Save(&small, 2, filter);
    ok = f.Close() && ok;
    save[filtered] = std::min(save[filtered], Now() - t);
    if (!ok) return std::fprintf(stderr, "record save failed (error %u)\n", GetLastError()), false;

    // Into new tables, as when a project is opened.
    t = Now();
    {
      C_DIMEXT nb(kBigSize, 50000, 1), ns(kSmallSize, 50000, 1);
      ok = f.OpenRead(recordPath.c_str()) != INVALID_HANDLE_VALUE && f.Load(&nb, 1, filter) && f.Load(&ns, 2, filter);
      ok = f.Close() && ok && nb.Count() == kBigCount && ns.Count() == kSmallCount &&
           std::memcmp(nb.Ptr(kBigCount - 1), big.Ptr(kBigCount - 1), kBigSize) == 0 &&
           std::memcmp(ns.Ptr(12345), small.Ptr(12345), kSmallSize) == 0;
    }
    loadFresh[filtered] = std::min(loadFresh[filtered], Now() - t);
    if (!ok) return std::fprintf(stderr, "record load into new tables failed (error %u)\n", GetLastError()), false;
    if (filtered) return true;

    // Into tables that keep their memory (a load clears them first).
    t = Now();
    ok = f.OpenRead(recordPath.c_str()) != INVALID_HANDLE_VALUE && f.Load(&big2, 1) && f.Load(&small2, 2);
    ok = f.Close() && ok && big2.Count() == kBigCount && small2.Count() == kSmallCount;
    loadWarm = std::min(loadWarm, Now() - t);
    if (!ok) return std::fprintf(stderr, "record load into kept tables failed (error %u)\n", GetLastError()), false;
    return true;
  };
  for (int run = 0; run < runs; ++run) {
    for (int k = 0; k < 3; ++k) {
      int round = (run + k) % 3;
      if (!(round == 0 ? plainRound() : recordRound(round - 1))) return 1;
    }
  }
  auto mbs = [&](double t) { return bytes / t / 1e6; };
  std::printf("plain write                    %8.1f MB/s\n", mbs(plainWrite));
  std::printf("plain read, fresh memory       %8.1f MB/s\n", mbs(readFresh));
  std::printf("plain read, warm memory        %8.1f MB/s\n", mbs(readWarm));
  std::printf("record save                    %8.1f MB/s  ratio %.2f to plain write\n", mbs(save[0]),
              plainWrite / save[0]);
  std::printf("record save, filter            %8.1f MB/s  ratio %.2f to plain write\n", mbs(save[1]),
              plainWrite / save[1]);
  std::printf("record load, new tables        %8.1f MB/s  ratio %.2f to plain read, fresh\n", mbs(loadFresh[0]),
              readFresh / loadFresh[0]);
  std::printf("record load, new tables, filter%8.1f MB/s  ratio %.2f to plain read, fresh\n", mbs(loadFresh[1]),
              readFresh / loadFresh[1]);
  std::printf("record load, kept tables       %8.1f MB/s  ratio %.2f to plain read, warm\n", mbs(loadWarm),
              readWarm / loadWarm);
  std::printf("(best of %d runs each, in %s)\n", runs, folder.c_str());
  if (ownFolder) {
    if (!RemoveFolder(folder)) return 1;
  }
  return 0;
}
