// The application as a person meets it on a virtual X display, driven by
// xdotool: what every test of the application's window shares.
//
// A session starts the core and its main window in this process. A step is
// a driver (bash running xdotool) and what it should bring about; the
// application's own message loop runs while the driver works, and so do
// the loops of an open menu or dialog: the check that ends a step runs
// from the idle time of every loop and, inside a menu or a dialog, from
// the message filter, woken by a timer of its own. A run of steps goes on
// without leaving those loops, so a cascade stays open for the next click.
#pragma once

#include <sys/types.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/shell/frames.h"
#include "platform/windows.h"

class CAD_FileData;
class CAD_WindowData;
class CToolBar;

namespace x11app {

// A picture: 0x00RRGGBB, rows top first.
struct Picture {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  uint32_t At(int x, int y) const { return px.at(size_t(y) * size_t(w) + size_t(x)); }
};
bool ReadPng(const std::string& path, Picture* out);
// Pixels of a rectangle of the picture (clipped to it) unlike `face`.
int InkIn(const Picture& p, RECT r, uint32_t face);

std::string N(long v);
// The project and current plan of the drawing view ("name|plan"; with
// counted, "|" and its count of plans after them), empty without a view.
std::string ViewProject(bool counted = false);
// A drawing layer of that name added to the current plan of the drawing
// view's project; the insert's answer, below 0 on failure.
LONG AddViewLayer(const char* name);
// The pen lines (element kind 2) of the live prims of the view's drawing,
// in prim order, as x1 y1 x2 y2.
using ViewLine = std::array<double, 4>;
std::vector<ViewLine> ViewLines();
// The project the drawing view shows, null without one.
CAD_FileData* ViewFile();
// A line of the view's drawing between two points of the view, put in
// through the model: the drawing is where a scenario starts, not what it
// shows.
class Session;
void PutViewLine(Session& s, POINT a, POINT b);
// A line to pick and a vertical axis beside it put in on the right of the
// view, clear of where the menus and their cascades drop down (what they
// covered is painted again as they close, which is no proof of anything),
// and the view painted; the keys and buttons a driver may have left down
// released first. False, with the reason noted, for a view too narrow.
struct LineAndAxis {
  POINT lineA, lineB, lineMid, axisA, axisB, axisMid;
};
bool PutLineAndAxis(Session& s, LineAndAxis* out);
// The live element objects of the type in the view document's project.
std::vector<LONG> ViewObjectsOf(const char* type);
// Whether a top-level window of that title exists and is visible.
bool TopShows(const char* title);

// One step: the driver's commands, made when the step starts (so that they
// may use where windows opened by the step before are), and what ends it.
// Commands "" fail the step.
struct Step {
  std::string what;
  std::function<std::string()> commands;
  std::function<bool()> done;
  int seconds = 30;
};

class Session {
 public:
  explicit Session(const std::string& dir);
  ~Session();

  // The core loaded as the program loads it, with the whole menu and a
  // main window holding a drawing view. False, with the reason noted.
  bool Start();

  // Runs the driver's commands (bash with xdotool; $W is the main window's
  // X id once Shown found it) while the message loop runs, until `done`
  // holds (a last step that ends the application, and the loop with it,
  // is done when `done` holds then). False, with the reason noted, when the driver failed or the
  // time ran out; then the driver is stopped and open dialogs cancelled (never their default button).
  bool Do(const std::string& what, const std::string& commands, std::function<bool()> done, int seconds = 30);
  // Steps one after another, each begun once the one before is done.
  bool Run(const std::vector<Step>& steps);

  // What is to be there before the core starts (files an earlier run left,
  // answers to the start-up's questions), run by Start once the settings
  // are written and the script reset.
  std::function<void(Session&)> prepare;

  HWND Main() const { return main_; }
  CTkmdView* View() const;
  CAD_WindowData* ViewWindow() const;
  const std::string& Dir() const { return dir_; }
  const std::vector<std::string>& Faults() const { return faults_; }
  bool Fail(const std::string& why);

  // A point of a window in screen coordinates, as a point of the main
  // window's X window (what xdotool's --window takes).
  POINT OnScreen(POINT screen) const;
  POINT InView(int x, int y) const;

  // What the screen shows of the main window, and what its surface holds.
  bool Screenshot(const std::string& name, Picture* out);
  Picture Surface() const;

  // Runs the check of the step under way (from a loop's idle time or the
  // message filter).
  bool Check();

  void Close();

 private:
  std::string dir_;
  HWND main_ = nullptr;
  HWND wake_ = nullptr;
  HHOOK filter_ = nullptr;
  std::function<bool()> check_;
  bool checking_ = false;
  std::vector<std::string> faults_;
};

// Finds the main window on the screen (after Start) and keeps its X id for
// the steps' $W: one window of the application.
bool FindMainWindow(Session& s, int* windowsShown = nullptr);

// The driver's words that set $var to the X window of the top-level window
// of that title (as the program spells it) once it shows on the screen;
// with `focused`, once the program holds the keyboard focus as well, so that
// keys typed next reach it. The driver fails when it does not show in time.
std::string ShownWindow(const std::string& title, const char* var = "D", bool focused = false);

// The driver's words that type `text` once the top-level window of that
// title shows and the program holds the keyboard focus (into a file
// dialog's name field, say), then press Return.
std::string TypeAndReturn(const std::string& title, const std::string& text);

// The driver's words that write into `file` how many windows whose names
// hold `name` (an xdotool search pattern) show on the screen.
std::string CountShown(const std::string& name, const std::string& file);

// ---- Menus --------------------------------------------------------------

// The position of the item of that text in a menu (popups included, not
// separators), or -1.
int ItemPos(HMENU menu, const char* text);
// The menu bar's items, for a failure's message.
std::string BarTexts(Session& s);
// Where a menu bar item and an item of its drop-down menu are drawn, in
// the main window's X window; false when the menu has no such item.
bool MenuItemPoints(Session& s, const char* barText, const char* itemText, POINT* bar, POINT* item, bool* enabled);
// The clicks that open a menu of the bar and choose one of its own items.
std::string MenuClicks(Session& s, const char* barText, const char* itemText);
// A menu command of the bar's drop-down reaches the central execution.
bool MenuCommand(Session& s, const char* barText, const char* itemText, int command);
// The steps that open a menu of the bar, open each cascade of the path by
// moving onto it and click its last item, where they are drawn.
std::vector<Step> MenuPathSteps(Session& s, const char* barText, const std::vector<const char*>& path);
// Clicks at points of the view, in one step ending when `done` holds.
Step ClicksInView(Session& s, const std::string& what, const std::vector<POINT>& viewPoints,
                  std::function<bool()> done);
// The pointer moved to a point of the view (in the view's own
// coordinates), done once the view took the move there.
Step PointerTo(Session& s, const char* what, POINT view);
// A command chosen through the menus and its points clicked in the view;
// `done` ends it (by default: one more prim in the drawing).
bool DrawByMenu(Session& s, const char* barText, const std::vector<const char*>& path,
                const std::vector<POINT>& viewPoints, std::function<bool()> done = nullptr);

// A button of another top-level window clicked where it is drawn (the
// window found by its title when the step begins; the step fails when
// there is no such button).
Step ButtonStep(Session& s, const char* windowTitle, const char* buttonText, std::function<bool()> done);
bool ClickButtonOf(Session& s, const char* windowTitle, const char* buttonText, std::function<bool()> done);
// The xdotool commands that click at a control of a dialog, (dx, dy) inside
// its top left corner, the dialog found on the screen by its title once it
// shows; `then` (xdotool commands: keys, typing) follows the click. "" when
// the dialog or the control is not there.
std::string ControlClick(HWND dialog, const char* title, int id, int dx = 6, int dy = 6, const std::string& then = "");
// A button of one of the main window's tool bars, by its command.
Step ToolButtonStep(Session& s, CToolBar* bar, UINT command, std::function<bool()> done);
// The control of a dialog with that id: its own, else the shown one of
// that id on one of its pages.
HWND DialogControl(HWND dlg, int id);
// A click at the middle of a control of a shown dialog (or of its shown page).
Step ClickControlStep(const char* title, int id, std::function<bool()> done);
// File → Save As clicked (the menu's clicks given); done once the save
// dialog is in front, its title kept in *title for the name to be typed.
Step SaveAsStep(const std::string& clicks, std::string* title);

// The lines of a list box of the top-level window of that title (none
// while there is no such window or control).
std::vector<std::string> ListBoxLines(const char* windowTitle, int id);

// How many visible top-level windows have that title (a dialog and the
// message box it shows under its own caption make two).
int WindowsTitled(const char* title);

// The visible top-level window of that title that holds the control `id`
// (of a dialog and the message box under its caption, the dialog), or null.
HWND ShownWithControl(const char* title, int id);

// The shown list of a combo box (the dropped one of a drop-down box, or
// the always-open one inside a simple box), or null.
HWND DroppedList();

// The visible top-level window of that title, or null; the text of its
// control `id` ("" while there is none).
HWND ShownTop(const std::string& title);
std::string TopItemText(const std::string& title, int id);

// What a shell command prints on its standard output.
std::string CommandOutput(const std::string& command);

// The key a menu item of the main window shows after its tab, lower-cased
// as xdotool names keys ("ctrl+u"), or "" for none.
std::string MenuKeyOf(Session& s, UINT command);
// What a scenario left in the view's drawing taken away (through the model:
// it is not what the scenarios show) and the view painted anew.
void ClearDrawing(Session& s);
// Escape pressed until no command runs.
void EscapeCommand(Session& s);

// The values of every element of that kind (as GetPrimData codes them) of
// the view's prims not deleted, in drawing order; their texts (elements of
// kind 7).
using PrimValues = std::array<double, 7>;
std::vector<PrimValues> PrimElements(char kind);
std::vector<std::string> PrimTexts();
// Two lists of the view's lines alike, end for end, within 1e-6.
bool SameLines(const std::vector<ViewLine>& a, const std::vector<ViewLine>& b);

// Field i of the parameter box (null while the box has none), and a step
// that clicks it, types text and presses Tab, which hands the box's values
// to the command; `done` ends it.
HWND ParamBoxField(int i);
Step TypeIntoParamBox(Session& s, int field, const std::string& text, std::function<bool()> done);
// A step that clicks field `id` of the dialog of that title and types
// `text` (Shift-JIS, its characters bound first); done once the field holds it.
Step TypeIntoDialogField(const char* title, int id, const std::string& text);

// The texts of a dialog's buttons, boxes and single-line labels wider than
// the room their control gives them, each with its control's id (UTF-8).
std::vector<std::string> CutTexts(HWND dialog);

// Whether pane `pane` of the status line holds its text whole: the text's
// width in the bar's font (as the screen shows it) within the pane, and the
// pane inside the bar; else why not (UTF-8).
bool StatusPaneFits(int pane, std::string* why);

// The prims of the view's drawing not deleted.
size_t LivePrims();
// Pixels of the view that differ between two screenshots of the main window.
long ViewDiffer(Session& s, const Picture& a, const Picture& b);
// Pixels of the view on the screen that differ from what the screen shows
// once the view has painted all of itself again (-1 without a screenshot);
// the screenshot of the full paint kept in *full when given.
long DifferFromFullPaint(Session& s, const char* name, Picture* full = nullptr);

// Another project (a Windows path) shown under the drawing as a person asks
// for it: File → 別ﾌﾟﾛｼﾞｪｸﾄ参照, its name typed into the file dialog, the
// layer dialog's OK.
bool ReferByMenu(Session& s, const std::string& project);

// A session in a forked child (the core starts once per process), with or
// without a window manager (openbox); its failures are the child's exit
// status. `body` gets a started session whose main window was found.
// `prepare`, when given, becomes the session's prepare.
void InChild(const char* name, bool withWindowManager, std::function<void(Session&)> body,
             std::function<void(Session&)> prepare = nullptr);
// The same child started and left running: its process id (-1 when the
// fork failed), for a test that waits for it itself.
pid_t StartChild(const char* name, bool withWindowManager, std::function<void(Session&)> body,
                 std::function<void(Session&)> prepare = nullptr);

// Pixels other than the background in a 7 x 7 square round each point of
// the screenshot `name` (python3-pil reading it), against the colour at the
// background point; empty when the screenshot or the reading fails.
std::vector<int> InkNear(Session& s, const std::string& name, POINT background, const std::vector<POINT>& points);

// The PDF files a folder holds (a print's output).
int PdfsIn(const std::string& folder);

}  // namespace x11app
