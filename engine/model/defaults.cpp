// What a drawing holds before anybody has drawn anything: the default
// tables and records of a new drawing, the makers of records named in data
// that does not exist, and what a DXF file lacks.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "engine/model/drawing.h"
#include "engine/model/heap.h"
#include "engine/model/strings.h"

namespace {

// A record maker's common steps: pool copy of the name, a new handle, and
// the record appended to its table. False when memory was refused.
bool Enter(CRweDrawing* d, CRweSymbolTable& table, CRweObject* r, const char* name) {
  // A null drawing is caught here, so the makers can call this without testing the current drawing
  // first.
  if (!d || !r) return false;
  r->SetName(name ? name : "");
  // The handle is taken before the name is checked, so a refused name still uses up a handle.
  // NewHandle answers 0 when the map has no room or the seed is spent, which makes 0 the mark of
  // failure here.
  r->handle = d->NewHandle();
  if (!r->name || !r->handle) return false;
  return table.AddRecord(r, 0) == RWE_OK;
}

// Sets a flag that stays set until MakeDefaults clears it. The makers can therefore fail deep
// inside a chain of calls whose results nobody tests, and MakeDefaults still answers with an error
// at its end.
void Fail(CRweDrawing* d) {
  if (d) d->memoryFailed = 1;
}

}  // namespace

// --- record makers -------------------------------------------------------

CRweVportRecord* CRweVportTable::MakeRecord(const char* name) {
  CRweDrawing* d = RWE_CurrentDrawing();
  auto* r = new CRweVportRecord;
  if (!r) return Fail(d), nullptr;
  r->flags = 16;
  r->lowerLeft = {0.0, 0.0};
  r->upperRight = {1.0, 1.0};
  r->direction.z = 1.0;
  r->gridSpacing = {0.5, 0.5};
  r->snapSpacing = {0.5, 0.5};
  r->snapBase = {0.0, 0.0};
  r->snapRotation = 0.0;
  r->lensLength = 50.0;
  r->circleZoom = 100;
  r->fastZoom = 1;
  r->snapOn = r->gridOn = r->snapStyle = r->snapIsopair = 0;
  // The choice follows the drawing's own version member, not the argument of MakeDefaults, so the
  // version has to be set before this record is made.
  if (d && d->version == RWE_VERSION_R2000) {
    r->height = 14.621882084396;
    r->aspect = 3.3611111111111;
    r->ucsIcon = 3;
  } else {
    r->height = 10.0;
    r->aspect = 1.49202;
    r->ucsIcon = 1;
  }
  if (!Enter(d, *this, r, name)) return Fail(d), nullptr;
  return r;
}

// Besides making the record, this notes the handles of the three standard linetypes in the header.
// CRweLayerTable::MakeRecord reads LTYPECONTINUOUS from there.
CRweLtypeRecord* CRweLtypeTable::MakeRecord(const char* name) {
  CRweDrawing* d = RWE_CurrentDrawing();
  auto* r = new CRweLtypeRecord;
  if (!r) return Fail(d), nullptr;
  r->flags = 0;
  r->description = "";
  r->patternLength = 0.0;
  r->alignment = 65;  // 'A'
  r->dashCount = 0;
  if (!Enter(d, *this, r, name)) return Fail(d), nullptr;
  // The header handles can be filled only after Enter has given the record its handle. The
  // comparison ignores case, so "ByLayer" sets LTYPEBYLAYER as well.
  if (RWE_StrCmpNoCase(name, "BYBLOCK") == 0)
    d->header.LTYPEBYBLOCK = r->handle;
  else if (RWE_StrCmpNoCase(name, "BYLAYER") == 0)
    d->header.LTYPEBYLAYER = r->handle;
  else if (RWE_StrCmpNoCase(name, "CONTINUOUS") == 0)
    d->header.LTYPECONTINUOUS = r->handle;
  return r;
}

CRweLayerRecord* CRweLayerTable::MakeRecord(const char* name) {
  CRweDrawing* d = RWE_CurrentDrawing();
  auto* r = new CRweLayerRecord;
  if (!r) return Fail(d), nullptr;
  r->flags = 0;
  r->color = 7;
  // The layer's linetype is CONTINUOUS, looked up by name (the table may
  // hold fewer than three records, or others first); none when absent.
  if (d) {
    RWE_HANDLE h = d->header.LTYPECONTINUOUS;
    // The header's handle is trusted only while a linetype record still has it. A handle left
    // without its record falls through to the search by name.
    if (!h || !d->ltypes.FindByHandle(h)) h = d->ltypes.HandleByName("CONTINUOUS");
    r->ltype = h;
  }
  if (!Enter(d, *this, r, name)) return Fail(d), nullptr;
  return r;
}

CRweStyleRecord* CRweStyleTable::MakeRecord(const char* name) {
  CRweDrawing* d = RWE_CurrentDrawing();
  auto* r = new CRweStyleRecord;
  if (!r) return Fail(d), nullptr;
  r->flags = 0;
  r->fixedHeight = 0.0;
  r->widthFactor = 1.0;
  r->oblique = 0.0;
  r->lastHeight = 0.2;
  r->generation = 0;
  r->font = "txt";
  r->bigFont = "";
  if (!Enter(d, *this, r, name)) return Fail(d), nullptr;
  return r;
}

CRweAppidRecord* CRweAppidTable::MakeRecord(const char* name) {
  CRweDrawing* d = RWE_CurrentDrawing();
  auto* r = new CRweAppidRecord;
  if (!r) return Fail(d), nullptr;
  if (!Enter(d, *this, r, name)) return Fail(d), nullptr;
  return r;
}

// Fills the dimension variables with fixed starting values. The one value that depends on the
// drawing is DIMTXSTY, which is why the text styles should be made before the dimension styles.
CRweDimStyleRecord* CRweDimStyleTable::MakeRecord(const char* name) {
  CRweDrawing* d = RWE_CurrentDrawing();
  auto* r = new CRweDimStyleRecord;
  if (!r) return Fail(d), nullptr;
  r->flags = 12;
  r->DIMSCALE = 1.0;
  r->DIMASZ = 0.18;
  r->DIMEXO = 0.0625;
  r->DIMDLI = 0.38;
  r->DIMEXE = 0.18;
  r->DIMRND = r->DIMDLE = r->DIMTP = r->DIMTM = 0.0;
  r->DIMTXT = 0.18;
  r->DIMCEN = 0.09;
  r->DIMTSZ = 0.0;
  r->DIMALTF = 25.4;
  r->DIMLFAC = 1.0;
  r->DIMTVP = 0.0;
  r->DIMTFAC = 1.0;
  r->DIMGAP = 0.09;
  r->DIMTOL = r->DIMLIM = 0;
  r->DIMTIH = r->DIMTOH = 1;
  r->DIMSE1 = r->DIMSE2 = 0;
  r->DIMALT = 0;
  r->DIMALTD = 2;
  r->DIMTOFL = r->DIMSAH = r->DIMTIX = r->DIMSOXD = 0;
  r->DIMTAD = r->DIMZIN = 0;
  r->DIMSD1 = r->DIMSD2 = 0;
  r->DIMTOLJ = 1;
  r->DIMTZIN = r->DIMALTZ = r->DIMALTTZ = r->DIMUPT = 0;
  r->DIMFIT = 3;  // the value between 283 and 288 that no group writes
  r->DIMUNIT = 2;
  r->DIMDEC = 4;
  r->DIMTDEC = 4;
  r->DIMALTU = 2;
  r->DIMALTTD = 2;
  r->DIMAUNIT = 0;
  r->DIMCLRD = r->DIMCLRE = r->DIMCLRT = 0;
  r->DIMPOST = r->DIMAPOST = r->DIMBLKSTR = r->DIMBLK1STR = r->DIMBLK2STR = "";
  // The first text style in the table is taken, whatever its name. With an empty style table the
  // handle is 0.
  r->DIMTXSTY = d && d->styles.Count() > 0 ? d->styles.GetRecordHandle(0) : 0;
  if (!Enter(d, *this, r, name)) return Fail(d), nullptr;
  return r;
}

// --- blocks --------------------------------------------------------------

int32_t CRweDrawing::MakeBlockEntities(CRweBlockRecord* r) {
  // Makes whichever of the two entities the record still lacks, so a second call on a complete
  // record changes nothing. A null record gives 0 without setting memoryFailed; a refused
  // allocation or handle gives 0 and sets it.
  if (!r) return 0;
  int16_t mode = RWE_MODE_BLOCK;
  // The comparison is exact in case and length: "*PAPER_SPACE" gives the paper mode, while
  // "*Paper_Space0" from MakeR2000Objects gives RWE_MODE_BLOCK.
  if (r->name && std::strcmp(r->name, "*MODEL_SPACE") == 0)
    mode = RWE_MODE_MODEL;
  else if (r->name && std::strcmp(r->name, "*PAPER_SPACE") == 0)
    mode = RWE_MODE_PAPER;
  if (!r->blockEntity) {
    auto* b = new CRweBlock;
    if (!b) return memoryFailed = 1, 0;
    b->name = CopyText(r->name ? r->name : "");
    b->handle = NewHandle();
    if (!b->name || !b->handle) return memoryFailed = 1, 0;
    // The layer is whatever defaultLayer holds at this moment, so the header references have to be
    // set before blocks are made.
    b->layer = defaultLayer;
    b->mode = mode;
    b->linked = 1;
    b->owner = r->handle;
    // The entity is attached only once its name and handle exist. After a refusal the record still
    // has no BLOCK entity, and a later call tries again.
    r->blockEntity = b;
    r->blockHandle = b->handle;
  }
  // Tested apart from the BLOCK entity, so a record that has one of the pair gets just the other.
  // If this half fails, the BLOCK entity made above stays attached.
  if (!r->endblkEntity) {
    auto* e = new CRweEndblk;
    if (!e) return memoryFailed = 1, 0;
    e->handle = NewHandle();
    if (!e->handle) return memoryFailed = 1, 0;
    e->layer = defaultLayer;
    e->mode = mode;
    e->linked = 1;
    e->owner = r->handle;
    r->endblkEntity = e;
    r->endblkHandle = e->handle;
  }
  return 1;
}

CRweBlockRecord* CRweBlockTable::MakeRecord(const char* name) {
  CRweDrawing* d = RWE_CurrentDrawing();
  if (!d) return nullptr;
  // Block records come from the table's own NewRecord instead of passing through Enter, so the
  // name, the handle and the notice to the table are dealt with here.
  CRweBlockRecord* r = NewRecord();
  if (!r) return Fail(d), nullptr;
  r->SetName(name ? name : "");
  // The table is told of each name change through Renamed: null stands for a record that had no
  // earlier name, and the later rename passes the old text.
  Renamed(r, nullptr);
  r->flags = 0;
  r->handle = d->NewHandle();
  r->state = 2;
  // This check has to come before the name is compared below, since strcmp may not be given a null
  // pointer.
  if (!r->name || !r->handle) return Fail(d), nullptr;
  // No Fail is needed here: with a non-null record, MakeBlockEntities has already set memoryFailed
  // when it answers 0.
  if (!d->MakeBlockEntities(r)) return nullptr;
  // The R2000 paper-space block keeps its BLOCK name "*Paper_Space0".
  if (std::strcmp(r->name, "*Paper_Space0") == 0) {
    // The old text is held before SetName replaces the pointer, because Renamed needs it. The
    // BLOCK entity took its own copy of the name earlier and is not touched by the rename.
    const char* old = r->name;
    r->SetName("*Paper_Space");
    Renamed(r, old);
  }
  // Tested a second time because the rename above may have been refused its memory.
  if (!r->name) return Fail(d), nullptr;
  return r;
}

// The model and paper records are members of the block table, so they are filled in place and not
// allocated. One new handle goes to three places for each space: the header, the table and the
// record. These must stay equal, since the layouts find their block through the header's handle.
void CRweDrawing::MakeSpaceBlockRecords() {
  struct Space {
    CRweBlockRecord* record;
    RWE_HANDLE* headerHandle;
    RWE_HANDLE* tableHandle;
    const char* name;
  } spaces[] = {{&blocks.model, &header.MSPACEBLOCK, &blocks.modelHandle, "*MODEL_SPACE"},
                {&blocks.paper, &header.PSPACEBLOCK, &blocks.paperHandle, "*PAPER_SPACE"}};
  for (Space& s : spaces) {
    RWE_HANDLE h = NewHandle();
    // A refused handle ends the loop, so a failure on the model space leaves the paper space
    // untouched.
    if (!h) {
      memoryFailed = 1;
      return;
    }
    *s.headerHandle = *s.tableHandle = s.record->handle = h;
    s.record->name = CopyText(s.name);
    if (!s.record->name) memoryFailed = 1;
    MakeBlockEntities(s.record);
  }
}

// --- tables and header ---------------------------------------------------

void CRweDrawing::MakeDefaultTableRecords() {
  // A table or record the file already gave is kept (a DXF file may hold
  // some tables and not others): only what is missing is made.
  auto tableHandle = [this](CRweSymbolTable& t, RWE_HANDLE& control) {
    // A handle the table already has is kept, and the header's control handle is set to match it
    // in either case.
    if (!t.handle) t.handle = NewHandle();
    control = t.handle;
    if (!t.handle) memoryFailed = 1;
  };
  // Looking the name up first keeps a second record of the same name out of a table that was
  // partly filled.
  auto record = [](auto& t, const char* name) {
    if (!t.FindByName(name)) t.MakeRecord(name);
  };
  // The order matters. Linetypes come before layers because layer "0" looks up CONTINUOUS, and
  // text styles come before dimension styles because DIMTXSTY takes the first style's handle. The
  // views and UCS tables get a handle but no record.
  tableHandle(vports, header.VPORTCTRL);
  record(vports, "*ACTIVE");
  tableHandle(ltypes, header.LTYPECTRL);
  record(ltypes, "BYBLOCK");
  record(ltypes, "BYLAYER");
  record(ltypes, "CONTINUOUS");
  tableHandle(layers, header.LAYERCTRL);
  record(layers, "0");
  tableHandle(styles, header.STYLECTRL);
  record(styles, "STANDARD");
  tableHandle(appids, header.APPIDCTRL);
  record(appids, "ACAD");
  tableHandle(dimStyles, header.DIMSTYLECTRL);
  record(dimStyles, "STANDARD");
  tableHandle(views, header.VIEWCTRL);
  tableHandle(ucss, header.UCSCTRL);
}

bool CRweDrawing::MakeMissingStandardRecords() {
  // Other programs refuse a file whose tables lack these (a linetype every
  // layer can name, the layer and styles that entities fall back on), and
  // a file may give its tables without them: an R12 writer's file often
  // has no LTYPE table at all. Appended, so records a file gave keep their
  // places and handles.
  bool ok = true;
  auto record = [&ok](auto& t, const char* name) {
    // A failure is remembered but does not stop the remaining records from being tried.
    if (!t.FindByName(name) && !t.MakeRecord(name)) ok = false;
  };
  record(vports, "*ACTIVE");
  record(ltypes, "BYBLOCK");
  record(ltypes, "BYLAYER");
  record(ltypes, "CONTINUOUS");
  record(layers, "0");
  record(styles, "STANDARD");
  record(appids, "ACAD");
  record(dimStyles, "STANDARD");
  // A layer without a linetype record (a file's empty group 6, or a name
  // its LTYPE table lacks) is drawn solid: an empty linetype name makes
  // other programs refuse the file. The linetypes' handles sorted once, so
  // that many layers and linetypes stay quick.
  if (CRweObject* continuous = ltypes.FindByName("CONTINUOUS")) {
    std::vector<RWE_HANDLE> known;
    try {
      // Room for the whole table is reserved up front, inside the try, so the vector's own
      // bad_alloc ends in a false result and not in an exception to the caller.
      known.reserve(size_t(ltypes.count));
      for (int32_t i = 0; i < ltypes.count; ++i)
        if (CRweObject* r = ltypes.GetRecord(i)) known.push_back(r->handle);
    } catch (const std::bad_alloc&) {
      return false;
    }
    // Binary search needs ascending order, and records need not stand in the order of their
    // handles. With known handles 5, 6 and 7, a layer naming 6 keeps it, while one naming 9 or 0
    // gets the handle of CONTINUOUS.
    std::sort(known.begin(), known.end());
    for (int32_t i = 0; i < layers.count; ++i)
      if (auto* l = static_cast<CRweLayerRecord*>(layers.GetRecord(i)))
        if (!l->ltype || !std::binary_search(known.begin(), known.end(), l->ltype)) l->ltype = continuous->handle;
  }
  // A current record that names nothing the file holds: the standard one.
  // (Drawings read from DXF write the names; the others their handles.)
  auto current = [](const CRweSymbolTable& t, RWE_HANDLE& h, const char*& name, const char* standard) {
    // Either a valid handle or a valid name is enough to leave both fields as they are. A header
    // with handle 0 and the name of an existing layer is thus unchanged here; turning the name
    // into a handle is the work of ResolveHeaderNamesFound.
    if ((h && t.FindByHandle(h)) || (name && *name && t.FindByName(name))) return;
    if (CRweObject* r = t.FindByName(standard)) {
      h = r->handle;
      name = r->name;
    }
  };
  current(layers, header.CLAYER, header.CLAYERSTR, "0");
  current(ltypes, header.CELTYPE, header.CELTYPESTR, "BYLAYER");
  current(styles, header.TEXTSTYLE, header.TEXTSTYLESTR, "STANDARD");
  current(dimStyles, header.DIMSTYLE, header.DIMSTYLESTR, "STANDARD");
  // DIMTXSTY names a text style, so it is looked up in the styles table and not among the
  // dimension styles.
  current(styles, header.DIMTXSTY, header.DIMTXSTYSTR, "STANDARD");
  return ok;
}

// Overwrites the current-record fields and SNAPANG without looking at what they hold. A caller
// that has values from a file must save them first and put them back, as MakeMissingDefaults does.
void CRweDrawing::SetHeaderReferences() {
  // The names are the records' own texts.
  auto ref = [](const CRweSymbolTable& t, int32_t index, RWE_HANDLE& h, const char*& name) {
    CRweObject* r = t.GetRecord(index);
    // A missing index falls back to the first record; an empty table gives handle 0 and a null
    // name.
    if (!r) r = t.GetRecord(0);
    h = r ? r->handle : 0;
    name = r ? r->name : nullptr;
  };
  ref(layers, 0, header.CLAYER, header.CLAYERSTR);
  // MakeBlockEntities puts this layer on the BLOCK and ENDBLK entities, so it has to be set before
  // the space blocks are made.
  defaultLayer = header.CLAYER;
  ref(styles, 0, header.TEXTSTYLE, header.TEXTSTYLESTR);
  CRweObject* byLayer = ltypes.FindByName("BYLAYER");
  // Index 1 is where BYLAYER stands when MakeDefaultTableRecords fills an empty table: BYBLOCK is
  // 0, BYLAYER 1, CONTINUOUS 2. It serves only when the name is not found.
  ref(ltypes, byLayer ? ltypes.IndexOfHandle(byLayer->handle) : 1, header.CELTYPE, header.CELTYPESTR);
  defaultLtype = header.CELTYPE;
  ref(dimStyles, 0, header.DIMSTYLE, header.DIMSTYLESTR);
  ref(styles, 0, header.DIMTXSTY, header.DIMTXSTYSTR);
  if (!header.BLOCKCTRL) header.BLOCKCTRL = NewHandle();
  if (!header.BLOCKCTRL) memoryFailed = 1;
  header.SNAPANG = 0.0;
}

// --- objects -------------------------------------------------------------

int32_t CRweMlineStyleTable::ReadRecordR12(int32_t arg) {
  CRweDrawing* d = RWE_CurrentDrawing();
  // Makes the STANDARD multiline style for argument 0 and does nothing for other values. The
  // result is 0 on success and failure alike, so a refusal shows only in memoryFailed.
  if (arg != 0 || !d) return 0;
  // The table takes over the dictionary handle from the header, so MakeDefaultObjects has to
  // assign DICTMLINESTYLE before calling this.
  handle = d->header.DICTMLINESTYLE;
  auto* s = new CRweMlineStyle;
  if (!s) return Fail(d), 0;
  s->SetName("STANDARD");
  s->flags = 0;
  s->fillColor = -1;
  s->handle = d->NewHandle();
  s->elements = static_cast<CRweMlineElement*>(d->pool->Alloc(2 * sizeof(CRweMlineElement)));
  if (!s->name || !s->handle || !s->elements) return Fail(d), 0;
  s->elementCount = 2;
  // The two elements mirror each other at 0.5 and -0.5, one unit apart, and are otherwise equal.
  s->elements[0] = {0.5, -1, 32767};
  s->elements[1] = {-0.5, -1, 32767};
  if (AddRecord(s, 0) != RWE_OK) Fail(d);
  return 0;
}

// Serves both a new drawing and a DXF file that had no OBJECTS section. The dictionary handles
// come first because the steps below copy them out of the header.
void CRweDrawing::MakeDefaultObjects() {
  header.DICTNAMEDOBJECTS = NewHandle();
  header.DICTGROUP = groups.handle = NewHandle();
  header.DICTMLINESTYLE = NewHandle();
  if (!header.DICTNAMEDOBJECTS || !header.DICTGROUP || !header.DICTMLINESTYLE) memoryFailed = 1;
  mlineStyles.ReadRecordR12(0);
  CRweObject* standard = mlineStyles.GetRecord(0);
  // With no style made, the header gets handle 0 and a null name. Otherwise CMLSTYLESTR points at
  // the record's own text, not at a copy.
  header.CMLSTYLE = standard ? standard->handle : 0;
  header.CMLSTYLESTR = standard ? standard->name : nullptr;
  namedObjects.handle = header.DICTNAMEDOBJECTS;
  mlineStyles.pair[0] = header.DICTNAMEDOBJECTS;
  // A name and its handle are added one after the other so that they form one entry. The chain
  // stops at the first refusal, and nothing after it is added.
  if (!namedObjects.AddName("ACAD_GROUP") || !namedObjects.AddHandle(header.DICTGROUP) ||
      !namedObjects.AddName("ACAD_MLINESTYLE") || !namedObjects.AddHandle(header.DICTMLINESTYLE))
    memoryFailed = 1;
}

namespace {
// Static text, so the layouts can point at it without a copy in the pool.
const char kPrinter[] = "C:\\Program Files\\ACAD2000\\plotters\\DWF ePlot.pc3";
}

// Builds the layouts and ties them to their blocks. The dictionary handles, the space blocks and
// the reserved layout handles must exist beforehand. The result is 0 in every case; a refusal
// shows in memoryFailed.
int32_t CRweLayoutTable::SetDefault() {
  CRweDrawing* d = RWE_CurrentDrawing();
  if (!d) return 0;
  reactorCount = 0;
  flagByte = 64;
  flagValue = 0;
  owner = d->header.DICTNAMEDOBJECTS;
  const bool r2000 = d->version == RWE_VERSION_R2000;
  const int32_t n = r2000 ? 3 : 2;
  if (!SetCapacity(n)) return Fail(d), 0;
  int16_t classNumber = d->classes.FindNumber("AcDbLayout");
  (void)classNumber;  // kept by the DWG side with the layouts
  for (int32_t i = 0; i < n; ++i) {
    // The model layout takes the last slot. With n = 3 the order is Layout1, Layout2, Model; with
    // n = 2 it is Layout1, Model.
    const bool model = i == n - 1;
    const bool second = r2000 && i == 1;
    auto* l = new CRweLayout;
    if (!l) return Fail(d), 0;
    l->reactorCount = 1;
    l->reactors = static_cast<RWE_HANDLE*>(d->pool->Alloc(sizeof(RWE_HANDLE)));
    if (!l->reactors) return Fail(d), 0;
    // The layout dictionary is the layout's one reactor, so DICTLAYOUTS has to be assigned before
    // this runs.
    l->reactors[0] = d->header.DICTLAYOUTS;
    l->pageSetup = l->paperSize = l->plotView = l->styleSheet = "";
    l->printer = kPrinter;
    l->realUnits = l->drawingUnits = l->scaleFactor = 1.0;
    l->limMin = {0.0, 0.0};
    l->limMax = {12.0, 9.0};
    l->ucsX = {1.0, 0.0, 0.0};
    l->ucsY = {0.0, 1.0, 0.0};
    if (model) {
      l->SetName("Model");
      l->layoutFlags = 1;
      l->blockRecord = d->header.MSPACEBLOCK;
      l->plotFlags = 1712;
      l->plotType = 0;
      // The handle was reserved beforehand. If it is 0, the check at the end of the loop body
      // treats it as a refusal.
      l->handle = d->modelLayout;
      l->tabOrder = 0;
      l->scaleType = 0;
    } else if (second) {
      l->SetName("Layout2");
      l->layoutFlags = 2;
      // The minimum lies above the maximum, so these extents hold no point.
      l->extMin = {1e20, 1e20, 1e20};
      l->extMax = {-1e20, -1e20, -1e20};
      // Layout2 belongs to the first record of the block array, which in a new drawing is the one
      // MakeR2000Objects makes just before the layouts.
      CRweBlockRecord* first = d->blocks.RecordAt(0);
      l->blockRecord = first ? first->handle : 0;
      l->plotFlags = 688;
      l->plotType = 5;
      l->handle = d->NewHandle();
    } else {
      l->SetName("Layout1");
      l->layoutFlags = 1;
      l->extMin = {1e20, 1e20, 1e20};
      l->extMax = {-1e20, -1e20, -1e20};
      l->blockRecord = d->header.PSPACEBLOCK;
      l->plotFlags = static_cast<int16_t>(688);
      l->plotType = 5;
      // Layout1 takes the reserved first paper layout handle, which the
      // paper-space block record names, so that both agree.
      l->handle = d->firstPaperLayout ? d->firstPaperLayout : d->NewHandle();
      l->tabOrder = 1;
      l->scaleType = 16;
    }
    if (!l->name || !l->handle) return Fail(d), 0;
    SetRecord(i, l);
  }
  if (CRweBlockRecord* ps = d->blocks.FindByHandle(d->header.PSPACEBLOCK)) ps->layout = GetRecordHandle(0);
  if (CRweBlockRecord* ms = d->blocks.FindByHandle(d->header.MSPACEBLOCK)) ms->layout = d->modelLayout;
  // The count is set after the slots are filled; a refusal part-way returns before reaching it.
  SetCount(n);
  return 0;
}

// Makes a dictionary with the single entry "Normal", whose handle is also the default entry. A
// placeholder handle that was already reserved is used; one is taken here only when there is none.
int32_t CRweDictionaryWithDefault::SetDefault() {
  CRweDrawing* d = RWE_CurrentDrawing();
  if (!d) return 0;
  entryNames = static_cast<const char**>(d->pool->Alloc(sizeof(const char*)));
  entryHandles = static_cast<RWE_HANDLE*>(d->pool->Alloc(sizeof(RWE_HANDLE)));
  if (!entryNames || !entryHandles) return Fail(d), 0;
  if (!d->placeholder) d->placeholder = d->NewHandle();
  entryCount = 1;
  flagByte = 64;
  flagValue = 0;
  entryNames[0] = "Normal";
  entryHandles[0] = d->placeholder;
  normal = defaultEntry = d->placeholder;
  if (!SetCapacity(1)) Fail(d);
  return 0;
}

// Adds what an R2000 drawing has beyond the earlier releases. It runs after MakeDefaultObjects,
// whose named-object dictionary it extends, and after the space blocks, whose handles the layouts
// copy.
void CRweDrawing::MakeR2000Objects() {
  // Made before the layouts, because Layout2 takes its block from the first place of the block
  // array.
  blocks.MakeRecord("*Paper_Space0");
  header.DICTLAYOUTS = layouts.handle = NewHandle();
  // The reserved handles of the model layout, the first paper layout and
  // the placeholder of the plot-style entry.
  modelLayout = NewHandle();
  firstPaperLayout = NewHandle();
  placeholder = NewHandle();
  if (!header.DICTLAYOUTS || !modelLayout || !firstPaperLayout || !placeholder) memoryFailed = 1;
  layouts.SetDefault();
  auto layoutHandle = [this](const char* name) {
    // A layout that could not be made is not found, and its block then gets handle 0.
    CRweObject* l = layouts.FindByName(name);
    return l ? l->handle : RWE_HANDLE{0};
  };
  blocks.paper.layout = layoutHandle("Layout1");
  if (CRweBlockRecord* first = blocks.RecordAt(0)) first->layout = layoutHandle("Layout2");
  blocks.model.layout = layoutHandle("Model");
  header.DICTPLOTSTYLES = plotStyles.handle = NewHandle();
  plotStyles.SetDefault();
  header.DICTPLOTSETTINGS = plotSettings.handle = NewHandle();
  if (!header.DICTPLOTSTYLES || !header.DICTPLOTSETTINGS) memoryFailed = 1;
  if (!namedObjects.AddName("ACAD_LAYOUT") || !namedObjects.AddHandle(header.DICTLAYOUTS) ||
      !namedObjects.AddName("ACAD_PLOTSETTINGS") || !namedObjects.AddHandle(header.DICTPLOTSETTINGS) ||
      !namedObjects.AddName("ACAD_PLOTSTYLENAME") || !namedObjects.AddHandle(header.DICTPLOTSTYLES))
    memoryFailed = 1;
  // One pointer for each named entry, so this has to follow the last AddName. Two entries from
  // MakeDefaultObjects and three from here make 5, or 40 bytes with 8-byte pointers.
  namedObjects.objects = static_cast<void**>(pool->Alloc(static_cast<int32_t>(sizeof(void*) * namedObjects.count)));
  if (!namedObjects.objects) memoryFailed = 1;
  // Layer "0" of a new drawing gets the "Normal" plot style. The entry array is null when its
  // memory was refused, hence the test.
  if (auto* layer0 = static_cast<CRweLayerRecord*>(layers.GetRecord(0)))
    layer0->plotStyle = plotStyles.entryHandles ? plotStyles.entryHandles[0] : 0;
}

// --- the whole drawing -----------------------------------------------------

int32_t CRweDrawing::MakeDefaults(int32_t v) {
  // Cleared at the start and tested at the end, so the result covers the steps between, most of
  // which return nothing that is checked here.
  memoryFailed = 0;
  // NewHandle enters its handles in this map, so without it no record could be made and the call
  // ends at once.
  if (!MakeHandleMap()) return RWE_DRAWING_CORRUPTED;
  // The system's texts are Shift-JIS: its drawings say so.
  std::strcpy(header.DWGCODEPAGE, "ANSI_932");
  header.CODEPAGE = CRweHeader::CodePageIndex(header.DWGCODEPAGE);
  MakeDefaultTableRecords();
  header.VXCTRL = NewHandle();
  vxs.ReadRecordR12(0);
  // Comes after the table records, which it points at, and before the space blocks, which take
  // their layer from defaultLayer.
  SetHeaderReferences();
  if (v == 15) {
    header.MAXACTVP = 64;
    header.CHAMFERA = 0.5;
    header.MENU = ".";
  }
  MakeSpaceBlockRecords();
  if (v == 14)
    classes.DeclareR14Classes();
  else if (v == 15)
    classes.DeclareR2000Classes();
  // The stages build on each other: 13 and 14 get the basic objects, and 15 gets those plus the
  // R2000 ones, in this order.
  if (v >= 13) MakeDefaultObjects();
  if (v == 15) MakeR2000Objects();
  return memoryFailed ? RWE_DRAWING_CORRUPTED : RWE_OK;
}

// Each level includes the ones below it: 2 completes the header, 3 also the tables, 4 also the
// blocks. A section that is already marked is skipped. At level 4 with only the header marked (1),
// the tables (4) and blocks (8) are made and the marks become 13.
void CRweDrawing::MakeMissingDefaults(int32_t level) {
  if (level < 2 || level > 4) return;
  if (!(sectionMarks & kMarkHeader)) {
    noHeader = 1;
    sectionMarks |= kMarkHeader;
  }
  if (level >= 3 && !(sectionMarks & kMarkTables)) {
    MakeHandleMap();
    MakeDefaultTableRecords();
    // A HEADER read before names the current records and holds $SNAPANG:
    // the file's values win over the defaults' (the names are turned into
    // handles once their records exist).
    const char* const names[] = {header.CLAYERSTR, header.TEXTSTYLESTR, header.CELTYPESTR, header.DIMSTYLESTR,
                                 header.DIMTXSTYSTR};
    // Saved together with the names above because SetHeaderReferences resets the angle to 0 and
    // replaces the name pointers.
    const double snapAngle = header.SNAPANG;
    SetHeaderReferences();
    header.SNAPANG = snapAngle;
    // A name the file did not give is null, and the default's name then stays.
    if (names[0]) header.CLAYERSTR = names[0];
    if (names[1]) header.TEXTSTYLESTR = names[1];
    if (names[2]) header.CELTYPESTR = names[2];
    if (names[3]) header.DIMSTYLESTR = names[3];
    if (names[4]) header.DIMTXSTYSTR = names[4];
    // Turns the restored names into handles. A name whose record does not exist keeps the default
    // record's handle for the time being.
    ResolveHeaderNamesFound();
    sectionMarks |= kMarkTables;
  }
  if (level == 4 && !(sectionMarks & kMarkBlocks)) {
    MakeSpaceBlockRecords();
    sectionMarks |= kMarkBlocks;
  }
}

void CRweDrawing::ResolveHeaderNamesFound() {
  // A name without a record (yet) keeps the handle it has.
  auto resolve = [](const CRweSymbolTable& t, const char* name, RWE_HANDLE& h) {
    if (CRweObject* r = name ? t.FindByName(name) : nullptr) h = r->handle;
  };
  resolve(layers, header.CLAYERSTR, header.CLAYER);
  // The two defaults are copied again after their header handles may have changed, so that new
  // entities follow the file's current layer and linetype.
  defaultLayer = header.CLAYER;
  resolve(styles, header.TEXTSTYLESTR, header.TEXTSTYLE);
  resolve(ltypes, header.CELTYPESTR, header.CELTYPE);
  defaultLtype = header.CELTYPE;
  resolve(dimStyles, header.DIMSTYLESTR, header.DIMSTYLE);
  resolve(styles, header.DIMTXSTYSTR, header.DIMTXSTY);
}

// Header, tables, blocks and entities are required, and a read without one of them ends in an
// exception; the objects are made when missing. The required marks add up to 1 + 4 + 8 + 16 = 29.
// Marks of 45 (no entities, but objects) leave 13 after masking and throw, while 29 passes and
// becomes 61.
int32_t CRweDrawing::FinishDxfRead() {
  const int16_t needed = kMarkHeader | kMarkTables | kMarkBlocks | kMarkEntities;
  if ((sectionMarks & needed) != needed) throw CRweFailure("Invalid dxf file");
  if (!(sectionMarks & kMarkObjects)) {
    MakeDefaultObjects();
    sectionMarks |= kMarkObjects;
  }
  return 1;
}
