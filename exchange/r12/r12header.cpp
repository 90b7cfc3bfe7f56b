#include "exchange/r12/r12header.h"

#include <algorithm>
#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>

#include "exchange/interface/bitreader.h"
#include "exchange/interface/drawingfile.h"
#include "exchange/interface/dxfgroup.h"
#include "exchange/r12/r12drawing.h"
#include "exchange/r12/r12put.h"
#include "exchange/r12/r12tables.h"
#include "platform/base/bytes.h"
#include "platform/base/sjis.h"

namespace {

// How a variable sits in the header block.
enum Kind {
  K_I16,
  K_I8,  // one byte, widened with its sign
  K_F64,
  K_P2,
  K_P3,
  K_T,  // a character slot of the block's width
  K_MENU1,
  K_MENU2,
  K_ACADVER,
  K_CELTYPE,    // 32767 by layer, 32766 by block
  K_TREEDEPTH,  // 0 stands for 3020
  K_CODEPAGE,   // a number in the block, a name in DXF
  K_SEED,       // 8 bytes in the block, hexadecimal text in DXF
  K_NAME        // a table index in the block, a record name in DXF
};

// One row per header variable, described once for every reader and
// writer: where it sits in the DWG header block (offset, width, kind), the
// record member, the name the lookup knows it by (the member's), and its
// DXF name and value group code, in the order the HEADER section writes
// them; the variables DXF does not carry come last. The menu runs over two
// slots of the block, the second of which has no name of its own.
struct Var {
  int offset;
  int width;
  Kind kind;
  size_t member;
  const char* look;
  const char* dxf;
  short code;
};

#define V(offset, width, kind, member, dxf, code) \
  { offset, width, K_##kind, offsetof(CDB_HEADER_type, member), #member, dxf, code }
constexpr Var kVars[] = {
    V(0, 6, ACADVER, acadver, "$ACADVER", 1),
    V(94, 24, P3, insbase, "$INSBASE", 10),
    V(120, 24, P3, extmin, "$EXTMIN", 10),
    V(144, 24, P3, extmax, "$EXTMAX", 10),
    V(168, 16, P2, limmin, "$LIMMIN", 10),
    V(184, 16, P2, limmax, "$LIMMAX", 10),
    V(296, 2, I16, orthomode, "$ORTHOMODE", 70),
    V(298, 2, I16, regenmode, "$REGENMODE", 70),
    V(300, 2, I16, fillmode, "$FILLMODE", 70),
    V(302, 2, I16, qtextmode, "$QTEXTMODE", 70),
    V(1005, 2, I16, mirrtext, "$MIRRTEXT", 70),
    V(304, 2, I16, dragmode, "$DRAGMODE", 70),
    V(306, 8, F64, ltscale, "$LTSCALE", 40),
    V(400, 2, I16, osmode, "$OSMODE", 70),
    V(402, 2, I16, attmode, "$ATTMODE", 70),
    V(314, 8, F64, textsize, "$TEXTSIZE", 40),
    V(322, 8, F64, tracewid, "$TRACEWID", 40),
    V(398, 2, NAME, textstyle, "$TEXTSTYLE", 7),
    V(330, 2, NAME, clayer, "$CLAYER", 8),
    V(797, 2, CELTYPE, celtype, "$CELTYPE", 6),
    V(795, 2, I16, cecolor, "$CECOLOR", 62),
    V(419, 8, F64, dimscale, "$DIMSCALE", 40),
    V(427, 8, F64, dimasz, "$DIMASZ", 40),
    V(435, 8, F64, dimexo, "$DIMEXO", 40),
    V(443, 8, F64, dimdli, "$DIMDLI", 40),
    V(742, 8, F64, dimrnd, "$DIMRND", 40),
    V(750, 8, F64, dimdle, "$DIMDLE", 40),
    V(451, 8, F64, dimexe, "$DIMEXE", 40),
    V(459, 8, F64, dimtp, "$DIMTP", 40),
    V(467, 8, F64, dimtm, "$DIMTM", 40),
    V(475, 8, F64, dimtxt, "$DIMTXT", 40),
    V(483, 8, F64, dimcen, "$DIMCEN", 40),
    V(491, 8, F64, dimtsz, "$DIMTSZ", 40),
    V(499, 1, I8, dimtol, "$DIMTOL", 70),
    V(500, 1, I8, dimlim, "$DIMLIM", 70),
    V(501, 1, I8, dimtih, "$DIMTIH", 70),
    V(502, 1, I8, dimtoh, "$DIMTOH", 70),
    V(503, 1, I8, dimse1, "$DIMSE1", 70),
    V(504, 1, I8, dimse2, "$DIMSE2", 70),
    V(505, 1, I8, dimtad, "$DIMTAD", 70),
    V(741, 1, I8, dimzin, "$DIMZIN", 70),
    V(758, 33, T, dimblk, "$DIMBLK", 1),
    V(931, 1, I8, dimaso, "$DIMASO", 70),
    V(932, 1, I8, dimsho, "$DIMSHO", 70),
    V(933, 16, T, dimpost, "$DIMPOST", 1),
    V(949, 16, T, dimapost, "$DIMAPOST", 1),
    V(929, 1, I8, dimalt, "$DIMALT", 70),
    V(930, 1, I8, dimaltd, "$DIMALTD", 70),
    V(965, 8, F64, dimaltf, "$DIMALTF", 40),
    V(973, 8, F64, dimlfac, "$DIMLFAC", 40),
    V(1149, 1, I8, dimtofl, "$DIMTOFL", 70),
    V(1219, 8, F64, dimtvp, "$DIMTVP", 40),
    V(1217, 1, I8, dimtix, "$DIMTIX", 70),
    V(1218, 1, I8, dimsoxd, "$DIMSOXD", 70),
    V(1216, 1, I8, dimsah, "$DIMSAH", 70),
    V(1150, 33, T, dimblk1, "$DIMBLK1", 1),
    V(1183, 33, T, dimblk2, "$DIMBLK2", 1),
    V(1324, 2, NAME, dimstyle, "$DIMSTYLE", 2),
    V(1329, 2, I16, dimclrd, "$DIMCLRD", 70),
    V(1331, 2, I16, dimclre, "$DIMCLRE", 70),
    V(1333, 2, I16, dimclrt, "$DIMCLRT", 70),
    V(1503, 8, F64, dimtfac, "$DIMTFAC", 40),
    V(1707, 8, F64, dimgap, "$DIMGAP", 40),
    V(356, 2, I16, lunits, "$LUNITS", 70),
    V(358, 2, I16, luprec, "$LUPREC", 70),
    V(378, 8, F64, sketchinc, "$SKETCHINC", 40),
    V(386, 8, F64, filletrad, "$FILLETRAD", 40),
    V(394, 2, I16, aunits, "$AUNITS", 70),
    V(396, 2, I16, auprec, "$AUPREC", 70),
    V(404, 15, MENU1, menu, "$MENU", 1),
    V(553, 8, F64, elevation, "$ELEVATION", 40),
    V(1715, 8, F64, pelevation, "$PELEVATION", 40),
    V(561, 8, F64, thickness, "$THICKNESS", 40),
    V(506, 2, I16, limcheck, "$LIMCHECK", 70),
    V(739, 2, I16, blipmode, "$BLIPMODE", 70),
    V(989, 8, F64, chamfera, "$CHAMFERA", 40),
    V(997, 8, F64, chamferb, "$CHAMFERB", 40),
    V(835, 2, I16, skpoly, "$SKPOLY", 70),
    V(799, 8, F64, tdcreate, "$TDCREATE", 40),
    V(807, 8, F64, tdupdate, "$TDUPDATE", 40),
    V(815, 8, F64, tdindwg, "$TDINDWG", 40),
    V(823, 8, F64, tdusrtimer, "$TDUSRTIMER", 40),
    V(831, 2, I16, usrtimer, "$USRTIMER", 70),
    V(851, 8, F64, angbase, "$ANGBASE", 50),
    V(859, 2, I16, angdir, "$ANGDIR", 70),
    V(861, 2, I16, pdmode, "$PDMODE", 70),
    V(863, 8, F64, pdsize, "$PDSIZE", 40),
    V(871, 8, F64, plinewid, "$PLINEWID", 40),
    V(793, 2, I16, coords, "$COORDS", 70),
    V(983, 2, I16, splframe, "$SPLFRAME", 70),
    V(1292, 2, I16, splinetype, "$SPLINETYPE", 70),
    V(981, 2, I16, splinesegs, "$SPLINESEGS", 70),
    V(987, 2, I16, attdia, "$ATTDIA", 70),
    V(985, 2, I16, attreq, "$ATTREQ", 70),
    V(1260, 2, I16, handling, "$HANDLING", 70),
    V(1262, 8, SEED, handseed, "$HANDSEED", 5),
    V(1276, 2, I16, surftab1, "$SURFTAB1", 70),
    V(1278, 2, I16, surftab2, "$SURFTAB2", 70),
    V(1274, 2, I16, surftype, "$SURFTYPE", 70),
    V(1270, 2, I16, surfu, "$SURFU", 70),
    V(1272, 2, I16, surfv, "$SURFV", 70),
    V(1296, 2, NAME, ucsname, "$UCSNAME", 2),
    V(1019, 24, P3, ucsorg, "$UCSORG", 10),
    V(1043, 24, P3, ucsxdir, "$UCSXDIR", 10),
    V(1067, 24, P3, ucsydir, "$UCSYDIR", 10),
    V(1583, 2, NAME, pucsname, "$PUCSNAME", 2),
    V(1511, 24, P3, pucsorg, "$PUCSORG", 10),
    V(1535, 24, P3, pucsxdir, "$PUCSXDIR", 10),
    V(1559, 24, P3, pucsydir, "$PUCSYDIR", 10),
    V(879, 2, I16, userivar1, "$USERI1", 70),
    V(881, 2, I16, userivar2, "$USERI2", 70),
    V(883, 2, I16, userivar3, "$USERI3", 70),
    V(885, 2, I16, userivar4, "$USERI4", 70),
    V(887, 2, I16, userivar5, "$USERI5", 70),
    V(889, 8, F64, userrvar1, "$USERR1", 40),
    V(897, 8, F64, userrvar2, "$USERR2", 40),
    V(905, 8, F64, userrvar3, "$USERR3", 40),
    V(913, 8, F64, userrvar4, "$USERR4", 40),
    V(921, 8, F64, userrvar5, "$USERR5", 40),
    V(1308, 2, I16, worldview, "$WORLDVIEW", 70),
    V(1335, 2, I16, shadedge, "$SHADEDGE", 70),
    V(1337, 2, I16, shadedif, "$SHADEDIF", 70),
    V(1585, 2, I16, tilemode, "$TILEMODE", 70),
    V(1705, 2, I16, maxactvp, "$MAXACTVP", 70),
    V(1671, 24, P3, pinsbase, "$PINSBASE", 10),
    V(1587, 2, I16, plimcheck, "$PLIMCHECK", 70),
    V(1591, 24, P3, pextmin, "$PEXTMIN", 10),
    V(1615, 24, P3, pextmax, "$PEXTMAX", 10),
    V(1639, 16, P2, plimmin, "$PLIMMIN", 10),
    V(1655, 16, P2, plimmax, "$PLIMMAX", 10),
    V(1341, 2, I16, unitmode, "$UNITMODE", 70),
    V(1723, 2, I16, visretain, "$VISRETAIN", 70),
    V(118, 2, I16, plinegen, "$PLINEGEN", 70),
    V(342, 2, I16, psltscale, "$PSLTSCALE", 70),
    V(344, 2, TREEDEPTH, treedepth, "$TREEDEPTH", 70),
    V(1017, 2, CODEPAGE, dwgcodepage, "$DWGCODEPAGE", 3),
    V(200, 16, P2, viewctr, nullptr, 0),
    V(224, 8, F64, viewsize, nullptr, 0),
    V(232, 2, I16, snapmode, nullptr, 0),
    V(234, 16, P2, snapunit, nullptr, 0),
    V(250, 16, P2, snapbase, nullptr, 0),
    V(266, 8, F64, snapang, nullptr, 0),
    V(274, 2, I16, snapstyle, nullptr, 0),
    V(276, 2, I16, snapisopair, nullptr, 0),
    V(278, 2, I16, gridmode, nullptr, 0),
    V(280, 16, P2, gridunit, nullptr, 0),
    V(360, 2, I16, axismode, nullptr, 0),
    V(362, 16, P2, axisunit, nullptr, 0),
    {508, 45, K_MENU2, offsetof(CDB_HEADER_type, menu), nullptr, nullptr, 0},
    V(569, 24, P3, viewdir, nullptr, 0),
    V(833, 2, I16, fastzoom, nullptr, 0),
    V(1290, 2, I16, flatland, nullptr, 0),
    V(1589, 2, I16, cvport, nullptr, 0),
};
#undef V
// The variables the HEADER section writes stand first.
constexpr int kDxfVariables = 136;
constexpr bool DxfVariablesFirst() {
  int i = 0;
  for (const Var& v : kVars) {
    if ((v.dxf != nullptr) != (i < kDxfVariables)) return false;
    ++i;
  }
  return true;
}
static_assert(DxfVariablesFirst(), "the HEADER section's variables stand first, in their order");

// The variables a DXF file names a table record in (the DWG block holds
// its index): the record's table, where the name waits for the tables
// (ResolveTableNames), and the names of the indexes -1 and -2 (an empty
// name stands for -1 where no other is given).
struct NamedVar {
  size_t member;
  int which;
  int table;
  const char* minus1;
  const char* minus2;
};
const NamedVar kNamedVars[] = {
    {offsetof(CDB_HEADER_type, clayer), CR12Header::kLayerName, KDW_R12_LAYER, "", nullptr},
    {offsetof(CDB_HEADER_type, textstyle), CR12Header::kTextStyleName, KDW_R12_STYLE, "", nullptr},
    {offsetof(CDB_HEADER_type, celtype), CR12Header::kLtypeName, KDW_R12_LTYPE, "BYLAYER", "BYBLOCK"},
    {offsetof(CDB_HEADER_type, dimstyle), CR12Header::kDimstyleName, KDW_R12_DIMSTYLE, "*UNNAMED", nullptr},
    {offsetof(CDB_HEADER_type, ucsname), CR12Header::kUcsName, KDW_R12_UCS, "", nullptr},
    {offsetof(CDB_HEADER_type, pucsname), CR12Header::kPucsName, KDW_R12_UCS, "", nullptr},
};
const NamedVar& NamedVarOf(size_t member) {
  for (const NamedVar& n : kNamedVars)
    if (n.member == member) return n;
  return kNamedVars[0];  // every K_NAME and K_CELTYPE row has its entry
}

// The kind of value a variable's lookup and setter hand over.
enum LookKind { L_S, L_R, L_P2, L_P3, L_T };
LookKind LookKindOf(Kind k) {
  switch (k) {
    case K_F64: return L_R;
    case K_P2: return L_P2;
    case K_P3: return L_P3;
    case K_T:
    case K_MENU1:
    case K_MENU2:
    case K_ACADVER:
    case K_CODEPAGE:
    case K_SEED: return L_T;
    default: return L_S;  // 16-bit and 8-bit values, table indexes
  }
}

// The drawing's code page by the number DWG files carry, as AutoCAD
// numbers them (0 to 44); the names are those DXF files carry. Number 17
// and 18 are two code pages: a table that joined them under one name put
// every later number one too low, so that dos932 stood at 21 (Greek to
// other programs) and number 22, Japanese to them, read as mac-roman.
const char* const kCodePages[] = {
    "undefined", "ascii",     "iso8859-1", "iso8859-2", "iso8859-3", "iso8859-4", "iso8859-5", "iso8859-6",
    "iso8859-7", "iso8859-8", "iso8859-9", "dos437",    "dos850",    "dos852",    "dos855",    "dos857",
    "dos860",    "dos861",    "dos863",    "dos864",    "dos865",    "dos869",    "dos932",    "mac-roman",
    "big5",      "ksc5601",   "johab",     "dos866",    "ANSI_1250", "ANSI_1251", "ANSI_1252", "gb2312",
    "ANSI_1253", "ANSI_1254", "ANSI_1255", "ANSI_1256", "ANSI_1257", "ANSI_874",  "ANSI_932",  "ANSI_936",
    "ANSI_949",  "ANSI_950",  "ANSI_1361", "ANSI_1200", "ANSI_1258"};
constexpr int kCodePageCount = int(sizeof kCodePages / sizeof kCodePages[0]);

// The name older files of this library carry for number 17.
struct CodePageAlias {
  const char* name;
  int16_t number;
};
const CodePageAlias kCodePageAliases[] = {{"dos861dos863", 17}};

// The name a DXF file carries for a code page, such that other programs
// (AutoCAD, ezdxf, GDAL) decode the texts as the bytes are: the Windows
// name of the same bytes where there is one (ezdxf knows those alone and
// takes any other name for Western European), else the table's own.
const char* DxfCodePageName(int16_t number) {
  switch (number) {
    case 1:  // seven-bit texts read alike in any of them
    case 2:  // ISO 8859-1's characters stand at the same bytes in 1252
    case 30: return "ANSI_1252";
    case 22:  // DOS and Windows Japanese are both code page 932
    case 38: return "ANSI_932";
    case 24: return "ANSI_950";
    case 25: return "ANSI_949";
    case 26: return "ANSI_1361";
    case 31: return "ANSI_936";
    default: return kCodePages[number];
  }
}

// The text members and their capacities, terminator included.
struct TextMember {
  size_t member;
  int capacity;
};
const TextMember kTextMembers[9] = {
    {offsetof(CDB_HEADER_type, acadver), 7},     {offsetof(CDB_HEADER_type, dimapost), 16},
    {offsetof(CDB_HEADER_type, dimpost), 16},    {offsetof(CDB_HEADER_type, dimblk), 33},
    {offsetof(CDB_HEADER_type, dimblk1), 33},    {offsetof(CDB_HEADER_type, dimblk2), 33},
    {offsetof(CDB_HEADER_type, menu), 60},       {offsetof(CDB_HEADER_type, handseed), 30},
    {offsetof(CDB_HEADER_type, dwgcodepage), 40}};

template <class T>
T& At(CDB_HEADER_type& r, size_t member) {
  return *reinterpret_cast<T*>(reinterpret_cast<char*>(&r) + member);
}

int Capacity(size_t member) {
  for (const TextMember& t : kTextMembers)
    if (t.member == member) return t.capacity;
  return 0;
}

// The slot's text up to its first zero byte, at most `width` bytes.
void SlotText(const unsigned char* slot, int width, char* out, int capacity) {
  int n = 0;
  while (n < width && slot[n]) ++n;
  sjis::CopyBounded(out, size_t(capacity), reinterpret_cast<const char*>(slot), size_t(n));
}

bool EqualNoCase(const char* a, const char* b) { return sjis::CompareNoCase(a, b) == 0; }

}  // namespace

CR12Header::CR12Header(CR12Drawing* owner) : m_owner(owner) {
  std::memset(static_cast<void*>(&m_record), 0, sizeof m_record);
  for (int i = 0; i < 9; ++i) {
    m_texts[i] = new char[kTextMembers[i].capacity]();
    At<char*>(m_record, kTextMembers[i].member) = m_texts[i];
  }
  std::memset(m_names, 0, sizeof m_names);
}

CR12Header::~CR12Header() {
  for (char* t : m_texts) delete[] t;
}

short CR12Header::LookupVariable(const char* name, CDB_VAR_VALUE_type* value) {
  if (!name || !value) return 0;
  for (const Var& l : kVars) {
    if (!l.look || !EqualNoCase(name, l.look)) continue;
    if (std::strncmp(l.look, "userrvar", 8) == 0) {
      // The user reals travel as shorts through the setter, and so here.
      double v = At<double>(m_record, l.member);
      value->shortval = int16_t(v < -32768.0 ? -32768 : v > 32767.0 ? 32767 : int(v));
      return CDB_VAR_SHORT;
    }
    switch (LookKindOf(l.kind)) {
      case L_S: value->shortval = At<int16_t>(m_record, l.member); return CDB_VAR_SHORT;
      case L_R: value->realval = At<double>(m_record, l.member); return CDB_VAR_REAL;
      case L_P2:
        std::memcpy(value->point2d, &At<double>(m_record, l.member), 2 * sizeof(double));
        return CDB_VAR_POINT2D;
      case L_P3:
        std::memcpy(value->point3d, &At<double>(m_record, l.member), 3 * sizeof(double));
        return CDB_VAR_POINT3D;
      case L_T: {
        const char* t = At<char*>(m_record, l.member);
        sjis::CopyBounded(value->text, sizeof value->text, t ? t : "");
        return CDB_VAR_TEXT;
      }
    }
  }
  return 0;
}

void CR12Header::SeedText(const unsigned char* b, char* out) {
  char hex[17];
  for (int i = 0; i < 8; ++i) std::snprintf(hex + 2 * i, 3, "%02X", b[i]);
  const char* p = hex;
  while (*p == '0' && p[1]) ++p;
  std::strcpy(out, p);
}

int CR12Header::ReadDwgHeader() {
  CDrawingFile* f = m_owner ? m_owner->GetInputFile() : nullptr;
  if (!f) return 0;
  const int32_t keep = f->GetPos();
  if (!f->SetPos(0, 0)) return 0;
  // Bytes beyond the end of a shorter file count as 0.
  unsigned char block[kR12HeaderBlockSize] = {};
  if (!f->Read(block, sizeof block)) return 0;
  char seed[20];
  SeedText(block + 1262, seed);
  DecodeHeaderBlock(block, seed);
  f->SetPos(keep, 0);
  return 1;
}

void CR12Header::DecodeHeaderBlock(const unsigned char* block, const char* handseed) {
  CDB_HEADER_type& r = m_record;
  for (const Var& v : kVars) {
    const unsigned char* p = block + v.offset;
    bytes::Reader rd(p, size_t(v.width));
    switch (v.kind) {
      case K_I16:
      case K_NAME: At<int16_t>(r, v.member) = rd.I16(); break;
      case K_I8: At<int16_t>(r, v.member) = int8_t(p[0]); break;
      case K_F64: At<double>(r, v.member) = rd.F64(); break;
      case K_P2:
      case K_P3:
        for (int i = 0; i < v.width / 8; ++i) (&At<double>(r, v.member))[i] = rd.F64();
        break;
      case K_T: SlotText(p, v.width, At<char*>(r, v.member), Capacity(v.member)); break;
      case K_MENU1: {
        // The menu runs over two slots: 15 characters here, 45 further on.
        unsigned char joined[60] = {};
        std::memcpy(joined, p, 15);
        int n = 0;
        while (n < 15 && joined[n]) ++n;
        if (n == 15) std::memcpy(joined + 15, block + 508, 45);
        SlotText(joined, 60, r.menu, 60);
        break;
      }
      case K_MENU2: break;
      case K_ACADVER: SlotText(p, 6, r.acadver, 7); break;
      case K_CELTYPE: {
        int16_t t = rd.I16();
        r.celtype = t == 32767 ? int16_t(-1) : t == 32766 ? int16_t(-2) : t;
        break;
      }
      case K_TREEDEPTH: {
        int16_t t = rd.I16();
        r.treedepth = t == 0 ? int16_t(3020) : t;
        break;
      }
      case K_CODEPAGE: {
        int16_t number = rd.I16();
        char name[40];
        ConvertCodePage(&number, name, 1);
        sjis::CopyBounded(r.dwgcodepage, 40, name);
        break;
      }
      case K_SEED: sjis::CopyBounded(r.handseed, 30, handseed ? handseed : ""); break;
    }
  }
}

int CR12Header::ReadDxfHeader() {
  CDrawingFile* f = m_owner ? m_owner->GetInputFile() : nullptr;
  if (!f) return 0;
  unsigned char block[kR12HeaderBlockSize] = {};
  char seed[30] = "";
  char value[kDxfValueSize];
  short code;
  auto put16 = [&](int offset, int16_t v) {
    block[offset] = uint8_t(v);
    block[offset + 1] = uint8_t(uint16_t(v) >> 8);
  };
  auto putF = [&](int offset, double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    for (int i = 0; i < 8; ++i) block[offset + i] = uint8_t(u >> (8 * i));
  };
  auto readText = [&](char* out, size_t size) {
    std::unique_ptr<char[]> t(m_owner->ReadDxfText());
    if (t) sjis::CopyBounded(out, size, t.get());
    return t != nullptr;
  };
  // The open took only R12 files.
  std::memcpy(block, "AC1009", 6);
  m_owner->SetVersionWord("AC1009");
  // The section ends at a group 0 (its ENDSEC), a SECTION, or the file's end.
  int ok = m_owner->ReadDxfGroup(&code, value);
  while (ok && code != 0 && !EqualNoCase(value, "SECTION")) {
    const Var* var = nullptr;
    for (const Var& v : kVars)
      if (v.dxf && v.kind != K_MENU2 && EqualNoCase(value, v.dxf)) {
        var = &v;
        break;
      }
    if (var) {
      switch (var->kind) {
        case K_ACADVER:
          // The version the open checked is the one kept: a later $ACADVER
          // does not replace it.
          m_owner->ReadDxfGroup(&code, value);
          break;
        case K_P3:
        case K_P2: {
          double p[3] = {};
          const int n = var->kind == K_P3 ? 3 : 2;
          if (n == 3 ? m_owner->ReadDxfPoint3(p) : m_owner->ReadDxfPoint2(p))
            for (int i = 0; i < n; ++i) putF(var->offset + 8 * i, p[i]);
          break;
        }
        case K_I16:
        case K_TREEDEPTH:
        case K_I8: {
          short s = 0;
          if (m_owner->ReadDxfShort(&s)) {
            if (var->kind == K_I8)
              block[var->offset] = uint8_t(s);
            else
              put16(var->offset, s);
          }
          break;
        }
        case K_F64: {
          double d = 0;
          if (m_owner->ReadDxfReal(&d)) putF(var->offset, d);
          break;
        }
        case K_T:
        case K_MENU1: {
          char t[kDxfValueSize] = "";
          if (readText(t, sizeof t)) {
            // DXF fills only the menu's first slot.
            const int width = var->kind == K_MENU1 ? 15 : var->width;
            std::memset(block + var->offset, 0, size_t(width));
            std::memcpy(block + var->offset, t, std::min<size_t>(size_t(width), std::strlen(t)));
          }
          break;
        }
        case K_SEED: readText(seed, sizeof seed); break;
        case K_CODEPAGE: readText(m_names[kCodePageName], 256); break;
        case K_CELTYPE:
        case K_NAME: readText(m_names[NamedVarOf(var->member).which], 256); break;
        case K_MENU2: break;
      }
    }
    ok = m_owner->ReadDxfGroup(&code, value);
  }
  DecodeHeaderBlock(block, seed);
  return 1;
}

int CR12Header::ResolveTableNames() {
  CDB_HEADER_type& r = m_record;
  auto find = [&](int kind, const char* name) -> int16_t {
    CR12Table* t = m_owner ? m_owner->GetTable(kind) : nullptr;
    return t ? t->Find(name) : int16_t(-1);
  };
  for (const NamedVar& n : kNamedVars) {
    const char* name = m_names[n.which];
    int16_t index;
    if (!n.minus1[0])
      index = name[0] ? find(n.table, name) : int16_t(-1);
    else if (EqualNoCase(name, n.minus1))
      index = -1;
    else if (n.minus2 && EqualNoCase(name, n.minus2))
      index = -2;
    else
      index = find(n.table, name);
    At<int16_t>(r, n.member) = index;
    const uint32_t bit = uint32_t(1) << (&n - kNamedVars);
    m_emptyNames = !name[0] && index == -1 ? m_emptyNames | bit : m_emptyNames & ~bit;
  }
  sjis::CopyBounded(r.dwgcodepage, 40, m_names[kCodePageName]);
  return 1;
}

int CR12Header::ConvertCodePage(int16_t* number, char* name, uint8_t toName) {
  if (!number || !name) return 0;
  if (toName) {
    // A number the table does not hold names no code page.
    std::strcpy(name, *number >= 0 && *number < kCodePageCount ? kCodePages[*number] : "undefined");
    return 1;
  }
  // Names in any case: AutoCAD writes "ANSI_932", older files "dos932".
  for (int i = 0; i < kCodePageCount; ++i)
    if (kCodePages[i][0] && EqualNoCase(kCodePages[i], name)) {
      *number = int16_t(i);
      return 1;
    }
  for (const CodePageAlias& a : kCodePageAliases)
    if (EqualNoCase(a.name, name)) {
      *number = a.number;
      return 1;
    }
  return 0;
}

const char* CR12Header::DxfCodePage(const char* name) {
  int16_t number = 0;
  char own[40] = "";
  sjis::CopyBounded(own, sizeof own, name ? name : "");
  // A name no table holds goes out as it came.
  return ConvertCodePage(&number, own, 0) && number > 0 ? DxfCodePageName(number) : (name ? name : "");
}

char* CR12Header::NextHandle() {
  // Seeds of up to 16 digits: counted in 64 bits so no handle repeats. The
  // seed this left stands in m_seedText: the next call needs no parse while
  // nobody changed it.
  uint64_t v = 0;
  if (m_seedCached && std::strcmp(m_record.handseed, m_seedText) == 0) {
    // The seed is this function's own text (lower case, no leading zeros):
    // counted up in place, which changes its last digits only.
    if (m_seedValue + 1 > m_seedValue && ((m_seedValue + 1) & m_seedValue) != 0) {
      char* end = m_record.handseed + std::strlen(m_record.handseed);
      char* p = end - 1;
      for (; *p == 'f'; --p) *p = '0';  // a carry stops before the first digit: not all are f
      *p = *p == '9' ? 'a' : char(*p + 1);
      std::memcpy(m_seedText, m_record.handseed, size_t(end - m_record.handseed) + 1);
      ++m_seedValue;
      return m_record.handseed;
    }
    v = m_seedValue;
  } else {
    for (const char* p = m_record.handseed; *p; ++p) {
      const int d = (*p >= '0' && *p <= '9')   ? *p - '0'
                    : (*p >= 'a' && *p <= 'f') ? *p - 'a' + 10
                    : (*p >= 'A' && *p <= 'F') ? *p - 'A' + 10
                                               : -1;
      if (d < 0) break;
      v = v << 4 | uint64_t(d);
    }
  }
  ++v;
  // Lower-case hexadecimal without leading zeros.
  char digits[17];
  int n = 0;
  uint64_t w = v;
  do {
    digits[n++] = "0123456789abcdef"[w & 15];
    w >>= 4;
  } while (w);
  for (int i = 0; i < n; ++i) m_record.handseed[i] = digits[n - 1 - i];
  m_record.handseed[n] = 0;
  std::memcpy(m_seedText, m_record.handseed, size_t(n) + 1);
  m_seedValue = v;
  m_seedCached = true;
  return m_record.handseed;
}

// ================================================================ writing

namespace {

// The text into a slot of `width` bytes, zero-padded, cut on a character
// boundary (the header's buffers are no longer than their slots).
void PutSlot(unsigned char* slot, int width, const char* text) {
  std::memset(slot, 0, size_t(width));
  if (!text) return;
  const size_t n = sjis::CutLength(text, size_t(width));
  std::memcpy(slot, text, n);
}

int HexDigit(char c) {
  return c >= '0' && c <= '9'   ? c - '0'
         : c >= 'a' && c <= 'f' ? c - 'a' + 10
         : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                : -1;
}

// The seed's digits without leading zeros into 8 bytes, right-aligned; 0
// when they do not fit or are not hexadecimal.
int SeedBytes(const char* seed, unsigned char* out8) {
  std::memset(out8, 0, 8);
  const char* p = seed ? seed : "";
  while (*p == '0') ++p;
  const size_t n = std::strlen(p);
  if (n > 16) return 0;
  for (size_t i = 0; i < n; ++i)
    if (HexDigit(p[i]) < 0) return 0;
  // Digit i from the right goes to byte 7 - i / 2.
  for (size_t i = 0; i < n; ++i) {
    const int d = HexDigit(p[n - 1 - i]);
    out8[7 - i / 2] |= uint8_t(i % 2 ? d << 4 : d);
  }
  return 1;
}

}  // namespace

int CR12Header::FillDwgImage(unsigned char* image) {
  CDB_HEADER_type& r = m_record;
  int ok = 1;
  for (const Var& v : kVars) {
    unsigned char* p = image + v.offset;
    switch (v.kind) {
      case K_I16:
      case K_NAME:
      case K_TREEDEPTH: Put16(p, At<int16_t>(r, v.member)); break;
      case K_I8: p[0] = uint8_t(At<int16_t>(r, v.member)); break;
      case K_F64: PutF64(p, At<double>(r, v.member)); break;
      case K_P2:
      case K_P3:
        for (int i = 0; i < v.width / 8; ++i) PutF64(p + 8 * i, (&At<double>(r, v.member))[i]);
        break;
      case K_T: PutSlot(p, v.width, At<char*>(r, v.member)); break;
      case K_MENU1:
      case K_MENU2: {
        // The menu's first 15 bytes here, the next 45 at 508.
        const char* m = r.menu ? r.menu : "";
        const size_t n = std::strlen(m);
        std::memset(p, 0, size_t(v.width));
        const size_t from = v.kind == K_MENU1 ? 0 : 15;
        if (n > from) std::memcpy(p, m + from, std::min(n - from, size_t(v.width)));
        break;
      }
      case K_ACADVER: break;  // the fixed version word
      case K_CELTYPE: Put16(p, r.celtype == -1 ? int16_t(32767) : r.celtype == -2 ? int16_t(32766) : r.celtype); break;
      case K_CODEPAGE: {
        int16_t number = 0;
        char name[40] = "";
        sjis::CopyBounded(name, sizeof name, r.dwgcodepage ? r.dwgcodepage : "");
        if (!ConvertCodePage(&number, name, 0)) number = 0;
        Put16(p, number);
        break;
      }
      case K_SEED:
        if (!SeedBytes(r.handseed, p)) ok = 0;
        break;
    }
  }
  return ok;
}

void CR12Header::SetDwgFixedFields(unsigned char* image) {
  static const unsigned char kFixed[14] = {0, 0, 0, 0, 0, 0, 1, 3, 0, 5, 0, 0xCD, 0, 0};
  std::memcpy(image, "AC1009", 6);
  std::memcpy(image + 6, kFixed, sizeof kFixed);
  std::memset(image + 20, 0, 74);
  image[332] = 0x0F;
  static const unsigned char kFixed2[4] = {5, 0, 1, 0};
  std::memcpy(image + 1310, kFixed2, 4);
  static const int kZero[][2] = {{216, 8},   {333, 9},   {346, 2},    {348, 8},   {593, 144}, {791, 2},   {837, 14},
                                 {1007, 10}, {1091, 58}, {1227, 33},  {1280, 10}, {1294, 2},  {1298, 10}, {1314, 10},
                                 {1326, 3},  {1339, 2},  {1343, 160}, {1695, 10}, {1725, 2}};
  for (const auto& z : kZero) std::memset(image + z[0], 0, size_t(z[1]));
}

int CR12Header::WriteDwg(int32_t* position, unsigned char* image) {
  CDrawingFile* f = m_owner ? m_owner->GetDrawingFile() : nullptr;
  if (!f || !position || !image) return 0;
  if (!FillDwgImage(image)) return 0;
  SetDwgFixedFields(image);
  if (!f->WriteBlock(image, kR12HeaderBlockSize)) return 0;
  *position += kR12HeaderBlockSize;
  return 1;
}

CR12TableRecord* CR12Header::FindViewport(const char* name) {
  CR12Table* t = m_owner ? m_owner->GetTable(KDW_R12_VPORT) : nullptr;
  if (!t || !name) return nullptr;
  for (int i = 0; i < t->Count(); ++i) {
    CR12TableRecord* r = t->GetAt(int16_t(i));
    const char* n = r ? r->NameText() : nullptr;
    if (n && EqualNoCase(n, name)) return r;
  }
  return nullptr;
}

int CR12Header::FinishDwg(const KDW_R12SectionInfo& info, int32_t blocksSize, unsigned char* image) {
  CDrawingFile* f = m_owner ? m_owner->GetDrawingFile() : nullptr;
  if (!f || !image) return 0;
  Put32(image + 20, info.entitiesStart);
  Put32(image + 24, info.entitiesEnd);
  Put32(image + 28, info.blocksStart);
  Put32(image + 32, KDW_SetTopByte(blocksSize, 0x40));
  Put32(image + 36, info.closingOffset);
  Put32(image + 40, KDW_SetTopByte(0, 0x80));
  static const int kDescriptor[10] = {44, 54, 64, 74, 84, 1007, 1280, 1298, 1314, 1695};
  for (int k = 0; k < 10; ++k) {
    unsigned char* p = image + kDescriptor[k];
    Put16(p, info.tables[k].size);
    Put32(p + 2, int32_t(info.tables[k].count));  // the count widened with its sign
    Put32(p + 6, info.tables[k].offset);
  }
  if (CR12TableRecord* active = FindViewport("*ACTIVE")) {
    const CDB_VPORT_TBL_type& v = *static_cast<const CDB_VPORT_TBL_type*>(active->Data());
    // DWG holds angles in radians; the record in degrees.
    const double toRad = 3.141592653589793 / 180.0;
    PutF64(image + 200, v.view_center[0]);
    PutF64(image + 208, v.view_center[1]);
    PutF64(image + 224, v.view_height);
    Put16(image + 232, v.snap_on);
    PutF64(image + 234, v.snap_spacing[0]);
    PutF64(image + 242, v.snap_spacing[1]);
    PutF64(image + 250, v.snap_base[0]);
    PutF64(image + 258, v.snap_base[1]);
    PutF64(image + 266, v.snap_angle * toRad);
    Put16(image + 274, v.snap_style);
    Put16(image + 276, v.snap_isopair);
    Put16(image + 278, v.grid_on);
    PutF64(image + 280, v.grid_spacing[0]);
    PutF64(image + 288, v.grid_spacing[1]);
    PutF64(image + 348, v.aspect);
    for (int i = 0; i < 3; ++i) PutF64(image + 569 + 8 * i, v.view_dir[i]);
    Put16(image + 791, v.circle_zoom);
    Put16(image + 833, v.fast_zoom);
    for (int i = 0; i < 3; ++i) PutF64(image + 1091 + 8 * i, v.target[i]);
    PutF64(image + 1115, v.lens_length);
    PutF64(image + 1123, v.twist * toRad);
    PutF64(image + 1131, v.front_clip);
    PutF64(image + 1139, v.back_clip);
    Put16(image + 1147, v.view_mode);
    Put16(image + 1294, v.ucs_icon);
  }
  Put16(image + 1725, int16_t(KDW_DwgCrc(image, 1725)));
  if (!f->FlushWrite()) return 0;
  try {
    if (f->Seek(0, CDrawingFile::begin) != 0) return 0;
  } catch (...) {
    return 0;
  }
  return f->WriteBlock(image, kR12HeaderBlockSize) && f->FlushWrite() ? 1 : 0;
}

void CR12Header::SetAllVariables(const CDB_HEADER_type* header) {
  if (!header) return;
  char* own[9];
  for (int i = 0; i < 9; ++i) own[i] = At<char*>(m_record, kTextMembers[i].member);
  std::memcpy(static_cast<void*>(&m_record), header, sizeof m_record);
  for (int i = 0; i < 9; ++i) {
    const size_t m = kTextMembers[i].member;
    const char* in = *reinterpret_cast<char* const*>(reinterpret_cast<const char*>(header) + m);
    At<char*>(m_record, m) = own[i];
    if (in && in != own[i]) sjis::CopyBounded(own[i], size_t(kTextMembers[i].capacity), in);
  }
}

short CR12Header::SetVariableValue(const char* name, const CDB_VAR_VALUE_type* value) {
  if (!name || !value) return 0;
  for (const Var& l : kVars) {
    if (!l.look || !EqualNoCase(name, l.look)) continue;
    if (std::strncmp(l.look, "userrvar", 8) == 0) {
      At<double>(m_record, l.member) = double(value->shortval);
      return CDB_VAR_SHORT;
    }
    switch (LookKindOf(l.kind)) {
      case L_S: At<int16_t>(m_record, l.member) = value->shortval; return CDB_VAR_SHORT;
      case L_R: At<double>(m_record, l.member) = value->realval; return CDB_VAR_REAL;
      case L_P2:
        std::memcpy(&At<double>(m_record, l.member), value->point2d, 2 * sizeof(double));
        return CDB_VAR_POINT2D;
      case L_P3:
        std::memcpy(&At<double>(m_record, l.member), value->point3d, 3 * sizeof(double));
        return CDB_VAR_POINT3D;
      case L_T: {
        // Cut to the variable's buffer on a character boundary.
        char text[sizeof value->text + 1];
        std::memcpy(text, value->text, sizeof value->text);
        text[sizeof value->text] = 0;
        sjis::CopyBounded(At<char*>(m_record, l.member), size_t(Capacity(l.member)), text);
        return CDB_VAR_TEXT;
      }
    }
  }
  return 0;
}

int CR12Header::WriteDxf() {
  CR12Drawing* d = m_owner;
  if (!d || d->GetHeader() != this) return 0;
  char scratch[260];
  auto text = [&](short code, const char* t) {
    sjis::CopyBounded(scratch, sizeof scratch, t ? t : "");
    return d->WriteDxfGroup(code, scratch, short(std::strlen(scratch) + 1));
  };
  // A table name: the row's text for its special indexes, else the name of
  // the record there (empty for a deleted record or an index naming none).
  auto tableName = [&](short code, int kind, int16_t index, const char* minus1, const char* minus2) {
    const char* special = index == -1 ? minus1 : index == -2 ? minus2 : nullptr;
    if (special) return text(code, special);
    CR12Table* t = d->GetTable(kind);
    CR12TableRecord* r = t && index >= 0 && index < t->Count() ? t->GetAt(index) : nullptr;
    return text(code, r && !r->IsDeleted() ? r->NameText() : "");
  };
  for (int i = 0; i < kDxfVariables; ++i) {
    const Var* v = &kVars[i];
    const Var& x = *v;
    if (!text(9, x.dxf)) return 0;
    CDB_HEADER_type& r = m_record;
    char value[64];
    int ok = 1;
    switch (v->kind) {
      case K_I16:
      case K_I8:
      case K_TREEDEPTH:
        d->FormatDxfShort(At<int16_t>(r, v->member), value);
        ok = d->WriteDxfGroup(x.code, value, 2);
        break;
      case K_F64:
        d->FormatDxfReal(At<double>(r, v->member), value);
        ok = d->WriteDxfGroup(x.code, value, 8);
        break;
      case K_P2: {
        const double* p = &At<double>(r, v->member);
        ok = d->WriteDxfPoint2(p[0], p[1], 10);
        break;
      }
      case K_P3: {
        const double* p = &At<double>(r, v->member);
        ok = d->WriteDxfPoint3(p[0], p[1], p[2], 10);
        break;
      }
      case K_T:
      case K_MENU1:
      case K_MENU2: ok = text(x.code, At<char*>(r, v->member)); break;
      // The release written, whatever the record holds.
      case K_ACADVER: ok = text(x.code, "AC1009"); break;
      case K_CODEPAGE: ok = text(x.code, DxfCodePage(At<char*>(r, v->member))); break;
      case K_SEED: {
        // A drawing that never had a seed starts from 0: readers refuse an
        // empty handle.
        const char* seed = At<char*>(r, v->member);
        ok = text(x.code, seed && seed[0] ? seed : "0");
        break;
      }
      case K_CELTYPE:
      case K_NAME: {
        const NamedVar& n = NamedVarOf(v->member);
        const int16_t index = At<int16_t>(r, n.member);
        // What the file gave is written back: an empty name stays empty.
        if (index == -1 && (m_emptyNames >> (&n - kNamedVars) & 1))
          ok = text(x.code, "");
        else
          ok = tableName(x.code, n.table, index, n.minus1, n.minus2);
        break;
      }
    }
    if (!ok) return 0;
  }
  return 1;
}
