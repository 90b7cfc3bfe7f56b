// SHELL32's opener: ShellExecuteA hands a document or a web address to the
// desktop's opener program ("xdg-open", or the program named by the
// environment variable TEKUMA_OPENER), started directly with the target as
// its one argument — never through a command shell, so no character of the
// target is ever interpreted. Deciding which targets may be opened at all is
// the caller's business.
//
// Tests answer it with a script instead (nothing is started then).
#pragma once

#include <functional>
#include <string>

#include "platform/base/wintypes.h"

#define SE_ERR_NOASSOC 31
#define SE_ERR_FNF 2

// Verb "open" (or null) only; parameters are not supported and refused. The
// working folder (a Windows path, may be null) becomes the opener's current
// folder. Answers a value above 32 when the opener was started, else an
// error code (2 nothing to open, 31 no opener could be started).
HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder, int show);

// Opens file as ShellExecuteA does and tells how the opener ended: when it
// was started, ended runs later on the user-interface thread with its exit
// status (0 when it opened the target; 128 + the signal when one ended it).
// The caller never waits for the opener. A script's answer above 32 counts
// as status 0.
HINSTANCE ShellOpenWatched(HWND owner, LPCSTR file, LPCSTR folder, std::function<void(int status)> ended);

namespace script {

// An opener script gets the target (as given) and the working folder and
// returns the answer ShellExecuteA gives; while one is set nothing is started.
using OpenerAnswer = std::function<int(const std::string& file, const std::string& folder)>;
void OnShellExecute(OpenerAnswer answer);
void ClearShellExecute();

}  // namespace script
