#include "platform/user/itemseq.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using userimpl::ItemSeq;

std::vector<int> Contents(ItemSeq<int>& s) {
  std::vector<int> out;
  s.ForEach([&out](int v) { out.push_back(v); });
  return out;
}

// Random inserts, erases, writes and sorted placements against a vector doing
// the same: every position, every answer and the order stay the same.
TEST(ItemSeq, AgreesWithAVectorUnderRandomEdits) {
  ItemSeq<int> seq;
  std::vector<int> ref;
  std::mt19937 rng(7);
  for (int step = 0; step < 20000; ++step) {
    unsigned op = rng() % 10;
    if (op < 5 || ref.empty()) {
      size_t at = rng() % (ref.size() + 1);
      int v = static_cast<int>(rng() % 1000);
      seq.insert(at, int(v));
      ref.insert(ref.begin() + static_cast<long>(at), v);
    } else if (op < 8) {
      size_t at = rng() % ref.size();
      seq.erase(at);
      ref.erase(ref.begin() + static_cast<long>(at));
    } else {
      size_t at = rng() % ref.size();
      seq[at] = ref[at] = static_cast<int>(rng());
    }
    ASSERT_EQ(seq.size(), ref.size());
    if (!ref.empty()) {
      size_t probe = rng() % ref.size();
      ASSERT_EQ(seq[probe], ref[probe]) << "step " << step;
    }
  }
  EXPECT_EQ(Contents(seq), ref);
  seq.clear();
  EXPECT_TRUE(seq.empty());
  EXPECT_EQ(seq.size(), 0u);
}

TEST(ItemSeq, UpperBoundPlacesAfterEqualItemsAsTheStandardDoes) {
  ItemSeq<int> seq;
  std::vector<int> ref;
  std::mt19937 rng(11);
  auto less = [](int a, int b) { return a < b; };
  for (int k = 0; k < 5000; ++k) {
    int v = static_cast<int>(rng() % 300);  // many equal values
    size_t at = seq.UpperBound(v, less);
    size_t want = static_cast<size_t>(std::upper_bound(ref.begin(), ref.end(), v) - ref.begin());
    ASSERT_EQ(at, want);
    seq.insert(at, int(v));
    ref.insert(ref.begin() + static_cast<long>(want), v);
  }
  EXPECT_EQ(Contents(seq), ref);
}

}  // namespace
