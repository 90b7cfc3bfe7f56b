#include "core/elements/axisdata.h"

#include <cstring>

#include "platform/base/sjis.h"

CAD_AxisData AxisData;

char* CAD_AxisData::Add(std::vector<Mark>& list, const char* mark) {
  Mark m{};
  // A longer mark is cut on a character boundary rather than overrun.
  if (mark) sjis::CopyBounded(m.Text, sizeof m.Text, mark);
  list.push_back(m);
  return list.back().Text;
}

char* CAD_AxisData::SetLastMark(const char* mark) {
  std::memset(m_last, 0, sizeof m_last);
  if (mark) sjis::CopyBounded(m_last, sizeof m_last, mark);
  return m_last;
}

void CAD_AxisData::Reset() { *this = CAD_AxisData(); }
