#include "core/shell/systembar.h"

namespace {
int g_colorBoxSel = 1;
}

int APP_GetColorBoxSelData() { return g_colorBoxSel; }
void APP_SetColorBoxSelData(int data) { g_colorBoxSel = data; }
