/*
 * Chooses a help context from what the user is looking at and opens the help file there. The
 * choice first splits on whether the main window is active with a project open. If not, the active
 * window or a stored number decides; if so, the running command does, and a bar under the pointer
 * overrides it.
 */
#include "core/shell/contexthelp.h"

#include "core/api/windows.h"
#include "core/classlib/dialog.h"
#include "core/classlib/help.h"
#include "core/classlib/window.h"
#include "core/api/drawcom.h"
#include "core/database/filelist.h"
#include "core/dialogs/layerdlgs.h"
#include "core/shell/frames.h"
#include "core/shell/globals.h"
#include "core/shell/palette.h"
#include "core/shell/shell.h"

int32_t APP_CustmHelpId = 0;

namespace {

// The building commands whose help differs between plan and section drawing.
bool ShiftedInSection(unsigned long id) {
  for (unsigned long s : {501ul, 503ul, 504ul, 507ul, 509ul, 511ul, 513ul, 516ul})
    if (id == s) return true;
  return false;
}

// The bar under the pointer gives its own context (0: none).
unsigned long BarUnderPointer(CMainFrame* f, POINT p) {
  // The first hit wins, and a null frame counts as no bar.
  if (!f) return 0;
  if (f->m_statusBar.HitTest(p.x, p.y)) return 1151;
  if (f->m_systemBar.HitTest(p.x, p.y) || f->m_layerBar.HitTest(p.x, p.y)) return 1152;
  if (f->m_mainBar.HitTest(p.x, p.y)) return 1153;
  if (f->m_positionBox.HitTest(p.x, p.y)) return 1154;
  if (f->m_paramBox.HitTest(p.x, p.y)) return 1155;
  if (f->m_coordinateBox.HitTest(p.x, p.y)) return 1156;
  if (f->m_personalBox.HitTest(p.x, p.y)) return 1157;
  return 0;
}

}  // namespace

unsigned long APP_ContextHelpId() {
  HWND active = GetActiveWindow();
  C_WINDOW* main = APP_LibMainWindow();
  unsigned long id;
  if (!main || active != main->Hwnd() || !CurFile) {
    HWND box = LayerBoxDialog().Hwnd();
    if (box && active == box)
      id = 903;
    else if (APP_Palette().Window && active == APP_Palette().Window)
      id = 123;
    else if (APP_CustmHelpId)
      id = static_cast<unsigned long>(APP_CustmHelpId);
    else
      id = static_cast<unsigned long>(APP_MenuNo);
    // The numbers 721 to 760 share one help page, 712.
    if (id >= 721 && id <= 760) id = 712;
    return id;
  }
  if (APP_CustmHelpId) {
    id = static_cast<unsigned long>(APP_CustmHelpId);
  } else {
    id = CommandState.Command ? CommandState.Command->Id() : static_cast<unsigned long>(APP_MenuNo);
    // In any mode but 1 the listed commands move to a second range: 501 becomes 2000000501. The
    // shift comes before the range test below, which tests the shifted number.
    if (ShiftedInSection(id) && CLI_GetBildDrawMode() != 1) id += 2000000000ul;
    if (id >= 1400 && id <= 1419) id = 391;
  }
  POINT p{};
  GetCursorPos(&p);
  // Comes last, so a bar also overrides a kept customisation context.
  if (unsigned long bar = BarUnderPointer(APP_GetMainFrame(), p)) id = bar;
  return id;
}

void APP_ShowContextHelp() { Help.Create(APP_LibMainWindow(), APP_ContextHelpId()); }
