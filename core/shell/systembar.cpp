/*
 * Reads and sets the colour box's selection by item data, using g_colorBoxSel while the box has no
 * window.
 */
#include "core/shell/systembar.h"

#include <cstdint>

#include "core/shell/dialogbars.h"
#include "core/shell/globals.h"

namespace {

int g_colorBoxSel = 1;

CComboBox* ColorBox() {
  CSystemMenuBar* bar = APP_GetSystemMenuBar();
  return bar && bar->m_color.m_hWnd ? &bar->m_color : nullptr;
}

}  // namespace

int APP_GetColorBoxSelData() {
  if (CComboBox* box = ColorBox()) return static_cast<int>(APP_ComboGetSelData(box));
  return g_colorBoxSel;
}

void APP_SetColorBoxSelData(int data) {
  g_colorBoxSel = data;
  // A failed search leaves the old entry selected, so a negative result has to clear it here.
  if (CComboBox* box = ColorBox())
    if (APP_ComboSelectByData(box, static_cast<uint32_t>(data)) < 0) box->SetCurSel(-1);
}
