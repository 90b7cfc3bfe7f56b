/*
 * Keeps one running count per kind for an import and turns the counts into a closing message. The
 * counts live in a single global map, so CVX_ClearLosses has to run before an import for its
 * figures to stand alone.
 */
#include "plugins/convix/losses.h"

#include <cstdio>
#include <map>

#include "platform/windows.h"

namespace {
std::map<std::string, long> g_losses;  // sorted by kind: the message reads alike each time
constexpr const char* kCharacters = "?";
}  // namespace

void CVX_ClearLosses() { g_losses.clear(); }

void CVX_NoteLoss(const char* kind, long n) {
  // A count of zero or less makes no entry, so an empty map means nothing was lost.
  if (n > 0) g_losses[kind && *kind ? kind : "(名前なし)"] += n;
}

void CVX_NoteUnmappedCharacters(long n) { CVX_NoteLoss(kCharacters, n); }

long CVX_LossCount(const char* kind) {
  auto it = g_losses.find(kind ? kind : "");
  return it == g_losses.end() ? 0 : it->second;
}

std::string CVX_LossText() {
  if (g_losses.empty()) return "";
  std::string text = "読み込めなかった図形があります。";
  char line[300];
  for (const auto& k : g_losses) {
    if (k.first == kCharacters) continue;
    std::snprintf(line, sizeof line, "\n%s: %ld", k.first.c_str(), k.second);
    text += line;
  }
  if (const long n = CVX_LossCount(kCharacters)) {
    std::snprintf(line, sizeof line, "\nシフトJISにない文字(?に置き換え): %ld", n);
    text += line;
  }
  return text;
}

void CVX_ReportLosses() {
  const std::string text = CVX_LossText();
  if (!text.empty()) MessageBoxA(GetFocus(), text.c_str(), "", MB_OK | MB_ICONEXCLAMATION);
}
