#include "platform/kernel/lazylib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// No such functions anywhere: only their types matter to the table.
extern "C" int tekuma_lazy_absent(int);
extern "C" int tekuma_lazy_printf_like(const char*, ...);

#define LAZY_C(X) X(atoi) X(strlen)
#define LAZY_C_AND_ABSENT(X) X(atoi) X(tekuma_lazy_absent) X(tekuma_lazy_printf_like)

namespace {

TEKUMA_LAZY_LIBRARY(CLib, C, "libc.so.6", LAZY_C)
TEKUMA_LAZY_LIBRARY(NoLib, Missing, "libtekuma-lazy-none.so.0", LAZY_C)
TEKUMA_LAZY_LIBRARY(PartLib, Part, "libc.so.6", LAZY_C_AND_ABSENT)

TEST(LazyLibrary, BindsTheFunctionsOfALibraryThatOpens) {
  ASSERT_TRUE(C().open);
  EXPECT_EQ(C().atoi("42"), 42);
  EXPECT_EQ(C().strlen("four"), 4u);
}

// A missing library, or one that lacks a single function of the list,
// leaves every entry the stand-in: nothing half-bound is ever called.
TEST(LazyLibrary, MissingLibraryOrFunctionLeavesEveryStandIn) {
  for (bool open : {Missing().open, Part().open}) EXPECT_FALSE(open);
  EXPECT_EQ(Missing().atoi("42"), 0);
  EXPECT_EQ(Missing().strlen("four"), 0u);
  EXPECT_EQ(Part().atoi("42"), 0);
  EXPECT_EQ(Part().tekuma_lazy_absent(2), 0);
  EXPECT_EQ(Part().tekuma_lazy_printf_like("%d", 1), 0);
}

}  // namespace
