// The platform clock behind GetTickCount, message times and timers. Outside
// tests it follows the monotonic system clock; in tests (TEKUMA_TESTING set,
// or as soon as a test sets or advances it) it is virtual: time moves only
// when the test advances it, and timers that fall due then deliver WM_TIMER
// through the queue without anybody waiting.
#pragma once

#include "platform/base/wintypes.h"

namespace vclock {

// Milliseconds since the clock started (wraps like GetTickCount).
DWORD Now();
// Switches to virtual time (if not already) and moves it on by ms; every
// timer that falls due is marked so the queue delivers one WM_TIMER for it.
void Advance(DWORD ms);
// Switches to virtual time and sets it (it may not go back: timers are rebased).
void Set(DWORD ms);
// Whether the clock is virtual.
bool IsVirtual();
// Milliseconds until the next timer falls due, or -1 when no timer is set.
long long NextTimerIn();

}  // namespace vclock
