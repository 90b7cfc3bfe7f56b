// The command log switched on into a fresh temporary folder, for tests that
// check the exact lines a change writes.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/shell/cmdlog.h"

class LogCapture {
 public:
  LogCapture() {
    char tmpl[] = "/tmp/tekuma-dblog-XXXXXX";
    if (mkdtemp(tmpl)) host_ = tmpl;
    std::string win = "C:" + host_;
    for (char& c : win)
      if (c == '/') c = '\\';
    APP_CmdLogSettings& s = APP_CmdLog();
    s = APP_CmdLogSettings();
    s.on = 1;
    APP_OpenCommandLogIn(win.c_str(), 1, 1, 0, 0);
  }
  ~LogCapture() {
    APP_FlushCommandLog();
    APP_CloseCommandLog();
    APP_CmdLog() = APP_CmdLogSettings();
    std::remove(File().c_str());
    rmdir(host_.c_str());
  }
  // Every line written so far (queued ones flushed first), without the tab.
  std::vector<std::string> Lines() {
    APP_FlushCommandLog();
    std::ifstream in(File(), std::ios::binary);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      out.push_back(line.size() && line[0] == '\t' ? line.substr(1) : line);
    }
    return out;
  }
  void Clear() {
    APP_FlushCommandLog();
    std::remove(File().c_str());
  }

 private:
  std::string File() const {
    return host_ + "/CmdLog-01010000.txt";
  }
  std::string host_;
};
