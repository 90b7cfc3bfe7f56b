// The command log: one line for every command start and every change of the
// database, queued and appended to "CmdLog-MMDDhhmm.txt" (month, day, hour,
// minute of the start) in the log folder. The shell fills the settings at
// start-up from its settings file.
#pragma once

#include <cstdint>
#include <string>

struct APP_CmdLogSettings {
  int on = 0;               // "CmdLog"
  std::string folder;       // Windows path of the folder that holds the file
  int32_t sizeMB = 0;       // "CmdLogSize": the file's limit in megabytes; 0 none
  int month = 1, day = 1, hour = 0, minute = 0;  // start of the run
};

// The settings in force (the shell sets them before the first line).
APP_CmdLogSettings& APP_CmdLog();
// The log file's Windows path: folder + "\CmdLog-%02d%02d%02d%02d.txt".
std::string APP_CmdLogPath();
// Lines waiting for the next flush, each with its tab in front.
size_t APP_CmdLogQueued();

// When the log is on: formats one line (numbers as the C run-time wrote
// them), queues it as "\t<line>" and, when flush is non-zero, flushes.
// ("%ld" takes a LONG, as everywhere in the system.)
void APP_WriteLog(int flush, const char* format, ...);
// When the log is on: cuts a file grown past its limit to its last 102400
// bytes from the first whole line, then appends every queued line and
// empties the queue (also when the file cannot be opened: the log must
// never hold up the program or grow without bound).
void APP_FlushLog();

// Bytes a file past its limit keeps.
constexpr long APP_CmdLogKeepBytes = 102400;
