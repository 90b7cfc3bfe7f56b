// JIS X 0208 and Shift-JIS codes moved into one another, and full-width forms.
#include <gtest/gtest.h>

#include "platform/base/jis.h"

namespace {

// The pairs include the jump in lead bytes from 0x9F to 0xE0 between rows 0x5E and 0x5F.
TEST(Jis, CodesMoveBothWaysAndCodesOutsideTheSetGiveZero) {
  struct Case {
    unsigned int jis, sjis;
  } cases[] = {{0x2121, 0x8140}, {0x2341, 0x8260}, {0x3441, 0x8ABF}, {0x3B7A, 0x8E9A}, {0x5E21, 0x9F9F},
               {0x5F21, 0xE040}, {0x6021, 0xE09F}, {0x7426, 0xEAA4}, {0x7E7E, 0xEFFC}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jis);
    EXPECT_EQ(_mbcjistojms(c.jis), c.sjis);
    EXPECT_EQ(_mbcjmstojis(c.sjis), c.jis);
  }
  // 0x217F and 0x7F21 lie one past the last cell and row; 0x12341 would pass for the valid 0x2341
  // if cut to 16 bits.
  for (unsigned int bad : {0u, 0x41u, 0x2020u, 0x217Fu, 0x7F21u, 0x12341u}) EXPECT_EQ(_mbcjistojms(bad), 0u) << bad;
  // 0x7F and 0xFD are no trail bytes, and 0xA0 and 0xF0 are no lead bytes of the set.
  for (unsigned int bad : {0u, 0x41u, 0x8020u, 0x817Fu, 0x81FDu, 0xA040u, 0xF040u})
    EXPECT_EQ(_mbcjmstojis(bad), 0u) << bad;
  // Every code of the set comes back as itself.
  for (unsigned int hi = 0x21; hi <= 0x7E; ++hi)
    for (unsigned int lo = 0x21; lo <= 0x7E; ++lo) ASSERT_EQ(_mbcjmstojis(_mbcjistojms(hi << 8 | lo)), hi << 8 | lo);
}

TEST(Jis, SingleBytesTakeTheirFullWidthForms) {
  EXPECT_EQ(_mbbtombc('A'), 0x8260u);
  EXPECT_EQ(_mbbtombc(' '), 0x8140u);
  EXPECT_EQ(_mbbtombc(0xB1), 0x8341u);  // ｱ
  EXPECT_EQ(_mbbtombc('\r'), static_cast<unsigned int>('\r'));
  // A code that is already double-byte comes back unchanged.
  EXPECT_EQ(_mbbtombc(0x8260), 0x8260u);
}

}  // namespace
