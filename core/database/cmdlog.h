// The command log: a trace of what happened before an abnormal end. While
// it is on, every command start and every change that the database reports
// is queued as a line and appended to "CmdLog-MMDDhhmm.txt" (month, day,
// hour, minute of the start) in the plug-in folder whenever the program is
// idle, or at once on request. Lines end in CR LF; command-start lines stand
// at the line start, all others begin with a tab. A file grown past its
// limit keeps its last 102400 bytes from the first whole line on.
//
// A normal shut-down deletes the file, unless the run showed the user an
// error or warning: then the trace is what the user needs and it stays.
// When the log is off every operation returns at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct APP_CmdLogSettings {
  int on = 0;          // "CmdLog"
  int32_t sizeMB = 1;  // "CmdLogSize": the limit in megabytes; below 1 none
};

// The settings in force (phase one of the start-up reads them).
APP_CmdLogSettings& APP_CmdLog();
// Reads "CmdLog" and "CmdLogSize" of section "その他" of a settings file.
void APP_ReadCommandLogSettings(const char* iniPath);
// The log file's Windows path; empty until the file was created.
const std::string& APP_CmdLogPath();
// Lines waiting for the next flush.
size_t APP_CmdLogQueued();

// Creates the log file empty in the plug-in folder, named by the local time.
void APP_OpenCommandLog();
// The same in a given folder (a Windows path) with the given time.
void APP_OpenCommandLogIn(const char* folder, int month, int day, int hour, int minute);
// Formats one line as printf does (numbers as the C run-time of the system
// wrote them; "%ld" takes a LONG) and queues it with a leading tab; a
// non-zero flush writes the queue at once.
void APP_WriteLog(int flush, const char* format, ...);
// Whether lines are written at all: the paths every prim of an import
// takes ask first, sparing the formatting call its arguments.
bool APP_CmdLogOn();
// Queues "[<command's short text>]が開始されました" without a tab.
void APP_LogCommandStart(int id);
// Cuts an oversized file, then appends the queue and empties it. A file that
// cannot be opened keeps the queue for a later flush.
void APP_FlushCommandLog();
// Shut-down after the last flush: deletes the file (unless it must be kept)
// and empties the queue.
void APP_CloseCommandLog();
// Something went wrong that the user saw: the file outlives the shut-down.
void APP_KeepCommandLog();

// The short text of a command id for its start line (empty: none), from the
// command texts of the shell; unset, every command goes by its number.
extern const char* (*APP_CommandTipHook)(long id);

// Bytes a file past its limit keeps.
constexpr long APP_CmdLogKeepBytes = 102400;
