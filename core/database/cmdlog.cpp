#include "core/database/cmdlog.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/crtfmt.h"
#include "platform/kernel/paths.h"

namespace {

struct Log {
  APP_CmdLogSettings settings;
  std::vector<std::string> queue;
};

Log& L() {
  static Log* log = new Log;  // lines may be written while globals are destroyed
  return *log;
}

// The log file by its Windows path, opened in binary mode.
std::FILE* Open(const std::string& path, const char* mode) {
  std::string host = winpath::LinuxOf(path.c_str());
  if (host.empty()) return nullptr;
  return std::fopen(host.c_str(), mode);
}

// A file past the limit keeps its last bytes from the first whole line.
void KeepWithinLimit(const std::string& path, int32_t sizeMB) {
  if (sizeMB <= 0) return;
  std::FILE* f = Open(path, "rb");
  if (!f) return;
  long limit = long(sizeMB) * 1024L * 1024L;
  if (std::fseek(f, 0, SEEK_END) != 0) {
    std::fclose(f);
    return;
  }
  long size = std::ftell(f);
  if (size <= limit) {
    std::fclose(f);
    return;
  }
  long keep = size < APP_CmdLogKeepBytes ? size : APP_CmdLogKeepBytes;
  std::string tail(size_t(keep), '\0');
  bool ok = std::fseek(f, size - keep, SEEK_SET) == 0 && std::fread(&tail[0], 1, tail.size(), f) == tail.size();
  std::fclose(f);
  if (!ok) return;
  size_t nl = tail.find('\n');
  tail.erase(0, nl == std::string::npos ? tail.size() : nl + 1);
  std::FILE* w = Open(path, "wb");
  if (!w) return;
  std::fwrite(tail.data(), 1, tail.size(), w);
  std::fclose(w);
}

}  // namespace

APP_CmdLogSettings& APP_CmdLog() { return L().settings; }

std::string APP_CmdLogPath() {
  const APP_CmdLogSettings& s = L().settings;
  return s.folder + crt_format("\\CmdLog-%02d%02d%02d%02d.txt", s.month, s.day, s.hour, s.minute);
}

size_t APP_CmdLogQueued() { return L().queue.size(); }

void APP_WriteLog(int flush, const char* format, ...) {
  Log& log = L();
  if (!log.settings.on || !format) return;
  va_list ap;
  va_start(ap, format);
  std::string line = crt_vformat(format, ap);
  va_end(ap);
  log.queue.push_back("\t" + line);
  if (flush) APP_FlushLog();
}

void APP_FlushLog() {
  Log& log = L();
  if (!log.settings.on) return;
  std::string path = APP_CmdLogPath();
  KeepWithinLimit(path, log.settings.sizeMB);
  if (std::FILE* f = Open(path, "ab")) {
    // Lines end as the original's text-mode file wrote them.
    for (const std::string& line : log.queue) {
      std::fwrite(line.data(), 1, line.size(), f);
      std::fwrite("\r\n", 1, 2, f);
    }
    std::fclose(f);
  }
  log.queue.clear();
}
