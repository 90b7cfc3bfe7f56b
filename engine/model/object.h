// Table records and other non-entity objects of a drawing. They live in the
// pool of the drawing that was current when they were made.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/model/entity.h"
#include "engine/model/rwe_types.h"

class CRweEntity;
class CRweBlock;
class CRweEndblk;
struct CRweEedBlock;

class CRweObject {
 public:
  CRweObject() = default;
  virtual ~CRweObject() = default;

  virtual int32_t WriteDwg13();    // slot 0
  virtual int32_t WriteDwg2000();  // slot 1
  virtual int32_t WriteDxf();      // slot 2
  virtual int32_t ReadDwg13();     // slot 3: the base answers 0

  // DXF reading (engine/dxf): a group every record takes (5 handle, 2 name,
  // 70 flags, 330 owner), 1 when it was one; a new handle for a record of
  // an R12 file or one its file gave none.
  int ReadDxfCommonGroup(int code);
  void NewHandleIfR12();
  // The name becomes a copy of the text, its terminator included, in the
  // current drawing's pool; false (and no name) when refused.
  bool SetName(const char* text);

  uint64_t kept = 0;
  RWE_HANDLE handle = 0;
  const char* name = nullptr;
  int16_t flags = 0;  // DXF 70 values
  int16_t xrefIndex = -1;
  RWE_HANDLE further = 0;
  RWE_HANDLE owner = 0;  // the table's handle
  // Set when the record was added or changed through the interface.
  int32_t changed = 0;
  int32_t reactorCount = 0;
  RWE_HANDLE* reactors = nullptr;
  CRweEedBlock* eed = nullptr;
};

// Base of table records: memory from the current drawing's pool.
class CRweTableRecord : public CRweObject {
 public:
  static void* operator new(size_t size) noexcept;
  static void operator delete(void*) noexcept {}
  virtual int32_t ReadDwg2000();  // slot 4
};

class CRweLayerRecord : public CRweTableRecord {
 public:
  // The fill from the interface record (defined with the interface sources).
  int32_t FromApi(const RWE_LAYER_TBL* rec);
  int32_t WriteDxf() override;
  int16_t color = 0;  // negative for a layer that is off
  RWE_HANDLE ltype = 0;
  int16_t value1 = 1;
  int16_t value2 = 0;
  int16_t lineweightIndex = 31;
  int16_t value3 = 0;
  RWE_HANDLE kept2 = 0;
  RWE_HANDLE plotStyle = 0;
  int16_t lineweight = -3;
  int16_t plot = 1;
};

struct CRweDash {
  double length;
  int16_t shapeNumber;
  double scale;
  double rotation;
  double xOffset;
  double yOffset;
  int16_t complexType;
};

class CRweLtypeRecord : public CRweTableRecord {
 public:
  // The fill from the interface record (defined with the interface sources).
  int32_t FromApi(const RWE_LTYPE_TBL* rec);
  int32_t WriteDxf() override;
  const char* description = nullptr;
  double patternLength = 0.0;
  int16_t alignment = 0;
  uint8_t dashCount = 0;
  uint8_t flag = 1;
  CRweDash* dashes = nullptr;
  RWE_HANDLE* dashStyles = nullptr;  // one per dash
};

class CRweStyleRecord : public CRweTableRecord {
 public:
  // The fill from the interface record (defined with the interface sources).
  int32_t FromApi(const RWE_STYLE_TBL* rec);
  int32_t WriteDxf() override;
  double fixedHeight = 0.2;
  double widthFactor = 1.0;
  double oblique = 0.0;
  double lastHeight = 0.0;
  int16_t generation = 0;
  const char* font = nullptr;
  const char* bigFont = nullptr;
};

class CRweUcsRecord : public CRweTableRecord {
 public:
  // The fill from the interface record (defined with the interface sources).
  int32_t FromApi(const RWE_UCS_TBL* rec);
  int32_t WriteDxf() override;
  CRweVector3 origin;
  CRweVector3 xAxis{1.0, 0.0, 0.0};
  CRweVector3 yAxis{0.0, 1.0, 0.0};
  double elevation = 0.0;
  int16_t orthoType = 0;
};

class CRweViewRecord : public CRweTableRecord {
 public:
  // The fill from the interface record (defined with the interface sources).
  int32_t FromApi(const RWE_VIEW_TBL* rec);
  int32_t WriteDxf() override;
  double height = 0.0;
  double width = 0.0;
  CRweVector2 center;
  CRweVector3 target;
  CRweVector3 direction;
  double twist = 0.0;
  double lensLength = 0.0;
  double frontClip = 0.0;
  double backClip = 0.0;
  int32_t viewMode = 0;  // low 8 bits used
  int16_t renderMode = 0;
  // For viewport records (and views with a UCS).
  uint8_t viewFlags[3] = {0, 0, 0};  // the last: UCS follows
  CRweVector3 ucsOrigin;
  CRweVector3 ucsX{1.0, 0.0, 0.0};
  CRweVector3 ucsY{0.0, 1.0, 0.0};
  double ucsElevation = 0.0;
  uint8_t orthoType = 0;
  uint8_t ucsAssociated = 0;
  RWE_HANDLE ucsBase = 0;
  RWE_HANDLE ucsNamed = 0;
};

class CRweVportRecord : public CRweViewRecord {
 public:
  // The fill from the interface record (defined with the interface sources).
  int32_t FromApi(const RWE_VPORT_TBL* rec);
  int32_t WriteDxf() override;
  double aspect = 1.0;
  CRweVector2 lowerLeft;
  CRweVector2 upperRight{1.0, 1.0};
  int16_t circleZoom = 100;
  int16_t fastZoom = 0, ucsIcon = 0, snapOn = 0, gridOn = 0;
  CRweVector2 gridSpacing{1.0, 1.0};
  int16_t snapStyle = 0, snapIsopair = 0;
  double snapRotation = 0.0;
  CRweVector2 snapBase;
  CRweVector2 snapSpacing{1.0, 1.0};
  uint8_t ucsPerViewport = 0;
};

class CRweAppidRecord : public CRweTableRecord {
 public:
  // The fill from the interface record (defined with the interface sources).
  int32_t FromApi(const RWE_APPID_TBL* rec);
  int32_t WriteDxf() override;
};

class CRweDimStyleRecord : public CRweTableRecord {
 public:
  // The fill from the interface record (defined with the interface sources).
  int32_t FromApi(const RWE_DIMSTYLE_TBL* rec);
  int32_t WriteDxf() override;
  // 8-bit values: 71 to 78, 170 to 175, 280 to 288.
  uint8_t DIMTOL = 0, DIMLIM = 0, DIMTIH = 0, DIMTOH = 0, DIMSE1 = 0, DIMSE2 = 0, DIMTAD = 0, DIMZIN = 0;
  uint8_t DIMALT = 0, DIMALTD = 0, DIMTOFL = 0, DIMSAH = 0, DIMTIX = 0, DIMSOXD = 0;
  uint8_t DIMJUST = 0, DIMSD1 = 0, DIMSD2 = 0, DIMTOLJ = 0, DIMTZIN = 0, DIMALTZ = 0, DIMALTTZ = 0, DIMFIT = 0,
          DIMUPT = 0;
  // 16-bit values: 176 to 178 and 270 to 275.
  int16_t DIMCLRD = 0, DIMCLRE = 0, DIMCLRT = 0;
  int16_t DIMUNIT = 0, DIMDEC = 0, DIMTDEC = 0, DIMALTU = 0, DIMALTTD = 0, DIMAUNIT = 0;
  // R2000 values.
  int16_t DIMADEC = 0, DIMFRAC = 0, DIMLUNIT = 0, DIMDSEP = 0, DIMTMOVE = 0, DIMLWD = 0, DIMLWE = 0, DIMATFIT = 0;
  double DIMAZIN = 0.0;
  double DIMALTRND = 0.0;
  // Doubles 40 to 48 and 140 to 147.
  double DIMSCALE = 1.0, DIMASZ = 0.18, DIMEXO = 0.0625, DIMDLI = 0.38, DIMEXE = 0.18, DIMRND = 0.0, DIMDLE = 0.0,
         DIMTP = 0.0, DIMTM = 0.0, DIMTXT = 0.18, DIMCEN = 0.09, DIMTSZ = 0.0, DIMALTF = 25.4, DIMLFAC = 1.0,
         DIMTVP = 0.0, DIMTFAC = 1.0, DIMGAP = 0.09;
  // Texts 3 to 7.
  const char* DIMPOST = nullptr;
  const char* DIMAPOST = nullptr;
  const char* DIMBLKSTR = nullptr;
  const char* DIMBLK1STR = nullptr;
  const char* DIMBLK2STR = nullptr;
  int16_t finalFlag = 0;
  RWE_HANDLE DIMTXSTY = 0;                                         // 340; 0 writes the first text style
  RWE_HANDLE DIMLDRBLK = 0, DIMBLK = 0, DIMBLK1 = 0, DIMBLK2 = 0;  // 341 to 344
};

class CRweVxRecord : public CRweTableRecord {
 public:
  int32_t WriteDxf() override;  // writes nothing
  RWE_HANDLE pair[2] = {0, 0};
  uint8_t on = 1;
  RWE_HANDLE viewport = 0;
  RWE_HANDLE nextVx = 0;
};

struct CRweMlineElement {
  double offset;
  int16_t color;
  int16_t ltypeIndex;  // -1 none, 32767 by layer, 32766 by block, else an index
};

class CRweMlineStyle : public CRweTableRecord {
 public:
  // The fill from the interface record (defined with the interface sources).
  int32_t FromApi(const RWE_MLINE_TBL* rec);
  int32_t WriteDwg13() override { return 1; }
  int32_t WriteDwg2000() override { return 1; }
  int32_t WriteDxf() override;
  const char* description = nullptr;
  int16_t fillColor = -1;
  double startAngle = 1.5707963267948966;
  double endAngle = 1.5707963267948966;
  int32_t elementCount = 0;
  CRweMlineElement* elements = nullptr;
  RWE_HANDLE extDict = 0;
};

class CRweLayout : public CRweTableRecord {
 public:
  int32_t WriteDxf() override;
  // The layout name is the object name.
  const char* pageSetup = nullptr;
  const char* printer = nullptr;
  const char* paperSize = nullptr;
  const char* plotView = nullptr;
  const char* styleSheet = nullptr;
  double margins[4] = {0, 0, 0, 0};  // left, bottom, right, top
  double paperWidth = 0.0, paperHeight = 0.0;
  CRweVector2 plotOrigin;
  CRweVector2 windowMin, windowMax;
  double realUnits = 0.0, drawingUnits = 0.0, scaleFactor = 0.0;
  int16_t plotFlags = 0;
  int16_t paperUnits = 0;
  int16_t plotRotation = 0;
  int16_t plotType = 0;
  int16_t scaleType = 0;
  CRweVector2 paperImageOrigin;
  int16_t layoutFlags = 0;
  int16_t tabOrder = 0;
  CRweVector2 limMin, limMax;
  CRweVector3 insBase;
  CRweVector3 extMin, extMax;
  CRweVector3 ucsOrigin, ucsX, ucsY;
  double elevation = 0.0;
  int16_t orthoType = 0;
  RWE_HANDLE blockRecord = 0;
  RWE_HANDLE lastViewport = 0;
  RWE_HANDLE baseUcs = 0;
  RWE_HANDLE namedUcs = 0;
};

// A block record: a named chain of entities between its BLOCK and ENDBLK
// entities. Flags use the DXF block flags (1 anonymous, 2 has attributes, 4
// external reference, 8 overlay, 32 resolved).
class CRweBlockRecord : public CRweTableRecord {
 public:
  int32_t WriteDxf() override;
  // The DXF block (engine/dxf): BLOCK, the entities when asked and ENDBLK;
  // and the entities of the chain alone, in order.
  void WriteDxfBlock(bool entities);
  void WriteDxfEntities() const;
  // An entity of the record's type made, filled from it and appended (it
  // becomes the drawing's current entity); and the entity of the record's
  // handle filled again. Defined with the interface sources.
  int32_t AddEntity(const RWE_ENTITY* rec);
  int32_t ModifyEntity(const RWE_ENTITY* rec);
  // Appends an entity to the chain: links, linked flag, range, count.
  void Append(CRweEntity* e) noexcept {
    if (!e) return;
    e->next = nullptr;
    e->linked = 1;
    e->owner = handle;
    if (last)
      last->next = e;
    else {
      first = e;
      firstHandle = e->handle;
    }
    last = e;
    if (count == 0) firstHandle = e->handle;
    if (e->handle > lastHandle) lastHandle = e->handle;
    if (e->handle < firstHandle) firstHandle = e->handle;
    ++count;
  }

  CRweEntity* first = nullptr;
  CRweEntity* last = nullptr;
  CRweBlock* blockEntity = nullptr;
  CRweEndblk* endblkEntity = nullptr;
  int32_t loaded = 0;  // non-zero reports flag 32
  CRweVector3 base;
  const char* path = nullptr;
  int32_t refBits = 0;  // bit 2 reports flag 4, bit 1 flag 8
  RWE_HANDLE blockHandle = 0;
  RWE_HANDLE endblkHandle = 0;
  RWE_HANDLE lastHandle = 0;
  RWE_HANDLE firstHandle = 0;
  int32_t state = 1;  // 2 for a block added through the interface
  int32_t count = 0;
  const char** preview = nullptr;
  // The chunks' count is 32-bit here: cut to 16 bits, a record of 32,768
  // chunks or more lost them on saving (all of them, or all but the count
  // beyond a multiple of 65,536).
  int32_t previewCount = 0;
  int16_t previewSize = 0;
  RWE_HANDLE layout = 0;
  int32_t modified = 0;
};

// An object of the OBJECTS section kept as the groups of its file (image
// definitions and their reactors), its handle and owner apart.
struct CRweRawObject {
  const char* kind = nullptr;
  RWE_HANDLE handle = 0;
  RWE_HANDLE owner = 0;
  CRweRawGroups raw;
  CRweRawObject* next = nullptr;
};
