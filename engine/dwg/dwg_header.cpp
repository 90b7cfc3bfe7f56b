// Header variables of DWG R13, R14 and R2000 files.
#include <cstdint>
#include <cstring>

#include "engine/dwg/dwg_reader.h"
#include "engine/model/drawing.h"
#include "engine/model/strings.h"

namespace {
void* PoolText(size_t n) { return RWE_CurrentPoolAlloc(n); }

// Holds a reference to the reader's own bit stream, so these short calls and direct reads through
// bits_ advance the same position and can be mixed.
struct HeaderIn {
  CRweDwgBits& b;
  uint8_t B() { return static_cast<uint8_t>(b.ReadBit()); }
  int16_t BS() { return b.ReadBitShort(); }
  int32_t BL() { return b.ReadBitLong(); }
  double BD() { return b.ReadBitDouble(); }
  // A byte of 0xFF comes out as -1, not 255.
  int16_t RC() { return static_cast<int8_t>(b.ReadChar()); }  // sign-extended into shorts
  const char* T() { return b.ReadText(PoolText); }
  RWE_HANDLE H() { return b.ReadHandleValue(); }
  void P3(CRweVector3& p) { b.Read3BitDouble(&p); }
  // Two-dimensional points are stored as raw doubles while P3 reads bit doubles, so the two forms
  // cannot stand in for each other.
  void P2(CRweVector2& p) {
    p.x = b.ReadDouble();
    p.y = b.ReadDouble();
  }
};

// Milliseconds into the day as the header's time part (billionths of a day).
int32_t TimePart(int32_t ms) {
  // A damaged file's milliseconds may lie beyond a day: kept in range.
  const double t = static_cast<double>(ms) * 11.574074;
  // The bounds are tested before the cast because converting a double outside the range of int32_t
  // is undefined. A full day of 86400000 ms gives 999999993.
  if (t >= 2147483647.0) return INT32_MAX;
  if (t <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(t);
}
}  // namespace

// Finds the section, limits the bit stream to it and passes on to the reader for the file's
// version. Damage is reported through ReadError; only a locator that points beyond the file, or a
// file too short to hold one, stops the reading.
void CRweDwgReader::ReadHeader() {
  CRweHeader& h = d_->header;
  // The locator of the header section, straight from the file header.
  if (bits_.FileSize() < 34) return;
  Need(0, 64);
  // The position and the size are two 4-byte values at bytes 26 to 33, which is why a file of
  // fewer than 34 bytes is left alone.
  bits_.SeekFilePos(26);
  const uint32_t seeker = bits_.ReadRawLong();
  const uint32_t size = bits_.ReadRawLong();
  if (seeker >= bits_.FileSize()) {
    d_->ReadError(RWE_HEADER_CORRUPTED, nullptr);
    return;
  }
  // The sum is made in 64 bits: 100 + 0xFFFFFFFF would wrap to 99 in 32 bits and pass. Unlike a
  // bad position, a bad size is reported and reading goes on.
  if (uint64_t(seeker) + size > bits_.FileSize()) d_->ReadError(RWE_HEADER_CORRUPTED, nullptr);
  // The sentinel and the section's size, then the variables; reads stay in
  // the section (a size that says less than the file holds bounds it).
  uint64_t end = uint64_t(seeker) + size;
  // A size below 20 does not even cover the sentinel and the size field, so it cannot serve as a
  // bound and the file's end is used.
  if (end > bits_.FileSize() || size < 20) end = bits_.FileSize();
  Need(seeker, size_t(end) + kLoadSlack);
  // The variables start after the 16-byte sentinel and the 4-byte size.
  bits_.BeginBits(seeker + 20, size_t(end));
  (void)h;
  if (r2000_)
    ReadHeader2000();
  else
    ReadHeader13();
}

// The values carry no names or tags: each is known by its position alone. Moving, adding or
// dropping one read shifts every value after it, which is why values that are not kept are still
// read.
void CRweDwgReader::ReadHeader13() {
  CRweHeader& h = d_->header;
  HeaderIn in{bits_};
  h.UNKNOWND1 = in.BD(), h.UNKNOWND2 = in.BD(), h.UNKNOWND3 = in.BD(), h.UNKNOWND4 = in.BD();
  h.UNKNOWNT1 = in.T(), h.UNKNOWNT2 = in.T(), h.UNKNOWNT3 = in.T(), h.UNKNOWNT4 = in.T();
  h.UNKNOWNL1 = in.BL(), h.UNKNOWNL2 = in.BL();
  h.UNKNOWNS1 = in.BS();
  h.VPENTHDR = in.H();
  // The list is walked in the order written, so that order is the stream's order and not a matter
  // of style.
  for (uint8_t* f : {&h.DIMASO,    &h.DIMSHO,    &h.DIMSAV,   &h.PLINEGEN, &h.ORTHOMODE, &h.REGENMODE, &h.FILLMODE,
                     &h.QTEXTMODE, &h.PSLTSCALE, &h.LIMCHECK, &h.BLIPMODE, &h.HANDLING,  &h.SKPOLY,    &h.ANGDIR,
                     &h.SPLFRAME,  &h.ATTREQ,    &h.ATTDIA,   &h.MIRRTEXT, &h.WORLDVIEW, &h.WIREFRAME, &h.TILEMODE,
                     &h.PLIMCHECK, &h.VISRETAIN, &h.DELOBJ,   &h.DISPSILH, &h.PELLIPSE})
    *f = in.B();
  h.PROXYGRAPHICS = in.BS(), h.DRAGMODE = in.BS(), h.TREEDEPTH = in.BS();
  // A different depth only raises a warning; the value is kept and reading goes on.
  if (h.TREEDEPTH != 3020) d_->ReadError(RWE_TREEDEPTH_WARNING, nullptr);
  for (int16_t* f : {&h.LUNITS,     &h.LUPREC,    &h.AUNITS,   &h.AUPREC,   &h.OSMODE,   &h.ATTMODE,  &h.COORDS,
                     &h.PDMODE,     &h.PICKSTYLE, &h.USERI1,   &h.USERI2,   &h.USERI3,   &h.USERI4,   &h.USERI5,
                     &h.SPLINESEGS, &h.SURFU,     &h.SURFV,    &h.SURFTYPE, &h.SURFTAB1, &h.SURFTAB2, &h.SPLINETYPE,
                     &h.SHADEDGE,   &h.SHADEDIF,  &h.UNITMODE, &h.MAXACTVP, &h.ISOLINES, &h.CMLJUST,  &h.TEXTQLTY})
    *f = in.BS();
  for (double* f : {&h.LTSCALE,  &h.TEXTSIZE, &h.TRACEWID, &h.SKETCHINC, &h.FILLETRAD, &h.THICKNESS, &h.ANGBASE,
                    &h.PDSIZE,   &h.PLINEWID, &h.USERR1,   &h.USERR2,    &h.USERR3,    &h.USERR4,    &h.USERR5,
                    &h.CHAMFERA, &h.CHAMFERB, &h.CHAMFERC, &h.CHAMFERD,  &h.FACETRES,  &h.CMLSCALE,  &h.CELTSCALE})
    *f = in.BD();
  h.MENU = in.T();
  if (!h.MENU) d_->ReadError(RWE_INVALID_MENU, nullptr);
  h.TDCREATE.day = in.BL(), h.TDCREATE.time = in.BL();
  h.TDUPDATE.day = in.BL(), h.TDUPDATE.time = in.BL();
  h.TDINDWG.days = in.BL(), h.TDINDWG.time = in.BL();
  h.TDUSRTIMER.days = in.BL(), h.TDUSRTIMER.time = in.BL();
  h.CECOLOR = in.BS();
  h.HANDSEED = in.H(), h.CLAYER = in.H(), h.TEXTSTYLE = in.H(), h.CELTYPE = in.H(), h.DIMSTYLE = in.H(),
  h.CMLSTYLE = in.H();
  in.P3(h.PINSBASE), in.P3(h.PEXTMIN), in.P3(h.PEXTMAX), in.P2(h.PLIMMIN), in.P2(h.PLIMMAX);
  in.BD();  // PELEVATION: the field keeps its value
  in.P3(h.PUCSORG), in.P3(h.PUCSXDIR), in.P3(h.PUCSYDIR);
  h.PUCSNAME = in.H();
  in.P3(h.INSBASE), in.P3(h.EXTMIN), in.P3(h.EXTMAX), in.P2(h.LIMMIN), in.P2(h.LIMMAX);
  h.ELEVATION = in.BD();
  in.P3(h.UCSORG), in.P3(h.UCSXDIR), in.P3(h.UCSYDIR);
  h.UCSNAME = in.H();
  for (uint8_t* f : {&h.DIMTOL, &h.DIMLIM, &h.DIMTIH, &h.DIMTOH, &h.DIMSE1, &h.DIMSE2, &h.DIMALT, &h.DIMTOFL,
                     &h.DIMSAHR13, &h.DIMTIX, &h.DIMSOXD})
    *f = in.B();
  // Several dimension settings are single signed bytes here, whereas ReadHeader2000 reads the same
  // fields as bit shorts.
  h.DIMALTD = in.RC(), h.DIMZIN = in.RC();
  h.DIMSD1 = in.B(), h.DIMSD2 = in.B();
  h.DIMTOLJ = in.RC(), h.DIMJUST = in.RC(), h.DIMFIT = in.RC();
  h.DIMUPT = in.B();
  h.DIMTZIN = in.RC(), h.DIMALTZ = in.RC();
  in.RC();  // DIMALTTZ: the field keeps its value
  h.DIMTAD = in.RC();
  for (int16_t* f : {&h.DIMUNIT, &h.DIMAUNIT, &h.DIMDEC, &h.DIMTDEC, &h.DIMALTU, &h.DIMALTTD}) *f = in.BS();
  h.DIMTXSTY = in.H();
  for (double* f : {&h.DIMSCALE, &h.DIMASZ, &h.DIMEXO, &h.DIMDLI, &h.DIMEXE, &h.DIMRND, &h.DIMDLE, &h.DIMTP, &h.DIMTM,
                    &h.DIMTXT, &h.DIMCEN, &h.DIMTSZ, &h.DIMALTF, &h.DIMLFAC, &h.DIMTVP, &h.DIMTFAC, &h.DIMGAP})
    *f = in.BD();
  // The dimension arrow blocks are given by name in this form; ReadHeader2000 reads handles for
  // them into other fields.
  h.DIMPOST = in.T(), h.DIMAPOST = in.T(), h.DIMBLKSTR = in.T(), h.DIMBLK1STR = in.T(), h.DIMBLK2STR = in.T();
  h.DIMCLRD = in.BS(), h.DIMCLRE = in.BS();
  in.BS();  // DIMCLRT: the field keeps its value
  for (RWE_HANDLE* f : {&h.BLOCKCTRL, &h.LAYERCTRL, &h.STYLECTRL, &h.LTYPECTRL, &h.VIEWCTRL, &h.UCSCTRL, &h.VPORTCTRL,
                        &h.APPIDCTRL, &h.DIMSTYLECTRL, &h.VXCTRL, &h.DICTGROUP, &h.DICTMLINESTYLE, &h.DICTNAMEDOBJECTS,
                        &h.PSPACEBLOCK, &h.MSPACEBLOCK, &h.LTYPEBYLAYER, &h.LTYPEBYBLOCK, &h.LTYPECONTINUOUS})
    *f = in.H();
}

// Follows the same method as ReadHeader13 with another sequence of values, so an order that is
// right in one does not hold for the other. Here, for example, no short stands between the opening
// longs and VPENTHDR.
void CRweDwgReader::ReadHeader2000() {
  CRweHeader& h = d_->header;
  HeaderIn in{bits_};
  h.UNKNOWND1 = in.BD(), h.UNKNOWND2 = in.BD(), h.UNKNOWND3 = in.BD(), h.UNKNOWND4 = in.BD();
  h.UNKNOWNT1 = in.T(), h.UNKNOWNT2 = in.T(), h.UNKNOWNT3 = in.T(), h.UNKNOWNT4 = in.T();
  h.UNKNOWNL1 = in.BL(), h.UNKNOWNL2 = in.BL();
  h.VPENTHDR = in.H();
  // There are 20 flags here against 26 in ReadHeader13. DIMSAV, BLIPMODE, ATTREQ, ATTDIA,
  // WIREFRAME and DELOBJ are not read and keep the values they had.
  for (uint8_t* f : {&h.DIMASO,    &h.DIMSHO,   &h.PLINEGEN,  &h.ORTHOMODE, &h.REGENMODE, &h.FILLMODE, &h.QTEXTMODE,
                     &h.PSLTSCALE, &h.LIMCHECK, &h.HANDLING,  &h.SKPOLY,    &h.ANGDIR,    &h.SPLFRAME, &h.MIRRTEXT,
                     &h.WORLDVIEW, &h.TILEMODE, &h.PLIMCHECK, &h.VISRETAIN, &h.DISPSILH,  &h.PELLIPSE})
    *f = in.B();
  h.PROXYGRAPHICS = in.BS(), h.TREEDEPTH = in.BS();
  if (h.TREEDEPTH != 3020) d_->ReadError(RWE_TREEDEPTH_WARNING, nullptr);
  for (int16_t* f : {&h.LUNITS,   &h.LUPREC,   &h.AUNITS,   &h.AUPREC,     &h.ATTMODE,    &h.PDMODE,   &h.USERI1,
                     &h.USERI2,   &h.USERI3,   &h.USERI4,   &h.USERI5,     &h.SPLINESEGS, &h.SURFU,    &h.SURFV,
                     &h.SURFTYPE, &h.SURFTAB1, &h.SURFTAB2, &h.SPLINETYPE, &h.SHADEDGE,   &h.SHADEDIF, &h.UNITMODE,
                     &h.MAXACTVP, &h.ISOLINES, &h.CMLJUST,  &h.TEXTQLTY})
    *f = in.BS();
  for (double* f : {&h.LTSCALE,  &h.TEXTSIZE, &h.TRACEWID, &h.SKETCHINC, &h.FILLETRAD, &h.THICKNESS, &h.ANGBASE,
                    &h.PDSIZE,   &h.PLINEWID, &h.USERR1,   &h.USERR2,    &h.USERR3,    &h.USERR4,    &h.USERR5,
                    &h.CHAMFERA, &h.CHAMFERB, &h.CHAMFERC, &h.CHAMFERD,  &h.FACETRES,  &h.CMLSCALE,  &h.CELTSCALE})
    *f = in.BD();
  h.MENU = in.T();
  if (!h.MENU) d_->ReadError(RWE_INVALID_MENU, nullptr);
  // The time is stored as milliseconds into the day, and TimePart turns it into billionths of a
  // day: noon, 43200000, becomes 499999996.
  h.TDUCREATE.day = in.BL(), h.TDUCREATE.time = TimePart(in.BL());
  h.TDUUPDATE.day = in.BL(), h.TDUUPDATE.time = TimePart(in.BL());
  // One creation and one update time are read in this form, and both pairs of fields receive them.
  h.TDCREATE = h.TDUCREATE;
  h.TDUPDATE = h.TDUUPDATE;
  h.TDINDWG.days = in.BL(), h.TDINDWG.time = TimePart(in.BL());
  h.TDUSRTIMER.days = in.BL(), h.TDUSRTIMER.time = TimePart(in.BL());
  h.CECOLOR = in.BS();
  h.HANDSEED = in.H(), h.CLAYER = in.H(), h.TEXTSTYLE = in.H(), h.CELTYPE = in.H(), h.DIMSTYLE = in.H(),
  h.CMLSTYLE = in.H();
  // The published format and other readers place PSVPSCALE before PINSBASE.
  h.PSVPSCALE = in.BD();
  in.P3(h.PINSBASE), in.P3(h.PEXTMIN), in.P3(h.PEXTMAX), in.P2(h.PLIMMIN), in.P2(h.PLIMMAX);
  h.PELEVATION = in.BD();
  in.P3(h.PUCSORG), in.P3(h.PUCSXDIR), in.P3(h.PUCSYDIR);
  h.PUCSNAME = in.H(), h.PUCSORTHOREF = in.H();
  h.PUCSORTHOVIEW = in.BS();
  h.PUCSBASE = in.H();
  for (CRweVector3* p :
       {&h.PUCSORGTOP, &h.PUCSORGBOTTOM, &h.PUCSORGLEFT, &h.PUCSORGRIGHT, &h.PUCSORGFRONT, &h.PUCSORGBACK})
    in.P3(*p);
  in.P3(h.INSBASE), in.P3(h.EXTMIN), in.P3(h.EXTMAX), in.P2(h.LIMMIN), in.P2(h.LIMMAX);
  h.ELEVATION = in.BD();
  in.P3(h.UCSORG), in.P3(h.UCSXDIR), in.P3(h.UCSYDIR);
  h.UCSNAME = in.H(), h.UCSORTHOREF = in.H();
  h.UCSORTHOVIEW = in.BS();
  h.UCSBASE = in.H();
  for (CRweVector3* p : {&h.UCSORGTOP, &h.UCSORGBOTTOM, &h.UCSORGLEFT, &h.UCSORGRIGHT, &h.UCSORGFRONT, &h.UCSORGBACK})
    in.P3(*p);
  h.DIMPOST = in.T(), h.DIMAPOST = in.T();
  for (double* f : {&h.DIMSCALE, &h.DIMASZ, &h.DIMEXO, &h.DIMDLI, &h.DIMEXE, &h.DIMRND, &h.DIMDLE, &h.DIMTP, &h.DIMTM})
    *f = in.BD();
  for (uint8_t* f : {&h.DIMTOL, &h.DIMLIM, &h.DIMTIH, &h.DIMTOH, &h.DIMSE1, &h.DIMSE2}) *f = in.B();
  h.DIMTAD = in.BS(), h.DIMZIN = in.BS(), h.DIMAZIN = in.BS();
  for (double* f :
       {&h.DIMTXT, &h.DIMCEN, &h.DIMTSZ, &h.DIMALTF, &h.DIMLFAC, &h.DIMTVP, &h.DIMTFAC, &h.DIMGAP, &h.DIMALTRND})
    *f = in.BD();
  h.DIMALT = in.B();
  h.DIMALTD = in.BS();
  h.DIMTOFL = in.B(), h.DIMSAH = in.B(), h.DIMTIX = in.B(), h.DIMSOXD = in.B();
  h.DIMCLRD = in.BS(), h.DIMCLRE = in.BS(), h.DIMCLRT = in.BS();
  for (int16_t* f : {&h.DIMADEC, &h.DIMDEC, &h.DIMTDEC, &h.DIMALTU, &h.DIMALTTD, &h.DIMAUNIT, &h.DIMFRAC, &h.DIMLUNIT,
                     &h.DIMDSEP, &h.DIMTMOVE, &h.DIMJUST})
    *f = in.BS();
  h.DIMSD1 = in.B(), h.DIMSD2 = in.B();
  h.DIMTOLJ = in.BS(), h.DIMTZIN = in.BS(), h.DIMALTZ = in.BS(), h.DIMALTTZ = in.BS();
  h.DIMUPT = in.B();
  h.DIMFIT = in.BS();
  h.DIMTXSTY = in.H(), h.DIMLDRBLK = in.H(), h.DIMBLK = in.H(), h.DIMBLK1 = in.H(), h.DIMBLK2 = in.H();
  h.DIMLWD = in.BS(), h.DIMLWE = in.BS();
  for (RWE_HANDLE* f : {&h.BLOCKCTRL, &h.LAYERCTRL, &h.STYLECTRL, &h.LTYPECTRL, &h.VIEWCTRL, &h.UCSCTRL, &h.VPORTCTRL,
                        &h.APPIDCTRL, &h.DIMSTYLECTRL, &h.VXCTRL, &h.DICTGROUP, &h.DICTMLINESTYLE, &h.DICTNAMEDOBJECTS})
    *f = in.H();
  h.TSTACKBITS[0] = int32_t(bits_.ReadBits(8));
  h.TSTACKBITS[1] = int32_t(bits_.ReadBits(8));
  h.TSTACKBITS[2] = int32_t(bits_.ReadBits(6));
  h.STYLESHEET = in.T();
  h.DICTLAYOUTS = in.H(), h.DICTPLOTSETTINGS = in.H(), h.DICTPLOTSTYLES = in.H();
  // The flags long, taken apart in its usual four-byte form; the shorter
  // forms of a BLONG are decoded as such (read as four bytes they would put
  // every later variable out of step).
  h.FLAGSCODE = int16_t(bits_.ReadBits(2));
  uint32_t high = 0, byte2 = 0, byte3 = 0, bit9 = 0, bit8 = 0;
  if (h.FLAGSCODE == 0) {
    // The low byte comes first and each byte starts with its highest bit, so the second byte gives
    // bits 15 to 10, then bit 9, then bit 8.
    h.FLAGSBYTE0 = int16_t(bits_.ReadBits(8));
    high = bits_.ReadBits(6);
    bit9 = bits_.ReadBit();
    bit8 = bits_.ReadBit();
    byte2 = bits_.ReadBits(8);
    byte3 = bits_.ReadBits(8);
  } else {
    // Code 1 stores one byte, code 2 stands for 0, and code 3 is taken as all bits set. With code
    // 1 and a byte of 29, FLAGSBYTE0 is 29, the other pieces are 0 and LWDISPLAY becomes 1.
    const uint32_t v = h.FLAGSCODE == 1 ? bits_.ReadBits(8) : h.FLAGSCODE == 2 ? 0 : 0xFFFFFFFFu;
    h.FLAGSBYTE0 = int16_t(v & 0xFF);
    high = (v >> 10) & 63, bit9 = (v >> 9) & 1, bit8 = (v >> 8) & 1, byte2 = (v >> 16) & 0xFF, byte3 = v >> 24;
  }
  // Only the low five bits are the line weight, as an index from 0 to 31 that is then converted.
  h.CELWEIGHT = RWE_LineWeightFromIndex(int16_t(h.FLAGSBYTE0 & 31));
  h.FLAGSHIGH6 = int16_t(high);
  // The bit is stored inverted: when set, line weights are not displayed.
  h.LWDISPLAY = bit9 ? 0 : 1;
  h.FLAGSBIT8 = int16_t(bit8);
  h.FLAGSBYTE2 = int16_t(byte2);
  h.FLAGSBYTE3 = int16_t(byte3);
  h.INSUNITS = in.BS();
  h.CEPSNTYPE = in.BS();
  // The handle is in the stream only for type 3. Reading it in other cases would put the strings
  // that follow out of step.
  h.CPSNID = h.CEPSNTYPE == 3 ? in.H() : 0;
  for (char* buf : {h.FINGERPRINTGUID, h.VERSIONGUID}) {
    if (const char* t = in.T()) {
      // strncpy adds no terminator when the text has 49 characters or more, so the last byte is
      // set by hand. Each buffer needs 50 bytes, and a null text leaves its buffer as it was.
      std::strncpy(buf, t, 49);
      buf[49] = 0;
    }
  }
  // ReadHeader13 reads these five handles directly after the table and dictionary handles; here
  // they come after the flags and the two identifiers.
  h.PSPACEBLOCK = in.H(), h.MSPACEBLOCK = in.H(), h.LTYPEBYLAYER = in.H(), h.LTYPEBYBLOCK = in.H(),
  h.LTYPECONTINUOUS = in.H();
  // The rest is taken as raw bytes, as many as HEADERTAIL has elements, and kept without being
  // interpreted.
  for (int16_t& t : h.HEADERTAIL) t = int16_t(bits_.ReadBits(8));
}
