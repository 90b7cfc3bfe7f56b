// Reading a release-12 DWG file ("AC1009"): byte-aligned records found
// through the locator block 150 bytes before the file's end, nine tables of
// fixed-size entries, the entity section of model and paper space and the
// block definitions, all turned into the model the later releases give
// (new handles throughout: R12 keeps none the engine uses).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <vector>

#include "engine/dwg/dwg_reader.h"
#include "engine/model/drawing.h"
#include "engine/model/strings.h"

namespace {

const char kCorrupted[] = "Corrupted drawing file!";

// Record types of the file.
enum : int {
  kEnd = 0,
  kLine = 1,
  kPoint = 2,
  kCircle = 3,
  kShape = 4,
  kText = 7,
  kArc = 8,
  kTrace = 9,
  kSolid = 11,
  kBlockEnd = 13,
  kInsert = 14,
  kAttdef = 15,
  kAttrib = 16,
  kSeqend = 17,
  kJump = 18,
  kPolyline = 19,
  kVertex = 20,
  k3dLine = 21,
  k3dFace = 22,
  kDimension = 23,
  kViewport = 24,
};

// Where a table's entries lie: their count, the first one's place and each
// entry's size (the sum of its fields; no entry is read from the place its
// predecessor's fields ended, so one read short or long keeps the rest).
struct Descriptor {
  int32_t count;
  size_t at;
  size_t entrySize;
};

class Reader12 {
 public:
  Reader12(CRweDrawing* d, const uint8_t* data, size_t size, CRweDwgSource* file)
      : d_(d), data_(data), size_(size), file_(file) {}
  void Read();

 private:
  // Raw little-endian values at the cursor; bytes past the file read as 0.
  uint8_t RC() { return pos_ < size_ ? data_[pos_++] : (++pos_, 0); }
  int16_t RS() {
    const uint16_t lo = RC();
    return int16_t(lo | uint16_t(RC()) << 8);
  }
  uint32_t RL() {
    const uint32_t lo = uint16_t(RS());
    return lo | uint32_t(uint16_t(RS())) << 16;
  }
  double RD() {
    const double r = DoubleAt(data_, size_, pos_);
    pos_ += 8;
    return r;
  }
  // The little-endian double at a position; bytes past the file read as 0.
  static double DoubleAt(const uint8_t* data, size_t size, size_t pos) {
    uint64_t v = 0;
    if (pos + 8 <= size) {
      std::memcpy(&v, data + pos, 8);
    } else {
      for (size_t i = 0; i < 8; ++i) v |= uint64_t(pos + i < size ? data[pos + i] : 0) << (8 * i);
    }
    double r;
    std::memcpy(&r, &v, 8);
    return r;
  }
  void P2(CRweVector3* p, double z) { p->x = RD(), p->y = RD(), p->z = z; }
  void P3(CRweVector3* p) { p->x = RD(), p->y = RD(), p->z = RD(); }
  void P3Extrusion(CRweEntity* e) {
    CRweVector3 x;
    P3(&x);
    e->SetExtrusion(x);
  }
  // A LINE's, POINT's or 3DFACE's point: two coordinates under flag 0x04.
  void PointOfHead(CRweVector3* p) {
    if (flat_)
      P2(p, 0.0);
    else
      P3(p);
  }
  void Seek(size_t p) { pos_ = p; }
  // The bytes [from, to) of the file there to be read (the rest of a file
  // still being read comes in as the reader reaches it).
  void Need(size_t from, size_t to) {
    if (file_) file_->Need(from, to);
  }
  // The farthest a record's reads go past its start: its head with the
  // largest extended data, and three texts of the largest length.
  static constexpr size_t kRecordReach = size_t(256) << 10;
  // A fixed-width text field: its bytes up to the first NUL, the last byte
  // of the field never taken.
  const char* Fixed(size_t width) {
    char* t = static_cast<char*>(d_->pool->Alloc(int32_t(width)));
    if (!t) throw CRweFailure(kRweOutOfMemory);
    for (size_t i = 0; i + 1 < width && pos_ + i < size_ && data_[pos_ + i]; ++i) t[i] = char(data_[pos_ + i]);
    pos_ += width;
    return t;
  }
  // A text of the entity data: RS length, that many bytes.
  const char* Text() {
    const int16_t n = RS();
    if (n < 0) return nullptr;
    char* t = static_cast<char*>(d_->pool->Alloc(int32_t(n) + 1));
    if (!t) throw CRweFailure(kRweOutOfMemory);
    for (int i = 0; i < n && pos_ + size_t(i) < size_; ++i) t[i] = char(data_[pos_ + size_t(i)]);
    pos_ += size_t(n);
    return t;
  }
  RWE_HANDLE NewHandle() {
    const RWE_HANDLE h = d_->NewHandle();
    if (!h) throw CRweFailure(kRweOutOfMemory);
    return h;
  }
  void Tick() {
    ++objects_;
    d_->progressRead = objects_;
    if (objects_ > d_->progressTotal) d_->progressTotal = objects_ + 100;
    if (objects_ % 64 == 0) d_->ProgressTick();
  }

  void ReadTables(const uint8_t* locator);
  template <class Table, class Record, class Fill>
  void ReadTable(Table& table, RWE_HANDLE control, const Descriptor& place, Fill fill);
  void ReadLtypes(int32_t n, size_t at);
  void ReadBlockTable(int32_t n, size_t at);
  RWE_HANDLE LtypeHandle(int32_t index) const;
  RWE_HANDLE BlockHandle(int32_t index) const;

  int NextRecord();
  void ReadHead(CRweEntity* e);
  void Extrusion(CRweEntity* e) {
    if (o1_ & 1) P3Extrusion(e);
  }
  void ReadEntities(CRweBlockRecord* r, CRweBlockRecord* paper);
  CRweEntity* ReadEntity(int type, size_t start);
  void ReadTextFields(CRweAttdef* t, int type);
  void ReadInsert(CRweInsert* e, size_t start);
  void ReadDimension(CRweDimension* e);
  void ReadPolyline(CRwePolyline* e, size_t start);

  CRweDrawing* d_;
  const uint8_t* data_;
  size_t size_;
  CRweDwgSource* file_;
  size_t pos_ = 0;
  // The state of the record being read.
  int32_t length_ = 0;  // its length from its type byte
  uint32_t flags_ = 0;
  uint32_t o1_ = 0, o2_ = 0;
  bool flat_ = false;      // a LINE's, POINT's or 3DFACE's points have two coordinates
  int32_t paperWord_ = 0;  // non-zero: the entity lies in paper space
  size_t sectionEnd_ = 0;
  size_t jumpBase_ = 0;
  size_t blockStart_ = 0;
  uint32_t objects_ = 0;
  // By R12 block index (erased entries counted): the kept record, or null;
  // and each kept record's definition offset.
  std::vector<CRweBlockRecord*> byIndex_;
  std::vector<uint32_t> definition_;
  RWE_HANDLE byBlock_ = 0, byLayer_ = 0;
  std::vector<bool> seen_;  // record starts read (by file position)
  // The layers' handles by index (every record names its layer so), and
  // record 0's for an index outside the table.
  std::vector<RWE_HANDLE> layerHandles_;
  RWE_HANDLE layer0_ = 0;
  size_t given_ = SIZE_MAX;  // the last record NextRecord gave
};

// --- records ---------------------------------------------------------------

// The next record's type (0 at the section's end), the cursor left on its
// first byte; jumps followed, records marked erased (bit 7) passed over.
int Reader12::NextRecord() {
  for (;;) {
    if (pos_ == sectionEnd_ || pos_ >= size_) return kEnd;
    const size_t at = pos_;
    Need(at, at + kRecordReach);
    // In the block definitions a record met before ends the definition:
    // those of a damaged file that overlap are read once, not once for
    // each block (the record just given may be asked for again).
    // (Marked by eight-byte runs: the records of one walk are eight bytes
    // long at least, so no two of them start in one run.)
    if ((at >> 3) < seen_.size() && at != given_) {
      if (seen_[at >> 3]) return kEnd;
      seen_[at >> 3] = true;
    }
    // The record's first eight bytes, straight from the file where it
    // holds them (the cursor is set again on every path below).
    int type;
    uint32_t target;
    if (at + 12 <= size_) {
      const uint8_t* p = data_ + at;
      type = p[0];
      flags_ = p[1];
      length_ = int16_t(p[2] | p[3] << 8);
      target = uint32_t(p[4]) | uint32_t(p[5]) << 8 | uint32_t(p[6]) << 16 | uint32_t(p[7]) << 24;
    } else {
      type = RC();
      flags_ = RC();
      length_ = RS();
      target = RL();
    }
    if (type == kJump) {
      const size_t to = (target & 0x80000000u) ? (target & 0xFFFF) + jumpBase_ : target;
      // A jump that leads back (or nowhere) would read records again and
      // again: the file is damaged.
      if (to <= at) throw CRweFailure(kCorrupted);
      Seek(to);
      continue;
    }
    if (type & 0x80) {
      if (length_ < 8) throw CRweFailure(kCorrupted);
      Seek(at + size_t(length_));
      if (pos_ >= sectionEnd_) return kEnd;
      continue;
    }
    Seek(at);
    given_ = at;
    return type;
  }
}

void Reader12::ReadHead(CRweEntity* e) {
  // The cursor in a local: the entity's handle fields are of its type, so
  // each store into them would otherwise make the member be loaded and
  // stored again for every byte. The reads are those of RC, RS and RD.
  const uint8_t* const data = data_;
  const size_t size = size_;
  size_t pos = pos_;
  auto rc = [&]() -> uint32_t { return pos < size ? data[pos++] : (++pos, 0u); };
  auto rs = [&]() -> int16_t {
    const uint32_t lo = rc();
    return int16_t(lo | rc() << 8);
  };
  auto rd = [&]() {
    const double r = DoubleAt(data, size, pos);
    pos += 8;
    return r;
  };
  // The first eight bytes at once where the file holds them.
  int type;
  uint32_t flags;
  int16_t layer;
  if (pos + 8 <= size) {
    const uint8_t* p = data + pos;
    type = p[0], flags = p[1];
    length_ = int16_t(p[2] | p[3] << 8);
    layer = int16_t(p[4] | p[5] << 8);
    o1_ = p[6], o2_ = p[7];
    pos += 8;
  } else {
    type = int(rc());
    flags = rc();
    length_ = rs();
    layer = rs();
    o1_ = rc();
    o2_ = rc();
  }
  flags_ = flags;
  e->layer = layer >= 0 && size_t(layer) < layerHandles_.size() ? layerHandles_[size_t(layer)] : layer0_;
  uint32_t extra = 0;
  if (flags & 0x40) extra = rc();
  if (extra & 0x02) pos += uint16_t(rs());  // extended data, passed over
  e->color = (flags & 0x01) ? int16_t(rc()) : int16_t(-1);
  // Without a linetype word the entity is by layer, as the later releases
  // read it.
  e->ltype = (flags & 0x02) ? LtypeHandle(rs()) : byLayer_;
  const bool pointKind = type == kLine || type == kPoint || type == k3dLine || type == k3dFace;
  flat_ = pointKind && (flags & 0x04);
  if (!pointKind && (flags & 0x04)) e->SetElevation(rd());
  if (flags & 0x08) e->SetThickness(rd());
  if (flags & 0x20) pos += rc();  // the entity's handle, passed over
  paperWord_ = (extra & 0x04) ? int8_t(rs() & 0xFF) : 0;
  e->SetExtrusion({0.0, 0.0, 1.0});
  pos_ = pos;
}

RWE_HANDLE Reader12::LtypeHandle(int32_t index) const {
  if (index == 32767) return byLayer_;
  if (index == 32766) return byBlock_;
  return d_->ltypes.GetRecordHandle(index);
}

RWE_HANDLE Reader12::BlockHandle(int32_t index) const {
  if (index < 0 || size_t(index) >= byIndex_.size() || !byIndex_[size_t(index)]) return 0;
  return byIndex_[size_t(index)]->handle;
}

// The text family's fields after the insertion point and height.
void Reader12::ReadTextFields(CRweAttdef* t, int type) {
  CRweEntity* e = t;
  const bool text = type == kText;
  if (text) {
    t->style = d_->defaultStyle;
    t->text = Text();
    if (o1_ & 1) t->rotation = RD();
    if (o1_ & 2) t->widthFactor = RD();
    if (o1_ & 4) t->oblique = RD();
    if (o1_ & 8) t->style = d_->styles.GetRecordHandle(RC());
    if (o1_ & 16) t->generation = RC();
    if (o1_ & 32) t->hJustify = RC();
    if (o1_ & 64) P2(&t->alignment, 0.0);
    if (o2_ & 1) t->vJustify = RC();
    if (o2_ & 128) P3Extrusion(e);
  } else {
    // The drawing's first style unless the record names one: a text of the
    // later releases always has its style.
    t->style = d_->defaultStyle;
    t->text = Text();
    if (type == kAttdef) t->prompt = Text();
    t->tag = Text();
    t->attFlags = RC();
    if (o1_ & 1) t->fieldLength = RS();
    if (o1_ & 2) t->rotation = RD();
    if (o1_ & 4) t->widthFactor = RD();
    if (o1_ & 8) t->oblique = RD();
    if (o1_ & 16) t->style = d_->styles.GetRecordHandle(RC());
    if (o1_ & 32) t->generation = RC();
    if (o1_ & 64) t->hJustify = RC();
    if (o1_ & 128) P2(&t->alignment, e->Elevation());
    if (o2_ & 1) P3Extrusion(e);
    if (o2_ & 2) t->vJustify = RC();
  }
  if (!t->text) t->text = static_cast<const char*>(CRweEntity::AllocData(1));
  if (!t->text) throw CRweFailure(kRweOutOfMemory);
  // The data flags of the later releases from the values, so that a save
  // as R2000 writes each field that is not at its default.
  t->dataFlags = RWE_TextDataFlags(*t, e->Elevation());
}

void Reader12::ReadInsert(CRweInsert* e, size_t start) {
  const int16_t block = RS();
  P2(&e->insertion, e->Elevation());
  if (o1_ & 1) e->xScale = RD();
  if (o1_ & 2) e->yScale = RD();
  if (o1_ & 4) e->rotation = RD();
  if (o1_ & 8) e->zScale = RD();
  if (o1_ & 16) e->columns = RS();
  if (o1_ & 32) e->rows = RS();
  if (o1_ & 64) e->columnSpacing = RD();
  if (o1_ & 128) e->rowSpacing = RD();
  if (o2_ & 1) P3Extrusion(e);
  e->block = BlockHandle(block);
  if (!(flags_ & 0x80)) return;
  // The attributes follow, then a SEQEND record of the file, which the
  // section passes over: the insert gets a SEQEND of its own.
  e->attribsFollow = 1;
  const int32_t length = length_;
  if (length < 8) throw CRweFailure(kCorrupted);
  Seek(start + size_t(length));
  CRweAttrib* last = nullptr;
  while (NextRecord() == kAttrib) {
    const size_t at = pos_;
    auto* a = new CRweAttrib;
    if (!a) throw CRweFailure(kRweOutOfMemory);
    ReadHead(a);
    P2(&a->insertion, a->Elevation());
    a->height = RD();
    ReadTextFields(a, kAttrib);
    if (length_ < 8) throw CRweFailure(kCorrupted);
    a->handle = NewHandle();
    a->owner = e->handle;
    a->linked = 1;
    if (last)
      last->next = a;
    else
      e->attribs = a, e->firstAttrib = a->handle;
    e->lastAttrib = a->handle;
    last = a;
    Seek(at + size_t(length_));
  }
  auto* s = new CRweSeqend;
  if (!s) throw CRweFailure(kRweOutOfMemory);
  s->handle = NewHandle();
  s->owner = e->handle;
  s->layer = e->layer;
  s->linked = 1;
  e->seqend = s;
  e->seqendHandle = s->handle;
  length_ = int32_t(pos_ - start);
}

void Reader12::ReadDimension(CRweDimension* e) {
  const int16_t block = RS();
  CRweVector3* p = e->defPoint;
  P3(&p[0]);
  P2(&p[1], 0.0);
  e->SetElevation(0.0);
  int type = 0;
  if (o1_ & 1) P2(&p[2], e->Elevation());
  if (o1_ & 2) type = RC();
  if (o1_ & 4) e->textOverride = Text();
  if (o1_ & 8) P3(&p[3]);
  if (o1_ & 16) P3(&p[4]);
  if (o1_ & 32) P3(&p[5]);
  if (o1_ & 64) P3(&p[6]);
  if (o1_ & 128) e->leaderLength = RD();
  if (o2_ & 1) e->dimRotation = RD();
  if (o2_ & 4) RD();
  if (o2_ & 32) RD();
  if (o2_ & 64) P3Extrusion(e);
  if (o2_ & 128) RS();
  switch (type & 0x7F) {
    case 1: e->kind = RWE_DIM_ALIGNED; break;
    case 2: e->kind = RWE_DIM_ANGULAR2L; break;
    case 3: e->kind = RWE_DIM_DIAMETER; break;
    case 4: e->kind = RWE_DIM_RADIUS; break;
    case 5: e->kind = RWE_DIM_ANGULAR3P; break;
    case 6: e->kind = RWE_DIM_ORDINATE; break;
    case 70: e->kind = RWE_DIM_ORDINATE, e->ordinateFlags[1] = 1; break;
    default: e->kind = RWE_DIM_LINEAR; break;
  }
  const int low = type & 0x7F;
  if (low == 5 || low == 6 || low == 70) {
    const CRweVector3 p10 = p[0], p13 = p[3], p14 = p[4];
    p[0] = p14, p[4] = p13, p[3] = p10;
  }
  e->block = BlockHandle(block);
}

void Reader12::ReadPolyline(CRwePolyline* e, size_t start) {
  e->flags = 0;
  if (o1_ & 1) e->flags = RC();
  if (o1_ & 2) e->startWidth = RD();
  if (o1_ & 4) e->endWidth = RD();
  if (o1_ & 8) P3Extrusion(e);
  if (o1_ & 16) e->mCount = RS();
  if (o1_ & 32) e->nCount = RS();
  if (o1_ & 64) e->mDensity = RS();
  if (o1_ & 128) e->nDensity = RS();
  switch (e->flags & 0x58) {
    case 8: e->kind = RWE_PLINE_3D; break;
    case 16: e->kind = RWE_PLINE_MESH; break;
    case 64: e->kind = RWE_PLINE_FACE; break;
    default: e->kind = RWE_PLINE_2D; break;
  }
  e->verticesFollow = 1;
  const int32_t length = length_;
  if (length < 8) throw CRweFailure(kCorrupted);
  Seek(start + size_t(length));
  CRweEntity& head = d_->scratch;
  CRweVertex v;
  for (;;) {
    const int t = NextRecord();
    const size_t at = pos_;
    if (t == kSeqend) {
      RC(), RC();
      const int16_t n = RS();
      if (n < 8) throw CRweFailure(kCorrupted);
      Seek(at + size_t(n));
      break;
    }
    if (t != kVertex) break;
    head.eed = nullptr;
    head.SetElevation(0.0);
    head.SetThickness(0.0);
    ReadHead(&head);
    v.flags = 0;
    if (!(o2_ & 64)) P2(&v.location, head.Elevation());
    v.startWidth = e->startWidth, v.endWidth = e->endWidth, v.bulge = 0.0;
    if (o1_ & 1) v.startWidth = RD();
    if (o1_ & 2) v.endWidth = RD();
    if (o1_ & 4) v.bulge = RD();
    if (o1_ & 8) v.flags = RC();
    if (o1_ & 16) RD();  // the tangent direction, not kept
    for (int i = 0; i < 4; ++i) v.faceIndex[i] = 0;
    if (o1_ & 32) v.faceIndex[0] = RS();
    if (o1_ & 64) v.faceIndex[1] = RS();
    if (o1_ & 128) v.faceIndex[2] = RS();
    if (o2_ & 1) v.faceIndex[3] = RS();
    if (length_ < 8) throw CRweFailure(kCorrupted);
    Seek(at + size_t(length_));
    // The model's kinds: 2-D, 3-D or mesh, polyface vertex, face.
    if (e->kind == RWE_PLINE_FACE)
      v.kind = (v.flags & 0xC0) == 0x80 ? 4 : 3;
    else
      v.kind = e->kind == RWE_PLINE_2D ? 1 : 2;
    v.handle = d_->TakeHandle();
    if (!v.handle) throw CRweFailure(kRweOutOfMemory);
    if (!e->AppendVertex(v)) throw CRweFailure(kRweOutOfMemory);
  }
  e->plainSeqend = NewHandle();
  length_ = int32_t(pos_ - start);
}

CRweEntity* Reader12::ReadEntity(int type, size_t start) {
  CRweEntity* e = nullptr;
  switch (type) {
    case kLine:
    case k3dLine: e = new CRweLine; break;
    case kPoint: e = new CRwePoint; break;
    case kCircle: e = new CRweCircle; break;
    case kShape: e = new CRweShape; break;
    case kText: e = new CRweText; break;
    case kArc: e = new CRweArc; break;
    case kTrace: e = new CRweTrace; break;
    case kSolid: e = new CRweSolid; break;
    case kInsert: e = new CRweInsert; break;
    case kAttdef: e = new CRweAttdef; break;
    case kPolyline: e = new CRwePolyline; break;
    case k3dFace: e = new CRwe3dFace; break;
    case kDimension: e = new CRweDimension; break;
    case kViewport: e = new CRweViewport; break;
    default: return nullptr;
  }
  if (!e) throw CRweFailure(kRweOutOfMemory);
  e->handle = NewHandle();
  ReadHead(e);
  switch (type) {
    case kLine:
    case k3dLine: {
      auto* l = static_cast<CRweLine*>(e);
      PointOfHead(&l->start);
      PointOfHead(&l->end);
      Extrusion(e);
      break;
    }
    case kPoint: {
      auto* p = static_cast<CRwePoint*>(e);
      PointOfHead(&p->location);
      Extrusion(e);
      if (o1_ & 16) p->xAxisAngle = RD();
      break;
    }
    case kCircle: {
      // The elevation is the centre's z, as the later releases keep it.
      auto* c = static_cast<CRweCircle*>(e);
      P2(&c->center, e->Elevation());
      e->SetElevation(0.0);
      c->radius = RD();
      Extrusion(e);
      break;
    }
    case kArc: {
      auto* a = static_cast<CRweArc*>(e);
      P2(&a->center, e->Elevation());
      e->SetElevation(0.0);
      a->radius = RD();
      a->startAngle = RD();
      a->endAngle = RD();
      Extrusion(e);
      break;
    }
    case k3dFace: {
      auto* f = static_cast<CRwe3dFace*>(e);
      for (CRweVector3& c : f->corner) PointOfHead(&c);
      if (o1_ & 1) f->invisibleEdges = RS();  // a 16-bit word in R11 and R12 files
      break;
    }
    case kSolid:
    case kTrace: {
      // A SOLID's corners lie at its elevation; a TRACE keeps them at 0.
      auto* t = static_cast<CRweTrace*>(e);
      for (CRweVector3& c : t->corner) P2(&c, type == kSolid ? e->Elevation() : 0.0);
      Extrusion(e);
      break;
    }
    case kText: {
      auto* t = static_cast<CRweText*>(e);
      P2(&t->insertion, 0.0);
      t->height = RD();
      ReadTextFields(t, kText);
      break;
    }
    case kShape: {
      auto* s = static_cast<CRweShape*>(e);
      P2(&s->insertion, 0.0);
      s->size = RD();
      s->shapeNumber = RC();
      if (o1_ & 1) s->rotation = RD();
      if (o1_ & 2) s->shapeIndex = RC();
      if (o1_ & 4) s->widthFactor = RD();
      if (o1_ & 8) s->oblique = RD();
      if (o2_ & 128) P3Extrusion(e);
      break;
    }
    case kAttdef: {
      auto* t = static_cast<CRweAttdef*>(e);
      P2(&t->insertion, e->Elevation());
      t->height = RD();
      ReadTextFields(t, kAttdef);
      break;
    }
    case kInsert: ReadInsert(static_cast<CRweInsert*>(e), start); break;
    case kDimension: ReadDimension(static_cast<CRweDimension*>(e)); break;
    case kViewport: {
      auto* v = static_cast<CRweViewport*>(e);
      P3(&v->center);
      v->width = RD();
      v->height = RD();
      v->number = RS();
      break;
    }
    case kPolyline: ReadPolyline(static_cast<CRwePolyline*>(e), start); break;
    default: break;
  }
  return e;
}

// Records into the chain of r until the section's end or an ENDBLK; those
// marked for paper space into paper's when it is given.
void Reader12::ReadEntities(CRweBlockRecord* r, CRweBlockRecord* paper) {
  if (!d_->MakeBlockEntities(r)) throw CRweFailure(kRweOutOfMemory);
  for (;;) {
    const int type = NextRecord();
    const size_t at = pos_;
    if (type == kEnd || type == kBlockEnd) return;
    CRweEntity* e = ReadEntity(type, at);
    if (e) {
      Tick();
      (paper && paperWord_ ? paper : r)->Append(e);
    } else {
      // Another kind (or an ATTRIB, VERTEX or SEQEND on its own): passed by
      // its length.
      RC(), RC();
      length_ = RS();
    }
    if (length_ == 0) return;  // the section's last record
    if (length_ < 8) throw CRweFailure(kCorrupted);
    Seek(at + size_t(length_));
  }
}

// --- tables ------------------------------------------------------------------

template <class Table, class Record, class Fill>
void Reader12::ReadTable(Table& table, RWE_HANDLE control, const Descriptor& place, Fill fill) {
  const int32_t n = place.count;
  size_t at = place.at;
  table.handle = control;
  if (!table.SetCapacity(n)) throw CRweFailure(kRweOutOfMemory);
  for (int32_t i = 0; i < n; ++i) {
    auto* r = new Record;
    if (!r) throw CRweFailure(kRweOutOfMemory);
    // Every entry from its own place: an entry read short or long leaves
    // the next one where it is.
    Seek(at);
    r->flags = RC();
    r->name = Fixed(32);
    RS();
    fill(r);
    at += place.entrySize;
    r->handle = NewHandle();
    r->owner = control;
    table.SetRecord(i, r);
    table.SetCount(i + 1);
    table.Renamed(r, nullptr);
  }
}

void Reader12::ReadLtypes(int32_t n, size_t at) {
  CRweHeader& h = d_->header;
  CRweLtypeTable& t = d_->ltypes;
  t.handle = h.LTYPECTRL;
  if (!t.SetCapacity(n + 2)) throw CRweFailure(kRweOutOfMemory);
  byBlock_ = h.LTYPEBYBLOCK = NewHandle();
  byLayer_ = h.LTYPEBYLAYER = NewHandle();
  h.LTYPECONTINUOUS = NewHandle();
  bool haveByBlock = false, haveByLayer = false;
  int32_t count = 0;
  for (int32_t i = 0; i < n; ++i, at += 191) {
    auto* r = new CRweLtypeRecord;
    if (!r) throw CRweFailure(kRweOutOfMemory);
    Seek(at);
    r->flags = RC();
    r->name = Fixed(32);
    RS();
    r->description = Fixed(48);
    RC();  // alignment, always "A"
    const uint8_t dashes = RC();
    r->patternLength = RD();
    // The dash area holds twelve; a count beyond it keeps the twelve, and
    // the next entry is read from its own place anyway.
    const uint8_t kept = dashes > 12 ? 12 : dashes;
    if (kept) {
      r->dashes = static_cast<CRweDash*>(d_->pool->Alloc(int32_t(kept * sizeof(CRweDash))));
      r->dashStyles = static_cast<RWE_HANDLE*>(d_->pool->Alloc(int32_t(kept * sizeof(RWE_HANDLE))));
      if (!r->dashes || !r->dashStyles) throw CRweFailure(kRweOutOfMemory);
      for (int k = 0; k < kept; ++k) {
        r->dashes[k] = CRweDash{};
        r->dashes[k].length = RD();
        r->dashes[k].scale = 1.0;
      }
    }
    r->dashCount = kept;
    r->alignment = 65;
    if (RWE_StrCmpNoCase(r->name, "CONTINUOUS") == 0) {
      r->handle = h.LTYPECONTINUOUS;
      if (d_->handleMap->Add(&r->handle, kRweNoObject) != RWE_OK) throw CRweFailure(kRweOutOfMemory);
    } else if (RWE_StrCmpNoCase(r->name, "BYLAYER") == 0) {
      r->handle = byLayer_, haveByLayer = true;
    } else if (RWE_StrCmpNoCase(r->name, "BYBLOCK") == 0) {
      r->handle = byBlock_, haveByBlock = true;
    } else {
      r->handle = NewHandle();
    }
    r->owner = t.handle;
    t.SetRecord(count, r);
    t.SetCount(++count);
    t.Renamed(r, nullptr);
  }
  for (auto [have, name, handle] :
       {std::make_tuple(haveByBlock, "BYBLOCK", byBlock_), std::make_tuple(haveByLayer, "BYLAYER", byLayer_)}) {
    if (have) continue;
    auto* r = new CRweLtypeRecord;
    if (!r) throw CRweFailure(kRweOutOfMemory);
    r->name = d_->CopyText(name);
    if (!r->name) throw CRweFailure(kRweOutOfMemory);
    r->handle = handle;
    r->flags = 4;
    r->alignment = 65;
    r->owner = t.handle;
    t.SetRecord(count, r);
    t.SetCount(++count);
    t.Renamed(r, nullptr);
  }
}

void Reader12::ReadBlockTable(int32_t n, size_t at) {
  if (n < 0) throw CRweFailure("Invalid block count");
  CRweBlockTable& t = d_->blocks;
  byIndex_.assign(size_t(n), nullptr);
  definition_.clear();
  for (int32_t i = 0; i < n; ++i, at += 45) {
    Seek(at);
    const uint8_t flags = RC();
    const char* name = Fixed(32);
    RS();
    const uint32_t offset = RL() & 0x0FFFFFFF;
    // An erased entry takes no record, but counts for the indices.
    if (flags & 0x80) continue;
    CRweBlockRecord* r = t.NewRecord();
    if (!r) throw CRweFailure(kRweOutOfMemory);
    r->handle = NewHandle();
    t.SetRecordName(r, name);
    r->owner = d_->header.BLOCKCTRL;
    byIndex_[size_t(i)] = r;
    definition_.push_back(offset);
  }
}

void Reader12::ReadTables(const uint8_t* loc) {
  CRweHeader& h = d_->header;
  static const size_t kEntrySize[9] = {45, 41, 198, 191, 153, 109, 253, 37, 324};
  Descriptor t[9];
  for (int i = 0; i < 9; ++i) {
    const uint8_t* p = loc + 30 + 10 * i;
    t[i].count = int16_t(p[2] | p[3] << 8);
    t[i].at = uint32_t(p[4] | p[5] << 8 | p[6] << 16 | uint32_t(p[7]) << 24);
    t[i].entrySize = kEntrySize[i];
    if (t[i].count < 0) throw CRweFailure(kCorrupted);
  }
  // Entries beyond the file's end are damage, not a table of empty records.
  for (int i = 0; i < 9; ++i)
    if (t[i].count && (t[i].at > size_ || (size_ - t[i].at) / kEntrySize[i] < size_t(t[i].count)))
      throw CRweFailure(kCorrupted);
  // The tables and what follows them (the block definitions, the
  // locator) at once: mostly all of it lies after the entities.
  size_t lowest = size_;
  for (int i = 0; i < 9; ++i)
    if (t[i].count && t[i].at < lowest) lowest = t[i].at;
  Need(lowest, size_);
  enum { kBlocks, kLayers, kStyles, kLtypes, kViews, kUcss, kVports, kAppids, kDimStyles };
  h.BLOCKCTRL = NewHandle();
  h.LAYERCTRL = NewHandle();
  h.STYLECTRL = NewHandle();
  d_->TakeHandle();
  for (RWE_HANDLE* c : {&h.LTYPECTRL, &h.VIEWCTRL, &h.UCSCTRL, &h.VPORTCTRL, &h.APPIDCTRL, &h.DIMSTYLECTRL, &h.VXCTRL})
    *c = NewHandle();
  ReadTable<CRweLayerTable, CRweLayerRecord>(d_->layers, h.LAYERCTRL, t[kLayers], [this](CRweLayerRecord* r) {
    r->color = RS();
    r->kept = uint16_t(RS());  // the linetype index, resolved below
  });
  d_->defaultLayer = h.CLAYER = d_->layers.GetRecordHandle(0);
  ReadTable<CRweStyleTable, CRweStyleRecord>(d_->styles, h.STYLECTRL, t[kStyles], [this](CRweStyleRecord* r) {
    r->fixedHeight = RD();
    r->widthFactor = RD();
    r->oblique = RD();
    r->generation = RC();
    r->lastHeight = RD();
    r->font = Fixed(64);
    r->bigFont = Fixed(64);
    r->flags = 16;
  });
  d_->defaultStyle = h.TEXTSTYLE = h.DIMTXSTY = d_->styles.GetRecordHandle(0);
  ReadTable<CRweAppidTable, CRweAppidRecord>(d_->appids, h.APPIDCTRL, t[kAppids],
                                             [this](CRweAppidRecord* r) { r->flags = 4; });
  objects_ += uint32_t(t[kLayers].count + t[kStyles].count + t[kAppids].count);
  d_->ProgressTick();
  ReadLtypes(t[kLtypes].count, t[kLtypes].at);
  d_->defaultLtype = h.CELTYPE = byLayer_;
  ReadBlockTable(t[kBlocks].count, t[kBlocks].at);
  ReadTable<CRweViewTable, CRweViewRecord>(d_->views, h.VIEWCTRL, t[kViews], [this](CRweViewRecord* r) {
    r->height = RD();
    r->center.x = RD();
    r->center.y = RD();
    r->width = RD();
    P3(&r->direction);
    RS();
    RD(), RD(), RD();
    r->lensLength = RD();
    r->twist = RD();
    r->frontClip = RD();
    r->backClip = RD();
    r->viewMode = RS();
  });
  ReadTable<CRweUcsTable, CRweUcsRecord>(d_->ucss, h.UCSCTRL, t[kUcss], [this](CRweUcsRecord* r) {
    P3(&r->origin);
    P3(&r->xAxis);
    P3(&r->yAxis);
  });
  ReadTable<CRweDimStyleTable, CRweDimStyleRecord>(
      d_->dimStyles, h.DIMSTYLECTRL, t[kDimStyles], [this](CRweDimStyleRecord* r) {
        for (double* v :
             {&r->DIMSCALE, &r->DIMASZ, &r->DIMEXO, &r->DIMDLI, &r->DIMEXE, &r->DIMRND, &r->DIMDLE, &r->DIMTP,
              &r->DIMTM, &r->DIMTXT, &r->DIMCEN, &r->DIMTSZ, &r->DIMALTF, &r->DIMLFAC, &r->DIMTVP})
          *v = RD();
        for (uint8_t* v : {&r->DIMTOL, &r->DIMLIM, &r->DIMTIH, &r->DIMTOH, &r->DIMSE1, &r->DIMSE2, &r->DIMTAD})
          *v = RC();
        r->DIMTZIN = RC();
        r->DIMZIN = 0;
        pos_ += 6;
        r->DIMPOST = Fixed(16);
        r->DIMAPOST = Fixed(16);
        r->DIMBLKSTR = Fixed(33);
        r->DIMBLK1STR = Fixed(33);
        r->DIMBLK2STR = Fixed(33);
        r->flags = 4;
        // What R12 does not carry.
        r->DIMALTD = 2, r->DIMTOLJ = 1, r->DIMFIT = 3, r->DIMUNIT = 2, r->DIMDEC = 4, r->DIMTDEC = 4;
        r->DIMALTU = 2, r->DIMALTTD = 2, r->DIMTFAC = 1.0, r->DIMGAP = 0.09;
        r->DIMTXSTY = d_->defaultStyle;
      });
  h.DIMSTYLE = d_->dimStyles.count ? d_->dimStyles.GetRecordHandle(0) : 0;
  ReadTable<CRweVportTable, CRweVportRecord>(d_->vports, h.VPORTCTRL, t[kVports], [this](CRweVportRecord* r) {
    r->lowerLeft.x = RD(), r->lowerLeft.y = RD();
    r->upperRight.x = RD(), r->upperRight.y = RD();
    P3(&r->target);
    P3(&r->direction);
    r->twist = RD();
    r->height = RD();
    r->center.x = RD(), r->center.y = RD();
    r->aspect = RD();
    r->lensLength = RD();
    r->frontClip = RD();
    r->backClip = RD();
    r->viewMode = RS();
    r->circleZoom = RS();
    r->fastZoom = RS();
    r->ucsIcon = RS();
    r->snapOn = RS();
    r->gridOn = RS();
    r->snapStyle = RS();
    r->snapIsopair = RS();
    r->snapRotation = RD();
    r->snapBase.x = RD(), r->snapBase.y = RD();
    r->snapSpacing.x = RD(), r->snapSpacing.y = RD();
    r->gridSpacing.x = RD(), r->gridSpacing.y = RD();
    r->flags = 16;
  });
  objects_ += uint32_t(t[kBlocks].count + t[kUcss].count + t[kDimStyles].count + t[kLtypes].count);
  d_->ProgressTick();
  d_->vxs.ReadRecordR12(0);
  // Layers name their linetypes by index; the linetypes came after them.
  layer0_ = d_->layers.GetRecordHandle(0);
  layerHandles_.resize(size_t(d_->layers.count));
  for (int32_t i = 0; i < d_->layers.count; ++i) layerHandles_[size_t(i)] = d_->layers.GetRecordHandle(i);
  // An index outside the table (the exchange library writes -1 for a
  // layer without one) is CONTINUOUS: record 0 is often BYBLOCK, which no
  // layer can be.
  for (int32_t i = 0; i < d_->layers.count; ++i) {
    auto* l = static_cast<CRweLayerRecord*>(d_->layers.GetRecord(i));
    const int16_t index = int16_t(l->kept);
    const bool inside = (index >= 0 && index < d_->ltypes.count) || index == 32767 || index == 32766;
    l->ltype = inside ? LtypeHandle(index) : h.LTYPECONTINUOUS;
    l->kept = 0;
  }
}

// --- the whole read ------------------------------------------------------------

void Reader12::Read() {
  CRweHeader& h = d_->header;
  d_->saveFlags &= ~2;
  if (size_ < 0x6C0 + 150) throw CRweFailure(kCorrupted);
  d_->ReadHeaderDwg12(data_, size_);
  h.DXFVERSION = 12;
  Need(size_ - 150, size_);
  const uint8_t* loc = data_ + size_ - 150;
  auto at = [loc](int i) { return uint32_t(loc[i] | loc[i + 1] << 8 | loc[i + 2] << 16 | uint32_t(loc[i + 3]) << 24); };
  const size_t entities = at(0);
  sectionEnd_ = at(4);
  blockStart_ = at(8);
  jumpBase_ = at(12);
  const uint32_t limit = uint32_t(sectionEnd_ / 120);
  d_->progressTotal = limit;
  d_->progressStep = limit / 20 <= 1 ? 10 : limit / 20;
  ReadTables(loc);
  CRweBlockTable& b = d_->blocks;
  // Model space, then its entities (paper space's among them), then paper
  // space's own frame.
  h.MSPACEBLOCK = b.modelHandle = b.model.handle = NewHandle();
  b.model.SetName("*MODEL_SPACE");
  if (d_->handleMap->Add(&b.model.handle, kRweNoObject) != RWE_OK) throw CRweFailure(kRweOutOfMemory);
  b.paper.SetName("*PAPER_SPACE");
  Seek(entities);
  ReadEntities(&b.model, &b.paper);
  h.PSPACEBLOCK = b.paperHandle = NewHandle();
  const RWE_HANDLE paper = b.paperHandle;
  b.paper.handle = paper;
  for (CRweEntity* e = b.paper.first; e; e = e->next) e->owner = paper;
  if (d_->handleMap->Add(&b.paper.handle, kRweNoObject) != RWE_OK) throw CRweFailure(kRweOutOfMemory);
  if (!b.paper.name || !b.model.name || !d_->MakeBlockEntities(&b.paper)) throw CRweFailure(kRweOutOfMemory);
  // The block definitions: each reads to its ENDBLK, up to the file's end.
  sectionEnd_ = size_;
  seen_.assign(size_ / 8 + 1, false);
  size_t kept = 0;
  for (size_t i = 0; i < byIndex_.size(); ++i) {
    CRweBlockRecord* r = byIndex_[i];
    if (!r) continue;
    const size_t start = blockStart_ + definition_[kept++];
    Seek(start);
    if (NextRecord() == kEnd) {
      if (!d_->MakeBlockEntities(r)) throw CRweFailure(kRweOutOfMemory);
      continue;
    }
    const size_t head = pos_;
    CRweEntity scratch;
    ReadHead(&scratch);
    r->base.x = RD(), r->base.y = RD();
    r->base.z = (flags_ & 0x04) ? scratch.Elevation() : 0.0;
    if (length_ < 8) throw CRweFailure(kCorrupted);
    Seek(head + size_t(length_));
    ReadEntities(r, nullptr);
  }
  // The handle counter past every handle given out, at least 46.
  d_->seed = d_->seed < 46 ? 46 : d_->seed + 1;
  h.HANDSEED = d_->seed;
  // The final report; nothing divides by a step of 0.
  d_->progressTotal = d_->progressRead = objects_;
  d_->progressStep = objects_ ? objects_ : 1;
  d_->ProgressTick();
}

}  // namespace

void RWE_ReadDwg12(CRweDrawing* d, const uint8_t* data, size_t size, CRweDwgSource* file) {
  Reader12 reader(d, data, size, file);
  reader.Read();
  d->sectionMarks =
      CRweDrawing::kMarkHeader | CRweDrawing::kMarkTables | CRweDrawing::kMarkBlocks | CRweDrawing::kMarkEntities;
  if (!d->MakeMissingStandardRecords()) throw CRweFailure(kRweOutOfMemory);
  d->MakeDefaultObjects();
  d->sectionMarks |= CRweDrawing::kMarkObjects;
  d->header.HANDSEED = d->seed;
  if (d->memoryFailed) throw CRweFailure(kRweOutOfMemory);
}
