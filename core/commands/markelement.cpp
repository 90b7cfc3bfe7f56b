#include "core/commands/markelement.h"

#include <cstring>

#include "core/api/rubber.h"
#include "core/database/filedata.h"
#include "core/database/filelist.h"

namespace {
struct HeldDimension {
  bool held = false;
  double v[4] = {};
} g_dimension;
}  // namespace

int EDT_MarkElement(char kind, double* data, char* text) {
  if (kind < 2 || kind > 15 || !data) return -1;
  char empty[1] = {0};
  char* t = text ? text : empty;
  const short font = CurFile ? static_cast<short>(CurFile->m_fonts.GetCur()) : 0;
  if (kind == 8) {
    g_dimension.held = true;
    std::memcpy(g_dimension.v, data, sizeof g_dimension.v);
    return 0;
  }
  if (kind == 7) {
    const unsigned short align = static_cast<unsigned short>(static_cast<int>(data[5]));
    if (g_dimension.held) {
      const double* d = g_dimension.v;
      CLI_SunpoMarker(d[0], d[1], d[2], d[3], data[0], data[1], data[2], t, align, font, 1.0);
    } else {
      CLI_TextMarker(data[0], data[1], data[2], t, align, font, 1.0);
    }
    g_dimension.held = false;
    return 0;
  }
  if (g_dimension.held) {
    // A dimension without its text: its line alone.
    CLI_LineMarker(g_dimension.v[0], g_dimension.v[1], g_dimension.v[2], g_dimension.v[3], 1.0);
    g_dimension.held = false;
  }
  if (kind == 6) {
    CLI_FanMarker(data[0], data[1], data[2], data[3], data[4], data[5], 1.0);
    return 0;
  }
  CLI_PrimMarker(kind, data);
  return 0;
}
