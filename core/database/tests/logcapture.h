// The command log switched on into a fresh temporary folder while the
// capture lives, for tests that check the exact lines a change writes. The
// run's start time is fixed (01-02 03:04 unless given), so the file's name
// is known; the settings are reset when the capture ends.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/database/cmdlog.h"

class LogCapture {
 public:
  LogCapture() : LogCapture(1, 2, 3, 4) {}
  LogCapture(int month, int day, int hour, int minute) {
    char name[32];
    std::snprintf(name, sizeof name, "/CmdLog-%02d%02d%02d%02d.txt", month, day, hour, minute);
    name_ = name;
    char tmpl[] = "/tmp/tekuma-cmdlog-XXXXXX";
    if (!mkdtemp(tmpl)) return;
    host_ = tmpl;
    std::string win = "C:" + host_;
    for (char& c : win)
      if (c == '/') c = '\\';
    APP_CmdLogSettings& s = APP_CmdLog();
    s = APP_CmdLogSettings();
    s.on = 1;
    APP_OpenCommandLogIn(win.c_str(), month, day, hour, minute);
  }
  ~LogCapture() {
    APP_FlushCommandLog();
    APP_CloseCommandLog();
    APP_CmdLog() = APP_CmdLogSettings();
    if (host_.empty()) return;
    std::remove(File().c_str());
    rmdir(host_.c_str());
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // False when no temporary folder could be made (the log stays off).
  bool Ready() const { return !host_.empty(); }
  // The Linux path of the log file.
  std::string File() const { return host_ + name_; }
  // The file as it stands, without flushing.
  std::string Read() const {
    std::ifstream in(File(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Every line written so far (queued ones flushed first), without its tab.
  std::vector<std::string> Lines() { return LinesFrom(0); }
  // The lines written since the last call (or the start), likewise.
  std::vector<std::string> Take() { return LinesFrom(seen_); }
  // Flushes and removes the file: later lines start a new one.
  void Clear() {
    APP_FlushCommandLog();
    std::remove(File().c_str());
    seen_ = 0;
  }

 private:
  std::vector<std::string> LinesFrom(size_t pos) {
    APP_FlushCommandLog();
    const std::string all = Read();
    std::vector<std::string> lines;
    while (pos < all.size()) {
      size_t nl = all.find('\n', pos);
      if (nl == std::string::npos) break;
      std::string line = all.substr(pos, nl - pos);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line[0] == '\t') line.erase(0, 1);
      lines.push_back(line);
      pos = nl + 1;
    }
    seen_ = pos;
    return lines;
  }

  std::string host_;
  std::string name_;
  size_t seen_ = 0;
};
