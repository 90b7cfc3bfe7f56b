// The header variables of one drawing, held in the drawing record. Each
// field bears the variable's DXF name without "$" (DWG names or plain names
// for those DXF lacks). The constructor sets the defaults of a new drawing,
// in the record's order; fields it leaves alone start at zero or null.
//
// Texts point at constant texts of the engine or at copies in the drawing's
// pool; the engine never keeps a caller's pointer here.
#pragma once

#include <cstdint>

#include "engine/model/rwe_types.h"

struct RWE_HEADER;

class CRweHeader {
 public:
  CRweHeader();

  // The interface header record: filled from the variables, and the
  // variables taken back from it (defined with the interface sources).
  int32_t ToApi(RWE_HEADER* rec);
  int32_t FromApi(const RWE_HEADER* rec);
  // The variables of a DXF HEADER section, on the write under way
  // (engine/dxf).
  void WriteDxf();
  // The number of a code-page name as DWG files store it (exact case); 0 for
  // none or a name the engine does not know.
  static int16_t CodePageIndex(const char* name);
  // DWGCODEPAGE from a DWG file's code-page number; a number without a
  // name leaves it as it is.
  void SetCodePageName(int16_t number);

  double BACKZ = 0.0;
  int32_t DXFVERSION = 0;
  uint8_t AXISMODE = 0;
  CRweVector2 AXISUNIT;
  int16_t FASTZOOM = 0;
  double FRONTZ = 0.0;
  int16_t GRIDMODE = 0;
  CRweVector2 GRIDUNIT;
  double LENSLENGTH = 0.0;
  double SNAPANG = 0.0;
  CRweVector2 SNAPBASE;
  int16_t SNAPISOPAIR = 0, SNAPMODE = 0, SNAPSTYLE = 0;
  CRweVector2 SNAPUNIT;
  CRweVector3 TARGET;
  int16_t UCSFOLLOW = 0, UCSICON = 0;
  CRweVector2 VIEWCTR;
  double VIEWTWIST = 0.0;
  CRweVector3 VIEWDIR;
  double VIEWSIZE = 0.0;
  int16_t FLATLAND = 0, CVPORT = 0;
  char ACADVER[12] = {};
  double UNKNOWND1 = 0.0, UNKNOWND2 = 0.0, UNKNOWND3 = 0.0, UNKNOWND4 = 0.0;
  const char* UNKNOWNT1 = nullptr;
  const char* UNKNOWNT2 = nullptr;
  const char* UNKNOWNT3 = nullptr;
  const char* UNKNOWNT4 = nullptr;
  RWE_HANDLE VPENTHDR = 0;
  int32_t UNKNOWNL1 = 0, UNKNOWNL2 = 0;
  int32_t UNKNOWNS1 = 0;
  uint8_t DIMASO = 0, DIMSHO = 0, DIMSAV = 0, PLINEGEN = 0, ORTHOMODE = 0, REGENMODE = 0, FILLMODE = 0, QTEXTMODE = 0,
          PSLTSCALE = 0, LIMCHECK = 0, BLIPMODE = 0, HANDLING = 0, SKPOLY = 0, ANGDIR = 0, SPLFRAME = 0, ATTREQ = 0,
          ATTDIA = 0, MIRRTEXT = 0, WORLDVIEW = 0, WIREFRAME = 0, TILEMODE = 0, PLIMCHECK = 0, VISRETAIN = 0,
          DELOBJ = 0, DISPSILH = 0, PELLIPSE = 0;
  int16_t PROXYGRAPHICS = 0, DRAGMODE = 0, TREEDEPTH = 0, LUNITS = 0, LUPREC = 0, AUNITS = 0, AUPREC = 0, OSMODE = 0,
          ATTMODE = 0, COORDS = 0, PDMODE = 0, PICKSTYLE = 0, USERI1 = 0, USERI2 = 0, USERI3 = 0, USERI4 = 0,
          USERI5 = 0, SPLINESEGS = 0, SURFU = 0, SURFV = 0, SURFTYPE = 0, SURFTAB1 = 0, SURFTAB2 = 0, SPLINETYPE = 0,
          SHADEDGE = 0, SHADEDIF = 0, UNITMODE = 0, MAXACTVP = 0, ISOLINES = 0, CMLJUST = 0, TEXTQLTY = 0;
  int16_t CODEPAGE = 0;
  char DWGCODEPAGE[18] = {};
  double LTSCALE = 0.0, TEXTSIZE = 0.0, TRACEWID = 0.0, SKETCHINC = 0.0, FILLETRAD = 0.0, THICKNESS = 0.0,
         ANGBASE = 0.0, PDSIZE = 0.0, PLINEWID = 0.0, USERR1 = 0.0, USERR2 = 0.0, USERR3 = 0.0, USERR4 = 0.0,
         USERR5 = 0.0, CHAMFERA = 0.0, CHAMFERB = 0.0, CHAMFERC = 0.0, CHAMFERD = 0.0, FACETRES = 0.0, CMLSCALE = 0.0,
         CELTSCALE = 0.0;
  const char* MENU = nullptr;
  uint8_t SPAREFLAG1 = 0, SPAREFLAG2 = 0;
  CRweDate TDCREATE, TDUPDATE, TDUCREATE, TDUUPDATE;
  CRweElapsed TDINDWG, TDUSRTIMER;
  int16_t CECOLOR = 0;
  RWE_HANDLE HANDSEED = 0, CLAYER = 0, TEXTSTYLE = 0, CELTYPE = 0, DIMSTYLE = 0, CMLSTYLE = 0;
  CRweVector3 PINSBASE, PEXTMIN, PEXTMAX;
  CRweVector2 PLIMMIN, PLIMMAX;
  double PELEVATION = 0.0;
  CRweVector3 PUCSORG, PUCSXDIR, PUCSYDIR;
  RWE_HANDLE PUCSNAME = 0, UCSORTHOREF = 0, PUCSORTHOREF = 0, DICTLAYOUTS = 0, DICTPLOTSETTINGS = 0, DICTPLOTSTYLES = 0;
  int16_t PUCSORTHOVIEW = 0, UCSORTHOVIEW = 0, DIMAZIN = 0;
  double DIMALTRND = 0.0;
  int16_t DIMADEC = 0, DIMFRAC = 0, DIMLUNIT = 0, DIMDSEP = 0, DIMTMOVE = 0, DIMALTTZ = 0, DIMLWD = 0, DIMLWE = 0,
          INSUNITS = 0;
  int32_t TSTACKBITS[3] = {};
  char FINGERPRINTGUID[50] = {};
  char VERSIONGUID[50] = {};
  double PSVPSCALE = 0.0;
  int16_t HEADERTAIL[14] = {};
  int16_t FLAGSCODE = 0, FLAGSHIGH6 = 0, FLAGSBIT8 = 0, FLAGSBYTE2 = 0, FLAGSBYTE3 = 0, FLAGSSPARE = 0;
  int16_t LWDISPLAY = 0, CELWEIGHT = 0, FLAGSBYTE0 = 0;
  int32_t CEPSNTYPE = 0;
  RWE_HANDLE CPSNID = 0;
  const char* STYLESHEET = nullptr;
  RWE_HANDLE PUCSBASE = 0;
  const char* PUCSORTHOREFSTR = nullptr;
  RWE_HANDLE UCSBASE = 0;
  const char* UCSORTHOREFSTR = nullptr;
  const char* DIMLDRBLKSTR = nullptr;
  RWE_HANDLE DIMLDRBLK = 0, DIMBLK = 0, DIMBLK1 = 0, DIMBLK2 = 0;
  CRweVector3 PUCSORGTOP, PUCSORGBOTTOM, PUCSORGLEFT, PUCSORGRIGHT, PUCSORGFRONT, PUCSORGBACK;
  CRweVector3 UCSORGTOP, UCSORGBOTTOM, UCSORGLEFT, UCSORGRIGHT, UCSORGFRONT, UCSORGBACK;
  const char* UCSBASESTR = nullptr;
  const char* PUCSBASESTR = nullptr;
  const char* CLAYERSTR = nullptr;
  const char* TEXTSTYLESTR = nullptr;
  const char* CELTYPESTR = nullptr;
  const char* DIMSTYLESTR = nullptr;
  const char* CMLSTYLESTR = nullptr;
  const char* DIMTXSTYSTR = nullptr;
  const char* UCSNAMESTR = nullptr;
  const char* PUCSNAMESTR = nullptr;
  CRweVector3 INSBASE, EXTMIN, EXTMAX;
  CRweVector2 LIMMIN, LIMMAX;
  double ELEVATION = 0.0;
  CRweVector3 UCSORG, UCSXDIR, UCSYDIR;
  RWE_HANDLE UCSNAME = 0;
  uint8_t DIMTOL = 0, DIMLIM = 0, DIMTIH = 0, DIMTOH = 0, DIMSE1 = 0, DIMSE2 = 0, DIMALT = 0, DIMTOFL = 0,
          DIMSAHR13 = 0, DIMTIX = 0, DIMSOXD = 0, DIMSPARE1 = 0, DIMSPARE2 = 0, DIMSAH = 0, DIMSPARE3 = 0;
  int16_t DIMALTD = 0, DIMSPARESHORT = 0, DIMZIN = 0;
  uint8_t DIMSD1 = 0, DIMSD2 = 0;
  int16_t DIMTOLJ = 0, DIMJUST = 0, DIMFIT = 0;  // DIMFIT is also DIMATFIT
  uint8_t DIMUPT = 0;
  int16_t DIMTZIN = 0, DIMALTZ = 0, DIMTAD = 0, DIMUNIT = 0, DIMAUNIT = 0, DIMDEC = 0, DIMTDEC = 0, DIMALTU = 0,
          DIMALTTD = 0;
  RWE_HANDLE DIMTXSTY = 0;
  double DIMSCALE = 0.0, DIMASZ = 0.0, DIMEXO = 0.0, DIMDLI = 0.0, DIMEXE = 0.0, DIMRND = 0.0, DIMDLE = 0.0,
         DIMTP = 0.0, DIMTM = 0.0, DIMTXT = 0.0, DIMCEN = 0.0, DIMTSZ = 0.0, DIMALTF = 0.0, DIMLFAC = 0.0, DIMTVP = 0.0,
         DIMTFAC = 0.0, DIMGAP = 0.0;
  const char* DIMPOST = nullptr;
  const char* DIMAPOST = nullptr;
  const char* DIMBLKSTR = nullptr;
  const char* DIMBLK1STR = nullptr;
  const char* DIMBLK2STR = nullptr;
  int16_t DIMCLRD = 0, DIMCLRE = 0, DIMCLRT = 0;
  RWE_HANDLE BLOCKCTRL = 0, LAYERCTRL = 0, STYLECTRL = 0, LTYPECTRL = 0, VIEWCTRL = 0, UCSCTRL = 0, VPORTCTRL = 0,
             APPIDCTRL = 0, DIMSTYLECTRL = 0, VXCTRL = 0, DICTGROUP = 0, DICTMLINESTYLE = 0, DICTNAMEDOBJECTS = 0,
             PSPACEBLOCK = 0, MSPACEBLOCK = 0, LTYPEBYLAYER = 0, LTYPEBYBLOCK = 0, LTYPECONTINUOUS = 0;
};

