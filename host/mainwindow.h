// The application's one main window. The core's main frame carries the
// menu bar, the tool bars and boxes docked in it and the status bar at its
// foot; the host makes that frame the window a person works in: a normal,
// sizable desktop window titled after the project, with a pane of the host's
// own in the place of the frame's client window, holding the drawing view
// (the host messages make the view in the pane and keep it at the pane's
// size). The frame's client window, with the project windows the document
// template makes in it, stays hidden under the pane.
//
// Invariant: the frame's behaviour (menus, bars, commands, close) is the
// core's own; the host changes only how the frame sits on the desktop and
// gives the drawing view its place.
#pragma once

#include <string>

#include "platform/base/wintypes.h"

class CTkmdDoc;

namespace host {

// Makes `frame` (the core's main frame, made by the start-up) the main
// window, makes the view pane and asks the frame for the drawing view in it.
// False when the frame has no client area for the pane or no view could be made.
bool MakeMainWindow(HWND frame);

// The name of a document's project (its file's, else its own, else
// "noname"), with whether it has unsaved changes; empty once closed.
std::string ProjectNameOf(CTkmdDoc* doc, bool* modified);
// The same for the drawing view's project.
std::string ViewProjectName(bool* modified);
// The window's title for the drawing view's project: "<file name> - Tekuma",
// the name marked with a leading "*" while the project has unsaved changes.
std::string MainTitle();
// Sets the title when it changed; cheap when nothing did. MakeMainWindow
// has it run whenever the message queue runs dry.
void UpdateTitle();

// The pane that holds the drawing view (null before MakeMainWindow).
HWND ViewPane();

}  // namespace host
