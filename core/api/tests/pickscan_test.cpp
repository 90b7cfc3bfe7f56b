// The interface's pick mode and point scan: several equally near elements
// give -1 with message 1190 and a marker; the next scan confirms.
#include "core/api/pickscan.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/database/tests/drawfixture.h"
#include "core/display/pick.h"

namespace {

std::vector<int> g_messages;

class PickScanApi : public fixture::Drawing {
 protected:
  void SetUp() override {
    fixture::Drawing::SetUp();
    // The pick mode is a process global: start from its defaults (one
    // division, no offset), whatever an earlier test set.
    PickSettings = CAD_PickSettings{};
    g_messages.clear();
    CLI_MessageLine = [](int n) { g_messages.push_back(n); };
  }
  void TearDown() override {
    CLI_MessageLine = nullptr;
    PickSettings = CAD_PickSettings{};
    fixture::Drawing::TearDown();
  }
};

TEST_F(PickScanApi, PickModeIsKeptAndReadBack) {
  double d = 0;
  int n = 0;
  CLI_PickMode(0, 0.0, 0);
  EXPECT_EQ(CLI_PickMode(&d, &n), 1);
  CLI_PickMode(PICK_END | PICK_OFFSET, 25.0, 3);
  EXPECT_EQ(CLI_PickMode(&d, &n), PICK_END | PICK_OFFSET);
  EXPECT_EQ(d, 25.0);
  EXPECT_EQ(n, 1);  // the divisions are taken only with their bit
  CLI_PickMode(PICK_END, 0.0, 1);
  Seg(0, 0, 100, 0);
  double x = 3, y = 2;
  EXPECT_EQ(CLI_PickPoint(&x, &y), PICK_END);
  EXPECT_EQ(x, 0);
}

TEST_F(PickScanApi, SeveralCandidatesGiveMessage1190AndAMarker) {
  Seg(-50, 0, 50, 0);
  Seg(0, -50, 0, 50);
  LONG prim, element;
  char kind;
  double v[7];
  EXPECT_EQ(CLI_ScanElementPoint(0, 0, &prim, &element, &kind, v, 0), -1);
  ASSERT_EQ(g_messages, std::vector<int>{1190});
  EXPECT_GT(f->CountMarker(), 0);
  EXPECT_EQ(CLI_NextScanElement(&prim, &element, &kind, v), 1);
  EXPECT_EQ(CLI_ScanElementPoint(0, 0, &prim, &element, &kind, v, 0), 2);  // confirmed: a line
  EXPECT_EQ(f->CountMarker(), 0);
}

}  // namespace
