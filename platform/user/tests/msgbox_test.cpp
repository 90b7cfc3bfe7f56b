/*
 * Checks what MessageBoxA answers when nobody is there to press a button: the default button, or a
 * scripted answer if one fits the text. Every call is added to a shared history, which the fixture
 * resets around each test.
 */
#include <gtest/gtest.h>

#include "platform/user/msgbox.h"
#include "platform/user/script.h"

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { script::Reset(); }
  void TearDown() override { script::Reset(); }
};

TEST_F(MessageBoxTest, UnscriptedBoxAnswersItsDefaultButtonAndIsRecorded) {
  struct Case {
    UINT type;
    int want;
  } cases[] = {
      {MB_OK, IDOK},
      {MB_YESNO, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageBoxA(nullptr, "text", "cap", c.type), c.want) << c.type;
  ASSERT_EQ(script::History().size(), 6u);
  EXPECT_FALSE(script::History()[0].scripted);
  EXPECT_EQ(script::History()[2].answer, IDNO);
}

TEST_F(MessageBoxTest, ScriptAnswersMatchingBoxOnce) {
  // Matches on part of the text and is used up by one box: the first call does not fit, the second
  // gets No, the third falls back to Yes.
  script::OnMessageBox("保存", IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "other", "Tekuma", MB_YESNO), IDYES);
  EXPECT_EQ(MessageBoxA(nullptr, "変更を保存しますか", "Tekuma", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "変更を保存しますか", "Tekuma", MB_YESNO), IDYES);
  EXPECT_TRUE(script::History()[1].scripted);
  EXPECT_EQ(script::History()[1].text, "変更を保存しますか");
}
