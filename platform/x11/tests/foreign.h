// Another program on the test's X display: a window of its own that can take
// the keyboard focus, and the pointer moved as that program moves it. Kept
// apart from the tests so Xlib's macros never meet the platform's names.
#pragma once

namespace foreign {

// Opens its own connection and maps a small window named "Another
// program"; false without a display.
bool Open();
// Its id on the display.
unsigned long WindowId();
// Keeps replacing small windows of its own (each with a child, 32 at a time)
// until `stop` holds, from a connection of its own: windows that go at any
// moment. For a thread of the test.
void Churn(const bool volatile* stop);
// Gives that window the screen's keyboard focus.
void TakeFocus();
// Moves the pointer to a point of the screen.
void WarpPointer(int x, int y);
// Destroys the top-level window of that name, whoever made it, as any
// client may; false when there is none.
bool DestroyWindowNamed(const char* name);
void Close();

}  // namespace foreign
