// The shell's globals: the command state that the view, the routing and the
// interface share, the single words beside it, and the accessors through
// which every part of the shell reaches the main frame, its bars and the
// drawing view. The state the commands share with it (command state, fixed
// point, the frame and view pointers) is in core/api/state.h.
//
// The accessors that need the frame's and the view's classes are defined
// with those classes; until a main frame and a drawing view exist they
// answer null or 0.
#pragma once

#include <cstdint>

#include "core/api/pickflags.h"
#include "core/api/state.h"
#include "platform/base/wintypes.h"

class CMainFrame;
class CMainBar;
class CCoordinateBox;
class CPersonalBox;
class CPromptStatusBar;
class CProgressStatusBar;
class CSystemMenuBar;
class CPlanLayerBar;
class CPositioningBox;
class CParameterBox;
class CTkmdView;
class CTkmdDoc;
class CAD_DrawComClass;
class CWnd;

// ----- Accessors -----
// The frame's bars (null without a main frame); the dialog bars' accessors
// bind their boxes and fields first.
CMainBar* APP_GetMainBar();
CCoordinateBox* APP_GetCoordinateBox();
CPersonalBox* APP_GetPersonalBox();
CPromptStatusBar* APP_GetStatusBar();
CProgressStatusBar* APP_GetProgressBar();
CSystemMenuBar* APP_GetSystemMenuBar();
CPlanLayerBar* APP_GetPlanLayerBar();
CPositioningBox* APP_GetPositionBox();
CParameterBox* APP_GetParamBox();
// Forwards to the status bar: the drawing rectangle a view shows, the zoom
// rate, the pane layout, and the two panes emptied (nothing without a frame).
void APP_ShowViewRect(LONG x1, LONG y1, LONG x2, LONG y2);
void APP_ShowZoom(double rate);
void APP_LayoutStatusPanes();
void APP_ClearViewRect();
void APP_ClearZoom();
// Its document (null) and window id (0) without a view.
CTkmdDoc* APP_GetViewDocument();
LONG APP_GetViewWindowId();
// The view showing a window, the document of a project, over every document
// template; null when none.
CTkmdView* APP_FindViewByWindow(LONG windowId);
CTkmdDoc* APP_FindDocByFile(LONG fileId);
int APP_CountDocuments();

// ----- Menus -----
// The menu that holds the sub-menu (or the command item), searched depth
// first through the pop-ups, with its position; 0 when none.
HMENU APP_FindParentMenu(HMENU menu, HMENU sub, int* position);
HMENU APP_FindMenuItem(HMENU menu, UINT id, int* position);

// ----- Helpers -----
// A window's client width (0 without a window), and the mouse position in
// its client coordinates (nothing written without a window).
int APP_GetClientWidth(CWnd* window);
void APP_GetCursorClientPos(CWnd* window, int* x, int* y);
// 1 when exactly one object is selected and its type is a building element
// (14 to 26 or 37).
int APP_IsElementObjectSelected();
// Cuts a number text after its decimal point and n further digits; a text
// without a point stays as it is.
void APP_TruncateDecimals(char* text, int n);
// The plan "デフォルト図面" of today's date with its layer "デフォルトレイヤ", in the current project.
void APP_CreateDefaultPlan();
// 1 when a drawing view exists and the keyboard focus is in one of the four
// fields of the positioning box or the six of the parameter box.
int APP_IsParamFieldFocused();
// A replaced command's Init takes its figures away; while the focus sits in a
// box field the view gets no paint of its own soon, so it is repainted at
// once, with the replaced command standing in as the current one.
void APP_RepaintWithCommand(CAD_DrawComClass* command);
