#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/base/encoding.h"
#include "platform/base/sjis.h"

// "ソ" is 83 5C and "表" is 95 5C: their trail byte is a backslash.
static const char kSo[] = "ソ";
static const char kHyo[] = "表";

TEST(Sjis, LiteralsAreShiftJis) {
  EXPECT_STREQ(kSo, "\x83\x5C");
  EXPECT_STREQ(kHyo, "\x95\x5C");
}

TEST(Sjis, FindLastBackslashSkipsTrailBytes) {
  std::string path = std::string("C:\\data\\") + kSo + "ft" + kHyo;
  const char* last = sjis::FindLastChar(path.c_str(), '\\');
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last - path.c_str(), 7);
  EXPECT_EQ(sjis::FindChar(kHyo, '\\'), nullptr);
  EXPECT_EQ(sjis::FindChar("a|b", '|') - "a|b", 0 + 1);
}

TEST(Sjis, ToUpperLeavesDoubleByteCharactersAlone) {
  // 0x82 0x61 is "Ａ"-range text: its trail byte 'a' must not change.
  char s[] = "ab\x82\x61z";
  sjis::ToUpper(s);
  EXPECT_STREQ(s, "AB\x82\x61Z");
}

TEST(Sjis, CopyBoundedCutsOnCharacterBoundary) {
  struct Case {
    const char* src;
    size_t size;
    const char* want;
  } cases[] = {
      {"abc", 10, "abc"},
      {"abc", 3, "ab"},
      {"a\x95\x5C", 3, "a"},  // the two-byte character does not fit in 2 bytes
      {"a\x95\x5C", 4, "a\x95\x5C"},
      {"\x95", 4, "\x95"},  // a lone lead byte at the end is one byte
      {"", 1, ""},
  };
  for (const auto& c : cases) {
    char buf[16];
    std::memset(buf, 'X', sizeof buf);
    sjis::CopyBounded(buf, c.size, c.src);
    EXPECT_STREQ(buf, c.want) << c.src << " into " << c.size;
  }
  EXPECT_EQ(sjis::CutLength("a\x95\x5C"
                            "b",
                            2),
            1u);
  EXPECT_EQ(sjis::CompareNoCase("Abc.KMD", "aBC.kmd"), 0);
  EXPECT_LT(sjis::CompareNoCase("abc", "abd"), 0);
  // "ア" is 83 41: its trail byte must not fold to match 83 61.
  EXPECT_NE(sjis::CompareNoCase("\x83\x41", "\x83\x61"), 0);
  EXPECT_EQ(sjis::CompareNoCase("x\x83\x41Y", "X\x83\x41y"), 0);
}

TEST(Encoding, RoundTripsJapaneseAndReplacesBadBytes) {
  std::string sj = std::string(kSo) + kHyo + "ﾚｲﾔ";
  std::string utf8 = enc::Cp932ToUtf8(sj);
  EXPECT_EQ(utf8, u8"ソ表ﾚｲﾔ");
  EXPECT_EQ(enc::Utf8ToCp932(utf8), sj);
  EXPECT_EQ(enc::Cp932ToUtf8("a\x81"), "a?");
}

// The backslash and the tilde among them: Shift_JIS proper would make them
// a yen sign and an overline.
TEST(Encoding, AsciiIsTheSameBytesBothWays) {
  std::string ascii;
  for (int c = 0; c < 0x80; ++c) ascii.push_back(char(c));
  EXPECT_EQ(enc::Cp932ToUtf8(ascii), ascii);
  EXPECT_EQ(enc::Utf8ToCp932(ascii), ascii);
  EXPECT_TRUE(enc::IsValidUtf8ForCp932(ascii));
  // One character past it and the whole text is converted.
  EXPECT_EQ(enc::Cp932ToUtf8(ascii + kSo), ascii + u8"ソ");
  EXPECT_EQ(enc::Utf8ToCp932(ascii + u8"ソ"), ascii + kSo);
  EXPECT_FALSE(enc::IsValidUtf8ForCp932(ascii + "\xC3\xA9"));  // é: no such character
}
