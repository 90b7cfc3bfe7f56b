// Many items added to a list box at once, as LB_ADDSTRING of each text
// followed by LB_SETITEMDATA of its data would add them (a sorted list places
// them by its order, equal texts in the order given, and the selection, caret
// and anchor follow their items), but with one update of the bar and one
// paint in place of one per item. A list that owner-draws rows of their own
// heights, or that cannot hold them all, gets the two messages per item.
// Answers the number of items then held, or LB_ERR / LB_ERRSPACE as the
// first refused addition would (the items before it stay).
#pragma once

#include <string>
#include <vector>

#include "platform/base/wintypes.h"

namespace listbox {

struct Entry {
  std::string text;
  ULONG_PTR data = 0;
};

LRESULT AddMany(HWND list, std::vector<Entry>&& entries);

}  // namespace listbox
