// LibreCAD as a judge of the drawings the project writes: the file opened in
// LibreCAD 2.2 on a virtual display of its own (librecad_judge.py), with no
// error and some of it painted.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace tekuma_testing {

inline std::string LibreCadJudgeScript() {
  std::string here = __FILE__;
  return here.substr(0, here.rfind('/') + 1) + "librecad_judge.py";
}

// Why LibreCAD cannot judge here (not installed), or "".
inline std::string LibreCadMissing() {
  if (std::system("command -v librecad >/dev/null 2>&1 && command -v Xvfb >/dev/null 2>&1") != 0)
    return "librecad or Xvfb is not installed (scripts/setup.sh installs them)";
  return "";
}

// "" when LibreCAD opened `path` without an error and painted it (unless
// `wantInk` is false: an empty drawing); otherwise what the judge printed.
inline std::string LibreCadJudge(const std::string& path, bool wantInk = true) {
  const std::string cmd =
      "/usr/bin/python3 '" + LibreCadJudgeScript() + "' '" + path + "'" + (wantInk ? "" : " --no-ink") + " 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return "cannot run " + LibreCadJudgeScript();
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int rc = pclose(p);
  return rc == 0 ? "" : (out.empty() ? "librecad_judge.py failed" : out);
}

}  // namespace tekuma_testing
