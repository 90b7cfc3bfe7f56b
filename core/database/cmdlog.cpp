#include "core/database/cmdlog.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "core/classlib/app.h"
#include "platform/base/crtfmt.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "platform/windows.h"

const char* (*APP_CommandTipHook)(long id) = nullptr;

namespace {

struct Log {
  APP_CmdLogSettings settings;
  std::string path;  // empty until the file was created
  // Its Linux path, translated once: every change flushes a line, and the
  // translation looks at each folder of the path.
  std::string host;
  std::deque<std::string> queue;
  bool keep = false;
};

Log& L() {
  static Log* log = new Log;  // lines may be written while globals are destroyed
  return *log;
}

// The log file by its Windows path, opened in binary mode (lines carry their
// own CR LF, as the system's text-mode file wrote them).
std::FILE* Open(const std::string& path, const char* mode) {
  std::string host = winpath::LinuxOf(path.c_str());
  if (host.empty()) return nullptr;
  return std::fopen(host.c_str(), mode);
}

// A file past the limit keeps its last bytes from the first whole line: the
// tail goes to a temporary file beside the log (same disk, so the rename that
// replaces the log is atomic), which only then takes the log's place. The
// size is asked of the file system; the file is opened only to be cut.
void KeepWithinLimit(const std::string& path, const std::string& host, int32_t sizeMB) {
  if (sizeMB < 1) return;
  struct stat st;
  const long long limit = static_cast<long long>(sizeMB) * 1048576LL;
  if (stat(host.c_str(), &st) != 0 || static_cast<long long>(st.st_size) <= limit) return;
  std::FILE* f = std::fopen(host.c_str(), "rb");
  if (!f) return;
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (size < 0 || size <= limit) {
    std::fclose(f);
    return;
  }
  std::vector<char> tail(static_cast<size_t>(APP_CmdLogKeepBytes));
  bool ok = std::fseek(f, size - APP_CmdLogKeepBytes, SEEK_SET) == 0 &&
            std::fread(tail.data(), 1, tail.size(), f) == tail.size();
  std::fclose(f);
  if (!ok) return;
  // Skip up to the first CR and its LF, searching only within the tail; a
  // tail without a line end is kept whole.
  size_t from = 0;
  for (size_t i = 0; i < tail.size(); ++i)
    if (tail[i] == '\r') {
      from = std::min(tail.size(), i + 2);
      break;
    }
  std::string temp = path + ".tmp";
  std::FILE* w = Open(temp, "wb");
  if (!w) return;
  bool written = std::fwrite(tail.data() + from, 1, tail.size() - from, w) == tail.size() - from;
  written = std::fflush(w) == 0 && written;
  std::fclose(w);
  if (!written || !MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) DeleteFileA(temp.c_str());
}

}  // namespace

APP_CmdLogSettings& APP_CmdLog() { return L().settings; }

void APP_ReadCommandLogSettings(const char* iniPath) {
  APP_CmdLogSettings& s = L().settings;
  char text[64];
  GetPrivateProfileStringA("その他", "CmdLog", "0", text, sizeof text, iniPath);
  s.on = std::atoi(text);
  GetPrivateProfileStringA("その他", "CmdLogSize", "1", text, sizeof text, iniPath);
  s.sizeMB = std::atoi(text);
}

const std::string& APP_CmdLogPath() { return L().path; }

size_t APP_CmdLogQueued() { return L().queue.size(); }

void APP_OpenCommandLogIn(const char* folder, int month, int day, int hour, int minute) {
  Log& log = L();
  log.path.clear();
  log.host.clear();
  log.keep = false;
  if (!log.settings.on || !folder) return;
  std::string path = std::string(folder) + crt_format("\\CmdLog-%02d%02d%02d%02d.txt", month, day, hour, minute);
  std::FILE* f = Open(path, "wb");
  if (!f) return;
  std::fclose(f);
  log.path = path;
  log.host = winpath::LinuxOf(path.c_str());
}

void APP_OpenCommandLog() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  std::string folder = std::string(App.Directory()) + "\\qzPlugins";
  APP_OpenCommandLogIn(folder.c_str(), t.wMonth, t.wDay, t.wHour, t.wMinute);
}

bool APP_CmdLogOn() { return L().settings.on != 0; }

void APP_WriteLog(int flush, const char* format, ...) {
  Log& log = L();
  if (!log.settings.on || !format) return;
  va_list ap;
  va_start(ap, format);
  std::string line = crt_vformat(format, ap);
  va_end(ap);
  if (line.size() > 2047) line.resize(2047);
  log.queue.push_back("\t" + line);
  if (flush) APP_FlushCommandLog();
}

void APP_LogCommandStart(int id) {
  Log& log = L();
  if (!log.settings.on) return;
  const char* tip = APP_CommandTipHook ? APP_CommandTipHook(id) : nullptr;
  std::string name = tip && *tip ? std::string(tip) : crt_format("ｺﾏﾝﾄﾞ(%d)", id);
  log.queue.push_back(crt_format("[%s]が開始されました", name.c_str()));
}

void APP_FlushCommandLog() {
  Log& log = L();
  if (!log.settings.on) return;
  if (log.path.empty()) {
    // No file could be made: nothing will ever write these lines.
    log.queue.clear();
    return;
  }
  KeepWithinLimit(log.path, log.host, log.settings.sizeMB);
  if (log.queue.empty()) return;
  std::FILE* f = std::fopen(log.host.c_str(), "ab");
  if (!f) return;  // written by a later flush
  while (!log.queue.empty()) {
    const std::string& line = log.queue.front();
    std::fwrite(line.data(), 1, line.size(), f);
    std::fwrite("\r\n", 1, 2, f);
    log.queue.pop_front();
  }
  std::fclose(f);
}

void APP_KeepCommandLog() { L().keep = true; }

void APP_CloseCommandLog() {
  Log& log = L();
  if (log.settings.on && !log.path.empty()) {
    if (!log.keep) DeleteFileA(log.path.c_str());
    log.path.clear();
    log.host.clear();
  }
  log.queue.clear();
  log.keep = false;
}
