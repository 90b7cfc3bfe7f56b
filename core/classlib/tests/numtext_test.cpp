// Integer and number texts, as the text controls test typed fields.
#include <gtest/gtest.h>

#include "core/classlib/numtext.h"

namespace {

struct TextCase {
  const char* name;
  const char* text;
  int isInt;
  int isNum;
};

// Blanks and signs may lead in any mix, and neither test asks for a digit, so "" and " +-" pass
// both. Once a digit or point has come, a blank or sign fails. Number texts also take points
// without counting them: "1.2.3" is a number but no integer.
const TextCase kTexts[] = {
    {"empty", "", 1, 1},
    {"blank_minus_digits", " -12", 1, 1},
    {"digits", "12", 1, 1},
    {"signs_only", " +-", 1, 1},
    {"signs_in_any_order", "-+ -+7", 1, 1},
    {"letter_after_digits", "12a", 0, 0},
    {"blank_between_digits", "1 2", 0, 0},
    {"trailing_blank", "12 ", 0, 0},
    {"minus_point_digit", "-.5", 0, 1},
    {"decimal", "3.25", 0, 1},
    {"several_points", "1.2.3", 0, 1},
    {"point_only", ".", 0, 1},
    {"sign_after_digit", "1-", 0, 0},
    {"exponent", "1e5", 0, 0},
    {"comma", "1,000", 0, 0},
    {"double_byte_digit", "\x82\x50", 0, 0},  // a full-width 1
};

TEST(NumberTextTests, IntegerAndNumberTexts) {
  for (const TextCase& c : kTexts) {
    EXPECT_EQ(sisint(c.text), c.isInt) << c.name;
    EXPECT_EQ(sisnum(c.text), c.isNum) << c.name;
  }
  // Null fails both tests, unlike the empty text.
  EXPECT_EQ(sisint(nullptr), 0);
  EXPECT_EQ(sisnum(nullptr), 0);
}

}  // namespace
