/*
 * Holds scripted answers in one shared State and gives them out as prompts open. AnswerMessageBox
 * and RunDialog scan their own queue in registration order and the first match wins, so an early
 * script with an empty match hides later ones until it is used up. RunIdle instead starts from the
 * first function each time and stops at one that reports work. The state has no lock, so callers
 * on several threads must take turns.
 */
#include "platform/user/script.h"

#include <cstdlib>
#include <deque>

#include "platform/user/dialog.h"
#include "platform/user/internal.h"

namespace script {
namespace {

struct BoxScript {
  std::string match;
  BoxAnswer answer;
  bool once;
};

struct DialogScript {
  std::string match;
  DialogAction action;
  bool once;
};

struct State {
  std::deque<DialogScript> dialogs;
  std::deque<BoxScript> boxes;
  std::vector<Shown> history;
  std::vector<std::function<bool()>> idle;
  int idleQuits = 0;
  int echo = -1;  // -1: decided from the environment on first use
};

State& S() {
  static State* s = new State;  // never destroyed: boxes may open during exit
  return *s;
}

}  // namespace

void OnMessageBox(const std::string& match, BoxAnswer answer, bool once) {
  S().boxes.push_back({match, std::move(answer), once});
}

void OnMessageBox(const std::string& match, int button, bool once) {
  OnMessageBox(
      match, [button](const std::string&, const std::string&, UINT) { return button; }, once);
}

// The reference is to the live list: a later Record or Reset changes what the caller sees, so copy
// it to keep a snapshot.
const std::vector<Shown>& History() { return S().history; }
void Record(const Shown& s) { S().history.push_back(s); }

// The echo setting is left as it was, whether set by SetEcho or already read from the environment.
void Reset() {
  S().boxes.clear();
  S().history.clear();
  S().idle.clear();
  S().dialogs.clear();
  ResetMenus();
  userimpl::ResetCommonDialogs();
  S().idleQuits = 0;
}

void OnIdle(std::function<bool()> fn) { S().idle.push_back(std::move(fn)); }

bool RunIdle() {
  // A copy: an idle script may add or reset scripts.
  std::vector<std::function<bool()>> list = S().idle;
  for (auto& fn : list)
    if (fn && fn()) return true;
  return false;
}

void NoteIdleQuit() { S().idleQuits++; }
int IdleQuits() { return S().idleQuits; }

bool AnswerMessageBox(const std::string& text, const std::string& caption, UINT type, int& answer) {
  auto& boxes = S().boxes;
  for (auto it = boxes.begin(); it != boxes.end(); ++it) {
    if (!it->match.empty() && caption.find(it->match) == std::string::npos && text.find(it->match) == std::string::npos)
      continue;
    // Copied, and a one-time entry erased, before the call: the answer may register or reset
    // scripts, which would invalidate the iterator.
    BoxAnswer fn = it->answer;
    if (it->once) boxes.erase(it);
    answer = fn(text, caption, type);
    return true;
  }
  return false;
}

void OnDialog(const std::string& match, DialogAction action, bool once) {
  S().dialogs.push_back({match, std::move(action), once});
}

void OnDialog(const std::string& match, int button, bool once) {
  OnDialog(
      match, [button](HWND dialog) { PressButton(dialog, button); }, once);
}

bool RunDialog(const std::string& name, const std::string& caption, HWND dialog) {
  auto& list = S().dialogs;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (!it->match.empty() && name.find(it->match) == std::string::npos && caption.find(it->match) == std::string::npos)
      continue;
    DialogAction fn = it->action;
    if (it->once) list.erase(it);
    // An empty action still uses up its entry and counts as a match, with nothing pressed.
    if (fn) fn(dialog);
    return true;
  }
  return false;
}

bool Echo() {
  if (S().echo < 0) S().echo = std::getenv("TEKUMA_TESTING") ? 0 : 1;
  return S().echo == 1;
}

void SetEcho(bool on) { S().echo = on ? 1 : 0; }

}  // namespace script
