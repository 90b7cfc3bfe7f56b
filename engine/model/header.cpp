/*
 * Gives a new drawing its starting header values and translates between code-page numbers and
 * names. The constructor writes over the zeros and nulls set by the in-class initializers. Both
 * lookups scan one shared table, so an entry added there serves both directions. CodePageIndex
 * reads no drawing state, while SetCodePageName changes only the stored name.
 */
#include "engine/model/header.h"

#include <cstring>

// The defaults of a new drawing, in the record's order.
CRweHeader::CRweHeader() {
  GRIDUNIT = {0.5, 0.5};
  LENSLENGTH = 50.0;
  SNAPUNIT = {0.5, 0.5};
  UCSICON = 1;
  VIEWCTR = {7.99468, 4.5};
  VIEWDIR = {0.0, 0.0, 1.0};
  VIEWSIZE = 9.0;
  CVPORT = 2;
  UNKNOWND1 = 412148564080.0;
  UNKNOWND2 = UNKNOWND3 = UNKNOWND4 = 1.0;
  UNKNOWNT1 = "m";
  UNKNOWNT2 = UNKNOWNT3 = UNKNOWNT4 = "";
  UNKNOWNL1 = 24;

  DIMASO = 1;
  DIMSHO = 1;
  REGENMODE = 1;
  FILLMODE = 1;
  PSLTSCALE = 1;
  HANDLING = 1;
  ATTREQ = 1;
  MIRRTEXT = 1;
  WORLDVIEW = 1;
  TILEMODE = 1;
  VISRETAIN = 1;
  DELOBJ = 1;

  DRAGMODE = 2;
  TREEDEPTH = 3020;
  LUNITS = 2;
  LUPREC = 4;
  ATTMODE = 1;
  COORDS = 1;
  PICKSTYLE = 1;
  SPLINESEGS = 8;
  SURFU = SURFV = SURFTYPE = SURFTAB1 = SURFTAB2 = 6;
  SPLINETYPE = 6;
  SHADEDGE = 3;
  SHADEDIF = 70;
  MAXACTVP = 16;
  ISOLINES = 4;
  TEXTQLTY = 50;

  // This number and the name below are set separately and must agree: the table pairs 30 with
  // ANSI_1252.
  CODEPAGE = 30;
  std::strcpy(DWGCODEPAGE, "ANSI_1252");

  LTSCALE = 1.0;
  TEXTSIZE = 0.2;
  TRACEWID = 0.05;
  SKETCHINC = 0.1;
  FACETRES = 0.5;
  CMLSCALE = 1.0;
  CELTSCALE = 1.0;
  MENU = "Acad";

  CECOLOR = -1;
  HANDSEED = 1;
  // The minimum starts above the maximum, so this inverted box contains no point.
  PEXTMIN = {1e20, 1e20, 1e20};
  PEXTMAX = {-1e20, -1e20, -1e20};
  PLIMMAX = {12.0, 9.0};
  PUCSXDIR = {1.0, 0.0, 0.0};
  PUCSYDIR = {0.0, 1.0, 0.0};

  DIMLUNIT = 2;
  DIMLWD = -2;
  DIMLWE = -2;
  INSUNITS = 1;
  TSTACKBITS[0] = 64;
  TSTACKBITS[1] = 84;
  TSTACKBITS[2] = 26;
  std::strcpy(FINGERPRINTGUID, "{FDEAD576-A652-11D2-9A35-0060089B3A3F}");
  std::strcpy(VERSIONGUID, "{A257D680-BC79-11D2-9A46-0060089B3A3F}");
  static const int16_t kTail[14] = {7, 19, 137, 145, 0, 208, 56, 53, 76, 149, 218, 48, 132, 224};
  // The byte count comes from the source array, so kTail must not outgrow HEADERTAIL; both hold 14
  // elements, 28 bytes.
  std::memcpy(HEADERTAIL, kTail, sizeof kTail);
  FLAGSHIGH6 = 10;
  CELWEIGHT = -1;
  FLAGSBYTE0 = 29;
  STYLESHEET = "";

  EXTMIN = {1e20, 1e20, 1e20};
  EXTMAX = {-1e20, -1e20, -1e20};
  LIMMAX = {12.0, 9.0};
  UCSXDIR = {1.0, 0.0, 0.0};
  UCSYDIR = {0.0, 1.0, 0.0};

  DIMTIH = 1;
  DIMTOH = 1;
  DIMSAHR13 = 1;
  DIMALTD = 2;
  DIMTOLJ = 1;
  DIMFIT = 3;
  DIMUNIT = 2;
  DIMDEC = 4;
  DIMTDEC = 4;
  DIMALTU = 2;
  DIMALTTD = 2;
  DIMSCALE = 1.0;
  DIMASZ = 0.18;
  DIMEXO = 0.0625;
  DIMDLI = 0.38;
  DIMEXE = 0.18;
  DIMTXT = 0.18;
  DIMCEN = 0.09;
  DIMALTF = 25.4;
  DIMLFAC = 1.0;
  DIMTFAC = 1.0;
  DIMGAP = 0.09;
  DIMPOST = DIMAPOST = DIMBLKSTR = DIMBLK1STR = DIMBLK2STR = "";
}

namespace {
struct CodePage {
  int16_t number;
  const char* name;
};
// The numbers have gaps (1 is followed by 4, 27 by 30), so entries are found by searching, not by
// position. No entry uses 0, which leaves it free to mean "not found".
const CodePage kCodePages[] = {
    {1, "ASCII"},      {4, "ISO8859_3"}, {5, "ISO8859_4"}, {6, "ISO8859_5"},  {7, "ISO8859_6"},  {9, "ISO8859_8"},
    {13, "DOS852"},    {14, "DOS855"},   {15, "DOS857"},   {16, "DOS860"},    {17, "DOS861"},    {18, "DOS863"},
    {19, "DOS864"},    {20, "DOS865"},   {21, "DOS869"},   {22, "DOS932_M"},  {23, "MAC-ROMAN"}, {24, "BIG5_M"},
    {25, "KSC5601_M"}, {26, "JOHAB_M"},  {27, "DOS866"},   {30, "ANSI_1252"}, {31, "GB2312_M"},  {37, "ANSI_874"},
    {38, "ANSI_932"},  {39, "ANSI_936"}, {40, "ANSI_949"},
};
}  // namespace

int16_t CRweHeader::CodePageIndex(const char* name) {
  if (!name) return 0;
  for (const CodePage& c : kCodePages)
    if (std::strcmp(c.name, name) == 0) return c.number;
  return 0;
}

// CODEPAGE is not touched here, so a caller that needs both in step must set it too.
void CRweHeader::SetCodePageName(int16_t number) {
  for (const CodePage& c : kCodePages)
    if (c.number == number) {
      // The copy pads with zeros: "DOS866" over "ANSI_1252" leaves no old characters behind.
      std::strncpy(DWGCODEPAGE, c.name, sizeof DWGCODEPAGE - 1);
      DWGCODEPAGE[sizeof DWGCODEPAGE - 1] = 0;
      return;
    }
}
