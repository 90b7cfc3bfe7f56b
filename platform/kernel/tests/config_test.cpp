#include "platform/kernel/config.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"

namespace {

using Keys = std::vector<std::pair<std::string, std::pair<std::string, std::string>>>;  // section, key, value

class ProfileMerge : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tekuma-config-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir_ + "'";
    (void)std::system(cmd.c_str());
  }
  // What the profile writer leaves of `before` with the keys set section by section.
  std::string ByProfileWriter(const std::string& before, const kernel::ProfileKeys& keys, int n) {
    const std::string host = dir_ + "/f" + std::to_string(n) + ".ini";
    if (!before.empty()) {
      EXPECT_TRUE(kernel::WriteFileAtomic(host, before));
    }
    EXPECT_TRUE(WritePrivateProfileSections(keys.Sections(), winpath::ToWindows(host).c_str()));
    std::string after;
    EXPECT_TRUE(kernel::ReadWholeFile(host, after));
    return after;
  }
  std::string dir_;
};

kernel::ProfileKeys Make(const Keys& list) {
  kernel::ProfileKeys keys;
  for (const auto& k : list) keys.Set(k.first.c_str(), k.second.first.c_str(), k.second.second.c_str());
  return keys;
}

// The one-pass merge leaves every file as the profile writer does: keys in
// place (first section and key of a name, any case), new keys before a
// section's trailing blank lines, new sections at the end, line endings,
// comments, NULs and double-byte names as they were.
TEST_F(ProfileMerge, LeavesTheFileAsTheProfileWriterDoes) {
  const std::string files[] = {
      "",
      "[A]\r\nk1=old\r\n",
      "; head\n[a]\nK1 = x \r\nother=1\n\n  \n[B]\r\nz=1",
      "[A]\r\nk1=1\r\nk1=2\r\n[B]\r\nq=1\r\n[a]\r\nk2=3\r\n",
      "[A]",
      std::string("[A]\r\nk1\0junk=1\r\nk2=2\0tail\r\n", 27),
      "[A]\r\nk1=1\r\n; note\r\n\r\n \t\r\n\r\r\n[B]\r\n",
      "[A]\r\nk1=1\r\n\r\n  ",
      "x=1\r\n[ A ]  \r\n;k1=c\r\n k2 =\r\n[表示‐設定]\r\n線種=1\r\n[C\r\nnew=0\r\n",
      "[B]\r\nz=1\r\n[A]\r\nk9=9",
  };
  const Keys sets[] = {
      {{"A", {"k1", "v1"}},
       {"A", {"k2", "v2"}},
       {"A", {"K1", "v3"}},
       {"B", {"z", "9"}},
       {"C", {"new", "1"}},
       {"a", {"k3", "4"}},
       {"表示‐設定", {"線種", "2"}},
       {"D", {"d", ""}}},
      {{"C", {"x", "1"}}, {"A", {"k2", "v2"}}, {"A", {"k1", " spaced value "}}},
  };
  int n = 0;
  for (const std::string& before : files)
    for (const Keys& set : sets) {
      const kernel::ProfileKeys keys = Make(set);
      ASSERT_TRUE(keys.Plain());
      EXPECT_EQ(keys.Apply(before), ByProfileWriter(before, keys, n)) << "file " << n / 2 << ", keys " << n % 2;
      ++n;
    }
}

// A long section in the file's order, out of it, and with keys the file
// lacks or holds twice: found by name however they lie.
TEST_F(ProfileMerge, ALongSectionInAnyOrder) {
  std::string before = "[S]\r\n";
  for (int i = 0; i < 300; ++i) before += std::to_string(i) + "=old\r\n";
  before += "17=again\r\n\r\n[T]\r\nt=1\r\n";
  Keys inOrder, shuffled;
  for (int i = 0; i < 320; ++i) inOrder.push_back({"S", {std::to_string(i), "v" + std::to_string(i)}});
  for (int i = 0; i < 320; ++i) shuffled.push_back({"S", {std::to_string((i * 37) % 320), "w" + std::to_string(i)}});
  shuffled.push_back({"s", {"5", "last"}});
  int n = 100;
  for (const Keys* set : {&inOrder, &shuffled}) {
    const kernel::ProfileKeys keys = Make(*set);
    EXPECT_EQ(keys.Apply(before), ByProfileWriter(before, keys, n++));
  }
}

// Names and values it cannot read back as themselves go to the profile
// writer instead.
TEST(ProfileKeys, UnusualNamesAndValuesAreNotPlain) {
  const Keys unusual[] = {
      {{"S", {"k", "two\r\nlines"}}}, {{"S", {"k", "end\n"}}}, {{"S", {" k", "v"}}},   {{"S", {"k ", "v"}}},
      {{"S", {"a=b", "v"}}},          {{"S", {"[k", "v"}}},    {{"S", {";k", "v"}}},   {{"S", {"", "v"}}},
      {{"a]b", {"k", "v"}}},          {{" S", {"k", "v"}}},    {{"S", {"\x81", "v"}}},
  };
  for (const Keys& set : unusual) EXPECT_FALSE(Make(set).Plain()) << set[0].first << "/" << set[0].second.first;
  // A trail byte that looks like "]" or "\\" is part of its character.
  EXPECT_TRUE(Make({{"表‐", {"表示", "v"}}}).Plain());
}

}  // namespace
