// Header variables of a release-12 DWG file, from the fixed layout of its
// first bytes.
#include <cmath>
#include <cstring>

#include "engine/model/drawing.h"

namespace {

// Decodes the header through a table: each Field pairs a byte offset and a Kind with the address
// of a CRweHeader member, and one loop in ReadHeaderDwg12 reads the value through Bytes and stores
// it there. Values that need more than a plain copy, such as the handle seed, code page and
// elapsed time, are handled after the loop, followed by fixed values and defaults that override
// what the file gave. Bytes checks each index against the size, so a short file yields zeros
// rather than an error. Texts are copied into memory from the drawing's pool.
enum Kind { kDouble, kPoint2, kPoint3, kShort, kByte, kByteShort, kText };

// The compiler cannot check member against kind, so a new row must match them by hand: kDouble
// needs a double, kPoint2 a CRweVector2, kPoint3 a CRweVector3, kShort and kByteShort an int16_t,
// kByte a uint8_t, kText a const char*. A wrong pairing would overwrite neighbouring header
// members.
struct Field {
  uint32_t offset;
  Kind kind;
  void* member;
  uint32_t width = 0;  // texts: the field's bytes
};

// Little-endian values at an offset; bytes past the file's end read as 0.
struct Bytes {
  // Borrowed from the caller, which must keep the buffer alive while fields are read.
  const uint8_t* data;
  size_t size;
  // The one place that touches data; the other readers go through it, so the bounds check covers
  // them too.
  uint8_t At(size_t i) const { return i < size ? data[i] : 0; }
  // Starts at the highest byte and shifts down to the lowest: bytes 34 12 (hex) with n = 2 give
  // 0x12, then 0x1234. n may be at most 8, or the top bytes are shifted out.
  uint64_t Raw(size_t at, int n) const {
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | At(at + size_t(i));
    return v;
  }
  // Copies the bit pattern instead of casting a pointer into the buffer, since many offsets, 0x1A3
  // for one, are not multiples of 8.
  double Double(size_t at) const {
    const uint64_t v = Raw(at, 8);
    double d;
    std::memcpy(&d, &v, 8);
    return d;
  }
};

}  // namespace

int32_t CRweDrawing::ReadHeaderDwg12(const uint8_t* data, size_t size) {
  CRweHeader& h = header;
  const Bytes in{data, size};
  // Offsets of the release-12 file header, in the order of the file.
  const Field fields[] = {
      {0x5E, kPoint3, &h.INSBASE},     {0x76, kByte, &h.PLINEGEN},        {0x78, kPoint3, &h.EXTMIN},
      {0x90, kPoint3, &h.EXTMAX},      {0xB8, kPoint2, &h.LIMMAX},        {0xC8, kPoint2, &h.VIEWCTR},
      {0xE0, kDouble, &h.VIEWSIZE},    {0xE8, kShort, &h.SNAPMODE},       {0xEA, kPoint2, &h.SNAPUNIT},
      {0xFA, kPoint2, &h.SNAPBASE},    {0x10A, kDouble, &h.SNAPANG},      {0x112, kShort, &h.SNAPSTYLE},
      {0x114, kShort, &h.SNAPISOPAIR}, {0x116, kShort, &h.GRIDMODE},      {0x118, kPoint2, &h.GRIDUNIT},
      {0x128, kByte, &h.ORTHOMODE},    {0x12A, kByte, &h.REGENMODE},      {0x12C, kByte, &h.FILLMODE},
      {0x12E, kByte, &h.QTEXTMODE},    {0x130, kShort, &h.DRAGMODE},      {0x132, kDouble, &h.LTSCALE},
      {0x13A, kDouble, &h.TEXTSIZE},   {0x142, kDouble, &h.TRACEWID},     {0x156, kByte, &h.PSLTSCALE},
      {0x158, kShort, &h.TREEDEPTH},   {0x164, kShort, &h.LUNITS},        {0x166, kShort, &h.LUPREC},
      {0x168, kByte, &h.AXISMODE},     {0x16A, kPoint2, &h.AXISUNIT},     {0x17A, kDouble, &h.SKETCHINC},
      {0x182, kDouble, &h.FILLETRAD},  {0x18A, kShort, &h.AUNITS},        {0x18C, kShort, &h.AUPREC},
      {0x190, kShort, &h.OSMODE},      {0x192, kShort, &h.ATTMODE},       {0x194, kText, &h.MENU, 15},
      {0x1A3, kDouble, &h.DIMSCALE},   {0x1AB, kDouble, &h.DIMASZ},       {0x1B3, kDouble, &h.DIMEXO},
      {0x1BB, kDouble, &h.DIMDLI},     {0x1C3, kDouble, &h.DIMEXE},       {0x1CB, kDouble, &h.DIMTP},
      {0x1D3, kDouble, &h.DIMTM},      {0x1DB, kDouble, &h.DIMTXT},       {0x1E3, kDouble, &h.DIMCEN},
      {0x1EB, kDouble, &h.DIMTSZ},     {0x1F3, kByte, &h.DIMTOL},         {0x1F4, kByte, &h.DIMLIM},
      {0x1F5, kByte, &h.DIMTIH},       {0x1F6, kByte, &h.DIMTOH},         {0x1F7, kByte, &h.DIMSE1},
      {0x1F8, kByte, &h.DIMSE2},       {0x1F9, kByteShort, &h.DIMTAD},    {0x1FA, kByte, &h.LIMCHECK},
      {0x229, kDouble, &h.ELEVATION},  {0x231, kDouble, &h.THICKNESS},    {0x239, kPoint3, &h.VIEWDIR},
      {0x2E3, kByte, &h.BLIPMODE},     {0x2E5, kByteShort, &h.DIMZIN},    {0x2E6, kDouble, &h.DIMRND},
      {0x2EE, kDouble, &h.DIMDLE},     {0x2F6, kText, &h.DIMBLKSTR, 33},  {0x319, kShort, &h.COORDS},
      {0x31B, kByteShort, &h.CECOLOR}, {0x341, kShort, &h.FASTZOOM},      {0x343, kByte, &h.SKPOLY},
      {0x353, kDouble, &h.ANGBASE},    {0x35B, kByte, &h.ANGDIR},         {0x35D, kShort, &h.PDMODE},
      {0x35F, kDouble, &h.PDSIZE},     {0x367, kDouble, &h.PLINEWID},     {0x36F, kShort, &h.USERI1},
      {0x371, kShort, &h.USERI2},      {0x373, kShort, &h.USERI3},        {0x375, kShort, &h.USERI4},
      {0x377, kShort, &h.USERI5},      {0x379, kDouble, &h.USERR1},       {0x381, kDouble, &h.USERR2},
      {0x389, kDouble, &h.USERR3},     {0x391, kDouble, &h.USERR4},       {0x399, kDouble, &h.USERR5},
      {0x3A1, kByte, &h.DIMALT},       {0x3A2, kByteShort, &h.DIMALTD},   {0x3A3, kByte, &h.DIMASO},
      {0x3A4, kByte, &h.DIMSHO},       {0x3A5, kText, &h.DIMPOST, 16},    {0x3B5, kText, &h.DIMAPOST, 16},
      {0x3C5, kDouble, &h.DIMALTF},    {0x3CD, kDouble, &h.DIMLFAC},      {0x3D5, kShort, &h.SPLINESEGS},
      {0x3D7, kByte, &h.SPLFRAME},     {0x3D9, kByte, &h.ATTREQ},         {0x3DB, kByte, &h.ATTDIA},
      {0x3DD, kDouble, &h.CHAMFERA},   {0x3E5, kDouble, &h.CHAMFERB},     {0x3ED, kByte, &h.MIRRTEXT},
      {0x3FB, kPoint3, &h.UCSORG},     {0x413, kPoint3, &h.UCSXDIR},      {0x42B, kPoint3, &h.UCSYDIR},
      {0x443, kPoint3, &h.TARGET},     {0x45B, kDouble, &h.LENSLENGTH},   {0x463, kDouble, &h.VIEWTWIST},
      {0x47D, kByte, &h.DIMTOFL},      {0x47E, kText, &h.DIMBLK1STR, 33}, {0x49F, kText, &h.DIMBLK2STR, 33},
      {0x4C0, kByte, &h.DIMSAH},       {0x4C1, kByte, &h.DIMTIX},         {0x4C2, kByte, &h.DIMSOXD},
      {0x4C3, kDouble, &h.DIMTVP},     {0x4EC, kByte, &h.HANDLING},       {0x4F6, kShort, &h.SURFU},
      {0x4F8, kShort, &h.SURFV},       {0x4FA, kShort, &h.SURFTYPE},      {0x4FC, kShort, &h.SURFTAB1},
      {0x4FE, kShort, &h.SURFTAB2},    {0x50A, kShort, &h.FLATLAND},      {0x50C, kShort, &h.SPLINETYPE},
      {0x50E, kShort, &h.UCSICON},     {0x51C, kByte, &h.WORLDVIEW},      {0x531, kShort, &h.DIMCLRD},
      {0x533, kShort, &h.DIMCLRE},     {0x535, kShort, &h.DIMCLRT},       {0x537, kShort, &h.SHADEDGE},
      {0x539, kShort, &h.SHADEDIF},    {0x53D, kShort, &h.UNITMODE},      {0x5DF, kDouble, &h.DIMTFAC},
      {0x5E7, kPoint3, &h.PUCSORG},    {0x5FF, kPoint3, &h.PUCSXDIR},     {0x617, kPoint3, &h.PUCSYDIR},
      {0x631, kByte, &h.TILEMODE},     {0x633, kByte, &h.PLIMCHECK},      {0x635, kShort, &h.CVPORT},
      {0x637, kPoint3, &h.PEXTMIN},    {0x64F, kPoint3, &h.PEXTMAX},      {0x677, kPoint2, &h.PLIMMAX},
      {0x687, kPoint3, &h.PINSBASE},   {0x6A9, kShort, &h.MAXACTVP},      {0x6AB, kDouble, &h.DIMGAP},
      {0x6BB, kByte, &h.VISRETAIN},
  };
  // The switch has no default, so a Kind added without a case here would leave its members unset.
  for (const Field& f : fields) {
    switch (f.kind) {
      case kDouble: *static_cast<double*>(f.member) = in.Double(f.offset); break;
      case kPoint2: {
        auto* p = static_cast<CRweVector2*>(f.member);
        p->x = in.Double(f.offset), p->y = in.Double(f.offset + 8);
        break;
      }
      case kPoint3: {
        auto* p = static_cast<CRweVector3*>(f.member);
        p->x = in.Double(f.offset), p->y = in.Double(f.offset + 8), p->z = in.Double(f.offset + 16);
        break;
      }
      // The low 16 bits are taken as signed: 0xFFFF becomes -1.
      case kShort: *static_cast<int16_t*>(f.member) = int16_t(in.Raw(f.offset, 2)); break;
      case kByte: *static_cast<uint8_t*>(f.member) = in.At(f.offset); break;
      // The step through int8_t extends the sign, so a byte 0xFF is stored as -1; without it the
      // member would get 255.
      case kByteShort: *static_cast<int16_t*>(f.member) = int8_t(in.At(f.offset)); break;
      case kText: {
        // A text field: its bytes up to the first NUL, at most the field's
        // width less one for MENU's 15 and the widths of the others.
        const uint32_t keep = f.width == 16 ? 15 : f.width == 33 ? 32 : f.width;
        // One byte more than the characters kept: a width of 16 keeps 15 and asks for 16, a width
        // of 33 keeps 32 and asks for 33.
        char* t = static_cast<char*>(pool->Alloc(int32_t(keep + 1)));
        // Members from earlier rows are already overwritten at this point, so a caller that
        // catches this holds a partly read header.
        if (!t) throw CRweFailure(kRweOutOfMemory);
        // A text cut off by the end of the file stops there, because At then returns 0.
        for (uint32_t i = 0; i < keep && in.At(f.offset + i); ++i) t[i] = char(in.At(f.offset + i));
        *static_cast<const char**>(f.member) = t;
        break;
      }
    }
  }
  // Read apart from the table because no Kind stores a 64-bit integer.
  h.HANDSEED = in.Raw(0x4EE, 8);
  // The drawing's code page, numbered as the later releases number it (0:
  // none given, the default kept).
  if (const int16_t page = int16_t(in.Raw(0x3F9, 2))) {
    // Number and name are set together so that they cannot disagree.
    h.CODEPAGE = page;
    h.SetCodePageName(page);
  }
  // The elapsed time: its days, and the fraction as billionths of a day.
  const double timer = in.Double(0x337);
  // Converting a double outside the range of int32_t is undefined; the 2e9 limit stays below
  // 2147483647. A NaN, an infinity or a larger value leaves TDUSRTIMER as it was.
  if (std::isfinite(timer) && std::fabs(timer) < 2e9) {
    double days = 0.0;
    // For 2.25, days is 2 and the fraction 0.25 is stored as 250000000. Both parts carry the sign,
    // so -1.5 gives -1 and -500000000.
    const double fraction = std::modf(timer, &days);
    h.TDUSRTIMER.days = int32_t(days);
    h.TDUSRTIMER.time = int32_t(fraction * 1e9);
  }
  // Constants, not read from the file, so reading the same file again gives the same dates.
  h.TDCREATE = {2450841, 32186000};
  h.TDUPDATE = {2450841, 32186000};
  h.TDINDWG = {};
  // Must follow the table loop, which would otherwise overwrite the default. A zero stored in the
  // file and one from a short file are treated alike.
  if (h.DIMASZ == 0.0) h.DIMASZ = 0.18;
  if (h.DIMEXO == 0.0) h.DIMEXO = 0.0625;
  // Table references of R12 are indexes, not handles.
  h.CLAYER = h.TEXTSTYLE = h.CELTYPE = h.DIMSTYLE = h.UCSNAME = h.PUCSNAME = 0;
  // The only return value; running out of memory for a text leaves by the exception instead.
  return 1;
}
