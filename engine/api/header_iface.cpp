// The header variables to and from the interface header record.
//
// Values pass as they are; flags widen to the record's shorts and take the
// low byte back. Table references travel as pointers to the header's own
// handles; texts the caller hands in are copied into the drawing's pool, so
// the drawing never keeps a caller's pointer. The fields the record marks
// "not read back" are filled for the caller and ignored on the way in.
#include <cstring>

#include "engine/api/iface_util.h"
#include "engine/api/rwe_records.h"
#include "engine/model/drawing.h"
#include "engine/model/header.h"
#include "engine/model/strings.h"

namespace {

RWE_POINT3D P3(const CRweVector3& v) { return RWE_POINT3D{v.x, v.y, v.z}; }
RWE_POINT2D P2(const CRweVector2& v) { return RWE_POINT2D{v.x, v.y}; }
CRweVector3 V3(const RWE_POINT3D& p) { return CRweVector3(p.x, p.y, p.z); }
CRweVector2 V2(const RWE_POINT2D& p) { return CRweVector2(p.x, p.y); }

// A handle field taken back through the record's pointer; none keeps it.
void TakeHandle(RWE_HANDLE* field, const RWE_HANDLE* p) {
  if (p) *field = *p;
}

// A text the caller hands in: a pool copy, or the old text when refused.
const char* TakeText(const char* old, const char* text) {
  if (!text) return nullptr;
  const char* copy = IfaceCopyText(text);
  return copy ? copy : old;
}

// Copies text into a fixed buffer of the header, cut to fit and terminated.
void CopyBuffer(char* buf, size_t size, const char* text) {
  size_t n = strnlen(text, size - 1);
  std::memcpy(buf, text, n);
  std::memset(buf + n, 0, size - n);
}

// An R2000 drawing: made or read as one.
bool IsR2000(const CRweDrawing* d) {
  return d && (d->version == RWE_VERSION_R2000 || d->header.DXFVERSION == RWE_VERSION_R2000);
}

}  // namespace

int32_t CRweHeader::ToApi(RWE_HEADER* r) {
  if (!r) return RWE_INVALID_PARAMETER;
  CRweDrawing* d = IfaceDrawing();
  // Nothing of the caller's record survives: bytes the header does not
  // fill are zero, never stale memory.
  std::memset(static_cast<void*>(r), 0, sizeof *r);

  // The maintenance release of the file the drawing came from; the model
  // keeps none, so a new or read drawing reports 0.
  r->ACADMAINTVER = 0;
  std::memcpy(r->ACADVER, ACADVER, 6);
  r->ACADVER[6] = 0;
  r->ANGBASE = ANGBASE;
  r->ANGDIR = static_cast<int8_t>(ANGDIR);
  r->ATTDIA = static_cast<int8_t>(ATTDIA);
  r->ATTMODE = ATTMODE;
  r->ATTREQ = static_cast<int8_t>(ATTREQ);
  r->AUNITS = AUNITS;
  r->AUPREC = AUPREC;
  r->AXISMODE = AXISMODE;
  r->AXISUNIT = P2(AXISUNIT);
  r->BACKZ = BACKZ;
  r->BLIPMODE = static_cast<int8_t>(BLIPMODE);
  r->CECOLOR = CECOLOR;
  r->CELTSCALE = CELTSCALE;
  r->CELTYPE = &CELTYPE;
  r->CHAMFERA = CHAMFERA;
  r->CHAMFERB = CHAMFERB;
  r->CHAMFERC = CHAMFERC;
  r->CHAMFERD = CHAMFERD;
  r->CLAYER = &CLAYER;
  r->CMLJUST = CMLJUST;
  r->CMLSTYLE = &CMLSTYLE;
  r->CMLSCALE = CMLSCALE;
  r->COORDS = COORDS;
  r->CONSTANT1 = 1;
  r->CONSTANT5 = 5;
  r->DELOBJ = static_cast<int8_t>(DELOBJ);
  r->DIMALT = static_cast<int8_t>(DIMALT);
  r->DIMALTD = DIMALTD;
  r->DIMALTTD = DIMALTTD;
  r->DIMALTF = DIMALTF;
  r->DIMALTU = DIMALTU;
  r->DIMALTZ = DIMALTZ;
  r->DIMALTTZ = DIMALTTZ;
  r->DIMAPOST = DIMAPOST;
  r->DIMASO = static_cast<int8_t>(DIMASO);
  r->DIMASZ = DIMASZ;
  // An R2000 drawing names its arrow blocks by handle: their names follow
  // the blocks.
  if (IsR2000(d)) {
    const RWE_HANDLE hs[3] = {DIMBLK, DIMBLK1, DIMBLK2};
    const char** names[3] = {&DIMBLKSTR, &DIMBLK1STR, &DIMBLK2STR};
    for (int i = 0; i < 3; ++i) {
      CRweBlockRecord* b = hs[i] ? d->blocks.FindByHandle(hs[i]) : nullptr;
      if (b && b->name) *names[i] = b->name;
    }
  }
  r->DIMBLK = DIMBLKSTR;
  r->DIMBLK1 = DIMBLK1STR;
  r->DIMBLK2 = DIMBLK2STR;
  r->DIMCEN = DIMCEN;
  r->DIMCLRD = DIMCLRD;
  r->DIMCLRE = DIMCLRE;
  r->DIMCLRT = DIMCLRT;
  r->DIMDEC = DIMDEC;
  r->DIMTDEC = DIMTDEC;
  r->DIMDLE = DIMDLE;
  r->DIMDLI = DIMDLI;
  r->DIMEXE = DIMEXE;
  r->DIMEXO = DIMEXO;
  r->DIMFIT = DIMFIT;
  r->DIMGAP = DIMGAP;
  r->DIMJUST = DIMJUST;
  r->DIMLFAC = DIMLFAC;
  r->DIMLIM = static_cast<int8_t>(DIMLIM);
  r->DIMPOST = DIMPOST;
  r->DIMRND = DIMRND;
  r->DIMSAH = DIMSAH;
  r->DIMSCALE = DIMSCALE;
  r->DIMSD1 = static_cast<int8_t>(DIMSD1);
  r->DIMSD2 = static_cast<int8_t>(DIMSD2);
  r->DIMSE1 = static_cast<int8_t>(DIMSE1);
  r->DIMSE2 = static_cast<int8_t>(DIMSE2);
  r->DIMSHO = static_cast<int8_t>(DIMSHO);
  r->DIMSAHR13 = DIMSAHR13;
  r->DIMSOXD = static_cast<int8_t>(DIMSOXD);
  r->DIMSTYLE = &DIMSTYLE;
  r->DIMTAD = DIMTAD;
  r->DIMTFAC = DIMTFAC;
  r->DIMTIH = static_cast<int8_t>(DIMTIH);
  r->DIMTIX = static_cast<int8_t>(DIMTIX);
  r->DIMTM = DIMTM;
  r->DIMTOFL = static_cast<int8_t>(DIMTOFL);
  r->DIMTOH = static_cast<int8_t>(DIMTOH);
  r->DIMTOL = static_cast<int8_t>(DIMTOL);
  r->DIMTOLJ = DIMTOLJ;
  r->DIMTP = DIMTP;
  r->DIMTSZ = DIMTSZ;
  r->DIMTVP = DIMTVP;
  r->DIMTXT = DIMTXT;
  r->DIMTXSTY = &DIMTXSTY;
  r->DIMUPT = static_cast<int8_t>(DIMUPT);
  r->DIMUNIT = DIMUNIT;
  r->DIMAUNIT = DIMAUNIT;
  r->DIMZIN = DIMZIN;
  r->DIMTZIN = DIMTZIN;
  r->DISPSILH = DISPSILH;
  r->DRAGMODE = DRAGMODE;
  r->DWGCODEPAGE = DWGCODEPAGE;
  r->ELEVATION = ELEVATION;
  r->EXTMAX = P3(EXTMAX);
  r->EXTMIN = P3(EXTMIN);
  r->FACETRES = FACETRES;
  r->FASTZOOM = FASTZOOM;
  r->FILLETRAD = FILLETRAD;
  r->FILLMODE = FILLMODE;
  r->FRONTZ = FRONTZ;
  r->GRIDMODE = GRIDMODE;
  r->GRIDUNIT = P2(GRIDUNIT);
  r->HANDLING = HANDLING;
  // The seed the drawing gives out next.
  if (d) HANDSEED = d->seed;
  r->HANDSEED = &HANDSEED;
  r->INSBASE = P3(INSBASE);
  r->ISOLINES = ISOLINES;
  r->LENSLENGTH = LENSLENGTH;
  r->LIMCHECK = LIMCHECK;
  r->LIMMAX = P2(LIMMAX);
  r->LIMMIN = P2(LIMMIN);
  r->LTSCALE = LTSCALE;
  r->LUNITS = LUNITS;
  r->LUPREC = LUPREC;
  r->MAXACTVP = MAXACTVP;
  r->MEASUREMENT = 0;
  r->MENU = MENU;
  r->MIRRTEXT = MIRRTEXT;
  r->ORTHOMODE = ORTHOMODE;
  r->OSMODE = OSMODE;
  r->PDMODE = PDMODE;
  r->PDSIZE = PDSIZE;
  r->PELEVATION = PELEVATION;
  r->PEXTMAX = P3(PEXTMAX);
  r->PEXTMIN = P3(PEXTMIN);
  r->PICKSTYLE = PICKSTYLE;
  r->PLIMCHECK = PLIMCHECK;
  r->PLIMMAX = P2(PLIMMAX);
  r->PLIMMIN = P2(PLIMMIN);
  r->PLINEGEN = PLINEGEN;
  r->PLINEWID = PLINEWID;
  r->PSLTSCALE = PSLTSCALE;
  r->PROXYGRAPHICSBYTE = static_cast<int8_t>(PROXYGRAPHICS);
  r->PUCSNAME = &PUCSNAME;
  r->PUCSORG = P3(PUCSORG);
  r->PUCSXDIR = P3(PUCSXDIR);
  r->PUCSYDIR = P3(PUCSYDIR);
  r->QTEXTMODE = QTEXTMODE;
  r->REGENMODE = REGENMODE;
  r->PROXYGRAPHICS = PROXYGRAPHICS;
  r->SHADEDGE = SHADEDGE;
  r->SHADEDIF = SHADEDIF;
  r->SKETCHINC = SKETCHINC;
  r->SKPOLY = SKPOLY;
  r->SNAPANG = SNAPANG;
  r->SNAPBASE = P2(SNAPBASE);
  r->SNAPISOPAIR = SNAPISOPAIR;
  r->SNAPMODE = SNAPMODE;
  r->SNAPSTYLE = SNAPSTYLE;
  r->SNAPUNIT = P2(SNAPUNIT);
  r->SPLFRAME = SPLFRAME;
  r->SPLINESEGS = SPLINESEGS;
  r->SPLINETYPE = SPLINETYPE;
  r->SURFTAB1 = SURFTAB1;
  r->SURFTAB2 = SURFTAB2;
  r->SURFTYPE = SURFTYPE;
  r->SURFU = SURFU;
  r->SURFV = SURFV;
  r->TARGET = P3(TARGET);
  r->TDCREATE[0] = TDCREATE.day;
  r->TDCREATE[1] = TDCREATE.time;
  r->TDINDWG[0] = TDINDWG.days;
  r->TDINDWG[1] = TDINDWG.time;
  r->TDUPDATE[0] = TDUPDATE.day;
  r->TDUPDATE[1] = TDUPDATE.time;
  r->TDUSRTIMER[0] = TDUSRTIMER.days;
  r->TDUSRTIMER[1] = TDUSRTIMER.time;
  r->TEXTSIZE = TEXTSIZE;
  r->TEXTQLTY = TEXTQLTY;
  r->TEXTSTYLE = &TEXTSTYLE;
  r->THICKNESS = THICKNESS;
  r->TILEMODE = TILEMODE;
  r->TRACEWID = TRACEWID;
  r->UCSFOLLOW = UCSFOLLOW;
  r->UCSICON = UCSICON;
  r->UCSNAME = &UCSNAME;
  r->UCSORG = P3(UCSORG);
  r->UCSXDIR = RWE_POINT3D{UCSXDIR.x, UCSXDIR.y, 0.0};
  r->UCSYDIR = RWE_POINT3D{UCSYDIR.x, UCSYDIR.y, 0.0};
  r->UNITMODE = UNITMODE;
  r->USERI1 = USERI1;
  r->USERI2 = USERI2;
  r->USERI3 = USERI3;
  r->USERI4 = USERI4;
  r->USERI5 = USERI5;
  r->USERR1 = USERR1;
  r->USERR2 = USERR2;
  r->USERR3 = USERR3;
  r->USERR4 = USERR4;
  r->USERR5 = USERR5;
  r->USRTIMER = 1;
  r->VIEWCTR = P2(VIEWCTR);
  r->VIEWDIR = P3(VIEWDIR);
  r->VIEWSIZE = VIEWSIZE;
  r->VIEWTWIST = VIEWTWIST;
  r->VISRETAIN = VISRETAIN;
  r->WORLDVIEW = WORLDVIEW;
  r->TREEDEPTH = TREEDEPTH;
  r->FLATLAND = FLATLAND;
  r->CVPORT = CVPORT;
  r->PINSBASE = P3(PINSBASE);
  r->DIMAZIN = DIMAZIN;
  r->DIMADEC = DIMADEC;
  r->DIMFRAC = DIMFRAC;
  r->DIMDSEP = DIMDSEP;
  r->DIMTMOVE = DIMTMOVE;
  r->DIMLDRBLK = &DIMLDRBLK;
  r->DIMALTRND = DIMALTRND;
  r->CELWEIGHT = CELWEIGHT;
  r->INSUNITS = INSUNITS;
  r->CEPSNTYPE = CEPSNTYPE;
  r->CPSNID = &CPSNID;
  r->FINGERPRINTGUID = FINGERPRINTGUID;
  r->VERSIONGUID = VERSIONGUID;
  r->DIMLWD = DIMLWD;
  r->DIMLWE = DIMLWE;
  r->LWDISPLAY = LWDISPLAY;
  r->DIMLUNIT = DIMLUNIT;
  r->PUCSBASE = &PUCSBASE;
  r->PUCSORTHOVIEW = PUCSORTHOVIEW;
  r->PUCSORTHOREF = &PUCSORTHOREF;
  r->PUCSORGTOP = P3(PUCSORGTOP);
  r->PUCSORGBOTTOM = P3(PUCSORGBOTTOM);
  r->PUCSORGLEFT = P3(PUCSORGLEFT);
  r->PUCSORGRIGHT = P3(PUCSORGRIGHT);
  r->PUCSORGFRONT = P3(PUCSORGFRONT);
  r->PUCSORGBACK = P3(PUCSORGBACK);
  r->UCSBASE = &UCSBASE;
  r->UCSORTHOVIEW = UCSORTHOVIEW;
  r->UCSORTHOREF = &UCSORTHOREF;
  r->UCSORGTOP = P3(UCSORGTOP);
  r->UCSORGBOTTOM = P3(UCSORGBOTTOM);
  r->UCSORGLEFT = P3(UCSORGLEFT);
  r->UCSORGRIGHT = P3(UCSORGRIGHT);
  r->UCSORGFRONT = P3(UCSORGFRONT);
  r->UCSORGBACK = P3(UCSORGBACK);
  return RWE_OK;
}

int32_t CRweHeader::FromApi(const RWE_HEADER* r) {
  if (!r) return RWE_INVALID_PARAMETER;
  CRweDrawing* d = IfaceDrawing();
  const auto u8 = [](int v) { return static_cast<uint8_t>(v & 0xFF); };

  std::memcpy(ACADVER, r->ACADVER, 6);
  ACADVER[6] = 0;
  ANGBASE = r->ANGBASE;
  ANGDIR = u8(r->ANGDIR);
  ATTDIA = u8(r->ATTDIA);
  ATTMODE = r->ATTMODE;
  ATTREQ = u8(r->ATTREQ);
  AUNITS = r->AUNITS;
  AUPREC = r->AUPREC;
  AXISMODE = u8(r->AXISMODE);
  AXISUNIT = V2(r->AXISUNIT);
  BACKZ = r->BACKZ;
  BLIPMODE = u8(r->BLIPMODE);
  CECOLOR = r->CECOLOR;
  CELTSCALE = r->CELTSCALE;
  TakeHandle(&CELTYPE, r->CELTYPE);
  CHAMFERA = r->CHAMFERA;
  CHAMFERB = r->CHAMFERB;
  CHAMFERC = r->CHAMFERC;
  CHAMFERD = r->CHAMFERD;
  TakeHandle(&CLAYER, r->CLAYER);
  CMLJUST = r->CMLJUST;
  TakeHandle(&CMLSTYLE, r->CMLSTYLE);
  CMLSCALE = r->CMLSCALE;
  COORDS = r->COORDS;
  DELOBJ = u8(r->DELOBJ);
  DIMALT = u8(r->DIMALT);
  DIMALTD = r->DIMALTD;
  DIMALTTD = r->DIMALTTD;
  DIMALTF = r->DIMALTF;
  DIMALTU = r->DIMALTU;
  DIMALTZ = r->DIMALTZ;
  DIMALTTZ = r->DIMALTTZ;
  DIMAPOST = TakeText(DIMAPOST, r->DIMAPOST);
  DIMASO = u8(r->DIMASO);
  DIMASZ = r->DIMASZ;
  if (IsR2000(d)) {
    // Arrow blocks by name: a block of that name gives its handle.
    const char* names[3] = {r->DIMBLK, r->DIMBLK1, r->DIMBLK2};
    RWE_HANDLE* hs[3] = {&DIMBLK, &DIMBLK1, &DIMBLK2};
    for (int i = 0; i < 3; ++i) {
      CRweBlockRecord* b = d->blocks.FindByName(names[i]);
      if (b) *hs[i] = b->handle;
    }
  } else {
    DIMBLKSTR = TakeText(DIMBLKSTR, r->DIMBLK);
    DIMBLK1STR = TakeText(DIMBLK1STR, r->DIMBLK1);
    DIMBLK2STR = TakeText(DIMBLK2STR, r->DIMBLK2);
  }
  DIMCEN = r->DIMCEN;
  DIMCLRD = r->DIMCLRD;
  DIMCLRE = r->DIMCLRE;
  DIMDEC = r->DIMDEC;
  DIMTDEC = r->DIMTDEC;
  DIMDLE = r->DIMDLE;
  DIMDLI = r->DIMDLI;
  DIMEXE = r->DIMEXE;
  DIMEXO = r->DIMEXO;
  DIMFIT = r->DIMFIT;
  DIMGAP = r->DIMGAP;
  DIMJUST = r->DIMJUST;
  DIMLFAC = r->DIMLFAC;
  DIMLIM = u8(r->DIMLIM);
  DIMPOST = TakeText(DIMPOST, r->DIMPOST);
  DIMRND = r->DIMRND;
  DIMSAH = u8(r->DIMSAH);
  DIMSCALE = r->DIMSCALE;
  DIMSD1 = u8(r->DIMSD1);
  DIMSD2 = u8(r->DIMSD2);
  DIMSE1 = u8(r->DIMSE1);
  DIMSE2 = u8(r->DIMSE2);
  DIMSHO = u8(r->DIMSHO);
  DIMSAHR13 = u8(r->DIMSAHR13);
  DIMSOXD = u8(r->DIMSOXD);
  TakeHandle(&DIMSTYLE, r->DIMSTYLE);
  DIMTAD = r->DIMTAD;
  DIMTFAC = r->DIMTFAC;
  DIMTIH = u8(r->DIMTIH);
  DIMTIX = u8(r->DIMTIX);
  DIMTM = r->DIMTM;
  DIMTOFL = u8(r->DIMTOFL);
  DIMTOH = u8(r->DIMTOH);
  DIMTOL = u8(r->DIMTOL);
  DIMTOLJ = r->DIMTOLJ;
  DIMTP = r->DIMTP;
  DIMTSZ = r->DIMTSZ;
  DIMTVP = r->DIMTVP;
  DIMTXT = r->DIMTXT;
  TakeHandle(&DIMTXSTY, r->DIMTXSTY);
  DIMUPT = u8(r->DIMUPT);
  DIMUNIT = r->DIMUNIT;
  DIMAUNIT = r->DIMAUNIT;
  DIMZIN = r->DIMZIN;
  DIMTZIN = r->DIMTZIN;
  DISPSILH = u8(r->DISPSILH);
  DRAGMODE = r->DRAGMODE;
  if (r->DWGCODEPAGE) {
    CopyBuffer(DWGCODEPAGE, sizeof DWGCODEPAGE, r->DWGCODEPAGE);
    CODEPAGE = RWE_CodePageNumber(DWGCODEPAGE);
  } else {
    CODEPAGE = 0;
  }
  ELEVATION = r->ELEVATION;
  EXTMAX = V3(r->EXTMAX);
  EXTMIN = V3(r->EXTMIN);
  FACETRES = r->FACETRES;
  FASTZOOM = r->FASTZOOM;
  FILLETRAD = r->FILLETRAD;
  FILLMODE = u8(r->FILLMODE);
  FRONTZ = r->FRONTZ;
  GRIDMODE = r->GRIDMODE;
  GRIDUNIT = V2(r->GRIDUNIT);
  HANDLING = u8(r->HANDLING);
  INSBASE = V3(r->INSBASE);
  ISOLINES = r->ISOLINES;
  LENSLENGTH = r->LENSLENGTH;
  LIMCHECK = u8(r->LIMCHECK);
  LIMMAX = V2(r->LIMMAX);
  LIMMIN = V2(r->LIMMIN);
  LTSCALE = r->LTSCALE;
  LUNITS = r->LUNITS;
  LUPREC = r->LUPREC;
  MAXACTVP = r->MAXACTVP;
  MENU = TakeText(MENU, r->MENU);
  MIRRTEXT = u8(r->MIRRTEXT);
  ORTHOMODE = u8(r->ORTHOMODE);
  OSMODE = r->OSMODE;
  PDMODE = r->PDMODE;
  PDSIZE = r->PDSIZE;
  PEXTMAX = V3(r->PEXTMAX);
  PEXTMIN = V3(r->PEXTMIN);
  PICKSTYLE = r->PICKSTYLE;
  PLIMCHECK = u8(r->PLIMCHECK);
  PLIMMAX = V2(r->PLIMMAX);
  PLIMMIN = V2(r->PLIMMIN);
  PLINEGEN = u8(r->PLINEGEN);
  PLINEWID = r->PLINEWID;
  PSLTSCALE = u8(r->PSLTSCALE);
  PROXYGRAPHICS = r->PROXYGRAPHICSBYTE;  // the short below wins
  TakeHandle(&PUCSNAME, r->PUCSNAME);
  PUCSORG = V3(r->PUCSORG);
  PUCSXDIR = V3(r->PUCSXDIR);
  PUCSYDIR = V3(r->PUCSYDIR);
  QTEXTMODE = u8(r->QTEXTMODE);
  REGENMODE = u8(r->REGENMODE);
  PROXYGRAPHICS = r->PROXYGRAPHICS;
  SHADEDIF = r->SHADEDIF;
  SKETCHINC = r->SKETCHINC;
  SKPOLY = u8(r->SKPOLY);
  SNAPANG = r->SNAPANG;
  SNAPBASE = V2(r->SNAPBASE);
  SNAPISOPAIR = r->SNAPISOPAIR;
  SNAPMODE = r->SNAPMODE;
  SNAPSTYLE = r->SNAPSTYLE;
  SNAPUNIT = V2(r->SNAPUNIT);
  SPLFRAME = u8(r->SPLFRAME);
  SPLINESEGS = r->SPLINESEGS;
  SPLINETYPE = r->SPLINETYPE;
  SURFTAB1 = r->SURFTAB1;
  SURFTAB2 = r->SURFTAB2;
  SURFTYPE = r->SURFTYPE;
  SURFU = r->SURFU;
  SURFV = r->SURFV;
  TARGET = V3(r->TARGET);
  TDCREATE.day = r->TDCREATE[0];
  TDCREATE.time = r->TDCREATE[1];
  TEXTSIZE = r->TEXTSIZE;
  TEXTQLTY = r->TEXTQLTY;
  TakeHandle(&TEXTSTYLE, r->TEXTSTYLE);
  THICKNESS = r->THICKNESS;
  TILEMODE = u8(r->TILEMODE);
  TRACEWID = r->TRACEWID;
  UCSFOLLOW = r->UCSFOLLOW;
  UCSICON = r->UCSICON;
  TakeHandle(&UCSNAME, r->UCSNAME);
  UCSORG = V3(r->UCSORG);
  UCSXDIR.x = r->UCSXDIR.x;
  UCSXDIR.y = r->UCSXDIR.y;
  UCSYDIR.x = r->UCSYDIR.x;
  UCSYDIR.y = r->UCSYDIR.y;
  UNITMODE = r->UNITMODE;
  USERI1 = r->USERI1;
  USERI2 = r->USERI2;
  USERI3 = r->USERI3;
  USERI4 = r->USERI4;
  USERI5 = r->USERI5;
  USERR1 = r->USERR1;
  USERR2 = r->USERR2;
  USERR3 = r->USERR3;
  USERR4 = r->USERR4;
  USERR5 = r->USERR5;
  VIEWCTR = V2(r->VIEWCTR);
  VIEWDIR = V3(r->VIEWDIR);
  VIEWSIZE = r->VIEWSIZE;
  VIEWTWIST = r->VIEWTWIST;
  VISRETAIN = u8(r->VISRETAIN);
  WORLDVIEW = u8(r->WORLDVIEW);
  TREEDEPTH = r->TREEDEPTH;
  FLATLAND = r->FLATLAND;
  CVPORT = r->CVPORT;
  PINSBASE = V3(r->PINSBASE);
  DIMAZIN = r->DIMAZIN;
  DIMADEC = r->DIMADEC;
  DIMFRAC = r->DIMFRAC;
  DIMDSEP = r->DIMDSEP;
  DIMTMOVE = r->DIMTMOVE;
  TakeHandle(&DIMLDRBLK, r->DIMLDRBLK);
  DIMALTRND = r->DIMALTRND;
  INSUNITS = r->INSUNITS;
  CEPSNTYPE = r->CEPSNTYPE;
  TakeHandle(&CPSNID, r->CPSNID);
  if (r->FINGERPRINTGUID) CopyBuffer(FINGERPRINTGUID, sizeof FINGERPRINTGUID, r->FINGERPRINTGUID);
  if (r->VERSIONGUID) CopyBuffer(VERSIONGUID, sizeof VERSIONGUID, r->VERSIONGUID);
  CELWEIGHT = r->CELWEIGHT;
  DIMLWD = r->DIMLWD;
  DIMLWE = r->DIMLWE;
  LWDISPLAY = r->LWDISPLAY;
  FLAGSBYTE0 = RWE_LineWeightToIndex(&CELWEIGHT);
  DIMLUNIT = r->DIMLUNIT;
  return RWE_OK;
}
