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
// the same: every position, every answer and the order stay the same. Runs
// of additions at the end and emptyings among them take the sequence from
// its plain form to its tree and back, at every size.
TEST(ItemSeq, AgreesWithAVectorUnderRandomEdits) {
  ItemSeq<int> seq;
  std::vector<int> ref;
  std::mt19937 rng(7);
  for (int step = 0; step < 40000; ++step) {
    unsigned op = rng() % 10;
    if (rng() % 3000 == 0) {
      seq.clear();
      ref.clear();
    } else if (rng() % 200 == 0) {  // refilled in order, then placed into by order
      std::vector<int> sorted = ref;
      std::sort(sorted.begin(), sorted.end());
      seq.Assign(std::vector<int>(sorted));
      ref = sorted;
      const int v = static_cast<int>(rng() % 1000);
      const size_t at = seq.UpperBound(v, [](int a, int b) { return a < b; });
      ASSERT_EQ(at, static_cast<size_t>(std::upper_bound(ref.begin(), ref.end(), v) - ref.begin()));
      seq.insert(at, int(v));
      ref.insert(ref.begin() + static_cast<long>(at), v);
    } else if (op < 5 || ref.empty()) {
      // Mostly at the end while the sequence is young, as lists are filled.
      const bool atEnd = rng() % 2000 > ref.size();
      size_t at = atEnd ? ref.size() : rng() % (ref.size() + 1);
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

// A sequence built at once holds the values in order, of every small size
// and a large one, and takes inserts and erases after as one built by inserts.
TEST(ItemSeq, AssignedSequencesHoldTheirOrderAndTakeEdits) {
  std::mt19937 rng(5);
  for (size_t n : {0u, 1u, 2u, 3u, 7u, 64u, 20000u}) {
    ItemSeq<int> seq;
    seq.insert(0, 99);  // replaced by the assignment
    std::vector<int> ref(n);
    for (size_t i = 0; i < n; ++i) ref[i] = static_cast<int>(rng() % 1000);
    seq.Assign(std::vector<int>(ref));
    ASSERT_EQ(seq.size(), n);
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(seq[i], ref[i]) << n << " at " << i;
    for (int step = 0; step < 200; ++step) {
      if (step % 3 == 2 && !ref.empty()) {
        const size_t at = rng() % ref.size();
        seq.erase(at);
        ref.erase(ref.begin() + static_cast<long>(at));
      } else {
        const size_t at = rng() % (ref.size() + 1);
        seq.insert(at, int(step));
        ref.insert(ref.begin() + static_cast<long>(at), step);
      }
    }
    EXPECT_EQ(Contents(seq), ref);
    EXPECT_EQ(seq.TakeAll(), ref);
    EXPECT_TRUE(seq.empty());
  }
}

}  // namespace
