#include "core/database/custmdata.h"

#include <cstdlib>

#include "core/database/colortable.h"

CAD_CustmData CustmData;

namespace {

// Red, green and blue of a colour of the system table (black when absent).
void Channels(int16_t id, int16_t* r, int16_t* g, int16_t* b) {
  LONG rgb = SystemColorTable.GetRgb(id);
  if (r) *r = static_cast<int16_t>(rgb & 0xFF);
  if (g) *g = static_cast<int16_t>((rgb >> 8) & 0xFF);
  if (b) *b = static_cast<int16_t>((rgb >> 16) & 0xFF);
}

void Delta(int16_t id, int16_t back, int16_t* r, int16_t* g, int16_t* b) {
  int16_t c[3], k[3];
  Channels(id, &c[0], &c[1], &c[2]);
  Channels(back, &k[0], &k[1], &k[2]);
  if (r) *r = static_cast<int16_t>(std::abs(c[0] - k[0]));
  if (g) *g = static_cast<int16_t>(std::abs(c[1] - k[1]));
  if (b) *b = static_cast<int16_t>(std::abs(c[2] - k[2]));
}

}  // namespace

void CAD_CustmData::GetDrawColorDelta(int16_t* r, int16_t* g, int16_t* b) const {
  Delta(m_drawColor, m_backColor, r, g, b);
}
void CAD_CustmData::GetEditColorDelta(int16_t* r, int16_t* g, int16_t* b) const {
  Delta(m_editColor, m_backColor, r, g, b);
}
void CAD_CustmData::GetRubColorDelta(int16_t* r, int16_t* g, int16_t* b) const {
  Delta(m_rubColor, m_backColor, r, g, b);
}
void CAD_CustmData::GetGridColorRgb(int16_t* r, int16_t* g, int16_t* b) const {
  Channels(m_gridColor, r, g, b);
}
