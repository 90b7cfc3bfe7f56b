/*
 * Drops repeated texts before they reach the frame: each line stores what it shows and calls
 * LineShown only on a change. The requested prompt is kept apart from the shown one, so
 * OutputPrompt(nullptr) can bring it back after a hint. Without a LineShown callback only the
 * stored texts change.
 */
#include "core/shell/shellcontrol.h"

#include <cstring>

#include "core/database/cmdlog.h"
#include "platform/base/sjis.h"

CAD_ShellControl ShellControl;

CAD_ShellControl::CAD_ShellControl() {
  m_requestedPrompt[0] = m_shownPrompt[0] = m_errorText[0] = '\0';
  m_boxImages.Init(sizeof(APP_BoxImage), 10 * sizeof(APP_BoxImage));
}

CAD_ShellControl::~CAD_ShellControl() { m_boxImages.Term(); }

void CAD_ShellControl::OutputPrompt(const char* text) {
  if (text) sjis::CopyBounded(m_requestedPrompt, sizeof m_requestedPrompt, text);
  if (std::strcmp(m_requestedPrompt, m_shownPrompt) == 0) return;
  std::memcpy(m_shownPrompt, m_requestedPrompt, sizeof m_shownPrompt);
  if (LineShown) LineShown(1, m_shownPrompt);
}

void CAD_ShellControl::SetErrorText(const char* text) {
  if (!text) return;
  // Cut to the buffer's size before comparing, so an overlong message sent twice still counts as
  // unchanged.
  char next[sizeof m_errorText];
  sjis::CopyBounded(next, sizeof next, text);
  if (std::strcmp(next, m_errorText) == 0) return;
  std::memcpy(m_errorText, next, sizeof m_errorText);
  // The user was shown that something went wrong: the trace is kept.
  if (m_errorText[0]) APP_KeepCommandLog();
  if (LineShown) LineShown(2, m_errorText);
}

void CAD_ShellControl::ClearErrorText() {
  if (!m_errorText[0]) return;
  m_errorText[0] = '\0';
  if (LineShown) LineShown(2, m_errorText);
}
