// The DWG R13 to R2000 writer: sections, object framing, tables, blocks
// and the entities of the kinds written field by field.
#include "engine/dwg/dwg_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "engine/api/eed.h"
#include "engine/dwg/dwg_types.h"
#include "engine/api/registry.h"
#include "engine/dxf/bitwriter.h"
#include "engine/dxf/dxf_internal.h"
#include "engine/model/drawing.h"
#include "engine/model/heap.h"
#include "engine/model/strings.h"

namespace {

// These marks go around the header variables. WriteSection puts the first before the section's
// length and the second after its CRC, so they lie outside the bytes the CRC covers but inside the
// size the locator records.
const uint8_t kHeaderStart[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                  0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
const uint8_t kHeaderEnd[16] = {0x30, 0x84, 0xE0, 0xDC, 0x02, 0x21, 0xC7, 0x56,
                                0xA0, 0x83, 0x97, 0x47, 0xB1, 0x92, 0xCC, 0xA0};
// The same kind of pair for the classes section, which goes out through WriteSection too, under
// locator 1.
const uint8_t kClassesStart[16] = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                   0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};
const uint8_t kClassesEnd[16] = {0x72, 0x5E, 0x3B, 0x47, 0x3B, 0x56, 0x07, 0x3A,
                                 0x3F, 0x23, 0x0B, 0xA0, 0x18, 0x30, 0x49, 0x75};
// Closes the file header after its CRC, which does not cover it. With it an R2000 header takes 25
// + 6 * 9 + 2 + 16 = 97 bytes.
const uint8_t kFileHeaderEnd[16] = {0x95, 0xA0, 0x4E, 0x28, 0x99, 0x82, 0x1A, 0xE5,
                                    0x5E, 0x41, 0xE0, 0x5F, 0x9D, 0x3A, 0x4D, 0x00};
// The preview's marks. WriteMinimalImage writes them itself, because that section has no CRC and
// no locator: a reader gets to it by the address kept in the file header.
const uint8_t kImageStart[16] = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                                 0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};
const uint8_t kImageEnd[16] = {0xE0, 0xDA, 0x92, 0xF8, 0x2B, 0xC9, 0xD7, 0xD7,
                               0x62, 0xA8, 0x35, 0xC0, 0x62, 0xBB, 0xEF, 0xD4};

// The file header's CRC is XORed with a constant of its locator count.
uint16_t LocatorConstant(int count) {
  // The headers written here have 4 locators (R13), 5 (R14) or 6 (R2000). A count not listed gives
  // 0, which leaves the CRC as computed.
  switch (count) {
    case 3: return 0xA598;
    case 4: return 0x8101;
    case 5: return 0x3CC4;
    case 6: return 0x8461;
    default: return 0;
  }
}

// DWG object types written.
enum : int16_t {
  // These numbers go into the file at the head of each object and also pick the layout in
  // WriteEntity, so they follow the format and cannot be renumbered. The list is not complete:
  // DwgType returns some types, such as 7 and 8 for inserts or 36 for a spline, as bare numbers.
  kText = 1,
  kAttrib = 2,
  kAttdef = 3,
  kBlock = 4,
  kEndblk = 5,
  kArc = 17,
  kShape = 33,
  kTolerance = 46,
  kCircle = 18,
  kLine = 19,
  kPoint = 27,
  k3dFace = 28,
  kSolid = 31,
  kTrace = 32,
  kViewport = 34,
  kEllipse = 35,
  kMtext = 44,
  kLeader = 45,
  kRay = 40,
  kXline = 41,
  kDictionary = 42,
  kMlineStyle = 73,
  kBlockControl = 48,
  kBlockHeader = 49,
  kLayerControl = 50,
  kLayer = 51,
  kStyleControl = 52,
  kStyle = 53,
  kLtypeControl = 56,
  kLtype = 57,
  kViewControl = 60,
  kView = 61,
  kUcsControl = 62,
  kUcs = 63,
  kVportControl = 64,
  kVport = 65,
  kAppidControl = 66,
  kAppid = 67,
  kDimstyleControl = 68,
  kDimstyle = 69,
  kVxControl = 70,
  kVx = 71,
};

// An image keeps the type of the kinds the interface has no code for.
const CRweImage* AsImage(const CRweEntity* e) {
  // RWE_OTHER also covers entities kept as their DXF groups, so the type alone does not make an
  // image and the cast has to decide. The type test comes first and spares the other kinds the
  // cast. A null entity gives null.
  return e && e->GetType() == RWE_OTHER ? dynamic_cast<const CRweImage*>(e) : nullptr;
}

// The DWG type of an entity written field by field, or 0.
int16_t DwgType(const CRweEntity* e) {
  // A result of 0 is what UnwrittenKind reports and Prepare refuses. WriteEntity casts the entity
  // by this number without checking again, so a case added here needs its layout there or in
  // ComplexFields.
  switch (e->GetType()) {
    case RWE_LINE: return kLine;
    case RWE_POINT: return kPoint;
    case RWE_CIRCLE: return kCircle;
    case RWE_ARC: return kArc;
    case RWE_TEXT: return kText;
    case RWE_ATTDEF: return kAttdef;
    case RWE_TRACE: return kTrace;
    case RWE_SOLID: return kSolid;
    case RWE_3DFACE: return k3dFace;
    case RWE_ELLIPSE: return kEllipse;
    case RWE_RAY: return kRay;
    case RWE_XLINE: return kXline;
    case RWE_MTEXT: return kMtext;
    case RWE_LEADER: return kLeader;
    case RWE_VIEWPORT: return kViewport;
    case RWE_ATTRIB: return kAttrib;
    case RWE_SHAPE: return kShape;
    case RWE_TOLERANCE: return kTolerance;
    case RWE_INSERT: {
      // A grid makes a MINSERT, also where a DXF file's INSERT gave it.
      auto* i = static_cast<const CRweInsert*>(e);
      // 8 is the insert with a grid, 7 the plain one. Three columns by one row give 8 even where
      // the flag is not set; one by one without the flag gives 7.
      return i->multiple || i->columns != 1 || i->rows != 1 ? 8 : 7;
    }
    case RWE_POLYLINE: {
      // The three special kinds already carry their DWG number. Whatever else the field holds,
      // unknown values included, goes out as a 2D polyline.
      const int32_t k = static_cast<const CRwePolyline*>(e)->kind;
      return int16_t(k == RWE_PLINE_3D || k == RWE_PLINE_FACE || k == RWE_PLINE_MESH ? k : RWE_PLINE_2D);
    }
    case RWE_SPLINE: return 36;
    case RWE_MLINE: return 47;
    case RWE_LWPOLYLINE: return 77;  // R2000's; R13 and R14 take a class number
    case RWE_HATCH: return 78;
    case RWE_DIMENSION: {
      // The model numbers the two angular kinds the other way round.
      const int32_t k = static_cast<const CRweDimension*>(e)->kind;
      // Apart from the two angular kinds the model's number is the DWG number itself. WriteEntity
      // takes 20 to 26 as dimensions.
      return int16_t(k == RWE_DIM_ANGULAR2L ? 24 : k == RWE_DIM_ANGULAR3P ? 23 : k);
    }
    case RWE_REGION:
    case RWE_3DSOLID:
    case RWE_BODY: {
      // Only as the bits a DWG file gave (a DXF file's are its texts).
      if (!static_cast<const CRwe3dSolid*>(e)->dwgBits) return 0;
      const int16_t t = e->GetType();
      return t == RWE_REGION ? rwe_dwg_types::kRegion : t == RWE_BODY ? rwe_dwg_types::kBody : rwe_dwg_types::k3dSolid;
    }
    default: break;
  }
  // An image goes by its class's number, taken when written.
  return AsImage(e) ? rwe_dwg_types::kImageMark : 0;
}

const char* KindName(int16_t type) {
  // Indexed by the interface's entity type, so the names must stay in the order of those numbers.
  // A type below 0 or past the end gives "UNKNOWN".
  static const char* const kNames[] = {
      "",         "LINE",       "POINT",  "CIRCLE", "SHAPE",    "TEXT",   "ARC",    "TRACE",
      "SOLID",    "INSERT",     "ATTDEF", "ATTRIB", "POLYLINE", "VERTEX", "3DFACE", "DIMENSION",
      "VIEWPORT", "ELLIPSE",    "SPLINE", "RAY",    "XLINE",    "MTEXT",  "LEADER", "TOLERANCE",
      "MLINE",    "LWPOLYLINE", "HATCH",  "IMAGE",  "3DSOLID",  "REGION", "BODY",   "OLE2FRAME"};
  return type >= 0 && type < int16_t(sizeof kNames / sizeof kNames[0]) ? kNames[type] : "UNKNOWN";
}

// Header time parts (billionths of a day) as milliseconds, and the other way.
int32_t Milliseconds(int32_t billionths) { return int32_t(int64_t(billionths) * 864 / 10000); }

// True for a linetype that is neither the layer's nor the block's. A handle of 0 counts as by
// layer, the same as in EntityStart.
bool IsLtype(RWE_HANDLE h, RWE_HANDLE byLayer, RWE_HANDLE byBlock) { return h != 0 && h != byLayer && h != byBlock; }

// A group of an object kept as its DXF groups: its text, or null.
const char* RawValue(const CRweRawGroups& g, int16_t code) {
  // The first group with the code wins where a code comes more than once. The text still belongs
  // to the groups, so the result must not outlive them.
  for (int32_t i = 0; i < g.count; ++i)
    if (g.codes[i] == code) return g.values[i];
  return nullptr;
}
double RawReal(const CRweRawGroups& g, int16_t code, double otherwise) {
  const char* v = RawValue(g, code);
  // The default stands in for a missing group only. A group whose text is no number gives 0,
  // because that is what strtod returns then.
  return v ? std::strtod(v, nullptr) : otherwise;
}
int32_t RawInt(const CRweRawGroups& g, int16_t code, int32_t otherwise) {
  const char* v = RawValue(g, code);
  return v ? int32_t(std::strtol(v, nullptr, 10)) : otherwise;
}

// An object without a kind matches nothing. Letter case does not count.
bool IsKind(const CRweRawObject* r, const char* kind) { return r->kind && RWE_StrCmpNoCase(r->kind, kind) == 0; }

// The view of an R13 or R14 viewport, which those releases keep in its
// extended data: a block of the application "ACAD" whose first item is the
// text "MVIEW", then an opening brace and the items below in this order.
// Every item's code is checked; a block of any other shape is no view.
struct MviewData {
  // Filled by ReadMview and written by WriteEntity into the fields an R2000 viewport has for them.
  // The bit-sized settings stay apart here and are packed into one status long there.
  CRweVector3 target, direction;
  double twist = 0, height = 0, lens = 0, front = 0, back = 0;
  CRweVector2 center;
  int16_t mode = 0, zoom = 0, fast = 0, icon = 0, snap = 0, grid = 0, style = 0, isopair = 0, hidden = 0;
  double snapAngle = 0;
  CRweVector2 snapBase, snapSpacing, gridSpacing;
  std::vector<RWE_HANDLE> frozen;
};

// A cursor over one block's bytes. Each reader checks the item's code and the bytes left before it
// moves, and on false the cursor stays where it was. That lets a caller try for an item that may
// be absent, as ReadMview does with the list of frozen layers.
class EedItems {
 public:
  // The bytes are not copied, so the block must live as long as this object.
  explicit EedItems(const CRweEedBlock& b) : p_(b.bytes), end_(b.bytes + b.length) {}
  // The application reference at the block's start (code 80 + its bytes).
  bool App(RWE_HANDLE* h) {
    // The first byte tells how many handle bytes follow, high byte first: 82, 0x01, 0x2F gives n =
    // 2 and the handle 0x12F. 80 is refused because no byte would follow, and more than 88 because
    // the handle has at most eight.
    if (p_ == end_ || *p_ <= 80 || *p_ > 88 || end_ - p_ < 1 + (*p_ - 80)) return false;
    const int n = *p_++ - 80;
    *h = 0;
    for (int i = 0; i < n; ++i) *h = *h << 8 | *p_++;
    return true;
  }
  bool Text(std::string* t) {
    // A text is its code 0, a length byte, two bytes passed over here and then the characters,
    // with no closing zero. "MVIEW" takes 4 + 5 = 9 bytes. The first test makes sure the length
    // byte may be read, the second that the characters are there.
    if (end_ - p_ < 4 || p_[0] != 0) return false;
    const size_t n = p_[1];
    if (size_t(end_ - p_) < 4 + n) return false;
    t->assign(reinterpret_cast<const char*>(p_ + 4), n);
    p_ += 4 + n;
    return true;
  }
  bool Brace(int open) {
    // Both braces have the code 2; the byte after it tells them apart, 0 for the opening one and 1
    // for the closing one.
    if (end_ - p_ < 2 || p_[0] != 2 || p_[1] != (open ? 0 : 1)) return false;
    p_ += 2;
    return true;
  }
  bool Short(int16_t* v) {
    // The low byte comes first: 70, 0x2C, 0x01 gives 300. The handles in the same block are the
    // other way round.
    if (end_ - p_ < 3 || p_[0] != 70) return false;
    *v = int16_t(p_[1] | p_[2] << 8);
    p_ += 3;
    return true;
  }
  bool Real(double* v, uint8_t code = 40) {
    // The value may lie at an odd address, hence the copy instead of a cast. The eight bytes are
    // taken in the processor's own order, which has to be little-endian as the file's is.
    if (end_ - p_ < 9 || p_[0] != code) return false;
    std::memcpy(v, p_ + 1, 8);
    p_ += 9;
    return true;
  }
  bool Point(CRweVector3* v) {
    if (end_ - p_ < 25 || p_[0] != 10) return false;
    std::memcpy(&v->x, p_ + 1, 8), std::memcpy(&v->y, p_ + 9, 8), std::memcpy(&v->z, p_ + 17, 8);
    p_ += 25;
    return true;
  }
  bool Layer(RWE_HANDLE* h) {
    // A layer's handle has a fixed eight bytes, high byte first, unlike the application's, whose
    // length its first byte gives.
    if (end_ - p_ < 9 || p_[0] != 3) return false;
    *h = 0;
    for (int i = 1; i <= 8; ++i) *h = *h << 8 | p_[i];
    p_ += 9;
    return true;
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

bool ReadMview(const CRweEedBlock& b, const CRweDrawing& d, MviewData* v) {
  // Reads the items strictly in turn and gives up at the first that does not fit. True means that
  // the block matched down to its closing brace, so the caller may take it out of the extended
  // data without losing anything of another shape.
  if (!b.bytes) return false;
  EedItems in(b);
  RWE_HANDLE app = 0;
  std::string name;
  if (!in.App(&app) || !in.Text(&name) || name != "MVIEW") return false;
  // The block names its application by a handle, which differs from drawing to drawing, so it goes
  // through the table to a name. A handle the table does not know fails here.
  const char* appName = d.appids.NameOfHandle(app);
  if (!appName || RWE_StrCmpNoCase(appName, "ACAD") != 0) return false;
  int16_t version = 0;
  // The version is read to step over it; its value is not looked at.
  if (!in.Brace(1) || !in.Short(&version) || !in.Point(&v->target) || !in.Point(&v->direction)) return false;
  // The order of these pointers is the order of the items in the block. The reals all have the
  // code 40, so swapping two of them would pass each check and quietly mix up the values.
  for (double* x : {&v->twist, &v->height, &v->center.x, &v->center.y, &v->lens, &v->front, &v->back})
    if (!in.Real(x)) return false;
  for (int16_t* x : {&v->mode, &v->zoom, &v->fast, &v->icon, &v->snap, &v->grid, &v->style, &v->isopair})
    if (!in.Short(x)) return false;
  for (double* x : {&v->snapAngle, &v->snapBase.x, &v->snapBase.y, &v->snapSpacing.x, &v->snapSpacing.y,
                    &v->gridSpacing.x, &v->gridSpacing.y})
    if (!in.Real(x)) return false;
  if (!in.Short(&v->hidden)) return false;
  // The frozen layers, in braces of their own.
  if (in.Brace(1)) {
    RWE_HANDLE layer = 0;
    while (in.Layer(&layer)) v->frozen.push_back(layer);
    // The layer loop stops at the first item that is no layer, which has to be this list's closing
    // brace. The brace at the very end closes the one opened before the version.
    if (!in.Brace(0)) return false;
  }
  return in.Brace(0);
}

// The name of an image definition's entry in the image dictionary: its
// file's name without folder and extension.
std::string ImageEntryName(const CRweRawObject& r) {
  // "pics/site.plan.jpg" gives "site.plan": only the last dot is cut at. A name such as ".jpg"
  // stays whole, since cutting at position 0 would leave nothing. A definition without a file name
  // gets "IMAGE".
  std::string n = RawValue(r.raw, 1) ? RawValue(r.raw, 1) : "";
  size_t cut = n.find_last_of("\\/");
  if (cut != std::string::npos) n = n.substr(cut + 1);
  cut = n.find_last_of('.');
  if (cut != std::string::npos && cut > 0) n = n.substr(0, cut);
  return n.empty() ? "IMAGE" : n;
}

}  // namespace

const char* CRweDwgWriter::UnwrittenKind(const CRweEntity* e) {
  // Null means that nothing stands in the way, be it a null entity or a kind with a DWG type.
  // Images have a type and leave here, so what reaches the cast below with RWE_OTHER is an entity
  // kept as its groups.
  if (!e || DwgType(e)) return nullptr;
  // An entity kept as its DXF groups goes by the name its file gave it.
  if (e->GetType() == RWE_OTHER) {
    const char* kind = static_cast<const CRweRawEntity*>(e)->kind;
    return kind && *kind ? kind : "UNKNOWN";
  }
  return KindName(e->GetType());
}

int16_t CRweDwgWriter::DwgTypeOf(const CRweEntity* e) { return DwgType(e); }
const char* CRweDwgWriter::KindNameOf(const CRweEntity* e) { return KindName(e->GetType()); }

// version is 15 for R2000 and 14 for R14; other values are written as R13. The drawing is not only
// read: Prepare may add classes and an image dictionary to it and correct the header's linetype
// handles.
CRweDwgWriter::CRweDwgWriter(CRweDrawing* d, int32_t version) : d_(d), version_(version) {}

void CRweDwgWriter::PutRaw(const void* p, size_t n) { file_.Append(p, n); }

// The position counts from the start of the buffer, not of the file, so it holds only for bytes
// that Flush has not yet sent out. The copy is there because the position need not be aligned.
void CRweDwgWriter::PatchLong(size_t at, uint32_t v) { std::memcpy(&file_[at], &v, 4); }

// Lays out size, data and CRC and returns the bytes used, for which out must have room for n + 8.
// start is where the size field begins, the place the object map has to name. 100 bytes of data
// give start 0 and 104 bytes; 20,470 bytes pass the window test and give start 2 and 20,476.
size_t CRweDwgWriter::FrameObjectAt(uint8_t* out, const uint8_t* data, size_t n, size_t* start) {
  // An object that would not fit one 20,480-byte window of the stream gets
  // room for a longer size field before it: two zero bytes that belong to
  // no object when its size fits two bytes after all.
  const bool flushed = n + 4 + 8 > 20480;
  size_t at = 0, sizeBytes = 2;
  if (n <= 0x7FFF) {
    if (flushed) out[0] = out[1] = 0, at = 2;
    out[at] = uint8_t(n), out[at + 1] = uint8_t(n >> 8);
  } else {
    // The size in two shorts of 15 bits each, the high bit of the first saying that another
    // follows. 40,000 is 0x9C40: its low 15 bits are 0x1C40, written with the flag as 0x9C40, and
    // the second short is 1. The longer field fills the extra room, so start stays 0.
    const uint32_t lo = 0x8000u | (n & 0x7FFF), hi = uint32_t(n >> 15) & 0xFFFF;
    out[0] = uint8_t(lo), out[1] = uint8_t(lo >> 8), out[2] = uint8_t(hi), out[3] = uint8_t(hi >> 8);
    sizeBytes = 4;
  }
  uint8_t* o = out + at;
  std::memcpy(o + sizeBytes, data, n);
  // Covers the size field and the data but not the two zero bytes that may come before. Sections
  // and the object map start their CRC from the same 0xC0C1.
  const uint16_t crc = RWE_DwgCrc(o, sizeBytes + n, 0xC0C1);
  o[sizeBytes + n] = uint8_t(crc), o[sizeBytes + n + 1] = uint8_t(crc >> 8);
  *start = at;
  return at + sizeBytes + n + 2;
}

// The same framing at the end of a plain vector: it grows by the most an object can need and is
// then cut to what was used. The return value is the position of the size field in that vector.
size_t CRweDwgWriter::FrameObject(std::vector<uint8_t>& file, const uint8_t* data, size_t n) {
  const size_t was = file.size();
  file.resize(was + n + 8);
  size_t start = 0;
  file.resize(was + FrameObjectAt(file.data() + was, data, n, &start));
  return was + start;
}

void CRweDwgWriter::EndObject(RWE_HANDLE handle) {
  // Takes the finished object from the bit writer, frames it at the end of the buffer and notes
  // its handle and place for the object map. The data is padded to a whole byte first, because
  // size and CRC count bytes.
  w_.AlignByte();
  const size_t was = file_.size(), n = w_.Size();
  size_t start = 0;
  file_.Truncate(was + FrameObjectAt(file_.Extend(n + 8), w_.Data(), n, &start));
  // In place, an object the old file holds as it is stays there.
  if (old_ && handle && SameAsOld(handle, was, was + start)) return;
  // The place is counted from the start of the file: base_ is what has gone out, was what the
  // buffer held, start the two bytes passed over. With 1,000,000, 500 and 2 the map gets
  // 1,000,502. An object without a handle gets no entry.
  if (handle) map_.push_back({handle, uint32_t(base_ + was + start)});
  // The file goes out as it grows, between objects, a megabyte at a time:
  // the buffer stays in the processor's cache.
  if (fd_ >= 0 && file_.size() >= kFlushBytes) Flush();
}

// The helper that writes behind: one buffer in flight at a time, which the
// save takes back and writes itself when the helper has not begun it (its
// processor busy with other work), so that the save never waits for the
// helper to be given a processor.
struct CRweDwgWriter::Behind {
  // w is borrowed and must outlive the thread. Run calls its WriteOut, which works on the writer's
  // own counters.
  CRweDwgWriter* w;
  std::mutex m;
  std::condition_variable wake, done;
  CRweDwgFileBytes job;
  // pending says that job holds bytes still to be written, taken that the helper has begun on
  // them. Both change only under m. While pending is set and taken is not, either side may claim
  // the buffer, and whoever does so writes it with the lock released.
  bool pending = false, taken = false, stop = false;
  // The first failure stays; later ones do not replace it.
  int error = 0;
  std::thread thread;

  void Run() {
    // Waits for a buffer, claims it, writes it and reports it done. taken is set before the lock
    // is let go, so that TakeBack sees the claim and waits instead of writing the same bytes
    // again. When woken by stop with nothing left to claim, the thread ends.
    std::unique_lock<std::mutex> lock(m);
    for (;;) {
      wake.wait(lock, [this] { return (pending && !taken) || stop; });
      if (!pending || taken) return;
      taken = true;
      lock.unlock();
      const int e = w->WriteOut(job.data(), job.size());
      lock.lock();
      if (e && !error) error = e;
      pending = false;
      done.notify_one();
    }
  }
  // The buffer in flight written (here, if the helper has not begun it) or
  // waited for; the helper's failure, if any.
  int TakeBack(std::unique_lock<std::mutex>& lock) {
    // Clearing pending before the lock is released is the claim: should the helper wake during the
    // write, it finds nothing to do and sleeps on.
    if (pending && !taken) {
      pending = false;
      lock.unlock();
      const int e = w->WriteOut(job.data(), job.size());
      lock.lock();
      if (e && !error) error = e;
    }
    // Returns at once when the buffer was written just above or there was none. Afterwards the
    // helper touches neither job nor the writer's counters until pending is set again, so the
    // caller may use both.
    done.wait(lock, [this] { return !pending; });
    return error;
  }
  // The order matters: the buffer in flight is finished, then stop is set, then the thread is
  // joined, and only then is the object freed. The join stands outside the lock because Run needs
  // the mutex to wake and leave.
  static void End(Behind* b) {
    {
      std::unique_lock<std::mutex> lock(b->m);
      b->TakeBack(lock);
      b->stop = true;
      b->wake.notify_one();
    }
    b->thread.join();
    delete b;
  }
};

int CRweDwgWriter::WriteOut(const uint8_t* p, size_t n) {
  // Returns 0 or an errno value. A short write that left errno at 0 becomes EIO, so that a failure
  // cannot look like success.
  if (RWE_WriteFile(fd_, p, uint32_t(n)) != n) return errno ? errno : EIO;
  // These counters have no lock of their own. The helper and the save are never in here together:
  // a buffer has one claimant, and the last write comes after the helper has ended.
  written_ += n;
  // The disk starts on every few megabytes while the rest is formatted, so
  // that the flush of the save finds little left to wait for. Only a start:
  // errors are the final flush's to report.
  if (written_ - kicked_ >= kKickBytes) {
    ::sync_file_range(fd_, off64_t(kicked_), off64_t(written_ - kicked_), SYNC_FILE_RANGE_WRITE);
    kicked_ = written_;
  }
  return 0;
}

void CRweDwgWriter::EndBehind() {
  // Release takes the pointer out of its owner, whose deleter would otherwise end the helper a
  // second time. The error is fetched before End frees the object, and an earlier failure of the
  // save keeps its place.
  if (!behind_) return;
  Behind* b = behind_.release();
  int error = 0;
  {
    std::unique_lock<std::mutex> lock(b->m);
    error = b->TakeBack(lock);
  }
  Behind::End(b);
  if (!writeErrno_) writeErrno_ = error;
}

void CRweDwgWriter::Flush(bool last) {
  // Sends the buffer out, through the helper or directly, and empties it. After a failure nothing
  // more is written, and Build turns the kept error into its result at the end. Without a file
  // descriptor the bytes simply stay in the buffer.
  if (fd_ < 0 || writeErrno_) return;
  // The first bytes of a new file are about to leave memory while its locators and CRC are still
  // unknown. Build fills in this copy and writes it over the start of the file at the end.
  if (base_ == 0) head_.assign(file_.data(), file_.data() + headSize_);
  const size_t n = file_.size();
  base_ += n;
  // With two processors or more, a helper writes what the save hands it
  // while the save goes on.
  if (!last && !behind_ && !behindTried_) {
    // Set before the attempt, so that a single processor or a thread that would not start is not
    // tried again at every flush.
    behindTried_ = true;
    if (RWE_DxfReadThreads() >= 2) {
      auto* b = new (std::nothrow) Behind;
      if (b) {
        b->w = this;
        b->job.reserve(file_.size());
        try {
          b->thread = std::thread(&Behind::Run, b);
          // The pointer gets End as its deleter only once the thread runs. End joins the thread,
          // and joining one that never started would throw, which is why the handler below frees
          // the object plainly.
          behind_ = std::unique_ptr<Behind, void (*)(Behind*)>(b, &Behind::End);
        } catch (...) {
          delete b;  // no thread: every write stays the save's
        }
      }
    }
  }
  if (behind_ && !last) {
    std::unique_lock<std::mutex> lock(behind_->m);
    // The earlier buffer has to be on its way into the file before the next one is handed over:
    // both sides write at the file's current position, so the order of the writes is the order of
    // the bytes.
    if (const int e = behind_->TakeBack(lock)) {
      writeErrno_ = e;
      return;
    }
    // Trades storage instead of copying a megabyte. The save goes on in the buffer written last,
    // which the clear below empties.
    std::swap(file_, behind_->job);
    behind_->pending = true;
    behind_->taken = false;
    behind_->wake.notify_one();
  } else {
    // The helper ends first, so that the last bytes cannot overtake those it still holds.
    EndBehind();
    if (!writeErrno_) writeErrno_ = WriteOut(file_.data(), n);
  }
  file_.clear();
}

// --- file header and small sections -------------------------------------------

void CRweDwgWriter::WriteFileHeader() {
  // Build later fills this header in by fixed positions. The signature and the seven bytes end at
  // 13, where the image address stands; the address, two shorts and the count bring the first
  // locator to 25. A field added here moves them all.
  const int count = version_ == 15 ? 6 : version_ == 14 ? 5 : 4;
  const char* sig = version_ == 15 ? "AC1015" : version_ == 14 ? "AC1014" : "AC1012";
  PutRaw(sig, 6);
  const uint8_t seven[7] = {0, 0, 0, 0, 0, uint8_t(version_ == 15 ? 6 : 4), 1};
  PutRaw(seven, 7);
  PutLong(0);  // image address, filled at the end
  const uint16_t zero = 0, codePage = uint16_t(d_->header.CODEPAGE);
  PutRaw(&zero, 2);
  PutRaw(&codePage, 2);
  PutLong(uint32_t(count));
  // Nine bytes a locator: its number, then the place and the size of its section, both 0 until
  // Build knows them.
  for (int i = 0; i < count; ++i) {
    file_.push_back(uint8_t(i));
    PutLong(0);
    PutLong(0);
  }
  PutRaw(&zero, 2);  // CRC, computed once the locators are known
  PutRaw(kFileHeaderEnd, 16);
}

void CRweDwgWriter::WriteSection(const uint8_t* startSentinel, const uint8_t* endSentinel, int locator) {
  // Frames what the bit writer holds as a section and notes where it lies. The located size
  // includes both marks, the length and the CRC: 100 bytes of data give 16 + 4 + 100 + 2 + 16 =
  // 138. No flush happens in between, so the position taken here stays good to the end.
  w_.AlignByte();
  const size_t n = w_.Size();
  const size_t at = file_.size();
  PutRaw(startSentinel, 16);
  PutLong(uint32_t(n));
  PutRaw(w_.Data(), n);
  // Starts behind the opening mark and covers the four bytes of the length together with the data.
  const uint16_t crc = RWE_DwgCrc(&file_[at + 16], 4 + n, 0xC0C1);
  file_.push_back(uint8_t(crc)), file_.push_back(uint8_t(crc >> 8));
  PutRaw(endSentinel, 16);
  locators_[locator][0] = uint32_t(base_ + at);
  locators_[locator][1] = uint32_t(file_.size() - at);
  if (old_) SameSectionAsOld(at, locator);
}

void CRweDwgWriter::WriteSection5() {
  static const uint8_t kHead[] = {0xFF, 0x77, 0x00, 0x17, 0x00, 0x06, 0x00, 0x07, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF,
                                  0xFF, 0x06, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x16, 0x00, 0x2E, 0x00, 0x16,
                                  0x00, 0x2E, 0x00, 0x04, 0x00, 0x65, 0x05, 0x04, 0x00, 0x65, 0x05, 0x00, 0x00, 0x01};
  static const uint8_t kMid[] = {0x94, 0x67, 0x25, 0x00, 0xB8, 0x00, 0x6A, 0x01, 0x94,
                                 0x67, 0x25, 0x00, 0xE9, 0x90, 0x6A, 0x01, 0x49};
  // This section has no length, CRC or marks of its own. The locator is all that bounds it, so the
  // size is taken from the positions before and after.
  locators_[5][0] = uint32_t(Pos());
  PutRaw(kHead, sizeof kHead);
  file_.Fill(21, 0);
  PutRaw(kMid, sizeof kMid);
  file_.Fill(43, 0);
  locators_[5][1] = uint32_t(Pos() - locators_[5][0]);
}

void CRweDwgWriter::WriteSection3() {
  static const uint8_t kA[] = {0x98, 0x65, 0x25, 0x00, 0x72, 0x83, 0x30, 0x03};
  uint32_t control = 0;
  // Needs the place of the block control object, so it can run only after the objects were
  // written. The map's offsets already count from the start of the file and go in unchanged.
  for (const auto& m : map_)
    if (m.first == d_->header.BLOCKCTRL) control = m.second;
  if (!control && old_) control = old_->Find(d_->header.BLOCKCTRL);  // in place, where it stays
  locators_[3][0] = uint32_t(Pos());
  PutLong(0);
  PutLong(2);
  PutRaw(kA, sizeof kA);
  PutLong(control);
  file_.push_back(0x04), file_.push_back(0x32);
  file_.Fill(7, 0);
  file_.push_back(64);
  file_.Fill(8, 0);
  file_.push_back(2);
  file_.Fill(6, 0);
  file_.Fill(4, 0xFF);
  file_.Fill(4, 0);
  locators_[3][1] = uint32_t(Pos() - locators_[3][0]);
}

void CRweDwgWriter::WriteImageSection() {
  // The measurement section: 0, English units.
  if (version_ >= 14) WriteMeasurement(0);
  WriteMinimalImage();
}

void CRweDwgWriter::WriteMeasurement(uint32_t value) {
  // The value lies bare in the file, with locator 4 pointing at its four bytes. An R13 header has
  // locators 0 to 3 only, which is why the caller leaves this out for that release.
  locators_[4][0] = uint32_t(Pos());
  locators_[4][1] = 4;
  PutLong(value);
}

void CRweDwgWriter::WriteMinimalImage() {
  // A preview with nothing in it but a blank header part. The length 90 is the entry count (1),
  // the entry with its code, address and size (9) and the 80 bytes of data. Those begin 16 + 4 + 1
  // + 9 = 30 bytes after the section's start, the address the entry gives.
  imageAddress_ = Pos();
  PutRaw(kImageStart, 16);
  PutLong(90);
  file_.push_back(1);  // one entry
  file_.push_back(1);  // its code: the header data
  PutLong(uint32_t(imageAddress_ + 30));
  PutLong(80);
  file_.Fill(80, 0);
  PutRaw(kImageEnd, 16);
}

// --- classes ------------------------------------------------------------------

void CRweDwgWriter::WriteClasses() {
  // Classes go out by rising number and the loop ends at the first one missing, so a class beyond
  // a gap would not be written. R2000 has this section before the objects: a class number its
  // objects use must be in the list by now, and Prepare sees to that.
  w_.BeginObject();
  CRweClassList& list = d_->classes;
  // libdxfrw (LibreCAD) refuses a file whose class list is empty; every
  // drawing of these releases has this class.
  if (!list.FindByNumber(500)) ClassNumber("AcDbDictionaryVar", "DICTIONARYVAR", false);
  for (int32_t n = 500; n < 32767; ++n) {
    const CRweClassRecord* c = list.FindByNumber(int16_t(n));
    if (!c) break;
    w_.WriteBitShort(c->number);
    w_.WriteBitShort(c->proxyFlags);
    w_.WriteText(c->appName ? c->appName : "ObjectDBX Classes");
    w_.WriteText(c->className);
    w_.WriteText(c->dxfName);
    w_.WriteBit(c->wasZombie);
    w_.WriteBitShort(c->itemClassId);
  }
  WriteSection(kClassesStart, kClassesEnd, 1);
}

// --- the object map -----------------------------------------------------------

namespace {

// The map comes as a few runs of rising handles (the blocks' entities with
// their vertices, the tables, the objects): every entry outside the longest
// run is sorted apart (few, as a rule) and merged with it from the back, in
// place, which is linear in the entries of the long run.
void SortRuns(std::vector<std::pair<RWE_HANDLE, uint32_t>>& m, std::vector<std::pair<RWE_HANDLE, uint32_t>>& other) {
  // Runs one step past the end so that the last run is closed as well. For the handles 10, 11, 12,
  // 3, 4 the long run is the first three and the others are 3 and 4. Entries compare by handle and
  // then by place, so of two with one handle the earlier object comes first.
  size_t runStart = 0, longStart = 0, longEnd = m.empty() ? 0 : 1;
  for (size_t i = 1; i <= m.size(); ++i)
    if (i == m.size() || m[i] < m[i - 1]) {
      if (i - runStart > longEnd - longStart) longStart = runStart, longEnd = i;
      runStart = i;
    }
  // One single run means that the map is in order already, and nothing is moved.
  if (longEnd - longStart == m.size()) return;
  other.assign(m.begin(), m.begin() + long(longStart));
  other.insert(other.end(), m.begin() + long(longEnd), m.end());
  std::sort(other.begin(), other.end());
  // Moving the long run to the front leaves exactly the room of the others free behind it. In the
  // example the vector then begins 10, 11, 12 and its last two places may be overwritten.
  std::copy(m.begin() + long(longStart), m.begin() + long(longEnd), m.begin());
  // From the back: the long run's largest against the others' largest.
  size_t i = longEnd - longStart, j = other.size(), w = m.size();
  // w equals i + j all through, so a write never hits an entry of the long run not yet moved. The
  // example fills in 12, 11, 10, 4, 3 from the back. Once the others are used up, what is left of
  // the long run already stands in its place.
  while (j > 0) {
    if (i > 0 && other[j - 1] < m[i - 1])
      m[--w] = m[--i];
    else
      m[--w] = other[--j];
  }
}

}  // namespace

void CRweDwgWriter::WriteObjectMap() {
  // The sections store differences between neighbouring handles, so the entries must be in rising
  // order first. The second vector lends its storage to the sort.
  SortRuns(map_, mapSpare_);
  const size_t start = file_.size();
  WriteMapSections(map_.data(), map_.size());
  CloseObjectMap(start);
}

void CRweDwgWriter::WriteMapSections(const std::pair<RWE_HANDLE, uint32_t>* map, size_t n) {
  size_t i = 0;
  while (i < n) {
    // Both differences begin at 0 again in each section, so that a section can be read on its own.
    // Handle 1 at 1,000 and handle 3 at 1,050 go out as the pairs 1, 1,000 and 2, 50. The place's
    // difference may be negative, the handle's not.
    RWE_HANDLE lastHandle = 0;
    int64_t lastOffset = 0;
    // Sections are closed once their pairs reach 2,030 bytes: room for
    // those, the pair that passes them, the size and the CRC.
    const size_t at = file_.size();
    uint8_t* const section = file_.Extend(2 + 2030 + 2 * CRweDwgBitWriter::kModularCharMax + 2);
    uint8_t* p = section + 2;
    while (i < n && p - (section + 2) < 2030) {
      const auto& m = map[i++];
      if (m.first == lastHandle && lastHandle) continue;  // a handle twice: its first object
      p += CRweDwgBitWriter::PutModularCharU64(p, m.first - lastHandle);
      p += CRweDwgBitWriter::PutModularChar(p, int64_t(m.second) - lastOffset);
      lastHandle = m.first;
      lastOffset = m.second;
    }
    const size_t size = size_t(p - section);
    // Size and CRC have their high byte first here, the opposite of objects and other sections.
    // The size counts its own two bytes but not the CRC.
    section[0] = uint8_t(size >> 8), section[1] = uint8_t(size);
    const uint16_t crc = RWE_DwgCrc(section, size, 0xC0C1);
    section[size] = uint8_t(crc >> 8), section[size + 1] = uint8_t(crc);
    file_.Truncate(at + size + 2);
  }
}

void CRweDwgWriter::CloseObjectMap(size_t start) {
  // The closing empty section: its size 2 and its CRC.
  const uint8_t empty[2] = {0, 2};
  // A size of 2 is a section without pairs, which tells a reader that the map is over.
  const uint16_t crc = RWE_DwgCrc(empty, 2, 0xC0C1);
  PutRaw(empty, 2);
  file_.push_back(uint8_t(crc >> 8)), file_.push_back(uint8_t(crc));
  // start is a position in the buffer and base_ is added only now. That works because flushes
  // happen in EndObject and no object is written between the map's start and this point.
  locators_[2][0] = uint32_t(base_ + start);
  locators_[2][1] = uint32_t(file_.size() - start);
}

// --- object heads -------------------------------------------------------------

void CRweDwgWriter::WriteEed(const CRweEedBlock* eed) {
  // Each block is its size and then its bytes as stored, the application's handle at their front.
  // A size of 0 ends the list, so it is written even for an object without extended data, and
  // blocks that have no bytes are passed over.
  for (const CRweEedBlock* b = eed; b; b = b->next) {
    if (!b->bytes || b->length == 0) continue;
    w_.WriteBitShort(int16_t(b->dataSize));
    for (uint16_t i = 0; i < b->length; ++i) w_.WriteChar(b->bytes[i]);
  }
  w_.WriteBitShort(0);
}

// Begins an object that is no entity. reactors of 0 or more is the count to write, a negative one
// takes the object's own; the caller must then write just as many reactor handles after
// HandlesStart. The marked long is the place of the object's size in bits, which R2000 has right
// after the type and the older releases after the extended data.
void CRweDwgWriter::ObjectHead(int16_t type, RWE_HANDLE handle, const CRweObject* o, int32_t reactors) {
  w_.BeginObject();
  w_.WriteBitShort(type);
  const int32_t n = reactors >= 0 ? reactors : (o ? o->reactorCount : 0);
  if (R2000()) {
    w_.SetMark();
    w_.WriteRawLong(0);
    w_.WriteHandle(0, handle);
    WriteEed(o ? o->eed : nullptr);
    w_.WriteBitLong(n);
  } else {
    w_.WriteHandle(0, handle);
    WriteEed(o ? o->eed : nullptr);
    w_.SetMark();
    w_.WriteRawLong(0);
    w_.WriteBitLong(n);
  }
}

void CRweDwgWriter::Control(int16_t type, RWE_HANDLE handle, const std::vector<RWE_HANDLE>& entries,
                            const std::vector<RWE_HANDLE>& extra) {
  // The count takes in the entries but not the extra handles. Readers expect those two without
  // being told: model and paper space for the blocks, BYLAYER and BYBLOCK for the linetypes. They
  // go out last and with code 3 instead of 2.
  ObjectHead(type, handle, nullptr, 0);
  if (type == kDimstyleControl && R2000()) {
    w_.WriteBitShort(int16_t(entries.size()));
    w_.WriteChar(0);
  } else {
    w_.WriteBitLong(int32_t(entries.size()));
  }
  HandlesStart();
  w_.WriteHandle(4, 0);  // parent
  w_.WriteHandle(3, 0);  // extension dictionary
  for (RWE_HANDLE h : entries) w_.WriteHandle(2, h);
  for (RWE_HANDLE h : extra) w_.WriteHandle(3, h);
  EndObject(handle);
}

// A table record is written in fixed steps: this head, RecordFlags or its R2000 variant, the
// kind's own fields, RecordTail, the kind's own handles and EndObject. The reactor count here and
// the loop in RecordTail rest on the same test for a null array and have to stay in step.
void CRweDwgWriter::RecordHead(int16_t type, const CRweObject* r) {
  // A record's references to reactors the file does not hold are dropped:
  // only the count's handles that exist are written.
  ObjectHead(type, r->handle, r, r->reactors ? r->reactorCount : 0);
  w_.WriteText(r->name ? r->name : "");
}

void CRweDwgWriter::RecordFlags(const CRweObject* r) {
  w_.WriteBit((r->flags & 64) != 0);
  // Stored one higher than the model keeps it, so that -1, no external reference, becomes 0.
  w_.WriteBitShort(int16_t(r->xrefIndex + 1));
  w_.WriteBit((r->flags & 16) != 0);
}

void CRweDwgWriter::RecordTail(const CRweObject* r, RWE_HANDLE control) {
  // Handles come in the format's order: the control object that owns the record, the reactors
  // counted in the head, the extension dictionary. What a kind adds must follow this call.
  HandlesStart();
  w_.WriteHandle(4, control);
  if (r->reactors)
    for (int32_t i = 0; i < r->reactorCount; ++i) w_.WriteHandle(4, r->reactors[i]);
  w_.WriteHandle(3, 0);  // extension dictionary
}

// --- tables -------------------------------------------------------------------

namespace {
template <class T, class Table>
std::vector<T*> Records(Table& t) {
  // Records without a handle are left out. The control object's list and the records written after
  // it come from this one vector, so a handle listed has its object in the file.
  std::vector<T*> out;
  for (int32_t i = 0; i < t.count; ++i)
    if (CRweObject* r = t.GetRecord(i))
      if (r->handle) out.push_back(static_cast<T*>(r));
  return out;
}
template <class T>
std::vector<RWE_HANDLE> Handles(const std::vector<T*>& rs) {
  std::vector<RWE_HANDLE> out;
  for (const T* r : rs) out.push_back(r->handle);
  return out;
}
}  // namespace

// For each table the control object goes out first and then its records. Fields have no tags in
// the file; a reader knows them by order and encoding alone, so one added, dropped or moved shifts
// all that follows it in the record. Prepare must have run, because the linetypes rely on the
// header's handles it puts right.
void CRweDwgWriter::WriteTables() {
  CRweHeader& h = d_->header;
  const bool r2 = R2000();
  // Layers.
  auto layers = Records<CRweLayerRecord>(d_->layers);
  Control(kLayerControl, h.LAYERCTRL, Handles(layers));
  for (CRweLayerRecord* r : layers) {
    RecordHead(kLayer, r);
    // The model marks a layer that is off by a negative colour: -3 is off with colour 3. The older
    // releases store the two apart, R2000 keeps the sign as well as a flag.
    const bool off = r->color < 0;
    const int16_t color = int16_t(off ? -r->color : r->color);
    if (r2) {
      w_.WriteBit(0);
      w_.WriteBitShort(int16_t(r->xrefIndex + 1));
      w_.WriteBit((r->flags & 16) != 0);
      // Packs the layer's states into one short. A layer that is off, locked and plotted, with
      // lineweight index 29, gives 2 + 8 + 16 + (29 << 5 = 928) = 954. The mask keeps the index to
      // five bits, so it cannot spill into the bits above.
      int16_t v = 0;
      if (r->flags & 1) v |= 1;
      if (off) v |= 2;
      if (r->flags & 2) v |= 4;
      if (r->flags & 4) v |= 8;
      if (r->plot) v |= 16;
      v = int16_t(v | ((r->lineweightIndex & 31) << 5));
      // Always the two-byte form: the flags are read as its bits.
      w_.WriteBits(0, 2);
      w_.WriteRawShort(uint16_t(v));
      w_.WriteBitShort(off ? int16_t(-color) : color);
    } else {
      RecordFlags(r);
      w_.WriteBit(r->flags & 1);
      w_.WriteBit(off);
      w_.WriteBit((r->flags & 2) != 0);
      w_.WriteBit((r->flags & 4) != 0);
      w_.WriteBitShort(color);
    }
    RecordTail(r, h.LAYERCTRL);
    w_.WriteHandle(5, 0);  // external-reference block
    if (r2) w_.WriteHandle(5, r->plotStyle);
    // A layer without a linetype gets the continuous one, so that the reference is not left empty.
    w_.WriteHandle(5, r->ltype ? r->ltype : h.LTYPECONTINUOUS);
    EndObject(r->handle);
  }
  // Text styles.
  auto styles = Records<CRweStyleRecord>(d_->styles);
  Control(kStyleControl, h.STYLECTRL, Handles(styles));
  for (CRweStyleRecord* r : styles) {
    RecordHead(kStyle, r);
    RecordFlags(r);
    w_.WriteBit(r->flags & 1);
    w_.WriteBit((r->flags & 4) != 0);
    w_.WriteBitDouble(r->fixedHeight);
    w_.WriteBitDouble(r->widthFactor);
    w_.WriteBitDouble(r->oblique);
    w_.WriteChar(uint8_t(r->generation));
    w_.WriteBitDouble(r->lastHeight);
    w_.WriteText(r->font);
    w_.WriteText(r->bigFont);
    RecordTail(r, h.STYLECTRL);
    w_.WriteHandle(5, 0);
    EndObject(r->handle);
  }
  // Linetypes: the control lists all but BYLAYER and BYBLOCK, which follow.
  auto ltypes = Records<CRweLtypeRecord>(d_->ltypes);
  std::vector<RWE_HANDLE> listed;
  for (CRweLtypeRecord* r : ltypes)
    if (r->handle != h.LTYPEBYLAYER && r->handle != h.LTYPEBYBLOCK) listed.push_back(r->handle);
  Control(kLtypeControl, h.LTYPECTRL, listed, {h.LTYPEBYLAYER, h.LTYPEBYBLOCK});
  for (CRweLtypeRecord* r : ltypes) {
    RecordHead(kLtype, r);
    RecordFlags(r);
    w_.WriteText(r->description);
    w_.WriteBitDouble(r->patternLength);
    w_.WriteChar(uint8_t(r->alignment ? r->alignment : 'A'));
    // Null dashes count as none whatever dashCount says. The same n bounds the dashes here and the
    // handles after RecordTail, where each dash needs its own entry, 0 if it has no style.
    const int n = r->dashes ? r->dashCount : 0;
    w_.WriteChar(uint8_t(n));
    for (int i = 0; i < n; ++i) {
      const CRweDash& dash = r->dashes[i];
      w_.WriteBitDouble(dash.length);
      w_.WriteBitShort(dash.shapeNumber);
      w_.WriteDouble(dash.xOffset);
      w_.WriteDouble(dash.yOffset);
      w_.WriteBitDouble(dash.scale);
      w_.WriteBitDouble(dash.rotation);
      w_.WriteBitShort(dash.complexType);
    }
    for (int i = 0; i < 256; ++i) w_.WriteChar(0);  // the text area
    RecordTail(r, h.LTYPECTRL);
    w_.WriteHandle(5, 0);
    for (int i = 0; i < n; ++i) w_.WriteHandle(5, r->dashStyles ? r->dashStyles[i] : 0);
    EndObject(r->handle);
  }
  // Views.
  auto views = Records<CRweViewRecord>(d_->views);
  Control(kViewControl, h.VIEWCTRL, Handles(views));
  for (CRweViewRecord* r : views) {
    RecordHead(kView, r);
    RecordFlags(r);
    w_.WriteBitDouble(r->height);
    w_.WriteBitDouble(r->width);
    w_.Write2RawDouble(r->center.x, r->center.y);
    w_.Write3BitDouble(r->target);
    w_.Write3BitDouble(r->direction);
    for (double v : {r->twist, r->lensLength, r->frontClip, r->backClip}) w_.WriteBitDouble(v);
    // Decides twice: whether the coordinate system's fields are written and, after RecordTail,
    // whether its two handles are. A reader goes by the one bit for both, so the tests must not
    // part.
    const bool ucs = r2 && r->ucsAssociated;
    if (r2) {
      w_.WriteBit(r->viewMode & 1);
      w_.WriteBit((r->viewMode & 2) != 0);
      w_.WriteBit((r->viewMode & 4) != 0);
      // The only mode bit stored the other way round: the file holds 1 where bit 16 is clear.
      w_.WriteBit(!(r->viewMode & 16));
      w_.WriteChar(uint8_t(r->renderMode));
      w_.WriteBit(r->flags & 1);
      w_.WriteBit(ucs);
      if (ucs) {
        w_.Write3BitDouble(r->ucsOrigin);
        w_.Write3BitDouble(r->ucsX);
        w_.Write3BitDouble(r->ucsY);
        w_.WriteBitDouble(r->ucsElevation);
        w_.WriteBitShort(r->orthoType);
      }
    } else {
      w_.WriteBit(r->viewMode & 1);
      w_.WriteBits(r->viewFlags[0], 4);
    }
    RecordTail(r, h.VIEWCTRL);
    w_.WriteHandle(5, 0);
    if (ucs) {
      w_.WriteHandle(5, r->ucsBase);
      w_.WriteHandle(5, r->ucsNamed);
    }
    EndObject(r->handle);
  }
  // UCSs.
  auto ucss = Records<CRweUcsRecord>(d_->ucss);
  Control(kUcsControl, h.UCSCTRL, Handles(ucss));
  for (CRweUcsRecord* r : ucss) {
    RecordHead(kUcs, r);
    RecordFlags(r);
    w_.Write3BitDouble(r->origin);
    w_.Write3BitDouble(r->xAxis);
    w_.Write3BitDouble(r->yAxis);
    if (r2) {
      w_.WriteBitDouble(r->elevation);
      w_.WriteBitShort(0);  // orthographic view type
      w_.WriteBitShort(r->orthoType);
    }
    RecordTail(r, h.UCSCTRL);
    w_.WriteHandle(5, 0);
    if (r2) w_.WriteHandle(5, 0), w_.WriteHandle(5, 0);
    EndObject(r->handle);
  }
  // Viewport records.
  auto vports = Records<CRweVportRecord>(d_->vports);
  Control(kVportControl, h.VPORTCTRL, Handles(vports));
  for (CRweVportRecord* r : vports) {
    RecordHead(kVport, r);
    RecordFlags(r);
    w_.WriteBitDouble(r->height);
    // The file holds the view's width here, not the ratio. A height of 10 with an aspect of 1.5 is
    // written as 15, and a reader divides by the height to get the ratio back.
    w_.WriteBitDouble(r->aspect * r->height);
    w_.Write2RawDouble(r->center.x, r->center.y);
    w_.Write3BitDouble(r->target);
    w_.Write3BitDouble(r->direction);
    for (double v : {r->twist, r->lensLength, r->frontClip, r->backClip}) w_.WriteBitDouble(v);
    auto p2 = [this](const CRweVector2& p) { w_.Write2RawDouble(p.x, p.y); };
    if (r2) {
      w_.WriteBit(r->viewMode & 1);
      w_.WriteBit((r->viewMode & 2) != 0);
      w_.WriteBit((r->viewMode & 4) != 0);
      w_.WriteBit(!(r->viewMode & 16));
      w_.WriteBits(r->viewFlags[0], 5);
      w_.WriteBits(uint32_t(r->renderMode), 3);
      p2(r->lowerLeft);
      p2(r->upperRight);
      w_.WriteBit((r->viewMode & 8) != 0);
      w_.WriteBitShort(r->circleZoom);
      w_.WriteBit(r->fastZoom);
      w_.WriteBit(r->ucsIcon & 1);
      w_.WriteBit((r->ucsIcon & 2) != 0);
      w_.WriteBit(r->gridOn);
      p2(r->gridSpacing);
      w_.WriteBit(r->snapOn);
      w_.WriteBit(r->snapStyle);
      w_.WriteBitShort(r->snapIsopair);
      w_.WriteBitDouble(r->snapRotation);
      p2(r->snapBase);
      p2(r->snapSpacing);
      w_.WriteBit((r->ucsIcon & 4) != 0);
      w_.WriteBit(r->ucsPerViewport);
      w_.Write3BitDouble(r->ucsOrigin);
      w_.Write3BitDouble(r->ucsX);
      w_.Write3BitDouble(r->ucsY);
      w_.WriteBitDouble(r->ucsElevation);
      w_.WriteBitShort(r->orthoType);
    } else {
      w_.WriteBit(r->viewMode & 1);
      w_.WriteBits(0, 3);
      p2(r->lowerLeft);
      p2(r->upperRight);
      w_.WriteBit(0);
      w_.WriteBitShort(r->circleZoom);
      w_.WriteBit(r->fastZoom);
      w_.WriteBit(r->ucsIcon & 1);
      w_.WriteBit(r->snapOn);
      w_.WriteBit(r->gridOn);
      p2(r->gridSpacing);
      w_.WriteBit(r->snapStyle);
      w_.WriteBit(r->snapIsopair);
      w_.WriteBitShort(0);
      w_.WriteBitDouble(r->snapRotation);
      p2(r->snapBase);
      p2(r->snapSpacing);
    }
    RecordTail(r, h.VPORTCTRL);
    w_.WriteHandle(5, 0);
    if (r2)
      for (int i = 0; i < 3; ++i) w_.WriteHandle(5, 0);
    EndObject(r->handle);
  }
  // Registered applications.
  auto appids = Records<CRweAppidRecord>(d_->appids);
  Control(kAppidControl, h.APPIDCTRL, Handles(appids));
  for (CRweAppidRecord* r : appids) {
    RecordHead(kAppid, r);
    RecordFlags(r);
    w_.WriteChar(0);
    RecordTail(r, h.APPIDCTRL);
    w_.WriteHandle(5, 0);
    EndObject(r->handle);
  }
  // Dimension styles.
  auto dims = Records<CRweDimStyleRecord>(d_->dimStyles);
  Control(kDimstyleControl, h.DIMSTYLECTRL, Handles(dims));
  // Stands in for a dimension style's missing text style: the first one written, or 0 if the
  // drawing has none.
  const RWE_HANDLE firstStyle = styles.empty() ? 0 : styles.front()->handle;
  for (CRweDimStyleRecord* r : dims) {
    RecordHead(kDimstyle, r);
    RecordFlags(r);
    // These three helpers write runs of one encoding, so that the lists below read as the record's
    // field order. The flags are cut to their lowest bit.
    auto bd = [this](std::initializer_list<double> v) {
      for (double x : v) w_.WriteBitDouble(x);
    };
    auto bs = [this](std::initializer_list<int> v) {
      for (int x : v) w_.WriteBitShort(int16_t(x));
    };
    auto b = [this](std::initializer_list<int> v) {
      for (int x : v) w_.WriteBit(uint32_t(x) & 1);
    };
    if (r2) {
      w_.WriteText(r->DIMPOST);
      w_.WriteText(r->DIMAPOST);
      bd({r->DIMSCALE, r->DIMASZ, r->DIMEXO, r->DIMDLI, r->DIMEXE, r->DIMRND, r->DIMDLE, r->DIMTP, r->DIMTM});
      b({r->DIMTOL, r->DIMLIM, r->DIMTIH, r->DIMTOH, r->DIMSE1, r->DIMSE2});
      bs({r->DIMTAD, r->DIMZIN});
      bd({r->DIMAZIN});
      bd({r->DIMTXT, r->DIMCEN, r->DIMTSZ, r->DIMALTF, r->DIMLFAC, r->DIMTVP, r->DIMTFAC, r->DIMGAP, r->DIMALTRND});
      b({r->DIMALT});
      bs({r->DIMALTD});
      b({r->DIMTOFL, r->DIMSAH, r->DIMTIX, r->DIMSOXD});
      bs({r->DIMCLRD, r->DIMCLRE, r->DIMCLRT, r->DIMUNIT, r->DIMDEC, r->DIMTDEC, r->DIMALTU, r->DIMALTTD, r->DIMAUNIT,
          r->DIMFRAC, r->DIMLUNIT, r->DIMDSEP, r->DIMTMOVE, r->DIMJUST});
      b({r->DIMSD1, r->DIMSD2});
      bs({r->DIMTOLJ, r->DIMTZIN, r->DIMALTZ, r->DIMALTTZ});
      b({r->DIMUPT});
      bs({r->DIMATFIT, r->DIMLWD, r->DIMLWE});
      w_.WriteBit(r->finalFlag & 1);
      RecordTail(r, h.DIMSTYLECTRL);
      w_.WriteHandle(5, 0);
      w_.WriteHandle(5, r->DIMTXSTY ? r->DIMTXSTY : firstStyle);
      // R2000 refers to the arrowhead blocks by handle, here among the handles. The older releases
      // take them by name instead, as the last three of the texts in the other branch.
      for (RWE_HANDLE v : {r->DIMLDRBLK, r->DIMBLK, r->DIMBLK1, r->DIMBLK2}) w_.WriteHandle(5, v);
    } else {
      b({r->DIMTOL, r->DIMLIM, r->DIMTIH, r->DIMTOH, r->DIMSE1, r->DIMSE2, r->DIMALT, r->DIMTOFL, r->DIMSAH, r->DIMTIX,
         r->DIMSOXD});
      w_.WriteChar(r->DIMALTD);
      w_.WriteChar(r->DIMZIN);
      b({r->DIMSD1, r->DIMSD2});
      for (uint8_t v : {r->DIMTOLJ, r->DIMJUST, r->DIMFIT}) w_.WriteChar(v);
      b({r->DIMUPT});
      for (uint8_t v : {r->DIMTZIN, r->DIMALTZ, r->DIMALTTZ, r->DIMTAD}) w_.WriteChar(v);
      bs({r->DIMUNIT, r->DIMAUNIT, r->DIMDEC, r->DIMTDEC, r->DIMALTU, r->DIMALTTD});
      bd({r->DIMSCALE, r->DIMASZ, r->DIMEXO, r->DIMDLI, r->DIMEXE, r->DIMRND, r->DIMDLE, r->DIMTP, r->DIMTM, r->DIMTXT,
          r->DIMCEN, r->DIMTSZ, r->DIMALTF, r->DIMLFAC, r->DIMTVP, r->DIMTFAC, r->DIMGAP});
      for (const char* t : {r->DIMPOST, r->DIMAPOST, r->DIMBLKSTR, r->DIMBLK1STR, r->DIMBLK2STR}) w_.WriteText(t);
      bs({r->DIMCLRD, r->DIMCLRE, r->DIMCLRT});
      w_.WriteBit(0);
      RecordTail(r, h.DIMSTYLECTRL);
      w_.WriteHandle(5, 0);
      w_.WriteHandle(5, r->DIMTXSTY ? r->DIMTXSTY : firstStyle);
    }
    EndObject(r->handle);
  }
  // Viewport entity headers.
  auto vxs = Records<CRweVxRecord>(d_->vxs);
  Control(kVxControl, h.VXCTRL, Handles(vxs));
  for (CRweVxRecord* r : vxs) {
    RecordHead(kVx, r);
    RecordFlags(r);
    w_.WriteBit(r->on);
    RecordTail(r, h.VXCTRL);
    w_.WriteHandle(5, 0);
    w_.WriteHandle(4, r->viewport);
    w_.WriteHandle(4, r->nextVx);
    EndObject(r->handle);
  }
}

// --- dictionaries -------------------------------------------------------------

void CRweDwgWriter::Dictionary(RWE_HANDLE handle, RWE_HANDLE owner,
                               const std::vector<std::pair<const char*, RWE_HANDLE>>& items) {
  // An owner of 0 is meant for the named-object dictionary at the top, which then has no reactor
  // and a null owner. The names are borrowed pointers and have to stay valid until this returns.
  ObjectHead(kDictionary, handle, nullptr, owner ? 1 : 0);
  w_.WriteBitLong(int32_t(items.size()));
  if (version_ == 14) w_.WriteChar(0);
  if (R2000()) {
    w_.WriteBitShort(1);  // cloning: keep existing
    w_.WriteChar(0);      // not a hard owner
  }
  // Names stand in the data and handles in the handle part, matched by position only, so both
  // loops must run over the same list in the same order.
  for (const auto& it : items) w_.WriteText(it.first);
  HandlesStart();
  RelativeRef(w_, handle, owner);
  if (owner) w_.WriteHandle(4, owner);  // the reactor: its owner
  w_.WriteHandle(3, 0);
  for (const auto& it : items) w_.WriteHandle(2, it.second);
  EndObject(handle);
}

void CRweDwgWriter::WriteDictionaries() {
  CRweHeader& h = d_->header;
  // The named-object dictionary names only the dictionaries this file holds.
  std::vector<std::pair<const char*, RWE_HANDLE>> named;
  if (h.DICTGROUP) named.push_back({"ACAD_GROUP", h.DICTGROUP});
  if (h.DICTMLINESTYLE) named.push_back({"ACAD_MLINESTYLE", h.DICTMLINESTYLE});
  if (R2000()) {
    if (h.DICTLAYOUTS) named.push_back({"ACAD_LAYOUT", h.DICTLAYOUTS});
    if (h.DICTPLOTSETTINGS) named.push_back({"ACAD_PLOTSETTINGS", h.DICTPLOTSETTINGS});
    if (h.DICTPLOTSTYLES) named.push_back({"ACAD_PLOTSTYLENAME", h.DICTPLOTSTYLES});
  }
  // Set by PrepareImages where the drawing has image definitions. WriteImageObjects tests the same
  // value, so the name appears exactly when the dictionary is written.
  if (imageDict_) named.push_back({"ACAD_IMAGE_DICT", imageDict_});
  Dictionary(h.DICTNAMEDOBJECTS, 0, named);
  if (h.DICTGROUP) Dictionary(h.DICTGROUP, h.DICTNAMEDOBJECTS, {});
  WriteImageObjects();
  if (R2000()) WriteR2000Objects();
  // The multiline styles are the last step because this return leaves the method. Anything added
  // after them would be skipped for a drawing without their dictionary.
  if (!h.DICTMLINESTYLE) return;
  // The multiline styles, each named in their dictionary.
  auto styles = Records<CRweMlineStyle>(d_->mlineStyles);
  std::vector<std::pair<const char*, RWE_HANDLE>> named2;
  for (CRweMlineStyle* m : styles) named2.push_back({m->name ? m->name : "", m->handle});
  Dictionary(h.DICTMLINESTYLE, h.DICTNAMEDOBJECTS, named2);
  for (CRweMlineStyle* m : styles) {
    ObjectHead(kMlineStyle, m->handle, m, 1);
    w_.WriteText(m->name);
    w_.WriteText(m->description);
    w_.WriteMlineStyleFlags(m->flags);
    w_.WriteBitShort(m->fillColor);
    w_.WriteBitDouble(m->startAngle);
    w_.WriteBitDouble(m->endAngle);
    // The count has one byte in the file, so elements past the 255th are left out and count and
    // data agree.
    const int32_t n = m->elements ? std::min(m->elementCount, 255) : 0;
    w_.WriteChar(uint8_t(n));
    for (int32_t i = 0; i < n; ++i) {
      w_.WriteBitDouble(m->elements[i].offset);
      w_.WriteBitShort(m->elements[i].color);
      w_.WriteBitShort(m->elements[i].ltypeIndex);
    }
    HandlesStart();
    w_.WriteHandle(4, h.DICTMLINESTYLE);
    w_.WriteHandle(4, h.DICTMLINESTYLE);  // the reactor: its dictionary
    w_.WriteHandle(3, 0);
    EndObject(m->handle);
  }
}

int16_t CRweDwgWriter::ClassNumber(const char* cls, const char* dxf, bool entity) {
  // A class the drawing already has keeps its number, so asking twice gives the same answer. A new
  // one is added with copies of its texts. 0 means that it could not be added, and callers in
  // Prepare give up on it. The last argument tells entity classes (0x1F2) from object classes
  // (0x1F3).
  CRweClassList& list = d_->classes;
  const int16_t n = list.FindNumber(cls);
  if (n > 0) return n;
  // Class numbers run on from the last one, with no gap.
  int16_t next = 500;
  while (list.FindByNumber(next)) ++next;
  if (!list.Add(d_->CopyText(cls), next, d_->CopyText("ObjectDBX Classes"), d_->CopyText(dxf), 0, 0,
                entity ? 0x1F2 : 0x1F3))
    return 0;
  // Keeps the list's own counter ahead of the number just used, so that a later class does not get
  // it again.
  if (list.nextNumber <= next) list.nextNumber = int16_t(next + 1);
  return next;
}

// Sees to the classes and the dictionary that images need, before anything is written. A drawing
// without images and definitions is left untouched. Images without definitions get their classes
// but no dictionary. False means that a class or the dictionary could not be added.
bool CRweDwgWriter::PrepareImages() {
  // (images_ holds the images the check of every entity met)
  imageDict_ = 0;
  const bool any = !images_.empty();
  bool defs = false;
  for (const CRweRawObject* r = d_->rawObjects; r; r = r->next) defs = defs || IsKind(r, "IMAGEDEF");
  if (!any && !defs) return true;
  const CRweClassRecord& builtin = d_->classes.builtin[RWE_CLASS_IMAGE];
  // The class list keeps the image class in a place of its own. A number under 500 there means
  // that the drawing has none yet, and one is taken.
  classImage_ = builtin.number >= 500 ? builtin.number : ClassNumber("AcDbRasterImage", "IMAGE", true);
  classImageDef_ = ClassNumber("AcDbRasterImageDef", "IMAGEDEF", false);
  classImageReactor_ = ClassNumber("AcDbRasterImageDefReactor", "IMAGEDEF_REACTOR", false);
  if (!classImage_ || !classImageDef_ || !classImageReactor_) return false;
  if (!defs) return true;
  // The definitions belong to the image dictionary of the named-object
  // dictionary: other readers find an image's picture through it.
  CRweNamedObjectDictionary& nod = d_->namedObjects;
  imageDict_ = nod.FindHandle("ACAD_IMAGE_DICT");
  if (!imageDict_) {
    imageDict_ = d_->NewHandle();
    // Name and handle are added by separate calls; the dictionary is usable only if both succeed.
    if (!imageDict_ || !nod.AddName("ACAD_IMAGE_DICT") || !nod.AddHandle(imageDict_)) return false;
  }
  return true;
}

void CRweDwgWriter::WriteImageObjects() {
  // Without the dictionary there are no definitions, and neither they nor reactors are written.
  // Otherwise the dictionary comes first, then the definitions, then the reactor objects.
  if (!imageDict_) return;
  std::vector<std::string> names;
  std::vector<const CRweRawObject*> defs, reactors;
  for (const CRweRawObject* r = d_->rawObjects; r; r = r->next)
    if (IsKind(r, "IMAGEDEF") && r->handle)
      defs.push_back(r), names.push_back(ImageEntryName(*r));
    else if (IsKind(r, "IMAGEDEF_REACTOR") && r->handle)
      reactors.push_back(r);
  std::vector<std::pair<const char*, RWE_HANDLE>> items;
  // The name pointers are taken in a second loop on purpose. While names still grew, a
  // reallocation could move the strings and leave earlier pointers dangling.
  for (size_t i = 0; i < defs.size(); ++i) items.push_back({names[i].c_str(), defs[i]->handle});
  Dictionary(imageDict_, d_->header.DICTNAMEDOBJECTS, items);
  for (const CRweRawObject* r : defs) {
    // Its reactors: the dictionary and the reactor object of each image
    // that shows it.
    std::vector<RWE_HANDLE> watchers;
    for (const ImageLink& l : images_)
      if (l.definition == r->handle && l.reactor) watchers.push_back(l.reactor);
    const CRweRawGroups& g = r->raw;
    // One reactor is the dictionary, the others the reactor objects gathered above. That is why
    // the dictionary's handle appears twice below: first as the owner, then as a reactor. The
    // count must match the handles after the owner.
    ObjectHead(classImageDef_, r->handle, nullptr, int32_t(1 + watchers.size()));
    // The fields by their DXF groups: 10 and 20 the size in pixels, 1 the file, 280 whether it is
    // loaded, 11 and 21 the size of one pixel. A missing group gets a default, such as loaded and
    // a pixel size of 1 by 1.
    w_.WriteBitLong(RawInt(g, 90, 0));
    w_.Write2RawDouble(RawReal(g, 10, 0.0), RawReal(g, 20, 0.0));
    w_.WriteText(RawValue(g, 1) ? RawValue(g, 1) : "");
    w_.WriteBit(RawInt(g, 280, 1) != 0);
    w_.WriteChar(uint8_t(RawInt(g, 281, 0)));
    w_.Write2RawDouble(RawReal(g, 11, 1.0), RawReal(g, 21, 1.0));
    HandlesStart();
    w_.WriteHandle(4, imageDict_);
    w_.WriteHandle(4, imageDict_);
    for (RWE_HANDLE x : watchers) w_.WriteHandle(4, x);
    w_.WriteHandle(3, 0);
    EndObject(r->handle);
  }
  // Each reactor object belongs to its image.
  for (const CRweRawObject* r : reactors) {
    // The owner the drawing gave is kept only where no image names this reactor. An image that
    // does is the better source.
    RWE_HANDLE owner = r->owner;
    for (const ImageLink& l : images_)
      if (l.reactor == r->handle) owner = l.image;
    ObjectHead(classImageReactor_, r->handle, nullptr, 0);
    w_.WriteBitLong(RawInt(r->raw, 90, 2));
    HandlesStart();
    w_.WriteHandle(4, owner);
    w_.WriteHandle(3, 0);
    EndObject(r->handle);
  }
}

void CRweDwgWriter::WriteR2000Objects() {
  // The class numbers used here were taken in Prepare, before the classes section went out. The
  // layout list is built once and serves both the dictionary and the objects, so a name in the
  // dictionary has its object in the file.
  CRweHeader& h = d_->header;
  // The layouts of the blocks written, named in their dictionary.
  std::vector<CRweLayout*> layouts;
  for (int32_t i = 0; i < d_->layouts.count; ++i)
    if (auto* l = static_cast<CRweLayout*>(d_->layouts.GetRecord(i)))
      if (l->handle && !RWE_DxfSkipLayout(d_, *l)) layouts.push_back(l);
  if (h.DICTLAYOUTS) {
    std::vector<std::pair<const char*, RWE_HANDLE>> items;
    for (CRweLayout* l : layouts) items.push_back({l->name ? l->name : "", l->handle});
    Dictionary(h.DICTLAYOUTS, h.DICTNAMEDOBJECTS, items);
  }
  for (CRweLayout* l : layouts) {
    // The fixed 1 is the single reactor: the layout dictionary's handle follows twice, as the
    // owner and as that reactor.
    ObjectHead(classLayout_, l->handle, nullptr, 1);
    w_.WriteText(l->pageSetup);
    w_.WriteText(l->printer);
    w_.WriteBitShort(l->plotFlags);
    for (double m : l->margins) w_.WriteBitDouble(m);
    w_.WriteBitDouble(l->paperWidth);
    w_.WriteBitDouble(l->paperHeight);
    w_.WriteText(l->paperSize);
    w_.WriteBitDouble(l->plotOrigin.x), w_.WriteBitDouble(l->plotOrigin.y);
    w_.WriteBitShort(l->paperUnits);
    w_.WriteBitShort(l->plotRotation);
    w_.WriteBitShort(l->plotType);
    w_.WriteBitDouble(l->windowMin.x), w_.WriteBitDouble(l->windowMin.y);
    w_.WriteBitDouble(l->windowMax.x), w_.WriteBitDouble(l->windowMax.y);
    w_.WriteText(l->plotView);
    w_.WriteBitDouble(l->realUnits);
    w_.WriteBitDouble(l->drawingUnits);
    w_.WriteText(l->styleSheet);
    w_.WriteBitShort(l->scaleType);
    w_.WriteBitDouble(l->scaleFactor);
    w_.WriteBitDouble(l->paperImageOrigin.x), w_.WriteBitDouble(l->paperImageOrigin.y);
    w_.WriteText(l->name);
    w_.WriteBitShort(l->tabOrder);
    w_.WriteBitShort(l->layoutFlags);
    w_.Write3BitDouble(l->ucsOrigin);
    w_.Write2RawDouble(l->limMin.x, l->limMin.y);
    w_.Write2RawDouble(l->limMax.x, l->limMax.y);
    w_.Write3BitDouble(l->insBase);
    w_.Write3BitDouble(l->ucsX);
    w_.Write3BitDouble(l->ucsY);
    w_.WriteBitDouble(l->elevation);
    w_.WriteBitShort(l->orthoType);
    w_.Write3BitDouble(l->extMin);
    w_.Write3BitDouble(l->extMax);
    HandlesStart();
    w_.WriteHandle(4, h.DICTLAYOUTS);
    w_.WriteHandle(4, h.DICTLAYOUTS);
    w_.WriteHandle(3, 0);
    w_.WriteHandle(4, l->blockRecord);
    w_.WriteHandle(4, l->lastViewport);
    w_.WriteHandle(5, l->baseUcs);
    w_.WriteHandle(5, l->namedUcs);
    EndObject(l->handle);
  }
  if (h.DICTPLOTSETTINGS) Dictionary(h.DICTPLOTSETTINGS, h.DICTNAMEDOBJECTS, {});
  // The plot-style names: a dictionary with a default, its entries
  // placeholders.
  CRweDictionaryWithDefault& st = d_->plotStyles;
  if (!h.DICTPLOTSTYLES) return;
  // There is at most one entry. Without it the dictionary goes out empty, its default handle is 0,
  // and no placeholder object follows.
  std::vector<std::pair<const char*, RWE_HANDLE>> styles;
  if (st.normal) styles.push_back({"Normal", st.normal});
  ObjectHead(classDictionaryWithDefault_, h.DICTPLOTSTYLES, nullptr, 1);
  w_.WriteBitLong(int32_t(styles.size()));
  w_.WriteBitShort(1);
  w_.WriteChar(0);
  for (const auto& it : styles) w_.WriteText(it.first);
  HandlesStart();
  w_.WriteHandle(4, h.DICTNAMEDOBJECTS);
  w_.WriteHandle(4, h.DICTNAMEDOBJECTS);
  w_.WriteHandle(3, 0);
  for (const auto& it : styles) w_.WriteHandle(2, it.second);
  w_.WriteHandle(5, st.normal);
  EndObject(h.DICTPLOTSTYLES);
  if (st.normal) {
    ObjectHead(classPlaceholder_, st.normal, nullptr, 1);
    HandlesStart();
    w_.WriteHandle(4, h.DICTPLOTSTYLES);
    w_.WriteHandle(4, h.DICTPLOTSTYLES);
    w_.WriteHandle(3, 0);
    EndObject(st.normal);
  }
}

// --- blocks and entities ------------------------------------------------------

void CRweDwgWriter::RelativeRef(CRweDwgBitWriter& w, RWE_HANDLE own, RWE_HANDLE target) {
  // Writes a reference in its shortest form, counted from the object's own handle. From 0x50, 0x51
  // is code 6 and 0x4F code 8, both without a value; 0x60 is code 10 with 0x10 and 0x48 code 12
  // with 8. 0 is the null reference and must go first, as it would otherwise look like a distance.
  if (target == 0) return w.WriteHandle(4, 0);
  const RWE_HANDLE d = target - own;
  if (d == 1) return w.WriteHandle(6, 0);
  if (d == RWE_HANDLE(-1)) return w.WriteHandle(8, 0);
  // The distance is used only where it is smaller than the handle itself. From 0x50 back to 0x20
  // it is 0x30, which is larger, so the handle is written whole with code 4.
  if (int64_t(d) > 0) return d < target ? w.WriteHandle(10, d) : w.WriteHandle(4, target);
  const RWE_HANDLE e = own - target;
  return e < target ? w.WriteHandle(12, e) : w.WriteHandle(4, target);
}

void CRweDwgWriter::WriteBlockRecord(CRweBlockRecord* r) {
  // The record names the block's BLOCK, first, last and ENDBLK entities by handle; the entities
  // themselves follow through WriteBlockEntities. The handles are known beforehand, so the record
  // can come first.
  const CRweHeader& h = d_->header;
  RecordHead(kBlockHeader, r);
  const bool r2 = R2000();
  w_.WriteBit(r2 ? 0 : (r->flags & 64) != 0);
  w_.WriteBitShort(int16_t(r->xrefIndex + 1));
  w_.WriteBit((r->flags & 16) != 0);
  w_.WriteBit(r->flags & 1);
  w_.WriteBit((r->flags & 2) != 0);
  // The overlay flag (8) becomes the second bit written and the external-reference flag (4) the
  // first, since the high bit goes out first.
  const int32_t refBits = (r->flags & 8 ? 1 : 0) | (r->flags & 4 ? 2 : 0);
  w_.WriteBits(uint32_t(refBits), 2);
  if (r2) w_.WriteBit(r->loaded != 0);
  w_.Write3BitDouble(r->base);
  w_.WriteText(r->path);
  if (r2) {
    w_.WriteChar(0);      // no inserts listed
    w_.WriteBitShort(0);  // description
    w_.WriteBitShort(0);  // preview
  }
  RecordTail(r, h.BLOCKCTRL);
  w_.WriteHandle(5, 0);
  w_.WriteHandle(3, r->blockEntity ? r->blockEntity->handle : 0);
  // A block from another file has no entities here to point at, so both handles are left out
  // altogether, not written as 0. A reader takes the same decision from the bits above, and the
  // two must agree.
  if (refBits == 0 && (r2 || r->xrefIndex + 1 == 0)) {
    w_.WriteHandle(4, r->first ? r->first->handle : 0);
    w_.WriteHandle(4, r->last ? r->last->handle : 0);
  }
  w_.WriteHandle(3, r->endblkEntity ? r->endblkEntity->handle : 0);
  if (r2) w_.WriteHandle(5, r->layout);
  EndObject(r->handle);
}

// The common head of an entity. What it announces, namely the owner mode, the reactor count, the
// links and the linetype, EntityHandles must later deliver as handles. Both therefore work from
// the same Common, and a test changed in one has to change in the other.
void CRweDwgWriter::EntityStart(const CRweEntity* e, int16_t type, const Common& c) {
  const CRweHeader& h = d_->header;
  const bool byLayer = c.ltype == 0 || c.ltype == h.LTYPEBYLAYER;
  // A vertex of R13 and R14 lists no reactors; of R2000 its polyline's.
  const int32_t reactors = e->Reactor() && !(c.vertex && !R2000()) ? 1 : 0;
  w_.BeginObject();
  w_.WriteBitShort(type);
  if (R2000()) {
    w_.SetMark();
    w_.WriteRawLong(0);
    w_.WriteHandle(0, c.own);
    WriteEed(c.eed);
    w_.WriteBit(0);  // no graphics
    w_.WriteBits(uint32_t(c.mode), 2);
    w_.WriteBitLong(reactors);
    // The bit is set when there are no links, the reverse of the flag passed in.
    w_.WriteBit(!c.links);
    w_.WriteBitShort(c.color);
    w_.WriteBitDouble(e->Ltscale());
    // Linetype by layer, by block, continuous, or by its handle.
    uint32_t ltFlags = 0;
    if (byLayer)
      ltFlags = 0;
    else if (c.ltype == h.LTYPEBYBLOCK)
      ltFlags = 1;
    else if (c.ltype == h.LTYPECONTINUOUS)
      ltFlags = 2;
    else
      ltFlags = 3;
    w_.WriteBits(ltFlags, 2);
    w_.WriteBits(0, 2);  // plot style by layer
    w_.WriteBitShort(e->invisible);
    // An index outside 0 to 31 is replaced by 29, so that the byte holds a value of the five-bit
    // range.
    const int16_t lw = e->lineweightIndex >= 0 && e->lineweightIndex < 32 ? e->lineweightIndex : 29;
    w_.WriteChar(uint8_t(lw));
  } else {
    w_.WriteHandle(0, c.own);
    WriteEed(c.eed);
    w_.WriteBit(0);
    w_.SetMark();
    w_.WriteRawLong(0);
    w_.WriteBits(uint32_t(c.mode), 2);
    w_.WriteBitLong(reactors);
    w_.WriteBit(byLayer);
    w_.WriteBit(!c.links);
    w_.WriteBitShort(c.color);
    w_.WriteBitDouble(e->Ltscale());
    w_.WriteBitShort(e->invisible);
  }
}

// The reference part of an entity, in the releases' different orders: R2000 has the neighbours
// before the layer, R13 and R14 after the linetype. Kinds with references of their own add them
// after this call.
void CRweDwgWriter::EntityHandles(const CRweEntity* e, const Common& c, RWE_HANDLE owner, RWE_HANDLE prev,
                                  RWE_HANDLE next) {
  const CRweHeader& h = d_->header;
  const RWE_HANDLE own = c.own, ltype = c.ltype;
  HandlesStart();
  // Only mode 0 names its owner. Modes 1 and 2 already say paper space and model space.
  if (c.mode == 0) RelativeRef(w_, own, owner);
  if (e->Reactor() && !(c.vertex && !R2000())) w_.WriteHandle(4, e->Reactor());
  w_.WriteHandle(3, 0);  // extension dictionary
  // An entity without a layer is put on the default one, so the reference is not 0.
  const RWE_HANDLE layer = e->layer ? e->layer : d_->defaultLayer;
  if (R2000()) {
    if (c.links) {
      RelativeRef(w_, own, prev);
      RelativeRef(w_, own, next);
    }
    w_.WriteHandle(5, layer);
    if (IsLtype(ltype, h.LTYPEBYLAYER, h.LTYPEBYBLOCK) && ltype != h.LTYPECONTINUOUS) w_.WriteHandle(5, ltype);
  } else {
    w_.WriteHandle(5, layer);
    // The older releases have one bit for by layer and no short form for the rest, so by block and
    // continuous are written as handles too. R2000 tells these apart by its two flag bits and
    // needs the handle only for other linetypes.
    if (ltype != 0 && ltype != h.LTYPEBYLAYER) w_.WriteHandle(5, ltype);
    if (c.links) {
      RelativeRef(w_, own, prev);
      RelativeRef(w_, own, next);
    }
  }
}

void CRweDwgWriter::WriteEntity(CRweEntity* e, int16_t type, int16_t mode, RWE_HANDLE owner, const CRweEntity* prev,
                                const CRweEntity* next) {
  // Writes one entity in steps that must keep their order: EntityStart, the fields by type,
  // ComplexFields, EntityHandles, the kind's own handles, EndObject, and ComplexFollowers for what
  // comes behind it. mode is 0 for a block's entity, 1 for paper space and 2 for model space.
  const CRweHeader& h = d_->header;
  const bool r2 = R2000();
  // For 0x41 between 0x40 and 0x42 the links are left out and a reader works them out. A missing
  // neighbour forces both links to be written, the missing one as 0.
  const RWE_HANDLE own = e->handle;
  // The links to the neighbours are left out only where both are the
  // handles next to this one.
  const bool links = !prev || !next || prev->handle != own - 1 || next->handle != own + 1;
  // An older drawing's viewport saved as R2000 takes its view from its
  // extended data; that block is not written, other blocks are.
  struct Upgrade {
    MviewData view;
    std::vector<CRweEedBlock> kept;
  };
  std::unique_ptr<Upgrade> up;  // only for such a viewport
  const CRweEedBlock* eed = e->eed;
  if (type == kViewport && r2 && d_->version != RWE_VERSION_R2000 && e->eed) {
    up.reset(new Upgrade);
    // Only the first block that matches is taken as the view. Without a match the copies are
    // dropped and the entity's own list is written.
    bool found = false;
    for (const CRweEedBlock* b = e->eed; b; b = b->next)
      if (!found && ReadMview(*b, *d_, &up->view))
        found = true;
      else
        up->kept.push_back(*b);
    if (found) {
      std::vector<CRweEedBlock>& kept = up->kept;
      // The copies still point along the old chain and have to be linked anew, past the block
      // taken out. That waits until the vector is complete, because growing it would move the
      // elements and break such pointers.
      for (size_t i = 0; i < kept.size(); ++i) kept[i].next = i + 1 < kept.size() ? &kept[i + 1] : nullptr;
      eed = kept.empty() ? nullptr : &kept[0];
    } else {
      up.reset();
    }
  }
  const bool hasView = up != nullptr;
  const Common common{own, mode, links, e->color, e->ltype, eed, false};
  EntityStart(e, type, common);
  auto thickness = [&] {
    // The older releases store the number itself, R2000 a bit that stands for 0 and the number
    // only when the bit is clear. The extrusion below works the same way with the plain direction
    // (0, 0, 1).
    if (!r2) return w_.WriteBitDouble(e->Thickness());
    w_.WriteBit(e->Thickness() == 0.0);
    if (e->Thickness() != 0.0) w_.WriteBitDouble(e->Thickness());
  };
  auto extrusion = [&] {
    const CRweVector3& x = e->Extrusion();
    if (!r2) return w_.Write3BitDouble(x);
    const bool plain = x.x == 0.0 && x.y == 0.0 && x.z == 1.0;
    w_.WriteBit(plain);
    if (!plain) w_.Write3BitDouble(x);
  };
  // Chosen among the fields but written after the common handles, where references belong.
  RWE_HANDLE style = 0;
  switch (type) {
    case kLine: {
      auto* l = static_cast<CRweLine*>(e);
      if (r2) {
        // Both ends must lie at 0 for the heights to be dropped. The end is coded against the
        // start, so a line from (1, 2, 0) to (1, 5, 0) spends two bits on its second x.
        const bool zeroZ = l->start.z == 0.0 && l->end.z == 0.0;
        w_.WriteBit(zeroZ);
        w_.WriteDouble(l->start.x);
        w_.WriteDoubleWithDefault(l->end.x, l->start.x);
        w_.WriteDouble(l->start.y);
        w_.WriteDoubleWithDefault(l->end.y, l->start.y);
        if (!zeroZ) {
          w_.WriteDouble(l->start.z);
          w_.WriteDoubleWithDefault(l->end.z, l->start.z);
        }
      } else {
        w_.Write3BitDouble(l->start);
        w_.Write3BitDouble(l->end);
      }
      thickness();
      extrusion();
      break;
    }
    case kCircle:
    case kArc: {
      auto* c = type == kCircle ? static_cast<CRweCircle*>(e) : nullptr;
      auto* a = type == kArc ? static_cast<CRweArc*>(e) : nullptr;
      w_.Write3BitDouble(c ? c->center : a->center);
      w_.WriteBitDouble(c ? c->radius : a->radius);
      thickness();
      extrusion();
      if (!a) break;
      w_.WriteBitDouble(a->startAngle);
      w_.WriteBitDouble(a->endAngle);
      break;
    }
    case kPoint: {
      auto* p = static_cast<CRwePoint*>(e);
      w_.Write3BitDouble(p->location);
      thickness();
      extrusion();
      w_.WriteBitDouble(p->xAxisAngle);
      break;
    }
    case kRay:
    case kXline: {
      auto* x = static_cast<CRweXline*>(e);
      w_.Write3BitDouble(x->base);
      w_.Write3BitDouble(x->direction);
      break;
    }
    case kEllipse: {
      auto* l = static_cast<CRweEllipse*>(e);
      w_.Write3BitDouble(l->center);
      w_.Write3BitDouble(l->majorAxis);
      w_.Write3BitDouble(e->Extrusion());
      w_.WriteBitDouble(l->ratio);
      w_.WriteBitDouble(l->startParam);
      w_.WriteBitDouble(l->endParam);
      break;
    }
    case kSolid:
    case kTrace: {
      auto* t = static_cast<CRweTrace*>(e);
      thickness();
      // These figures are flat: the first corner's height serves all four, and the heights of the
      // others are not written.
      w_.WriteBitDouble(t->corner[0].z);
      for (const CRweVector3& c : t->corner) w_.Write2RawDouble(c.x, c.y);
      extrusion();
      break;
    }
    case k3dFace: {
      auto* f = static_cast<CRwe3dFace*>(e);
      if (r2) {
        const bool noFlags = f->invisibleEdges == 0;
        // Tests the first corner alone. The later heights are still written, each against the
        // corner before, so a face flat at 0 costs two bits for each of them.
        const bool zeroZ = f->corner[0].z == 0.0;
        w_.WriteBit(noFlags);
        w_.WriteBit(zeroZ);
        w_.WriteDouble(f->corner[0].x);
        w_.WriteDouble(f->corner[0].y);
        if (!zeroZ) w_.WriteDouble(f->corner[0].z);
        for (int i = 1; i < 4; ++i) {
          w_.WriteDoubleWithDefault(f->corner[i].x, f->corner[i - 1].x);
          w_.WriteDoubleWithDefault(f->corner[i].y, f->corner[i - 1].y);
          w_.WriteDoubleWithDefault(f->corner[i].z, f->corner[i - 1].z);
        }
        if (!noFlags) w_.WriteBitShort(f->invisibleEdges);
      } else {
        for (const CRweVector3& c : f->corner) w_.Write3BitDouble(c);
        w_.WriteBitShort(f->invisibleEdges);
      }
      break;
    }
    case kText:
    case kAttdef:
    case kAttrib: {
      auto* t = static_cast<CRweAttdef*>(e);
      const double elevation = t->insertion.z;
      if (r2) {
        // The data flags from the values: a value left out is its default.
        uint8_t f = 0;
        // A set bit means that the value is left out. A text at height 0 with nothing but its
        // default settings gives 0xFF; turned by some angle it gives 0xF7 and its rotation
        // follows. The test at each write below has to use the bit set for that value here.
        if (elevation == 0.0) f |= 0x01;
        if (t->alignment.x == 0.0 && t->alignment.y == 0.0 && t->hJustify == 0 && t->vJustify == 0) f |= 0x02;
        if (t->oblique == 0.0) f |= 0x04;
        if (t->rotation == 0.0) f |= 0x08;
        if (t->widthFactor == 1.0) f |= 0x10;
        if (t->generation == 0) f |= 0x20;
        if (t->hJustify == 0) f |= 0x40;
        if (t->vJustify == 0) f |= 0x80;
        w_.WriteChar(f);
        if (!(f & 0x01)) w_.WriteDouble(elevation);
        w_.Write2RawDouble(t->insertion.x, t->insertion.y);
        if (!(f & 0x02)) {
          // Coded against the insertion point, so that a coordinate shared by both takes two bits.
          w_.WriteDoubleWithDefault(t->alignment.x, t->insertion.x);
          w_.WriteDoubleWithDefault(t->alignment.y, t->insertion.y);
        }
        extrusion();
        thickness();
        if (!(f & 0x04)) w_.WriteDouble(t->oblique);
        if (!(f & 0x08)) w_.WriteDouble(t->rotation);
        w_.WriteDouble(t->height);
        if (!(f & 0x10)) w_.WriteDouble(t->widthFactor);
        w_.WriteText(t->text);
        if (!(f & 0x20)) w_.WriteBitShort(t->generation);
        if (!(f & 0x40)) w_.WriteBitShort(t->hJustify);
        if (!(f & 0x80)) w_.WriteBitShort(t->vJustify);
      } else {
        w_.WriteBitDouble(elevation);
        w_.Write2RawDouble(t->insertion.x, t->insertion.y);
        w_.Write2RawDouble(t->alignment.x, t->alignment.y);
        w_.Write3BitDouble(e->Extrusion());
        w_.WriteBitDouble(e->Thickness());
        w_.WriteBitDouble(t->oblique);
        w_.WriteBitDouble(t->rotation);
        w_.WriteBitDouble(t->height);
        w_.WriteBitDouble(t->widthFactor);
        w_.WriteText(t->text);
        w_.WriteBitShort(t->generation);
        w_.WriteBitShort(t->hJustify);
        w_.WriteBitShort(t->vJustify);
      }
      // Plain texts come through the same cast, so the tag and what follows it are read only for
      // the two attribute kinds. The prompt belongs to the definition alone.
      if (type == kAttdef || type == kAttrib) {
        w_.WriteText(t->tag);
        w_.WriteBitShort(t->fieldLength);
        w_.WriteChar(t->attFlags);
        if (type == kAttdef) w_.WriteText(t->prompt);
      }
      // The entity's style or the drawing's default; its handle is written after EntityHandles.
      style = t->style ? t->style : d_->defaultStyle;
      break;
    }
    case kShape: {
      // One layout in both releases.
      auto* t = static_cast<CRweShape*>(e);
      w_.Write3BitDouble(t->insertion);
      w_.WriteBitDouble(t->size);
      w_.WriteBitDouble(t->rotation);
      w_.WriteBitDouble(t->widthFactor);
      w_.WriteBitDouble(t->oblique);
      w_.WriteBitDouble(e->Thickness());
      w_.WriteBitShort(t->shapeNumber);
      w_.Write3BitDouble(e->Extrusion());
      style = t->style ? t->style : d_->defaultStyle;
      break;
    }
    case kTolerance: {
      auto* t = static_cast<CRweTolerance*>(e);
      if (!r2) {
        w_.WriteBitShort(0);
        w_.WriteBitDouble(h.DIMTXT);
        w_.WriteBitDouble(h.DIMGAP);
      }
      w_.Write3BitDouble(t->insertion);
      w_.Write3BitDouble(t->xDirection);
      w_.Write3BitDouble(e->Extrusion());
      w_.WriteText(t->text);
      break;
    }
    case kBlock: w_.WriteText(static_cast<CRweBlock*>(e)->name); break;
    case rwe_dwg_types::kRegion:
    case rwe_dwg_types::k3dSolid:
    case rwe_dwg_types::kBody: {
      // The modeller's data as read, bit for bit, between common data and
      // handles of the release written.
      auto* s = static_cast<CRwe3dSolid*>(e);
      const uint32_t n = s->dwgBitCount;
      // Whole bytes first, then the rest from the high end of the last byte. For 13 bits that is
      // one byte and then the next byte shifted right by 3, of which five bits are written.
      // Padding to a full byte would shift the handles behind it.
      for (uint32_t k = 0; k < n / 8; ++k) w_.WriteChar(s->dwgBits[k]);
      if (n & 7) w_.WriteBits(uint32_t(s->dwgBits[n / 8] >> (8 - (n & 7))), int(n & 7));
      break;
    }
    case kMtext: {
      auto* t = static_cast<CRweMtext*>(e);
      w_.Write3BitDouble(t->insertion);
      w_.Write3BitDouble(e->Extrusion());
      w_.Write3BitDouble(t->xAxis);
      w_.WriteBitDouble(t->rectWidth);
      w_.WriteBitDouble(t->height);
      w_.WriteBitShort(t->attachment);
      w_.WriteBitShort(t->direction);
      w_.WriteBitDouble(t->vHeight);
      w_.WriteBitDouble(t->hWidth);
      // The contents whole: the leading pieces, then the rest, line breaks
      // as paragraph codes.
      const std::string all = RWE_DxfParagraphs(t->moreText) + RWE_DxfParagraphs(t->text);
      w_.WriteText(all.c_str());
      if (r2) {
        w_.WriteBitShort(t->spacingStyle);
        w_.WriteBitDouble(t->spacingFactor);
        w_.WriteBit(0);
      }
      style = t->style ? t->style : d_->defaultStyle;
      break;
    }
    case kLeader: {
      auto* l = static_cast<CRweLeader*>(e);
      // A null array counts as no vertices, whatever the count says. The point written after the
      // list repeats the first vertex, or is a default point when there is none.
      const int32_t n = l->vertices ? l->vertexCount : 0;
      w_.WriteBit(0);
      w_.WriteBitShort(int16_t(l->annotationType));
      w_.WriteBitShort(int16_t(l->pathType));
      w_.WriteBitLong(n);
      for (int32_t i = 0; i < n; ++i) w_.Write3BitDouble(l->vertices[i]);
      w_.Write3BitDouble(n ? l->vertices[0] : CRweVector3());
      w_.Write3BitDouble(e->Extrusion());
      w_.Write3BitDouble(l->hDirection);
      w_.Write3BitDouble(l->blockOffset);
      // The end-point projection from R14 on.
      if (version_ >= 14) w_.Write3BitDouble(l->annotationOffset);
      if (!r2) w_.WriteBitDouble(0.0);  // dimension gap
      w_.WriteBitDouble(l->textHeight);
      w_.WriteBitDouble(l->textWidth);
      w_.WriteBit(l->hookDirection != 0);
      w_.WriteBit(l->arrowhead != 0);
      if (!r2) {
        w_.WriteBitShort(0);  // arrowhead type
        w_.WriteBitDouble(h.DIMASZ);
        w_.WriteBit(0), w_.WriteBit(0);
        w_.WriteBitShort(0);
        w_.WriteBitShort(int16_t(l->leaderColor));
        w_.WriteBit(0), w_.WriteBit(0);
      } else {
        w_.WriteBitShort(0);
        w_.WriteBit(0), w_.WriteBit(0);
      }
      break;
    }
    case kViewport: {
      auto* v = static_cast<CRweViewport*>(e);
      // Centre and size are all an R13 or R14 viewport has among its fields; its view stays in the
      // extended data that EntityStart has written.
      w_.Write3BitDouble(v->center);
      w_.WriteBitDouble(v->width);
      w_.WriteBitDouble(v->height);
      if (r2 && hasView) {
        const MviewData& m = up->view;
        w_.Write3BitDouble(m.target);
        w_.Write3BitDouble(m.direction);
        for (double x : {m.twist, m.height, m.lens, m.front, m.back, m.snapAngle}) w_.WriteBitDouble(x);
        for (const CRweVector2& p : {m.center, m.snapBase, m.snapSpacing, m.gridSpacing}) w_.Write2RawDouble(p.x, p.y);
        w_.WriteBitShort(m.zoom);
        // The viewport's own list goes before the one from the extended data. The handle part
        // makes the same choice again, and it must, because this count tells a reader how many
        // layer handles to expect.
        const size_t frozen = v->frozen && v->frozenCount > 0 ? size_t(v->frozenCount) : m.frozen.size();
        w_.WriteBitLong(int32_t(frozen));
        const int32_t status = v->statusFlags | (m.mode & 0x1F) | (m.icon & 3) << 5 | (m.fast & 1) << 7 |
                               (m.snap & 1) << 8 | (m.grid & 1) << 9 | (m.style & 1) << 10 | (m.hidden & 1) << 11 |
                               (m.isopair & 3) << 12;
        w_.WriteBitLong(status);
      } else if (r2) {
        w_.Write3BitDouble(v->target);
        w_.Write3BitDouble(v->direction);
        for (double x : {v->twist, v->viewHeight, v->lensLength, v->frontClip, v->backClip, v->snapAngle})
          w_.WriteBitDouble(x);
        for (const CRweVector2& p : {v->viewCenter, v->snapBase, v->snapSpacing, v->gridSpacing})
          w_.Write2RawDouble(p.x, p.y);
        w_.WriteBitShort(v->circleZoom);
        w_.WriteBitLong(v->frozen ? v->frozenCount : 0);
        w_.WriteBitLong(v->statusFlags);
      }
      if (r2) {
        w_.WriteText(v->sheet);
        w_.WriteChar(v->renderMode);
        w_.WriteBit(v->ucsIcon & 1);
        w_.WriteBit(v->ucsPerViewport & 1);
        w_.Write3BitDouble(v->ucsOrigin);
        w_.Write3BitDouble(v->ucsX);
        w_.Write3BitDouble(v->ucsY);
        w_.WriteBitDouble(v->ucsElevation);
        w_.WriteBitShort(v->orthoType);
      }
      break;
    }
    default:
      // The image class gets its number while saving, so it cannot be a case label. The test for 0
      // guards a drawing in which no number was taken.
      if (classImage_ && type == classImage_) {
        // One layout in every release.
        auto* m = static_cast<const CRweImage*>(e);
        w_.WriteBitLong(m->classVersion);
        w_.Write3BitDouble(m->insertion);
        w_.Write3BitDouble(m->u);
        w_.Write3BitDouble(m->v);
        w_.Write2RawDouble(m->size.x, m->size.y);
        w_.WriteBitShort(m->display);
        w_.WriteBit(m->clipping & 1);
        w_.WriteChar(m->brightness);
        w_.WriteChar(m->contrast);
        w_.WriteChar(m->fade);
        // A rectangle is its two corners; without them, the whole image.
        const int32_t n = m->clipVertices ? m->clipCount : 0;
        // Two points or fewer cannot make a polygon, so they are written as a rectangle whatever
        // the type says. Without two corners it spans the image from half a pixel outside the
        // first to half a pixel short of the size: 640 by 480 gives (-0.5, -0.5) to (639.5,
        // 479.5).
        const bool rect = m->clipType == 1 || n < 3;
        w_.WriteBitShort(rect ? 1 : 2);
        if (rect) {
          const CRweVector2 lo = n >= 2 ? m->clipVertices[0] : CRweVector2(-0.5, -0.5);
          const CRweVector2 hi = n >= 2 ? m->clipVertices[1] : CRweVector2(m->size.x - 0.5, m->size.y - 0.5);
          w_.Write2RawDouble(lo.x, lo.y);
          w_.Write2RawDouble(hi.x, hi.y);
        } else {
          w_.WriteBitLong(n);
          for (int32_t i = 0; i < n; ++i) w_.Write2RawDouble(m->clipVertices[i].x, m->clipVertices[i].y);
        }
        break;
      }
      // The dimensions share this head and differ in their points. The definition point p[0] comes
      // first for some types and last for others, so each case lists its own order.
      if (type >= 20 && type <= 26) {
        auto* m = static_cast<CRweDimension*>(e);
        const CRweVector3* p = m->defPoint;
        w_.Write3BitDouble(e->Extrusion());
        w_.Write2RawDouble(p[1].x, p[1].y);
        w_.WriteBitDouble(p[1].z);
        w_.WriteChar(1);
        w_.WriteText(m->textOverride);
        w_.WriteBitDouble(m->rotation);
        w_.WriteBitDouble(m->further);
        for (double x : {m->xScale, m->yScale, m->zScale}) w_.WriteBitDouble(x);
        w_.WriteBitDouble(0.0);  // insertion rotation
        if (r2) {
          w_.WriteBitShort(m->attachment);
          w_.WriteBitShort(m->spacingStyle);
          w_.WriteBitDouble(m->spacingFactor);
          w_.WriteBitDouble(m->measurement);
        }
        w_.Write2RawDouble(p[2].x, p[2].y);
        switch (type) {
          case 20:
            for (int i : {0, 3, 4}) w_.Write3BitDouble(p[i]);
            w_.WriteChar(m->ordinateFlags[1] ? 1 : 0);
            break;
          case 21:
          case 22:
            for (int i : {3, 4, 0}) w_.Write3BitDouble(p[i]);
            w_.WriteBitDouble(m->oblique);
            if (type == 21) w_.WriteBitDouble(m->dimRotation);
            break;
          case 23:
            for (int i : {0, 3, 4, 5}) w_.Write3BitDouble(p[i]);
            break;
          case 24:
            w_.Write2RawDouble(p[6].x, p[6].y);
            for (int i : {3, 4, 5, 0}) w_.Write3BitDouble(p[i]);
            break;
          case 25:
            for (int i : {0, 5}) w_.Write3BitDouble(p[i]);
            w_.WriteBitDouble(m->leaderLength);
            break;
          case 26:
            for (int i : {5, 0}) w_.Write3BitDouble(p[i]);
            w_.WriteBitDouble(m->leaderLength);
            break;
          default: break;
        }
      }
      break;
  }
  // Kinds without a case above get their fields here. It has to stand before EntityHandles, which
  // ends the data part.
  ComplexFields(e, type);
  EntityHandles(e, common, owner, prev ? prev->handle : 0, next ? next->handle : 0);
  if (type == kText || type == kAttdef || type == kAttrib || type == kMtext || type == kShape) w_.WriteHandle(5, style);
  if (type == kTolerance) {
    auto* t = static_cast<CRweTolerance*>(e);
    w_.WriteHandle(5, t->dimStyle ? t->dimStyle : h.DIMSTYLE);
  }
  ComplexHandles(e, type);
  if (type == kLeader) {
    // R13 has no annotation reference: eight 0 bits in its place.
    if (version_ >= 14)
      w_.WriteHandle(4, 0);
    else
      w_.WriteBits(0, 8);
    w_.WriteHandle(5, static_cast<CRweLeader*>(e)->dimStyle);
  }
  if (type == kViewport) {
    auto* v = static_cast<CRweViewport*>(e);
    if (r2) {
      // The layers from the extended data, only where the viewport has no list of its own;
      // otherwise the loop below writes that list. The result has to be as long as the count
      // written among the fields.
      if (hasView && !(v->frozen && v->frozenCount > 0))
        for (RWE_HANDLE layer : up->view.frozen) w_.WriteHandle(5, layer);
      for (int16_t i = 0; v->frozen && i < v->frozenCount; ++i) w_.WriteHandle(5, v->frozen[i]);
      w_.WriteHandle(5, v->clipBoundary);
      w_.WriteHandle(5, v->vxHandle);
      w_.WriteHandle(5, 0), w_.WriteHandle(5, 0);
    } else {
      w_.WriteHandle(5, v->vxHandle);
    }
  }
  if (classImage_ && type == classImage_) {
    auto* m = static_cast<const CRweImage*>(e);
    w_.WriteHandle(5, m->imageDef);
    w_.WriteHandle(3, m->imageDefReactor);
  } else if (type >= 20 && type <= 26) {
    auto* m = static_cast<CRweDimension*>(e);
    w_.WriteHandle(5, m->dimStyle ? m->dimStyle : h.DIMSTYLE);
    w_.WriteHandle(5, m->block);
  }
  // The bit writer holds one object at a time, so this entity must be closed before the objects
  // that belong behind it are begun.
  EndObject(own);
  ComplexFollowers(e, type);
}

void CRweDwgWriter::WriteBlockEntities(CRweBlockRecord* r, int16_t mode, RWE_HANDLE owner) {
  // A block's entities lie between its BLOCK and its ENDBLK. Those two have no neighbours and
  // always name the block record as their owner, provided the mode asks for an owner.
  if (r->blockEntity) WriteEntity(r->blockEntity, kBlock, mode, r->handle, nullptr, nullptr);
  const CRweEntity* prev = nullptr;
  // In place only the entities to be written, the others staying where the
  // old map has them.
  for (; old_ && marked_ < old_->marked.size() && old_->marked[marked_].block == r; ++marked_) {
    // marked_ is not reset between blocks: it moves once through the whole list, which must
    // therefore be grouped by block in the order WriteBlocks visits them. The entity before comes
    // from the mark, as this loop does not walk the chain.
    const CRweDwgMarked& m = old_->marked[marked_];
    WriteEntity(m.entity, TypeOf(m.entity), mode, owner ? owner : r->handle, m.prev, m.entity->next);
    writtenEntities_.push_back(m.entity);
  }
  for (CRweEntity* e = old_ ? nullptr : r->first; e; e = e->next) {
    WriteEntity(e, TypeOf(e), mode, owner ? owner : r->handle, prev, e->next);
    prev = e;
  }
  if (r->endblkEntity) WriteEntity(r->endblkEntity, kEndblk, mode, r->handle, nullptr, nullptr);
}

void CRweDwgWriter::WriteBlocks() {
  // The control object lists the user blocks and names model and paper space apart. Then each
  // block's record is followed by its entities, the user blocks first, model space next and paper
  // space last. Blocks are skipped by the same test as in Prepare, so that what is written here
  // was looked at there.
  CRweHeader& h = d_->header;
  CRweBlockTable& bt = d_->blocks;
  std::vector<CRweBlockRecord*> user;
  for (int32_t i = 0; i < bt.count; ++i)
    if (CRweBlockRecord* r = bt.RecordAt(i))
      if (r->handle && !RWE_DxfSkipBlock(d_, *r, version_)) user.push_back(r);
  std::vector<RWE_HANDLE> entries;
  for (CRweBlockRecord* r : user) entries.push_back(r->handle);
  Control(kBlockControl, h.BLOCKCTRL, entries, {bt.model.handle, bt.paper.handle});
  for (CRweBlockRecord* r : user) {
    WriteBlockRecord(r);
    WriteBlockEntities(r, 0, r->handle);
  }
  WriteBlockRecord(&bt.model);
  WriteBlockEntities(&bt.model, 2, bt.model.handle);
  WriteBlockRecord(&bt.paper);
  WriteBlockEntities(&bt.paper, 1, bt.paper.handle);
}

void CRweDwgWriter::WriteObjects() {
  WriteBlocks();
  WriteTables();
  WriteDictionaries();
}

// --- header variables -----------------------------------------------------------

void CRweDwgWriter::WriteHeaderVariables() {
  // The header variables are no object: they have no type, handle or map entry, and the bit writer
  // serves as a plain buffer that WriteSection then frames.
  w_.BeginObject();
  if (R2000())
    WriteHeader2000();
  else
    WriteHeader13();
  WriteSection(kHeaderStart, kHeaderEnd, 0);
}

void CRweDwgWriter::WriteHeader13() {
  // The values stand in the file without names, so their order and the encoding of each are all a
  // reader has. The lists below must not be sorted or regrouped. The R2000 header has its own
  // method because variables were added and dropped throughout, not just at the end.
  CRweHeader& h = d_->header;
  CRweDwgBitWriter& w = w_;
  for (double v : {h.UNKNOWND1, h.UNKNOWND2, h.UNKNOWND3, h.UNKNOWND4}) w.WriteBitDouble(v);
  for (const char* t : {h.UNKNOWNT1, h.UNKNOWNT2, h.UNKNOWNT3, h.UNKNOWNT4}) w.WriteText(t);
  w.WriteBitLong(h.UNKNOWNL1), w.WriteBitLong(h.UNKNOWNL2);
  w.WriteBitShort(h.UNKNOWNS1);
  w.WriteHandle(5, h.VPENTHDR);
  for (uint8_t v : {h.DIMASO,    h.DIMSHO,    h.DIMSAV,   h.PLINEGEN, h.ORTHOMODE, h.REGENMODE, h.FILLMODE,
                    h.QTEXTMODE, h.PSLTSCALE, h.LIMCHECK, h.BLIPMODE, h.HANDLING,  h.SKPOLY,    h.ANGDIR,
                    h.SPLFRAME,  h.ATTREQ,    h.ATTDIA,   h.MIRRTEXT, h.WORLDVIEW, h.WIREFRAME, h.TILEMODE,
                    h.PLIMCHECK, h.VISRETAIN, h.DELOBJ,   h.DISPSILH, h.PELLIPSE})
    w.WriteBit(v & 1);
  for (int16_t v :
       {h.PROXYGRAPHICS, h.DRAGMODE,   h.TREEDEPTH, h.LUNITS,    h.LUPREC,   h.AUNITS,   h.AUPREC,   h.OSMODE,
        h.ATTMODE,       h.COORDS,     h.PDMODE,    h.PICKSTYLE, h.USERI1,   h.USERI2,   h.USERI3,   h.USERI4,
        h.USERI5,        h.SPLINESEGS, h.SURFU,     h.SURFV,     h.SURFTYPE, h.SURFTAB1, h.SURFTAB2, h.SPLINETYPE,
        h.SHADEDGE,      h.SHADEDIF,   h.UNITMODE,  h.MAXACTVP,  h.ISOLINES, h.CMLJUST,  h.TEXTQLTY})
    w.WriteBitShort(v);
  for (double v : {h.LTSCALE,  h.TEXTSIZE, h.TRACEWID, h.SKETCHINC, h.FILLETRAD, h.THICKNESS, h.ANGBASE,
                   h.PDSIZE,   h.PLINEWID, h.USERR1,   h.USERR2,    h.USERR3,    h.USERR4,    h.USERR5,
                   h.CHAMFERA, h.CHAMFERB, h.CHAMFERC, h.CHAMFERD,  h.FACETRES,  h.CMLSCALE,  h.CELTSCALE})
    w.WriteBitDouble(v);
  w.WriteText(h.MENU);
  // The dates: R13 and R14 keep the time parts as milliseconds, a drawing
  // read from R2000 as billionths of a day.
  const bool billionths = d_->version == RWE_VERSION_R2000;
  // Half a day is 500,000,000 billionths and becomes 500,000,000 * 864 / 10,000 = 43,200,000
  // milliseconds. A drawing not read from R2000 already has milliseconds, and converting those
  // would spoil them.
  auto ms = [billionths](int32_t t) { return billionths ? Milliseconds(t) : t; };
  w.WriteBitLong(h.TDCREATE.day), w.WriteBitLong(ms(h.TDCREATE.time));
  w.WriteBitLong(h.TDUPDATE.day), w.WriteBitLong(ms(h.TDUPDATE.time));
  w.WriteBitLong(h.TDINDWG.days), w.WriteBitLong(ms(h.TDINDWG.time));
  w.WriteBitLong(h.TDUSRTIMER.days), w.WriteBitLong(ms(h.TDUSRTIMER.time));
  w.WriteBitShort(h.CECOLOR);
  w.WriteHandle(0, d_->seed + 3);
  // A drawing without a current linetype gets the one named ByLayer, so that new entities follow
  // their layer.
  const RWE_HANDLE celtype = h.CELTYPE ? h.CELTYPE : d_->ltypes.HandleByName("ByLayer");
  for (RWE_HANDLE v : {h.CLAYER, h.TEXTSTYLE, celtype, h.DIMSTYLE, h.CMLSTYLE}) w.WriteHandle(5, v);
  auto p2 = [&w](const CRweVector2& p) { w.Write2RawDouble(p.x, p.y); };
  w.Write3BitDouble(h.PINSBASE), w.Write3BitDouble(h.PEXTMIN), w.Write3BitDouble(h.PEXTMAX);
  p2(h.PLIMMIN), p2(h.PLIMMAX);
  w.WriteBitDouble(0.0);  // PELEVATION
  w.Write3BitDouble(h.PUCSORG), w.Write3BitDouble(h.PUCSXDIR), w.Write3BitDouble(h.PUCSYDIR);
  w.WriteHandle(5, h.PUCSNAME);
  w.Write3BitDouble(h.INSBASE), w.Write3BitDouble(h.EXTMIN), w.Write3BitDouble(h.EXTMAX);
  p2(h.LIMMIN), p2(h.LIMMAX);
  w.WriteBitDouble(h.ELEVATION);
  w.Write3BitDouble(h.UCSORG), w.Write3BitDouble(h.UCSXDIR), w.Write3BitDouble(h.UCSYDIR);
  w.WriteHandle(5, h.UCSNAME);
  for (uint8_t v : {h.DIMTOL, h.DIMLIM, h.DIMTIH, h.DIMTOH, h.DIMSE1, h.DIMSE2, h.DIMALT, h.DIMTOFL, h.DIMSAHR13,
                    h.DIMTIX, h.DIMSOXD})
    w.WriteBit(v & 1);
  w.WriteChar(uint8_t(h.DIMALTD)), w.WriteChar(uint8_t(h.DIMZIN));
  w.WriteBit(h.DIMSD1 & 1), w.WriteBit(h.DIMSD2 & 1);
  w.WriteChar(uint8_t(h.DIMTOLJ)), w.WriteChar(uint8_t(h.DIMJUST)), w.WriteChar(uint8_t(h.DIMFIT));
  w.WriteBit(h.DIMUPT & 1);
  w.WriteChar(uint8_t(h.DIMTZIN)), w.WriteChar(uint8_t(h.DIMALTZ));
  w.WriteChar(0);  // DIMALTTZ
  w.WriteChar(uint8_t(h.DIMTAD));
  for (int16_t v : {h.DIMUNIT, h.DIMAUNIT, h.DIMDEC, h.DIMTDEC, h.DIMALTU, h.DIMALTTD}) w.WriteBitShort(v);
  w.WriteHandle(5, h.DIMTXSTY);
  for (double v : {h.DIMSCALE, h.DIMASZ, h.DIMEXO, h.DIMDLI, h.DIMEXE, h.DIMRND, h.DIMDLE, h.DIMTP, h.DIMTM, h.DIMTXT,
                   h.DIMCEN, h.DIMTSZ, h.DIMALTF, h.DIMLFAC, h.DIMTVP, h.DIMTFAC, h.DIMGAP})
    w.WriteBitDouble(v);
  for (const char* t : {h.DIMPOST, h.DIMAPOST, h.DIMBLKSTR, h.DIMBLK1STR, h.DIMBLK2STR}) w.WriteText(t);
  w.WriteBitShort(h.DIMCLRD), w.WriteBitShort(h.DIMCLRE);
  w.WriteBitShort(0);  // DIMCLRT
  // The control objects go out with code 3, as owned by the header. The styles and linetypes
  // around them use 5, which points without owning.
  for (RWE_HANDLE v : {h.BLOCKCTRL, h.LAYERCTRL, h.STYLECTRL, h.LTYPECTRL, h.VIEWCTRL, h.UCSCTRL, h.VPORTCTRL,
                       h.APPIDCTRL, h.DIMSTYLECTRL, h.VXCTRL})
    w.WriteHandle(3, v);
  w.WriteHandle(5, h.DICTGROUP), w.WriteHandle(5, h.DICTMLINESTYLE);
  w.WriteHandle(3, h.DICTNAMEDOBJECTS);
  for (RWE_HANDLE v : {h.PSPACEBLOCK, h.MSPACEBLOCK, h.LTYPEBYLAYER, h.LTYPEBYBLOCK, h.LTYPECONTINUOUS})
    w.WriteHandle(5, v);
  // R14 goes on with four shorts that nothing reads.
  if (version_ == 14)
    for (int i = 0; i < 4; ++i) w.WriteBitShort(0);
}

void CRweDwgWriter::WriteHeader2000() {
  CRweHeader& h = d_->header;
  CRweDwgBitWriter& w = w_;
  for (double v : {h.UNKNOWND1, h.UNKNOWND2, h.UNKNOWND3, h.UNKNOWND4}) w.WriteBitDouble(v);
  for (const char* t : {h.UNKNOWNT1, h.UNKNOWNT2, h.UNKNOWNT3, h.UNKNOWNT4}) w.WriteText(t);
  w.WriteBitLong(h.UNKNOWNL1), w.WriteBitLong(h.UNKNOWNL2);
  w.WriteHandle(5, h.VPENTHDR);
  for (uint8_t v : {h.DIMASO,    h.DIMSHO,   h.PLINEGEN,  h.ORTHOMODE, h.REGENMODE, h.FILLMODE, h.QTEXTMODE,
                    h.PSLTSCALE, h.LIMCHECK, h.HANDLING,  h.SKPOLY,    h.ANGDIR,    h.SPLFRAME, h.MIRRTEXT,
                    h.WORLDVIEW, h.TILEMODE, h.PLIMCHECK, h.VISRETAIN, h.DISPSILH,  h.PELLIPSE})
    w.WriteBit(v & 1);
  for (int16_t v : {h.PROXYGRAPHICS, h.TREEDEPTH, h.LUNITS,   h.LUPREC,   h.AUNITS,   h.AUPREC,     h.ATTMODE,
                    h.PDMODE,        h.USERI1,    h.USERI2,   h.USERI3,   h.USERI4,   h.USERI5,     h.SPLINESEGS,
                    h.SURFU,         h.SURFV,     h.SURFTYPE, h.SURFTAB1, h.SURFTAB2, h.SPLINETYPE, h.SHADEDGE,
                    h.SHADEDIF,      h.UNITMODE,  h.MAXACTVP, h.ISOLINES, h.CMLJUST,  h.TEXTQLTY})
    w.WriteBitShort(v);
  for (double v : {h.LTSCALE,  h.TEXTSIZE, h.TRACEWID, h.SKETCHINC, h.FILLETRAD, h.THICKNESS, h.ANGBASE,
                   h.PDSIZE,   h.PLINEWID, h.USERR1,   h.USERR2,    h.USERR3,    h.USERR4,    h.USERR5,
                   h.CHAMFERA, h.CHAMFERB, h.CHAMFERC, h.CHAMFERD,  h.FACETRES,  h.CMLSCALE,  h.CELTSCALE})
    w.WriteBitDouble(v);
  w.WriteText(h.MENU);
  // The dates in milliseconds; a drawing of an older release brings its
  // creation and update dates.
  const bool older = d_->version == RWE_VERSION_R13 || d_->version == RWE_VERSION_R14;
  // The reverse choice from the older header: only a drawing of R13 or R14 has its times in
  // milliseconds already. This serves the two elapsed times; the dates are treated on their own
  // below.
  auto ms = [older](int32_t t) { return older ? t : Milliseconds(t); };
  // A day of 0 means that the date is not set, and the other pair of dates is used in its place.
  auto created = h.TDUCREATE.day ? h.TDUCREATE : h.TDCREATE;
  auto updated = h.TDUUPDATE.day ? h.TDUUPDATE : h.TDUPDATE;
  const bool fromOlder = older && !h.TDUCREATE.day;
  w.WriteBitLong(created.day), w.WriteBitLong(fromOlder ? created.time : Milliseconds(created.time));
  w.WriteBitLong(updated.day), w.WriteBitLong(fromOlder ? updated.time : Milliseconds(updated.time));
  w.WriteBitLong(h.TDINDWG.days), w.WriteBitLong(ms(h.TDINDWG.time));
  w.WriteBitLong(h.TDUSRTIMER.days), w.WriteBitLong(ms(h.TDUSRTIMER.time));
  w.WriteBitShort(h.CECOLOR);
  w.WriteHandle(0, d_->seed);
  const RWE_HANDLE celtype = h.CELTYPE ? h.CELTYPE : d_->ltypes.HandleByName("ByLayer");
  for (RWE_HANDLE v : {h.CLAYER, h.TEXTSTYLE, celtype, h.DIMSTYLE, h.CMLSTYLE}) w.WriteHandle(5, v);
  auto p2 = [&w](const CRweVector2& p) { w.Write2RawDouble(p.x, p.y); };
  // PSVPSCALE before PINSBASE, as the published format and other readers
  // have it.
  w.WriteBitDouble(h.PSVPSCALE);
  w.Write3BitDouble(h.PINSBASE);
  w.Write3BitDouble(h.PEXTMIN), w.Write3BitDouble(h.PEXTMAX);
  p2(h.PLIMMIN), p2(h.PLIMMAX);
  w.WriteBitDouble(h.PELEVATION);
  w.Write3BitDouble(h.PUCSORG), w.Write3BitDouble(h.PUCSXDIR), w.Write3BitDouble(h.PUCSYDIR);
  w.WriteHandle(5, h.PUCSNAME), w.WriteHandle(5, h.PUCSORTHOREF);
  w.WriteBitShort(h.PUCSORTHOVIEW);
  w.WriteHandle(5, h.PUCSBASE);
  for (const CRweVector3& p :
       {h.PUCSORGTOP, h.PUCSORGBOTTOM, h.PUCSORGLEFT, h.PUCSORGRIGHT, h.PUCSORGFRONT, h.PUCSORGBACK})
    w.Write3BitDouble(p);
  w.Write3BitDouble(h.INSBASE), w.Write3BitDouble(h.EXTMIN), w.Write3BitDouble(h.EXTMAX);
  p2(h.LIMMIN), p2(h.LIMMAX);
  w.WriteBitDouble(h.ELEVATION);
  w.Write3BitDouble(h.UCSORG), w.Write3BitDouble(h.UCSXDIR), w.Write3BitDouble(h.UCSYDIR);
  w.WriteHandle(5, h.UCSNAME), w.WriteHandle(5, h.UCSORTHOREF);
  w.WriteBitShort(h.UCSORTHOVIEW);
  w.WriteHandle(5, h.UCSBASE);
  for (const CRweVector3& p : {h.UCSORGTOP, h.UCSORGBOTTOM, h.UCSORGLEFT, h.UCSORGRIGHT, h.UCSORGFRONT, h.UCSORGBACK})
    w.Write3BitDouble(p);
  w.WriteText(h.DIMPOST), w.WriteText(h.DIMAPOST);
  for (double v : {h.DIMSCALE, h.DIMASZ, h.DIMEXO, h.DIMDLI, h.DIMEXE, h.DIMRND, h.DIMDLE, h.DIMTP, h.DIMTM})
    w.WriteBitDouble(v);
  for (uint8_t v : {h.DIMTOL, h.DIMLIM, h.DIMTIH, h.DIMTOH, h.DIMSE1, h.DIMSE2}) w.WriteBit(v & 1);
  w.WriteBitShort(h.DIMTAD), w.WriteBitShort(h.DIMZIN), w.WriteBitShort(h.DIMAZIN);
  for (double v : {h.DIMTXT, h.DIMCEN, h.DIMTSZ, h.DIMALTF, h.DIMLFAC, h.DIMTVP, h.DIMTFAC, h.DIMGAP, h.DIMALTRND})
    w.WriteBitDouble(v);
  w.WriteBit(h.DIMALT & 1);
  w.WriteBitShort(h.DIMALTD);
  for (uint8_t v : {h.DIMTOFL, h.DIMSAH, h.DIMTIX, h.DIMSOXD}) w.WriteBit(v & 1);
  w.WriteBitShort(h.DIMCLRD), w.WriteBitShort(h.DIMCLRE), w.WriteBitShort(h.DIMCLRT);
  for (int16_t v : {h.DIMADEC, h.DIMDEC, h.DIMTDEC, h.DIMALTU, h.DIMALTTD, h.DIMAUNIT, h.DIMFRAC, h.DIMLUNIT, h.DIMDSEP,
                    h.DIMTMOVE, h.DIMJUST})
    w.WriteBitShort(v);
  w.WriteBit(h.DIMSD1 & 1), w.WriteBit(h.DIMSD2 & 1);
  for (int16_t v : {h.DIMTOLJ, h.DIMTZIN, h.DIMALTZ, h.DIMALTTZ}) w.WriteBitShort(v);
  w.WriteBit(h.DIMUPT & 1);
  w.WriteBitShort(h.DIMFIT);
  for (RWE_HANDLE v : {h.DIMTXSTY, h.DIMLDRBLK, h.DIMBLK, h.DIMBLK1, h.DIMBLK2}) w.WriteHandle(5, v);
  w.WriteBitShort(h.DIMLWD), w.WriteBitShort(h.DIMLWE);
  for (RWE_HANDLE v : {h.BLOCKCTRL, h.LAYERCTRL, h.STYLECTRL, h.LTYPECTRL, h.VIEWCTRL, h.UCSCTRL, h.VPORTCTRL,
                       h.APPIDCTRL, h.DIMSTYLECTRL, h.VXCTRL})
    w.WriteHandle(3, v);
  w.WriteHandle(5, h.DICTGROUP), w.WriteHandle(5, h.DICTMLINESTYLE);
  w.WriteHandle(3, h.DICTNAMEDOBJECTS);
  w.WriteBits(uint32_t(h.TSTACKBITS[0]), 8);
  w.WriteBits(uint32_t(h.TSTACKBITS[1]), 8);
  w.WriteBits(uint32_t(h.TSTACKBITS[2]), 6);
  w.WriteText(h.STYLESHEET);
  w.WriteHandle(5, h.DICTLAYOUTS), w.WriteHandle(5, h.DICTPLOTSETTINGS), w.WriteHandle(5, h.DICTPLOTSTYLES);
  w.WriteBits(0, 2);  // the flags long in its four-byte form
  // After the two-bit code come exactly the 32 bits of a raw long, put together from 8 + 6 + 1 + 1
  // + 8 + 8. A reader takes them as one number, so the widths must still add up to 32 after a
  // change.
  w.WriteBits(uint32_t(h.FLAGSBYTE0), 8);
  w.WriteBits(uint32_t(h.FLAGSHIGH6), 6);
  // Stored the other way round: a set bit means that lineweights are not shown.
  w.WriteBit(h.LWDISPLAY ? 0 : 1);
  w.WriteBit(uint32_t(h.FLAGSBIT8) & 1);
  w.WriteBits(uint32_t(h.FLAGSBYTE2), 8);
  w.WriteBits(uint32_t(h.FLAGSBYTE3), 8);
  w.WriteBitShort(h.INSUNITS);
  w.WriteBitShort(h.CEPSNTYPE);
  // The handle is in the file only for type 3. A reader goes by the short just before, so writing
  // it in other cases would shift all that follows.
  if (h.CEPSNTYPE == 3) w.WriteHandle(5, h.CPSNID);
  w.WriteText(h.FINGERPRINTGUID);
  w.WriteText(h.VERSIONGUID);
  for (RWE_HANDLE v : {h.PSPACEBLOCK, h.MSPACEBLOCK, h.LTYPEBYLAYER, h.LTYPEBYBLOCK, h.LTYPECONTINUOUS})
    w.WriteHandle(5, v);
  for (int i = 0; i < 4; ++i) w.WriteBitShort(0);
}

// --- the whole file -------------------------------------------------------------

int32_t CRweDwgWriter::Prepare(bool checked) {
  // What cannot be written yet is named before anything is, and the images
  // are gathered, in one walk of the chains, unless the save has just
  // walked them (it noted the kinds without a type of their own); in place
  // the images are those written, unless the drawing has image
  // definitions, whose objects name every image that shows them.
  CRweBlockTable& bt = d_->blocks;
  images_.clear();
  // Keeps an image's own handle with those of its definition and its reactor. WriteImageObjects
  // later finds by these which images show a definition and which image a reactor belongs to.
  auto note = [this](const CRweEntity* e) {
    if (const CRweImage* i = AsImage(e)) images_.push_back({i->handle, i->imageDef, i->imageDefReactor});
  };
  bool walk = !checked;
  if (old_) {
    bool defs = false;
    for (const CRweRawObject* r = d_->rawObjects; r && !defs; r = r->next) defs = IsKind(r, "IMAGEDEF");
    walk = defs;
    // Without definitions no object needs the full list of images, so the entities about to be
    // written are enough and the walk through the chains is saved.
    for (size_t k = 0; !defs && k < old_->marked.size(); ++k) note(old_->marked[k].entity);
  } else if (checked) {
    for (const CRweEntity* e : noted_) note(e);
  }
  auto check = [this, checked, &note](CRweBlockRecord& r) {
    for (CRweEntity* e = r.first; e; e = e->next) {
      note(e);
      if (checked) continue;
      if (const char* kind = UnwrittenKind(e)) {
        failure_ = std::string("Unsupported Entity found: ") + kind;
        return false;
      }
      // The comma first stores the message of CountOverflow and then tests it: an empty text means
      // that the counts fit. A failure leaves its reason in failure_ for the caller.
      if (HasCounts(e) && (failure_ = CountOverflow(e), !failure_.empty())) return false;
    }
    return true;
  };
  if (walk && (!check(bt.model) || !check(bt.paper))) return RWE_UNSUPPORTED_ENTITY;
  for (int32_t i = 0; walk && i < bt.count; ++i)
    if (CRweBlockRecord* r = bt.RecordAt(i))
      if (!RWE_DxfSkipBlock(d_, *r, version_) && !check(*r)) return RWE_UNSUPPORTED_ENTITY;
  // BYLAYER, BYBLOCK and CONTINUOUS by the header's handles where the table
  // holds them, else by their names (before the header is written).
  CRweHeader& h = d_->header;
  // Each slot points into the header, so a handle found by name is written back there.
  // WriteTables, EntityStart and the header variables then all compare against or write the same
  // value. A name the table lacks leaves the slot as it was.
  for (auto [slot, name] : {std::make_pair(&h.LTYPEBYLAYER, "ByLayer"), std::make_pair(&h.LTYPEBYBLOCK, "ByBlock"),
                            std::make_pair(&h.LTYPECONTINUOUS, "Continuous")})
    if (!*slot || !d_->ltypes.FindByHandle(*slot))
      if (const RWE_HANDLE found = d_->ltypes.HandleByName(name)) *slot = found;
  if (R2000()) {
    // These numbers have to exist before the classes section, which R2000 puts in front of the
    // objects that use them. A 0 means that the class could not be added and the save stops before
    // a byte is written.
    classLayout_ = ClassNumber("AcDbLayout", "LAYOUT", false);
    classDictionaryWithDefault_ = ClassNumber("AcDbDictionaryWithDefault", "ACDBDICTIONARYWDFLT", false);
    classPlaceholder_ = ClassNumber("AcDbPlaceHolder", "ACDBPLACEHOLDER", false);
    if (!classLayout_ || !classDictionaryWithDefault_ || !classPlaceholder_) return RWE_DRAWING_CORRUPTED;
  }
  if (!PrepareImages()) return RWE_DRAWING_CORRUPTED;
  return RWE_OK;
}

CRweDwgWriter::BehindEnds CRweDwgWriter::Begin(int fd, size_t base) {
  // Resets the writer for a new run. base is the place in the file at which the buffer begins, so
  // the counters start there and the offsets noted for the map count from the start of the file.
  fd_ = fd;
  base_ = written_ = kicked_ = base;
  writeErrno_ = 0;
  file_.clear();
  map_.clear();
  return BehindEnds{this};
}

// Writes a whole new file. Everything that can refuse the drawing happens in Prepare, before the
// first byte. The sections then go out once, in order, and what the file header needs to know
// about them is filled in last. With a negative fd the finished file stays in the buffer.
int32_t CRweDwgWriter::Build(int fd, bool checked) {
  const BehindEnds ends = Begin(fd, 0);
  if (const int32_t rc = Prepare(checked); rc != RWE_OK) return rc;
  // Room for the whole file at once (objects of the simple kinds take some
  // tens of bytes each).
  const size_t objects = size_t(d_->seed < (1u << 26) ? d_->seed : (1u << 26));
  // When the file is streamed, the buffer needs one flush's worth plus a megabyte for the object
  // that passes the limit. Held in memory, a seed of 1,000 asks for 1,000 * 48 + 65,536 = 113,536
  // bytes. The cap above keeps a very high seed from asking for absurd room.
  file_.reserve(fd_ >= 0 ? kFlushBytes + (size_t(1) << 20) : objects * 48 + 65536);
  map_.reserve(objects);
  WriteFileHeader();
  headSize_ = file_.size();
  // The releases differ in the order of their sections: the classes come right after the header
  // variables in R2000 and after the object map before that. The locators note the places, but
  // class numbers for R2000 must be final at this point.
  if (R2000()) {
    WriteSection5();
    WriteHeaderVariables();
    WriteClasses();
    file_.Fill(512, 0);
    WriteObjects();
    WriteObjectMap();
  } else {
    WriteHeaderVariables();
    file_.Fill(512, 0);
    WriteObjects();
    WriteObjectMap();
    WriteClasses();
  }
  // Stands after the objects because it looks up where the block control object was written.
  WriteSection3();
  WriteImageSection();
  // The locators, the image address and the file header's CRC.
  const int count = version_ == 15 ? 6 : version_ == 14 ? 5 : 4;
  // (in the bytes still held, or in the kept head of a file written out)
  uint8_t* head = base_ ? head_.data() : file_.data();
  // Locator i starts at 25 + 9 * i with its number, so the place follows at + 1 and the size at +
  // 5; for locator 2 that is 44 and 48.
  auto patch = [head](size_t at, uint32_t v) { std::memcpy(head + at, &v, 4); };
  for (int i = 0; i < count; ++i) {
    patch(25 + 9 * size_t(i) + 1, locators_[i][0]);
    patch(25 + 9 * size_t(i) + 5, locators_[i][1]);
  }
  patch(13, uint32_t(imageAddress_));
  // With six locators the CRC stands at 25 + 54 = 79 and covers the 79 bytes before it. It
  // includes the locators and the image address, so it can be computed only after they are filled
  // in.
  const size_t crcAt = 25 + 9 * size_t(count);
  const uint16_t crc = RWE_DwgCrc(head, crcAt, 0) ^ LocatorConstant(count);
  head[crcAt] = uint8_t(crc), head[crcAt + 1] = uint8_t(crc >> 8);
  if (fd_ >= 0) {
    // Taken before the last flush, which raises base_ itself. If nothing had gone out before, the
    // header was filled in within the buffer and leaves with it. Otherwise the start of the file
    // still holds zeros, and the kept copy is written over it.
    const bool streamed = base_ != 0;
    Flush(true);
    if (streamed && !writeErrno_ && pwrite(fd_, head_.data(), head_.size(), 0) != ssize_t(head_.size()))
      writeErrno_ = errno ? errno : EIO;
    if (writeErrno_) return RWE_FILE_WRITE_ERROR;
  }
  return RWE_OK;
}
