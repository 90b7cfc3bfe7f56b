// Escape typed into what a menu command opens, as a person types it. A
// question without Cancel stays, as on Windows, until one of its buttons
// answers it; its access keys do.
#include <gtest/gtest.h>

#include <string>

#include "host/tests/x11/session.h"
#include "platform/user/script.h"

namespace {

using namespace x11app;

// The message box of the data check's first question: the main window's
// title as its caption, Yes and No and no Cancel.
HWND Question() {
  HWND h = FindWindowA(nullptr, "Tekuma");
  return h && IsWindowVisible(h) && GetDlgItem(h, IDYES) ? h : nullptr;
}

std::string ShownBoxes() {
  std::string shown;
  for (const script::Shown& p : script::History()) shown += p.kind + ":" + p.caption + ":" + p.text + "\n";
  return shown;
}

// File → データチェック asks whether to check the project. Escape typed
// into the question leaves it waiting; N answers No, and nothing is
// checked (no further message).
void DataCheckQuestion(Session& s) {
  const size_t before = script::History().size();
  std::vector<Step> steps = MenuPathSteps(s, "ﾌｧｲﾙ", {"ﾃﾞｰﾀﾁｪｯｸ"});
  ASSERT_FALSE(steps.empty());
  steps.back().done = [] { return Question() != nullptr; };
  // Given a second after the key, the question is still there.
  steps.push_back(Step{"Escape into the question",
                       [] { return ShownWindow("Tekuma", "D", true) + "sleep 0.3; xdotool key Escape; sleep 1"; },
                       [] { return Question() != nullptr; }});
  steps.push_back(Step{"N into the question", [] { return ShownWindow("Tekuma", "D", true) + "xdotool key n"; },
                       [] { return Question() == nullptr; }});
  ASSERT_TRUE(s.Run(steps)) << ShownBoxes();
  ASSERT_EQ(script::History().size(), before + 1) << ShownBoxes();
  const script::Shown& asked = script::History().back();
  EXPECT_EQ(asked.kind, "messagebox");
  EXPECT_NE(asked.text.find("のﾁｪｯｸを行いますか？"), std::string::npos);
  EXPECT_EQ(asked.answer, IDNO);
}

TEST(X11Escape, EscapeLeavesTheYesNoQuestionOfTheDataCheckAndItsNKeyAnswersNo) {
  InChild("escape-datacheck", true, DataCheckQuestion);
}

}  // namespace
