// The script driver: what answers, in place of a person, every modal loop of
// the headless platform (message boxes now; dialogs and common dialogs join
// through the same registry). A test registers what to do when a box of a
// given caption or text opens; whatever opens with no script answers its
// default and is recorded, so nothing ever blocks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/wintypes.h"

namespace script {

// One modal prompt that was shown: its kind ("messagebox", "dialog", ...),
// caption or template name, text, style, and the answer it got.
struct Shown {
  std::string kind;
  std::string caption;
  std::string text;
  UINT type = 0;
  int answer = 0;
  bool scripted = false;
};

// A message-box script gets the text, caption and type and returns the
// button id to press (IDOK, IDYES, ...).
using BoxAnswer = std::function<int(const std::string& text, const std::string& caption, UINT type)>;

// Answers the next box whose caption or text contains `match` ("" matches
// any). once: the script is used up by its first match.
void OnMessageBox(const std::string& match, BoxAnswer answer, bool once = true);
// Shorthand: press a fixed button.
void OnMessageBox(const std::string& match, int button, bool once = true);

// Everything shown since the last Reset, in order.
const std::vector<Shown>& History();
void Record(const Shown& s);
// Drops every script and the history.
void Reset();

// Looks up a message-box script for the box; true when one answered.
bool AnswerMessageBox(const std::string& text, const std::string& caption, UINT type, int& answer);

// A dialog script gets the dialog once its modal loop starts (after
// WM_INITDIALOG and the messages that followed it); it reads and sets
// controls with the ordinary calls (SetDlgItemTextA, CheckDlgButton, ...)
// and ends with PressButton. A dialog the script leaves open, or one without
// a script, answers its default button (else IDCANCEL); it is recorded either
// way. match is found in the template name or the caption ("" matches any).
using DialogAction = std::function<void(HWND dialog)>;
void OnDialog(const std::string& match, DialogAction action, bool once = true);
// Shorthand: press the button with this id.
void OnDialog(const std::string& match, int button, bool once = true);
// Runs the script for a dialog; true when one matched.
bool RunDialog(const std::string& name, const std::string& caption, HWND dialog);

// Idle work: when a message loop finds the queue empty, the idle scripts run
// in order (each returns true when it did something, such as posting input);
// when none did, GetMessageA ends the loop as if WM_QUIT had come, and the
// occasion is counted, so a loop with nothing left to do never blocks.
void OnIdle(std::function<bool()> fn);
bool RunIdle();
void NoteIdleQuit();
int IdleQuits();

// Whether prompts are echoed to the terminal (on, unless TEKUMA_TESTING is
// set in the environment or Echo(false) was called).
bool Echo();
void SetEcho(bool on);

}  // namespace script
