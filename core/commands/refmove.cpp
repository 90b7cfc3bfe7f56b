/*
 * Collects a base point and a target point and shifts the current reference file's data by the
 * difference. m_count tells which of the two a click supplies, and Init returns to the base point
 * after a move, a right click or a BackSpace.
 */
#include "core/commands/refmove.h"

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/messages.h"
#include "core/api/rubber.h"
#include "core/api/selection.h"
#include "core/api/windows.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"

CAD_RefMoveComClass RefMoveCom;

namespace {
constexpr DWORD kBasePrompt = 2340, kTargetPrompt = 2341;
}  // namespace

int CAD_RefMoveComClass::Init() {
  CLI_CommandInit();
  const int answer = CLI_ResetSelectPrim();
  m_baseX = m_baseY = m_secondX = m_secondY = 0;
  m_count = 0;
  CLI_OutputMessage(kBasePrompt);
  return answer;
}

int CAD_RefMoveComClass::LButtonUp(double x, double y) {
  if (m_count == 0) {
    m_baseX = x, m_baseY = y;
    m_count = 1;
    CLI_SetFixPoint(x, y);
    CLI_OutputMessage(kTargetPrompt);
    return 0;
  }
  m_secondX = x, m_secondY = y;
  // The current project's own current reference: the pointer may have been
  // left at another project's while that one was current.
  if (CurFile) CurFile->RestoreCurRefer();
  // Base (10, 10) and target (15, 8) move the data by (5, -2). Init clears the base, so it has to
  // come after this.
  if (CurFile && CurReferFile) CurReferFile->MoveData(x - m_baseX, y - m_baseY);
  CLI_RedrawWindow();
  CLI_SetFixPoint(x, y);
  Init();
  return 1;
}

int CAD_RefMoveComClass::LButtonUpMove(double x, double y) {
  if (m_count == 1) CLI_LineRubber(m_baseX, m_baseY, x, y, 1.0);
  return 0;
}

int CAD_RefMoveComClass::RButtonDown(double, double) {
  Init();
  return 0;
}

int CAD_RefMoveComClass::BackSpace(double, double) {
  // Without a base point there is nothing to take back.
  if (m_count == 1) Init();
  return 0;
}
