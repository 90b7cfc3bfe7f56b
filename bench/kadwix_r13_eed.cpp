// Extended data of R13 DWG entities: one LINE object record holding 1,000
// extended-data blocks against the same record with 2,000, each read from
// its record (common data, the blocks kept, body, references), resolved and
// its applications and values walked. Data kept by whole copies takes four
// times as long for twice the blocks; amortised growth about twice. One
// thread; run pinned to one processor and to two.
//
// Run by hand: build/release/bin/bench_kadwix_r13_eed
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/benchutil.h"
#include "exchange/interface/cdbrecords.h"
#include "exchange/r13/r13eed.h"
#include "exchange/r13/r13entities.h"
#include "platform/kernel/cpus.h"

namespace {

// The bit codes of a DWG R13 object record, most significant bit first.
struct Bits {
  std::vector<int> bits;
  void Put(uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) bits.push_back(int(v >> i) & 1);
  }
  void Byte(unsigned v) { Put(v, 8); }
  void BS(unsigned v) {
    if (v == 0) return Put(2, 2);
    if (v < 256) return Put(1, 2), Byte(v);
    Put(0, 2), Byte(v & 0xFF), Byte(v >> 8);
  }
  void BD0() { Put(2, 2); }
  void BD1() { Put(1, 2); }
  std::vector<unsigned char> Data() const {
    std::vector<unsigned char> out((bits.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits.size(); ++i)
      if (bits[i]) out[i / 8] |= static_cast<unsigned char>(0x80 >> (i % 8));
    return out;
  }
};

// A LINE on layer 10 with `blocks` blocks of the application of handle 12,
// each a string of four characters.
std::vector<unsigned char> Record(int blocks) {
  Bits b;
  b.BS(19);
  b.Put(0, 8);  // handle code 0, no bytes
  const unsigned char payload[] = {0, 4, 0, 30, 'T', 'E', 'K', 'U'};
  for (int i = 0; i < blocks; ++i) {
    b.BS(sizeof payload);
    b.Byte(0x51);
    b.Byte(0x12);
    for (unsigned char c : payload) b.Byte(c);
  }
  b.BS(0);
  b.Put(0, 1);  // no preview
  const size_t sizeAt = b.bits.size();
  b.Put(0, 32);
  b.Put(2, 2);  // model space
  b.Put(2, 2);  // no reactors
  b.Put(3, 2);  // by layer, no links
  b.BS(256);
  b.BD1();
  b.BS(0);
  for (int i = 0; i < 7; ++i) b.BD0();  // start, end, thickness
  b.BD0(), b.BD0(), b.BD1();            // extrusion
  const uint32_t handles = uint32_t(b.bits.size());
  for (int i = 0; i < 32; ++i) b.bits[sizeAt + size_t(i)] = int((handles >> (8 * (i / 8) + 7 - i % 8)) & 1);
  b.Put(3, 4), b.Put(0, 4);                // no extension dictionary
  b.Put(5, 4), b.Put(1, 4), b.Byte(0x10);  // the layer
  std::vector<unsigned char> data = b.Data();
  std::vector<unsigned char> out{static_cast<unsigned char>(data.size() & 0xFF),
                                 static_cast<unsigned char>(data.size() >> 8)};
  out.insert(out.end(), data.begin(), data.end());
  out.push_back(0), out.push_back(0);
  return out;
}

// The best of five runs of 50 reads of the record, each walking every
// application and value; the values walked.
double Read(const std::vector<unsigned char>& record, long* values) {
  double best = 1e30;
  for (int run = 0; run < 5; ++run) {
    const double t0 = benchutil::Now();
    *values = 0;
    for (int k = 0; k < 50; ++k) {
      CR13Drawing d(nullptr, 0);
      d.SetObjectRecord(record.data());
      CR13EntLine line(&d);
      if (!line.ReadDwg()) return -1;
      const CDB_ENTITY* e = line.GetRecord();
      KDW_EedRef ref;
      ref.block = e->common.eed;
      ref.length = uint16_t(e->common.eed_size);
      CEntityEED eed(ref, &d);
      CDB_EED_VALUES v;
      short code = 0;
      for (const char* app = eed.FirstApp(); app; app = eed.NextApp()) {
        // NextApp goes on from the cursor: each value of this application.
        const uint16_t at = eed.Cursor();
        while (eed.NextValue(&code, v.text) && code != 81) ++*values;
        eed.SetCursor(at);
      }
      d.SetObjectRecord(nullptr);
    }
    best = std::min(best, benchutil::Now() - t0);
  }
  return best;
}

}  // namespace

int main() {
  std::printf("threads 1, processors %d\n", kernel::ProcessorCount());
  const std::vector<unsigned char> small = Record(1000), large = Record(2000);
  long na = 0, nb = 0;
  const double ta = Read(small, &na), tb = Read(large, &nb);
  if (ta < 0 || tb < 0 || nb != 2 * na || na == 0) {
    std::printf("DWG entity of 1,000 extended-data blocks: the reads failed (%ld, %ld values)\n", na, nb);
    return 1;
  }
  const double ratio = tb / ta;
  std::printf("DWG entity of 1,000 extended-data blocks: %.3f ms, doubled %.3f ms, ratio %.2f (about 2: %s)\n",
              ta * 1e3 / 50, tb * 1e3 / 50, ratio, benchutil::Verdict(ratio < 2.6));
  return 0;
}
