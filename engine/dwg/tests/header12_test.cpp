// The header variables of a release-12 DWG file, read from the fixed layout
// of its first bytes: one table of offsets, values and what they become.
#include <cstring>
#include <vector>

#include "engine/tests/fixture.h"

namespace {

class DwgHeader12 : public EngineTest {};

void PutDouble(std::vector<uint8_t>& b, size_t at, double v) { std::memcpy(&b[at], &v, 8); }
void PutShort(std::vector<uint8_t>& b, size_t at, int16_t v) { std::memcpy(&b[at], &v, 2); }

TEST_F(DwgHeader12, TheFixedLayoutGivesTheVariables) {
  std::vector<uint8_t> file(0x700, 0);
  std::memcpy(file.data(), "AC1009", 6);
  PutDouble(file, 0x5E, 1.0), PutDouble(file, 0x66, 2.0), PutDouble(file, 0x6E, 3.0);  // INSBASE
  PutDouble(file, 0x1CB, 0.25);                                                        // DIMTP
  PutDouble(file, 0x1D3, 0.5);                                                         // DIMTM
  PutShort(file, 0x158, 3000);                                                         // TREEDEPTH
  file[0x31B] = 0xFF;                                                                  // CECOLOR, a byte
  std::memcpy(&file[0x194], "acad", 4);                                                // MENU
  std::memset(&file[0x2F6], 'X', 33);                                                  // DIMBLKSTR, full
  PutDouble(file, 0x337, 3.5);                                                         // TDUSRTIMER
  PutDouble(file, 0x687, 7.0);                                                         // PINSBASE x
  file[0x4EE] = 0x12, file[0x4EF] = 0x34;                                              // HANDSEED
  file[0x6BB] = 1;                                                                     // VISRETAIN, the last
  PutShort(file, 0x3F9, 38);                                                           // the code page
  CRweDrawing* d = new CRweDrawing("r12.dwg");
  RWE_SetCurrentDrawing(d);
  d->header.CLAYER = 5;
  EXPECT_EQ(d->ReadHeaderDwg12(file.data(), file.size()), 1);
  const CRweHeader& h = d->header;
  EXPECT_EQ(h.INSBASE.x, 1.0);
  EXPECT_EQ(h.INSBASE.y, 2.0);
  EXPECT_EQ(h.INSBASE.z, 3.0);
  EXPECT_EQ(h.DIMTP, 0.25);
  EXPECT_EQ(h.DIMTM, 0.5);
  EXPECT_EQ(h.DIMASZ, 0.18);    // 0.0 in the file
  EXPECT_EQ(h.DIMEXO, 0.0625);  // likewise
  EXPECT_EQ(h.TREEDEPTH, 3000);
  EXPECT_EQ(h.CECOLOR, -1);
  EXPECT_STREQ(h.MENU, "acad");
  EXPECT_EQ(std::strlen(h.DIMBLKSTR), 32u);
  EXPECT_EQ(h.TDUSRTIMER.days, 3);
  EXPECT_EQ(h.TDUSRTIMER.time, 500000000);
  EXPECT_EQ(h.TDCREATE.day, 2450841);
  EXPECT_EQ(h.TDCREATE.time, 32186000);
  EXPECT_EQ(h.TDINDWG.days, 0);
  EXPECT_EQ(h.PINSBASE.x, 7.0);
  EXPECT_EQ(h.HANDSEED, 0x3412u);
  EXPECT_EQ(h.VISRETAIN, 1);
  EXPECT_EQ(h.CLAYER, 0u);
  EXPECT_EQ(h.CODEPAGE, 38);
  EXPECT_STREQ(h.DWGCODEPAGE, "ANSI_932");
  // A file cut short reads its missing bytes as zeros.
  EXPECT_EQ(d->ReadHeaderDwg12(file.data(), 0x60), 1);
  EXPECT_EQ(d->header.INSBASE.x, 0.0);
  EXPECT_EQ(d->header.DIMASZ, 0.18);
  RWE_SetCurrentDrawing(nullptr);
  delete d;
}

}  // namespace
