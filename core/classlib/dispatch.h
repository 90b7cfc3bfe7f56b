// Fast routing of control notifications. Every control class of the library
// answers WM_COMMAND only for its own control id, and only the scroll bars
// answer WM_HSCROLL and WM_VSCROLL; so a window finds the controls that can
// take such a message from an index instead of asking each of its controls.
// Controls of other classes (derived in a program or a plug-in) may answer
// anything and are always asked, in their place in the list.
#pragma once

#include <cstdint>
#include <typeinfo>

#include "core/classlib/window.h"

// What the classes of the library answer.
enum CLIB_Routing : uint8_t {
  CLIB_ROUTE_ALL = 0,     // any message (unknown classes)
  CLIB_ROUTE_OWNID = 1,   // WM_COMMAND of its own id, no scroll message
  CLIB_ROUTE_SCROLL = 2,  // scroll messages, no WM_COMMAND
};
// Registers how objects of exactly this class are routed; returns true.
bool CLIB_RouteClass(const std::type_info& type, CLIB_Routing routing);

// Gives msg to the controls of lists that can take it, in list order:
// true when the message was routed, false for messages that every control
// must see (the caller then walks the list).
bool CLIB_RouteToControls(CLIB_OwnerLists& lists, HWND hwnd, unsigned int msg, unsigned int wParam, long lParam);
