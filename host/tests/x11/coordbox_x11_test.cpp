// The point typed into the positioning box while drawing, as a person types
// it on a virtual X display: each field clicked (through the grey frame
// drawn round it) takes the keyboard, and Return gives the running command
// the point the fields hold.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/records.h"
#include "core/shell/dialogbars.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "host/tests/x11/session.h"
#include "platform/windows.h"

namespace {

using namespace x11app;

using Line = ViewLine;

std::string TextOf(HWND h) {
  char t[101] = "";
  GetWindowTextA(h, t, sizeof t);
  return t;
}

// A click in the middle of a field of the positioning box and the text typed
// there; done when the field holds the keyboard focus and that text. The
// field is emptied first: the keys that would empty it (BackSpace, Delete,
// Home) are the running command's own.
Step TypeInto(Session& s, int field, const std::string& text) {
  auto commands = [&s, field, text]() -> std::string {
    CPositioningBox* box = APP_GetPositionBox();
    HWND h = box ? box->m_fields[field] : nullptr;
    if (!h || !IsWindowVisible(h)) return "";
    SetWindowTextA(h, "");
    RECT r;
    GetWindowRect(h, &r);
    const POINT p = s.OnScreen(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    return "xdotool mousemove --window $W " + N(p.x) + " " + N(p.y) + " sleep 0.2 click 1 sleep 0.2 type -- " + text;
  };
  auto done = [field, text] {
    CPositioningBox* box = APP_GetPositionBox();
    HWND h = box ? box->m_fields[field] : nullptr;
    return h && GetFocus() == h && TextOf(h) == text;
  };
  return Step{"field " + N(field) + " typed " + text, commands, done};
}

Step Return(std::function<bool()> done) { return Step{"Return", [] { return std::string("xdotool key Return"); }, done}; }

void TypedLine(Session& s) {
  std::vector<Step> steps = MenuPathSteps(s, "汎用作図", {"線", "２点"});
  ASSERT_FALSE(steps.empty()) << BarTexts(s);
  steps.back().done = [] { return CommandState.Command != nullptr; };
  steps.push_back(TypeInto(s, 0, "1500"));
  steps.push_back(TypeInto(s, 1, "2500"));
  steps.push_back(Return([] { return FixPoint.X == 1500 && FixPoint.Y == 2500; }));
  steps.push_back(TypeInto(s, 0, "4500"));
  steps.push_back(TypeInto(s, 1, "-500"));
  steps.push_back(Return([] { return ViewLines().size() == 1; }));
  ASSERT_TRUE(s.Run(steps));
  const Line l = ViewLines().at(0);
  EXPECT_EQ(l, (Line{1500, 2500, 4500, -500}));
}

TEST(X11CoordBox, FieldsClickedThroughTheirFramesTakeTheTypedPointOfALine) {
  InChild("coordbox-typed", true, TypedLine);
}

}  // namespace
