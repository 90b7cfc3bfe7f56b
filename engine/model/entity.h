// Entities of a drawing. Every entity lives in the pool of the drawing that
// was current when it was made and is never deleted one by one. An entity
// belongs to one chain (a block's entities, an insert's attributes or a
// polyline's vertices) through its next link.
//
// The virtual operations are one per format and direction, so that readers,
// writers and the interface only dispatch. The interface conversions
// (ToApi/FromApi) live with the interface sources, the DXF ones with the DXF
// sources; the DWG slots do nothing until a DWG reader and writer exist.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/api/rwe_records.h"
#include "engine/model/rwe_types.h"

// Entity modes (where the entity lies).
enum : int16_t { RWE_MODE_BLOCK = 0, RWE_MODE_PAPER = 1, RWE_MODE_MODEL = 2 };

struct CRweEedBlock;
class CRweBlockRecord;

// What an entity holds apart, reached only once one of these fields is
// set to other than its default: nearly every entity of a drawing has the
// extrusion (0, 0, 1), a linetype scale of 1, no elevation, thickness or
// reactor, and keeping them in every entity made a LINE 192 bytes (three
// or four cache lines for each look-up) where 128 hold it.
struct CRweEntityMore {
  double ltscale = 1.0;
  double elevation = 0.0;
  double thickness = 0.0;
  RWE_HANDLE reactor = 0;
  CRweVector3 extrusion{0.0, 0.0, 1.0};
  static const CRweEntityMore kDefaults;
  // Bit for bit: -0.0 is no default, so that it is written as it was read.
  static bool Same(double a, double b) { return __builtin_memcmp(&a, &b, sizeof a) == 0; }
  static bool Same(RWE_HANDLE a, RWE_HANDLE b) { return a == b; }
  static bool Same(const CRweVector3& a, const CRweVector3& b) {
    return Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z);
  }
};

class CRweEntity {
 public:
  CRweEntity() = default;
  virtual ~CRweEntity() = default;

  // Entity memory from the current drawing's pool; null when refused (the
  // new-expression then gives null and constructs nothing).
  static void* operator new(size_t size) noexcept;
  static void operator delete(void*) noexcept {}
  // Placement form for an entity held in place (the drawing's scratch).
  static void* operator new(size_t, void* where) noexcept { return where; }
  static void operator delete(void*, void*) noexcept {}
  // Variable data (vertices, knots, texts) from the current drawing's pool.
  static void* AllocData(size_t size) noexcept;

  virtual int16_t GetType() const;                 // slot 0
  virtual int32_t ToApi(RWE_ENTITY* rec);          // slot 1
  virtual int32_t FromApi(const RWE_ENTITY* rec);  // slot 2
  virtual int32_t WriteDwg13();                    // slot 3
  virtual int32_t WriteDwg2000();                  // slot 4
  virtual int32_t WriteDxf();                      // slot 5
  virtual int32_t ReadDwg12();                     // slot 6
  virtual int32_t ReadDwg13();                     // slot 7
  virtual int32_t ReadDwg2000();                   // slot 8
  virtual int32_t ReadDxf();                       // slot 9: the common groups

  // The part of the interface record every entity shares, copied out and
  // taken back (defined with the interface sources): every ToApi and
  // FromApi runs them first.
  void CommonToApi(RWE_ENTITY* rec);
  int32_t CommonFromApi(const RWE_ENTITY* rec);

  // What the DXF writers of every class share (engine/dxf): the type, handle,
  // owner and common groups; the extrusion (unless it is the default, or
  // always); the extended data, through the drawing's cursor. The type is
  // the writer's own name of the kind, without CR or LF, unless outside is
  // set (a kind kept as a file named it).
  void WriteDxfCommon(const char* type, bool outside = false) const;
  // The same for a type of the writer's own of n bytes, its length known
  // where it is written.
  void WriteDxfCommon(const char* type, size_t n) const;
  void WriteDxfExtrusion(bool always = false) const;
  void WriteDxfExtendedData() const;
  // What the DXF readers of every class share: a group common to every
  // entity (false, nothing read, for another code); one group of extended
  // data (codes 1000 to 1071) for the entity or record the drawing's cursor
  // is set to.
  bool ReadDxfCommon(int code);
  static void ReadDxfEed(int code);

  // The fields nearly every entity holds at their defaults (see
  // CRweEntityMore): their values, the defaults while the entity has no
  // side record.
  const CRweEntityMore* MoreOrDefaults() const { return more ? more : &CRweEntityMore::kDefaults; }
  double Ltscale() const { return MoreOrDefaults()->ltscale; }
  double Elevation() const { return MoreOrDefaults()->elevation; }
  double Thickness() const { return MoreOrDefaults()->thickness; }
  RWE_HANDLE Reactor() const { return MoreOrDefaults()->reactor; }
  const CRweVector3& Extrusion() const { return MoreOrDefaults()->extrusion; }
  // Setting one: a default value into an entity without a side record
  // changes nothing; any other makes the record (from the current
  // drawing's pool; a refusal throws CRweFailure(kRweOutOfMemory), which
  // readers pass on and the interface answers with -408).
  void SetLtscale(double v) { SetMore(&CRweEntityMore::ltscale, v); }
  void SetElevation(double v) { SetMore(&CRweEntityMore::elevation, v); }
  void SetThickness(double v) { SetMore(&CRweEntityMore::thickness, v); }
  void SetReactor(RWE_HANDLE v) { SetMore(&CRweEntityMore::reactor, v); }
  void SetExtrusion(const CRweVector3& v) { SetMore(&CRweEntityMore::extrusion, v); }
  // One double of the side record, by its byte place in it (a coordinate
  // of the extrusion too): what the readers' field tables store.
  void SetMoreReal(size_t at, double v);
  template <class T>
  void SetMore(T CRweEntityMore::*field, const T& v) {
    if (!more && CRweEntityMore::Same(v, CRweEntityMore::kDefaults.*field)) return;
    MakeMore()->*field = v;
  }
  // The side record, made when there is none (never null: a refusal throws).
  CRweEntityMore* MakeMore();

  // Laid out so that what a look-up by handle, a delete and a change mark
  // read (the type's table, the handle, the link, layer, mode, colour, the
  // linked and changed flags) lie in the first 64 bytes, which an entity of
  // a size of whole cache lines begins on (operator new): a LINE is 128
  // bytes, two lines.
  RWE_HANDLE handle = 0;
  CRweEntity* next = nullptr;
  RWE_HANDLE owner = 0;
  RWE_HANDLE layer = 0;
  RWE_HANDLE ltype = 0;  // 0 by layer
  int16_t mode = RWE_MODE_BLOCK;
  int16_t color = -1;
  int16_t invisible = 0;
  int16_t paperSpace = 0;  // DXF group 67 as read
  int16_t dwgFlags = 128;
  int16_t lineweight = -1;
  int16_t lineweightIndex = 29;
  uint8_t linked = 0;
  // Set when the entity was added or changed since the drawing was read, so
  // that an in-place save writes it; set through CRweDrawing::MarkChanged,
  // which logs the entity for that save.
  uint8_t changed = 0;
  CRweEedBlock* eed = nullptr;
  // Null while every field it holds has its default. An entity copied
  // shares its source's: a copy is read, never given values of its own.
  CRweEntityMore* more = nullptr;
};

class CRweLine : public CRweEntity {
 public:
  int16_t GetType() const override { return RWE_LINE; }
  int32_t ToApi(RWE_ENTITY* rec) override;
  int32_t FromApi(const RWE_ENTITY* rec) override;
  int32_t WriteDxf() override;
  int32_t ReadDxf() override;
  CRweVector3 start, end;
};

class CRwePoint : public CRweEntity {
 public:
  int16_t GetType() const override { return RWE_POINT; }
  int32_t ToApi(RWE_ENTITY* rec) override;
  int32_t FromApi(const RWE_ENTITY* rec) override;
  int32_t WriteDxf() override;
  int32_t ReadDxf() override;
  CRweVector3 location;
  double xAxisAngle = 0.0;
};

class CRweCircle : public CRweEntity {
 public:
  int16_t GetType() const override { return RWE_CIRCLE; }
  int32_t ToApi(RWE_ENTITY* rec) override;
  int32_t FromApi(const RWE_ENTITY* rec) override;
  int32_t WriteDxf() override;
  int32_t ReadDxf() override;
  CRweVector3 center;
  double radius = 0.0;
};

class CRweArc : public CRweEntity {
 public:
  int16_t GetType() const override { return RWE_ARC; }
  int32_t ToApi(RWE_ENTITY* rec) override;
  int32_t FromApi(const RWE_ENTITY* rec) override;
  int32_t WriteDxf() override;
  int32_t ReadDxf() override;
  CRweVector3 center;
  double radius = 0.0;
  double startAngle = 0.0;
  double endAngle = 0.0;
};

class CRweTrace : public CRweEntity {
 public:
  int16_t GetType() const override { return RWE_TRACE; }
  int32_t ToApi(RWE_ENTITY* rec) override;
  int32_t FromApi(const RWE_ENTITY* rec) override;
  int32_t WriteDxf() override;
  int32_t ReadDxf() override;
  CRweVector3 corner[4];
};

class CRweSolid : public CRweTrace {
 public:
  int16_t GetType() const override { return RWE_SOLID; }
  int32_t ToApi(RWE_ENTITY* rec) override;
  int32_t FromApi(const RWE_ENTITY* rec) override;
  int32_t WriteDxf() override;
  int32_t ReadDxf() override;
};

class CRwe3dFace : public CRweTrace {
 public:
  int16_t GetType() const override { return RWE_3DFACE; }
  int32_t ToApi(RWE_ENTITY* rec) override;
  int32_t FromApi(const RWE_ENTITY* rec) override;
  int32_t WriteDxf() override;
  int32_t ReadDxf() override;
  int16_t invisibleEdges = 0;  // bits 1, 2, 4, 8 for edges 1 to 4
};

class CRweAttdef : public CRweEntity {
 public:
  int16_t GetType() const override { return RWE_ATTDEF; }
  int32_t ToApi(RWE_ENTITY* rec) override;
  int32_t FromApi(const RWE_ENTITY* rec) override;
  int32_t WriteDxf() override;
  int32_t ReadDxf() override;
  CRweVector3 insertion;
  CRweVector3 alignment;
  double oblique = 0.0;
  double rotation = 0.0;
  double height = 0.0;
  double widthFactor = 1.0;
  const char* text = nullptr;
  int16_t generation = 0;
  int16_t hJustify = 0;
  int16_t vJustify = 0;
  const char* tag = nullptr;
  int16_t fieldLength = 0;
  uint8_t attFlags = 0;  // 1 invisible, 2 constant, 4 verify, 8 preset
  // The engine's own: DWG data flags of a text (0xFD: all defaults), in the
  // byte the alignment of the prompt leaves free, so that a text (a file
  // has tens of thousands) takes no further 8 bytes for it.
  uint8_t dataFlags = 0xFD;
  const char* prompt = nullptr;
  int32_t kept = -3;
  RWE_HANDLE style = 0;
};

class CRweAttrib : public CRweAttdef {
 public:
  int16_t GetType() const override { return RWE_ATTRIB; }
  int32_t ToApi(RWE_ENTITY* rec) override;
  int32_t FromApi(const RWE_ENTITY* rec) override;
  int32_t WriteDxf() override;
  int32_t ReadDxf() override;
  int32_t further = 0;
};

class CRweText : public CRweAttdef {
 public:
  int16_t GetType() const override { return RWE_TEXT; }
  int32_t ToApi(RWE_ENTITY* rec) override;
  int32_t FromApi(const RWE_ENTITY* rec) override;
  int32_t WriteDxf() override;
  int32_t ReadDxf() override;
};

class CRweShape : public CRweText {
 public:
  int16_t GetType() const override { return RWE_SHAPE; }
  int32_t ToApi(RWE_ENTITY* rec) override;
  int32_t FromApi(const RWE_ENTITY* rec) override;
  int32_t WriteDxf() override;
  int32_t ReadDxf() override;
  double size = 0.0;
  int16_t shapeNumber = 0;
  int32_t shapeIndex = 0;
  const char* shapeName = nullptr;  // none: the name of the text style
};

class CRweMtext : public CRweText {
 public:
  CRweMtext();
  int16_t GetType() const override { return RWE_MTEXT; }
  int32_t ToApi(RWE_ENTITY* rec) override;
  int32_t FromApi(const RWE_ENTITY* rec) override;
  int32_t WriteDxf() override;
  int32_t ReadDxf() override;
  CRweVector3 xAxis{1.0, 0.0, 0.0};
  double rectWidth = 0.0;
  int16_t attachment = 0;
  int16_t direction = 0;
  double hWidth = 13.2717;
  double vHeight = 0.0;
  const char* moreText = nullptr;
  int16_t spacingStyle = 1;
  double spacingFactor = 1.0;
};

class CRweAttrib;
class CRweSeqend;

class CRweInsert : public CRweEntity {
 public:
  explicit CRweInsert(uint8_t multiple = 0);
  int16_t GetType() const override { return RWE_INSERT; }
  int32_t ToApi(RWE_ENTITY* rec) override;
  int32_t FromApi(const RWE_ENTITY* rec) override;
  int32_t WriteDxf() override;
  int32_t ReadDxf() override;
  uint8_t multiple = 0;  // 1 for a DWG MINSERT
  CRweVector3 insertion;
  double xScale = 1.0, yScale = 1.0, zScale = 1.0;
  double rotation = 0.0;
  uint8_t attribsFollow = 0;
  int32_t columns = 1, rows = 1;
  double columnSpacing = 0.0, rowSpacing = 0.0;
  RWE_HANDLE block = 0;
  RWE_HANDLE firstAttrib = 0;
  RWE_HANDLE lastAttrib = 0;
  RWE_HANDLE seqendHandle = 0;
  CRweAttrib* attribs = nullptr;
  CRweSeqend* seqend = nullptr;
};

// DWG object types of the dimension kinds.
enum : int32_t {
  RWE_DIM_ORDINATE = 20,
  RWE_DIM_LINEAR = 21,
  RWE_DIM_ALIGNED = 22,
  RWE_DIM_ANGULAR2L = 23,
  RWE_DIM_ANGULAR3P = 24,
  RWE_DIM_RADIUS = 25,
  RWE_DIM_DIAMETER = 26,
};

class CRweDimension : public CRweInsert {
 public:
  explicit CRweDimension(int32_t kind = RWE_DIM_LINEAR);
  int16_t GetType() const override { return RWE_DIMENSION; }
  int32_t ToApi(RWE_ENTITY* rec) override;
  int32_t FromApi(const RWE_ENTITY* rec) override;
  int32_t WriteDxf() override;
  int32_t ReadDxf() override;
  int32_t kind;
  // Definition point (10), text middle point (11), clone insertion point
  // (12), and the points 13, 14, 15 and 16 of DXF.
  CRweVector3 defPoint[7];
  const char* textOverride = nullptr;
  double oblique = 0.0;
  double dimRotation = 0.0;
  double leaderLength = 0.0;
  double further = 0.0;
  uint8_t ordinateFlags[2] = {0, 0};
  RWE_HANDLE dimStyle = 0;
  double measurement = 1.0;
  int16_t attachment = 5;
  uint8_t furtherBytes[2] = {0, 0};
  int16_t spacingStyle = 1;
  double spacingFactor = 1.0;
  // The inherited rotation is the text rotation, the inherited block handle
  // the dimension's block.
};

// The groups of an entity the engine does not decode, as its DXF file gave
// them (values as their text; binary values formatted, chunks in hex), the
// common groups left to the entity's own fields. They are written back
// unchanged to a file of the release they came from.
struct CRweRawGroups {
  int32_t count = 0;
  int16_t* codes = nullptr;
  const char** values = nullptr;
  int16_t version = 0;  // the file's release (12 to 15)
};

// A vertex of a POLYLINE as its fields: what the readers, the writers and
// the interface hand to and take from the polyline, which keeps its
// vertices packed (see CRwePolyline). A vertex is no entity of its own: its
// common groups are its polyline's, but for a colour and a linetype of its
// own that a file may give it (the kOfPolyline values while it has none).
struct CRweVertex {
  static constexpr int16_t kColorOfPolyline = INT16_MIN;
  static constexpr RWE_HANDLE kLtypeOfPolyline = ~RWE_HANDLE(0);
  RWE_HANDLE handle = 0;
  int16_t kind = 1;  // 1 2-D or other, 2 3-D or mesh, 3 polyface vertex, 4 face
  int16_t flags = 0;
  CRweVector3 location;
  double startWidth = 0.0, endWidth = 0.0;
  double bulge = 0.0;
  double tangent = 0.0;
  int16_t faceIndex[4] = {0, 0, 0, 0};
  int16_t color = kColorOfPolyline;
  RWE_HANDLE ltype = kLtypeOfPolyline;
};

// The groups of a vertex that few files carry (extended data, groups the
// engine does not decode), kept beside the packed vertices only for the
// vertices that have them, in vertex order.
struct CRweVertexExtra {
  int32_t index = 0;
  CRweEedBlock* eed = nullptr;
  CRweRawGroups raw;
  CRweVertexExtra* next = nullptr;
};

// The arrays of a polyline's vertices beyond their locations, each made
// at the first vertex that needs it (see CRwePolyline).
struct CRweVertexColumns {
  int16_t* flags = nullptr;
  uint8_t* kinds = nullptr;  // kind of each vertex; without: the polyline kind's usual one
  double* widths = nullptr;  // start width, end width, bulge, tangent of each vertex
  int16_t* faces = nullptr;  // four face indices of each vertex
  RWE_HANDLE* handles = nullptr;
  int16_t* colors = nullptr;     // each vertex's own colour or kColorOfPolyline
  RWE_HANDLE* ltypes = nullptr;  // each vertex's own linetype or kLtypeOfPolyline
  CRweVertexExtra* extra = nullptr;
  CRweVertexExtra* extraLast = nullptr;
};

// DWG polyline kinds.
enum : int32_t { RWE_PLINE_2D = 15, RWE_PLINE_3D = 16, RWE_PLINE_FACE = 29, RWE_PLINE_MESH = 30 };

class CRwePolyline : public CRweEntity {
 public:
  explicit CRwePolyline(int32_t kind = RWE_PLINE_2D);
  int16_t GetType() const override { return RWE_POLYLINE; }
  int32_t ToApi(RWE_ENTITY* rec) override;
  int32_t FromApi(const RWE_ENTITY* rec) override;
  int32_t WriteDxf() override;
  int32_t ReadDxf() override;
  // The vertex writers of the DXF writer: the groups every vertex repeats
  // from its polyline, and the vertices of each polyline kind.
  void WriteDxfVertexCommon(const CRweVertex& v) const;
  void WriteDxf2dVertices() const;
  void WriteDxf3dVertices() const;
  void WriteDxfFaceVertices() const;
  // The vertex walk and changes behind the interface (defined with the
  // interface sources). First: -450 without vertices. Next: -424 outside a
  // walk, -450 after the last (the walk then ends). Add: a vertex from the
  // record with a new handle, its kind by the polyline's type. Modify: the
  // vertex with the record's handle filled again, keeping its handle; -424
  // without vertices, -421 without a handle, -412 when none has it.
  int32_t GetFirstVertex(RWE_ENTITY* rec);
  int32_t GetNextVertex(RWE_ENTITY* rec);
  int32_t AddVertex(const RWE_ENTITY* rec);
  int32_t ModifyVertex(const RWE_ENTITY* rec);

  // The vertex store. A polyline of a file has thousands of vertices of a
  // few fields each, so they are kept packed rather than as entities: the
  // locations in one array; flags, widths and bulges, tangents, face
  // indices and kinds in arrays of their own made only once some vertex
  // has a value there other than the usual one; handles as a run from the
  // first (first, first + 1, ...) until one breaks it, when they get an
  // array too; and whatever else a vertex carries in the side list. Every
  // array is of the capacity and comes from the pool; a change that needs
  // memory answers false when it is refused and changes nothing.
  CRweVertex Vertex(int32_t i) const;
  RWE_HANDLE VertexHandle(int32_t i) const;
  bool SetVertex(int32_t i, const CRweVertex& v);
  bool SetVertexHandle(int32_t i, RWE_HANDLE h);
  bool AppendVertex(const CRweVertex& v);
  // Room for one more vertex; false when refused.
  bool ReserveVertex() { return vertexCount < vxCapacity || Grow(vxCapacity ? 2 * vxCapacity : 4); }
  // The vertices of a read, packed at once into arrays of their number.
  // bare: only each vertex's location and handle hold values, every other
  // field is its usual one, and those bytes of v are not read.
  bool SetVertices(const CRweVertex* v, int32_t count, bool bare = false);
  // Where the handle of vertex i lies (the handles get their array first);
  // null when refused. The interface hands this out as the vertex's handle.
  const RWE_HANDLE* VertexHandleSlot(int32_t i);
  // The side groups of vertex i, null when it has none; AddExtra appends
  // them for a vertex after every vertex that has some (the readers, in
  // order).
  const CRweVertexExtra* VertexExtra(int32_t i) const;
  bool AddExtra(const CRweVertexExtra& x);
  // A vertex's colour and linetype: its own, else the polyline's.
  int16_t VertexColor(const CRweVertex& v) const { return v.color == CRweVertex::kColorOfPolyline ? color : v.color; }
  RWE_HANDLE VertexLtype(const CRweVertex& v) const {
    return v.ltype == CRweVertex::kLtypeOfPolyline ? ltype : v.ltype;
  }
  // Where vertex i's own linetype handle lies; null when it has none.
  const RWE_HANDLE* VertexLtypeSlot(int32_t i) const;

  int32_t vertexCount = 0;
  int32_t kind;
  int32_t verticesFollow = 0;
  int32_t flags = 0;  // DXF 70 values
  int32_t curveType = 0;
  double startWidth = 0.0, endWidth = 0.0;
  int32_t mCount = 0, nCount = 0, mDensity = 0, nDensity = 0;
  // The SEQEND: an entity when it carries anything of its own; the plain
  // one of most files (a handle, the polyline's layer, nothing else) is
  // kept as its handle alone (plainSeqend, with seqend null), and
  // SeqendEntity makes it up when it is wanted.
  CRweSeqend* seqend = nullptr;
  RWE_HANDLE plainSeqend = 0;
  bool HasSeqend() const { return seqend || plainSeqend; }
  // Whether a SEQEND read for this polyline is plain; the made-up entity
  // of the plain one (owned by the polyline); the stored one made from it
  // (false when refused).
  bool IsPlainSeqend(const CRweSeqend& s) const;
  // The same for one that has nothing but these (and a handle).
  bool IsPlainSeqendOf(RWE_HANDLE seqendLayer, RWE_HANDLE seqendOwner) const {
    return seqendLayer == layer && (seqendOwner == 0 || seqendOwner == handle);
  }
  void SeqendEntity(CRweSeqend* out) const;
  bool StoreSeqend();
  CRweVector3* vxLocation = nullptr;
  CRweVertexColumns* vxMore = nullptr;  // null while nothing but locations and the handle run
  RWE_HANDLE vxFirstHandle = 0;
  int32_t vxCapacity = 0;
  int32_t vertexCursor = 0;       // the vertex iteration's index
  int32_t vertexCursorState = 0;  // 0 before a first, 1 on a vertex, 2 past the last

 private:
  bool Grow(int32_t capacity);
  bool MakeHandleArray();
  int32_t VertexOut(RWE_ENTITY* rec);  // the walk's vertex into the record
  CRweVertexColumns* More();
};

class CRweViewport : public CRweEntity {
 public:
  CRweViewport();
  int16_t GetType() const override { return RWE_VIEWPORT; }
  int32_t ToApi(RWE_ENTITY* rec) override;
  int32_t FromApi(const RWE_ENTITY* rec) override;
  int32_t WriteDxf() override;
  int32_t ReadDxf() override;
  CRweVector3 center;
  double width = 0.0, height = 0.0;
  int16_t number = 0;
  int16_t status = 0;
  RWE_HANDLE vxHandle = 0;
  CRweVector3 target;
  CRweVector3 direction{0.0, 0.0, 1.0};
  CRweVector3 ucsOrigin;
  CRweVector3 ucsX{1.0, 0.0, 0.0};
  CRweVector3 ucsY{0.0, 1.0, 0.0};
  double viewHeight = 33.34;
  double lensLength = 50.0;
  double frontClip = 0.0, backClip = 0.0;
  double snapAngle = 0.0, twist = 0.0;
  double ucsElevation = 0.0;
  int16_t orthoType = 0;
  const char* sheet = nullptr;
  CRweVector2 viewCenter{30.5, 16.5};
  CRweVector2 snapBase;
  CRweVector2 snapSpacing{0.5, 0.5};
  CRweVector2 gridSpacing{1.0, 1.0};
  int16_t circleZoom = 100;
  int32_t statusFlags = 32768;
  RWE_HANDLE baseUcs = 0;
  RWE_HANDLE further[2] = {0, 0};
  int16_t frozenCount = 0;
  RWE_HANDLE* frozen = nullptr;
  uint8_t renderMode = 0;
  uint8_t ucsPerViewport = 1;
  uint8_t ucsIcon = 0;
  RWE_HANDLE clipBoundary = 0;
};

class CRweEllipse : public CRweEntity {
 public:
  int16_t GetType() const override { return RWE_ELLIPSE; }
  int32_t ToApi(RWE_ENTITY* rec) override;
  int32_t FromApi(const RWE_ENTITY* rec) override;
  int32_t WriteDxf() override;
  int32_t ReadDxf() override;
  CRweVector3 center;
  CRweVector3 majorAxis;  // relative to the centre
  double ratio = 0.0;
  double startParam = 0.0, endParam = 0.0;
};

class CRweSpline : public CRweEntity {
 public:
  int16_t GetType() const override { return RWE_SPLINE; }
  int32_t ToApi(RWE_ENTITY* rec) override;
  int32_t FromApi(const RWE_ENTITY* rec) override;
  int32_t WriteDxf() override;
  int32_t ReadDxf() override;
  uint8_t splineFlags = 0;
  int32_t degree = 0;
  double fitTolerance = 0.0, ctrlTolerance = 0.0;
  int32_t knotCount = 0, ctrlCount = 0;
  CRweVector3 startTangent, endTangent;
  int32_t fitCount = 0;
  CRweVector3* fitPoints = nullptr;
  double* knots = nullptr;
  CRweVector3* ctrlPoints = nullptr;
  int16_t dwgValue1 = 0;
  double* weights = nullptr;
  int16_t dwgValue2 = 0;
};

class CRweXline : public CRweEntity {
 public:
  explicit CRweXline(int32_t ray = 0) : ray(ray) {}
  int16_t GetType() const override { return ray ? RWE_RAY : RWE_XLINE; }
  int32_t ToApi(RWE_ENTITY* rec) override;
  int32_t FromApi(const RWE_ENTITY* rec) override;
  int32_t WriteDxf() override;
  int32_t ReadDxf() override;
  CRweVector3 base;
  CRweVector3 direction;
  int32_t ray;
};

class CRweLeader : public CRweEntity {
 public:
  int16_t GetType() const override { return RWE_LEADER; }
  int32_t ToApi(RWE_ENTITY* rec) override;
  int32_t FromApi(const RWE_ENTITY* rec) override;
  int32_t WriteDxf() override;
  int32_t ReadDxf() override;
  int32_t annotationType = 0;
  int32_t pathType = 0;
  int32_t vertexCount = 0;
  CRweVector3* vertices = nullptr;
  CRweVector3 hDirection;
  CRweVector3 furtherVector;
  CRweVector3 blockOffset;
  CRweVector3 annotationOffset;
  double textHeight = 0.0, textWidth = 0.0;
  int32_t hookDirection = 0;
  int32_t further = 0;
  int32_t arrowhead = 1;
  int32_t leaderColor = 0;
  RWE_HANDLE dimStyle = 0;
  RWE_HANDLE annotation = 0;
};

class CRweTolerance : public CRweEntity {
 public:
  int16_t GetType() const override { return RWE_TOLERANCE; }
  int32_t ToApi(RWE_ENTITY* rec) override;
  int32_t FromApi(const RWE_ENTITY* rec) override;
  int32_t WriteDxf() override;
  int32_t ReadDxf() override;
  CRweVector3 insertion;
  CRweVector3 xDirection;
  CRweVector3 furtherVector;
  const char* text = nullptr;
  RWE_HANDLE dimStyle = 0;
};

// Per style line of an MLINE vertex.
struct CRweMlineLineParams {
  int32_t paramCount;
  double* params;
  int32_t fillCount;
  double* fills;
};
struct CRweMlineVertex {
  CRweVector3 point;
  CRweVector3 direction;
  CRweVector3 miter;
  CRweMlineLineParams* lines;  // one per style line
};

class CRweMline : public CRweEntity {
 public:
  int16_t GetType() const override { return RWE_MLINE; }
  int32_t ToApi(RWE_ENTITY* rec) override;
  int32_t FromApi(const RWE_ENTITY* rec) override;
  int32_t WriteDxf() override;
  int32_t ReadDxf() override;
  double scale = 0.0;
  uint8_t justification = 0;
  CRweVector3 start;
  int32_t flags = 0;
  int32_t lineCount = 0;
  int32_t vertexCount = 0;
  CRweMlineVertex* vertices = nullptr;
  RWE_HANDLE mlineStyle = 0;
};

class CRweLwpolyline : public CRweEntity {
 public:
  int16_t GetType() const override { return RWE_LWPOLYLINE; }
  int32_t ToApi(RWE_ENTITY* rec) override;
  int32_t FromApi(const RWE_ENTITY* rec) override;
  int32_t WriteDxf() override;
  int32_t ReadDxf() override;
  // DXF values 1 closed and 128 linetype generation for a drawing read from
  // DXF; otherwise the DWG bits 0x200 closed and 0x100 linetype generation.
  int32_t flags = 0;
  double constWidth = 0.0;
  int32_t bulgeCount = 0, widthCount = 0;
  int32_t vertexCount = 0;
  CRweVector2* vertices = nullptr;
  double* bulges = nullptr;
  double* startWidths = nullptr;
  double* endWidths = nullptr;
};

// HATCH boundary data.
struct CRweHatchEdge {
  uint8_t type;  // 1 line, 2 circular arc, 3 elliptic arc, 4 spline
  void* data;
};
struct CRweHatchLineEdge {
  CRweVector2 start, end;
};
struct CRweHatchArcEdge {
  CRweVector2 center;
  double radius, startAngle, endAngle;
  int16_t ccw;
};
struct CRweHatchEllipseEdge {
  CRweVector2 center, majorAxis;
  double ratio, startAngle, endAngle;
  int16_t ccw;
};
struct CRweHatchSplineEdge {
  int32_t degree;
  int16_t rational, periodic;
  int32_t knotCount, ctrlCount;
  double* knots;
  CRweVector2* ctrlPoints;
  double* weights;
};
struct CRweHatchPolyline {
  int16_t hasBulge, closed;
  int32_t vertexCount;
  CRweVector2* vertices;
  double* bulges;
};
struct CRweHatchSource {
  RWE_HANDLE kept;
  RWE_HANDLE handle;
};
struct CRweHatchPath {
  int32_t typeFlags;  // bit 2: a polyline path
  int32_t edgeCount;
  int32_t sourceCount;
  CRweHatchEdge* edges;
  CRweHatchPolyline* polyline;
  CRweHatchSource* sources;
};
struct CRweHatchDefLine {
  double angle;
  CRweVector2 base;
  CRweVector2 offset;
  int32_t dashCount;
  double* dashes;
};

class CRweHatch : public CRweEntity {
 public:
  int16_t GetType() const override { return RWE_HATCH; }
  int32_t ToApi(RWE_ENTITY* rec) override;
  int32_t FromApi(const RWE_ENTITY* rec) override;
  int32_t WriteDxf() override;
  int32_t ReadDxf() override;
  const char* pattern = nullptr;
  uint8_t solidFill = 0, associative = 0;
  int32_t pathCount = 0;
  CRweHatchPath* paths = nullptr;
  int16_t hatchStyle = 0, patternType = 0;
  double patternAngle = 0.0, patternScale = 0.0;
  int16_t defLineCount = 0;
  CRweHatchDefLine* defLines = nullptr;
  double pixelSize = 0.0;
  int32_t seedCount = 0;
  CRweVector2* seeds = nullptr;
};

// Objects kept only for DWG (their data is the DWG side's), or from DXF as
// their groups.
class CRwe3dSolid : public CRweEntity {
 public:
  int16_t GetType() const override { return RWE_3DSOLID; }
  int32_t WriteDxf() override;
  int32_t ReadDxf() override;
  int32_t filePosition = 0;
  const char* kind = "3DSOLID";
  CRweRawGroups raw;
  // Read from a DWG file: the object's own data (the modeller's), as its
  // bits between the common data and the handles, which every release from
  // R13 to R2000 lays out alike.
  const uint8_t* dwgBits = nullptr;
  uint32_t dwgBitCount = 0;
};
class CRweRegion : public CRwe3dSolid {
 public:
  CRweRegion() { kind = "REGION"; }
  int16_t GetType() const override { return RWE_REGION; }
};
class CRweBody : public CRwe3dSolid {
 public:
  CRweBody() { kind = "BODY"; }
  int16_t GetType() const override { return RWE_BODY; }
};
// An entity of a kind the engine does not model (WIPEOUT, ACAD_TABLE,
// MULTILEADER, proxies ...), kept as the groups of its DXF file.
class CRweRawEntity : public CRwe3dSolid {
 public:
  int16_t GetType() const override { return RWE_OTHER; }
};

class CRweSeqend : public CRweEntity {
 public:
  int32_t WriteDxf() override;
  int32_t ReadDxf() override;
};

class CRweBlock : public CRweEntity {
 public:
  int32_t WriteDxf() override;
  int32_t ReadDxf() override;
  // Eleventh slot: the BLOCK entity reads its own groups and finds its
  // block record by the name (out; null when there is none).
  virtual int32_t ReadDxfBlock(CRweBlockRecord** out);
  const char* name = nullptr;
};

class CRweEndblk : public CRweEntity {
 public:
  int32_t WriteDxf() override;
  int32_t ReadDxf() override;
};

class CRweOle2Frame : public CRweEntity {
 public:
  int32_t WriteDxf() override;
  int32_t ReadDxf() override;
  int32_t filePosition = 0;
  const char* kind = "OLE2FRAME";
  CRweRawGroups raw;
};

class CRweImage : public CRweEntity {
 public:
  CRweImage();
  int32_t WriteDxf() override;
  int32_t ReadDxf() override;
  int32_t classVersion = 0;
  CRweVector3 insertion;
  CRweVector3 u, v;
  CRweVector2 size;
  int16_t display = 0;
  uint8_t clipping = 0, brightness = 0, contrast = 0, fade = 0;
  int16_t clipType = 0;
  int32_t clipCount = 0;
  CRweVector2* clipVertices = nullptr;
  RWE_HANDLE imageDef = 0;
  RWE_HANDLE imageDefReactor = 0;
  int32_t kept = 2;
};

class CRweClassEntity : public CRweEntity {
 public:
  explicit CRweClassEntity(int16_t dwgType) : dwgType(dwgType) {}
  int16_t GetType() const override { return dwgType; }
  int16_t dwgType;  // 500 or more
  int32_t filePosition = 0;
};
