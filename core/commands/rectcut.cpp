/*
 * Takes two corners and passes the region between them to the current file, which cuts or copies
 * what lies in it. DRW_RegionInput holds the corners and the rubber for both commands; they differ
 * in what the second click does. When the region yields nothing, an error is shown and the first
 * corner is kept, so the second can be clicked again.
 */
#include "core/commands/rectcut.h"

#include <algorithm>
#include <vector>

#include "core/api/command.h"
#include "core/api/drawing.h"
#include "core/api/messages.h"
#include "core/api/rubber.h"
#include "core/api/selection.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"

CAD_RectCutComClass RectCutCom;
CAD_RectCopyComClass RectCopyCom;

namespace {

constexpr int kInsetKey = 1365;  // F9
constexpr double kInset = 0.1;

std::vector<DRW_Step> CutSteps(int inset) {
  return inset ? std::vector<DRW_Step>{DRW_Prompt(1224), DRW_Prompt(1225)}
               : std::vector<DRW_Step>{DRW_Prompt(1222), DRW_Prompt(1223)};
}

}  // namespace

// ---- Both -------------------------------------------------------------------

int DRW_RegionInput::Start() {
  m_command.Begin();
  CLI_ResetSelectObject();
  m_x1 = m_y1 = m_x2 = m_y2 = 0.0;
  return 0;
}

int DRW_RegionInput::Right() {
  // On the first step there is no corner to give up, so nothing happens.
  if (m_command.m_step == 1) m_command.Init();
  return 0;
}

int DRW_RegionInput::Move(double x, double y) {
  if (m_command.m_step == 1) CLI_RectRubber(m_x1, m_y1, x, y, 1.0);
  return 0;
}

// ---- Rectangle cut ----------------------------------------------------------

CAD_RectCutComClass::CAD_RectCutComClass() : DRW_RegionInput(this) { m_steps = CutSteps(0); }

int CAD_RectCutComClass::Init() {
  // The prompts are chosen again before the base starts, so they match the inset switch, which
  // outlives the restart.
  m_steps = CutSteps(m_inset);
  return DRW_StepComClass::Init();
}

int CAD_RectCutComClass::LButtonUp(double x, double y) {
  if (m_step == 0) return TakePoint(x, y, &m_x1, &m_y1, false);
  m_x2 = x, m_y2 = y;
  // The corners are sorted first, so that the inset moves every side inwards: (10, 5) and (0, 0)
  // become 0.1 to 9.9 and 0.1 to 4.9.
  double x1 = std::min(m_x1, m_x2), y1 = std::min(m_y1, m_y2);
  double x2 = std::max(m_x1, m_x2), y2 = std::max(m_y1, m_y2);
  if (m_inset) x1 += kInset, y1 += kInset, x2 -= kInset, y2 -= kInset;
  // A region narrower than the inset holds nothing, rather than turning
  // inside out.
  const bool empty = x1 > x2 || y1 > y2 || !CurFile || CurFile->CutRect(x1, y1, x2, y2) == -1;
  if (empty) {
    CLI_OutputError(const_cast<char*>("［矩形切り取り］対象要素がありません。"), 0);
    return 0;
  }
  CLI_CommandInit();
  m_x1 = m_y1 = m_x2 = m_y2 = 0.0;
  m_step = 0;
  CLI_SetFixPoint(x, y);
  Prompt(0);
  return 1;
}

int CAD_RectCutComClass::ShortCut(int item) {
  if (item != kInsetKey) return 1;
  // The switch may change between the two corners: the first corner stays, the prompt of the
  // current step is shown anew, and the inset is applied at the second click.
  m_inset = !m_inset;
  m_steps = CutSteps(m_inset);
  Prompt(m_step);
  return 1;
}

// ---- Rectangle copy ---------------------------------------------------------

CAD_RectCopyComClass::CAD_RectCopyComClass() : DRW_RegionInput(this) { m_steps = {DRW_Prompt(1230), DRW_Prompt(1231)}; }

int CAD_RectCopyComClass::LButtonUp(double x, double y) {
  if (m_step == 0) return TakePoint(x, y, &m_x1, &m_y1, false);
  m_x2 = x, m_y2 = y;
  if (!CurFile || CurFile->CopyRect(m_x1, m_y1, m_x2, m_y2) == -1) {
    CLI_OutputError(const_cast<char*>("［矩形コピー］対象要素がありません。"), 0);
    return 0;
  }
  Init();
  CLI_SetFixPoint(x, y);
  return 1;
}
