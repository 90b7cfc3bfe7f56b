// Shared by the frame painting and the menu tracking: the menu font, item
// labels and the layout of a window's menu bar.
#pragma once

#include <string>
#include <vector>

#include "platform/base/wintypes.h"

namespace userimpl {

HFONT MenuFont();
// The label of a menu item by position (mnemonic '&' and any "\t" part kept).
std::string MenuItemLabel(HMENU menu, int pos);
int MenuTextWidth(HDC dc, const std::string& text);
// The rectangle of each item of a window's menu bar in window coordinates
// (empty for an item that does not fit on the bar).
std::vector<RECT> MenuBarItems(HWND hwnd);
// The bar item drawn highlighted while its menu is open (-1: none).
int& MenuBarHot(HWND hwnd);

}  // namespace userimpl
