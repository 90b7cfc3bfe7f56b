// The templates of the element commands' size and grid-axis dialogs: every
// control lies inside its dialog, so that none is cut off at the dialog's
// edge (the opening dialog's "初期値に戻す" once reached 16 units past it).
#include <gtest/gtest.h>

#include "core/classlib/app.h"
#include "core/elements/tests/elementfixture.h"
#include "platform/kernel/resource.h"

namespace elmtest {
namespace {

using ElementDialogLayout = ElementTest;

TEST_F(ElementDialogLayout, EveryControlLiesInsideItsDialog) {
  const char* const names[] = {
      "ATTR_WALL_PLANE",     "ATTR_SCOL_PLANE",     "ATTR_CCOL_PLANE",    "ATTR_COL_SECT",      "ATTR_GIRD_PLANE",
      "ATTR_GIRD_SECT",      "ATTR_SLAB_PLANE",     "ATTR_SLAB_SECT",     "ATTR_OPEN_PLANE",    "ATTR_FIT_KATA_PLANE",
      "ATTR_FIT_RYOU_PLANE", "ATTR_FIT_HIKI_PLANE", "ATTR_FIT_ORI_PLANE", "ATTR_FIT_FIX_PLANE", "ATTR_FIT_REV_PLANE",
      "ATTR_FIT_OPEN_SECT",  "ATTR_KAIDAN1_PLANE",  "ATTR_KAIDAN2_PLANE", "ATTR_KAIDAN3_PLANE", "ATTR_RWALL_PLANE",
      "AXIS_BUNDLE",         "AXIS_BDL_MARK_EDIT",  "AXIS_INDV_MARK_EDIT"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    res::DialogTemplate t;
    ASSERT_TRUE(res::FindDialog(App.Instance(), name, t));
    for (const res::DialogControl& c : t.controls) {
      // A drop-down list's height is that of its dropped list.
      if (c.className == "combobox") continue;
      EXPECT_TRUE(c.x >= 0 && c.y >= 0 && c.x + c.cx <= t.cx && c.y + c.cy <= t.cy)
          << "control " << c.id << " at " << c.x << "," << c.y << " size " << c.cx << "x" << c.cy << " in " << t.cx
          << "x" << t.cy;
    }
  }
}

}  // namespace
}  // namespace elmtest
