// The access keys of a question as a person uses them: a line drawn, the
// project closed by Ctrl+Q, and the question whether to save it answered
// by the N its "いいえ(N)" button shows (the key did nothing before).
#include <gtest/gtest.h>

#include <string>

#include "core/shell/globals.h"
#include "host/tests/x11/session.h"
#include "host/tests/x11common.h"
#include "platform/user/script.h"

namespace {

using namespace x11app;

// The answer the save question got, or 0 while it has none.
int SaveAnswer() {
  for (const script::Shown& s : script::History())
    if (s.text.find("が変更されています。") != std::string::npos) return s.answer;
  return 0;
}

void AnswerByItsKey(Session& s) {
  ASSERT_TRUE(DrawByMenu(s, "汎用作図", {"線", "２点"}, {{100, 300}, {400, 300}}));
  ASSERT_TRUE(s.Run({
      // The question is there once it holds the keyboard focus: a key typed
      // before its dialog has given the focus to a button is not its own.
      // The chord goes through the server's own keyboard: pressed with
      // --window, xdotool sends each release that comes after the question
      // took the X focus as an event to the main window, and the server,
      // which never sees Ctrl go up, makes the next N a Ctrl+N (0x0E), which
      // is no access key.
      Step{"close the project", [] { return x11test::UntilKeysReachTheProgram() + "xdotool key ctrl+q"; },
           [] {
             HWND box = FindWindowA(nullptr, "Tekuma"), focus = GetFocus();
             return box && focus && (focus == box || IsChild(box, focus));
           },
           10},
      Step{"press N in the question", [] { return ShownWindow("Tekuma", "D", true) + "sleep 0.3; xdotool key n"; },
           [] { return SaveAnswer() != 0; }, 10},
  })) << "the question was not answered by its key";
  EXPECT_EQ(SaveAnswer(), IDNO);
  EXPECT_EQ(LivePrims(), 0u) << "the project with the line closed without being saved";
}

}  // namespace

TEST(X11AccessKey, TheSaveQuestionIsAnsweredByTheKeyItsButtonShows) { InChild("accesskey", false, AnswerByItsKey); }
