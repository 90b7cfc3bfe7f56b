/*
 * Keeps the header variables of an R13 drawing in one record and reads, sets, copies and writes
 * them, by name where a caller asks for one. The kFields table gives a variable's byte offset and
 * kind, and the DXF code finds its fields through it, while the DWG reader names the members
 * directly in bit order. Eight variables refer to table records and pass through three forms: a
 * name from DXF, a handle text, and an index. ReadDxf stores names, ResolveNames and
 * ResolveMlineStyle turn them into handles, and ReadDwg delivers handles at once. ResolveIndices
 * then turns handles into the indexes that WriteDxfHeader looks up, so the symbol tables must be
 * filled before the resolving steps run.
 */
#include "exchange/r13/r13header.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "exchange/interface/bitreader.h"
#include "exchange/interface/drawingfile.h"
#include "exchange/interface/dxfgroup.h"
#include "exchange/r13/r13drawing.h"
#include "exchange/r13/r13handles.h"
#include "exchange/r13/r13tables.h"
#include "platform/base/bytes.h"
#include "platform/base/sjis.h"

namespace {

// How a field lies in the record: K_S a 16-bit integer, K_R a double, K_P2 and K_P3 two and three
// doubles in a row, K_T a pointer to a text the header owns. K_H covers two layouts: the eight
// references are 32-bit numbers, while handseed is a pointer to the m_seed buffer. Code handling
// K_H must tell these apart before it touches the field.
enum Kind { K_S, K_R, K_P2, K_P3, K_T, K_H };

// One row of the record's description. At() casts whatever lies at `offset` without a check, so a
// kind that does not match the member's real type reads or overwrites its neighbours.
struct Field {
  const char* name;
  size_t offset;
  Kind kind;
};

// Every variable of the record, in record order.
const Field kFields[] = {
    {"acadver", offsetof(CDB_HEADER_type, acadver), K_T},
    {"angbase", offsetof(CDB_HEADER_type, angbase), K_R},
    {"angdir", offsetof(CDB_HEADER_type, angdir), K_S},
    {"attdia", offsetof(CDB_HEADER_type, attdia), K_S},
    {"attmode", offsetof(CDB_HEADER_type, attmode), K_S},
    {"attreq", offsetof(CDB_HEADER_type, attreq), K_S},
    {"aunits", offsetof(CDB_HEADER_type, aunits), K_S},
    {"auprec", offsetof(CDB_HEADER_type, auprec), K_S},
    {"axismode", offsetof(CDB_HEADER_type, axismode), K_S},
    {"axisunit", offsetof(CDB_HEADER_type, axisunit), K_P2},
    {"blipmode", offsetof(CDB_HEADER_type, blipmode), K_S},
    {"cecolor", offsetof(CDB_HEADER_type, cecolor), K_S},
    {"celtscale", offsetof(CDB_HEADER_type, celtscale), K_R},
    {"celtype", offsetof(CDB_HEADER_type, celtype), K_S},
    {"hceltype", offsetof(CDB_HEADER_type, hceltype), K_H},
    {"chamfera", offsetof(CDB_HEADER_type, chamfera), K_R},
    {"chamferb", offsetof(CDB_HEADER_type, chamferb), K_R},
    {"chamferc", offsetof(CDB_HEADER_type, chamferc), K_R},
    {"chamferd", offsetof(CDB_HEADER_type, chamferd), K_R},
    {"clayer", offsetof(CDB_HEADER_type, clayer), K_S},
    {"hclayer", offsetof(CDB_HEADER_type, hclayer), K_H},
    {"cmljust", offsetof(CDB_HEADER_type, cmljust), K_S},
    {"hcmlstyle", offsetof(CDB_HEADER_type, hcmlstyle), K_H},
    {"cmlstyle", offsetof(CDB_HEADER_type, cmlstyle), K_S},
    {"cmlscale", offsetof(CDB_HEADER_type, cmlscale), K_R},
    {"coords", offsetof(CDB_HEADER_type, coords), K_S},
    {"corrected", offsetof(CDB_HEADER_type, corrected), K_R},
    {"delobj", offsetof(CDB_HEADER_type, delobj), K_S},
    {"dimalt", offsetof(CDB_HEADER_type, dimalt), K_S},
    {"dimaltd", offsetof(CDB_HEADER_type, dimaltd), K_S},
    {"dimalttd", offsetof(CDB_HEADER_type, dimalttd), K_S},
    {"dimaltf", offsetof(CDB_HEADER_type, dimaltf), K_R},
    {"dimaltu", offsetof(CDB_HEADER_type, dimaltu), K_S},
    {"dimaltz", offsetof(CDB_HEADER_type, dimaltz), K_S},
    {"dimalttz", offsetof(CDB_HEADER_type, dimalttz), K_S},
    {"dimapost", offsetof(CDB_HEADER_type, dimapost), K_T},
    {"dimaso", offsetof(CDB_HEADER_type, dimaso), K_S},
    {"dimasz", offsetof(CDB_HEADER_type, dimasz), K_R},
    {"dimblk", offsetof(CDB_HEADER_type, dimblk), K_T},
    {"dimblk1", offsetof(CDB_HEADER_type, dimblk1), K_T},
    {"dimblk2", offsetof(CDB_HEADER_type, dimblk2), K_T},
    {"dimcen", offsetof(CDB_HEADER_type, dimcen), K_R},
    {"dimclrd", offsetof(CDB_HEADER_type, dimclrd), K_S},
    {"dimclre", offsetof(CDB_HEADER_type, dimclre), K_S},
    {"dimclrt", offsetof(CDB_HEADER_type, dimclrt), K_S},
    {"dimdec", offsetof(CDB_HEADER_type, dimdec), K_S},
    {"dimtdec", offsetof(CDB_HEADER_type, dimtdec), K_S},
    {"dimdle", offsetof(CDB_HEADER_type, dimdle), K_R},
    {"dimdli", offsetof(CDB_HEADER_type, dimdli), K_R},
    {"dimexe", offsetof(CDB_HEADER_type, dimexe), K_R},
    {"dimexo", offsetof(CDB_HEADER_type, dimexo), K_R},
    {"dimfit", offsetof(CDB_HEADER_type, dimfit), K_S},
    {"dimgap", offsetof(CDB_HEADER_type, dimgap), K_R},
    {"dimjust", offsetof(CDB_HEADER_type, dimjust), K_S},
    {"dimlfac", offsetof(CDB_HEADER_type, dimlfac), K_R},
    {"dimlim", offsetof(CDB_HEADER_type, dimlim), K_S},
    {"dimpost", offsetof(CDB_HEADER_type, dimpost), K_T},
    {"dimrnd", offsetof(CDB_HEADER_type, dimrnd), K_R},
    {"dimsah", offsetof(CDB_HEADER_type, dimsah), K_S},
    {"dimscale", offsetof(CDB_HEADER_type, dimscale), K_R},
    {"dimsd1", offsetof(CDB_HEADER_type, dimsd1), K_S},
    {"dimsd2", offsetof(CDB_HEADER_type, dimsd2), K_S},
    {"dimse1", offsetof(CDB_HEADER_type, dimse1), K_S},
    {"dimse2", offsetof(CDB_HEADER_type, dimse2), K_S},
    {"dimsho", offsetof(CDB_HEADER_type, dimsho), K_S},
    {"dimsoh", offsetof(CDB_HEADER_type, dimsoh), K_S},
    {"dimsoxd", offsetof(CDB_HEADER_type, dimsoxd), K_S},
    {"dimstyle", offsetof(CDB_HEADER_type, dimstyle), K_S},
    {"hdimstyle", offsetof(CDB_HEADER_type, hdimstyle), K_H},
    {"dimtad", offsetof(CDB_HEADER_type, dimtad), K_S},
    {"dimtfac", offsetof(CDB_HEADER_type, dimtfac), K_R},
    {"dimtih", offsetof(CDB_HEADER_type, dimtih), K_S},
    {"dimtix", offsetof(CDB_HEADER_type, dimtix), K_S},
    {"dimtm", offsetof(CDB_HEADER_type, dimtm), K_R},
    {"dimtofl", offsetof(CDB_HEADER_type, dimtofl), K_S},
    {"dimtoh", offsetof(CDB_HEADER_type, dimtoh), K_S},
    {"dimtol", offsetof(CDB_HEADER_type, dimtol), K_S},
    {"dimtolj", offsetof(CDB_HEADER_type, dimtolj), K_S},
    {"dimtp", offsetof(CDB_HEADER_type, dimtp), K_R},
    {"dimtsz", offsetof(CDB_HEADER_type, dimtsz), K_R},
    {"dimtvp", offsetof(CDB_HEADER_type, dimtvp), K_R},
    {"dimtxt", offsetof(CDB_HEADER_type, dimtxt), K_R},
    {"hdimtxsty", offsetof(CDB_HEADER_type, hdimtxsty), K_H},
    {"dimtxsty", offsetof(CDB_HEADER_type, dimtxsty), K_S},
    {"dimupt", offsetof(CDB_HEADER_type, dimupt), K_S},
    {"dimunit", offsetof(CDB_HEADER_type, dimunit), K_S},
    {"dimaunit", offsetof(CDB_HEADER_type, dimaunit), K_S},
    {"dimzin", offsetof(CDB_HEADER_type, dimzin), K_S},
    {"dimtzin", offsetof(CDB_HEADER_type, dimtzin), K_S},
    {"dispsilh", offsetof(CDB_HEADER_type, dispsilh), K_S},
    {"dragmode", offsetof(CDB_HEADER_type, dragmode), K_S},
    {"dwgcodepage", offsetof(CDB_HEADER_type, dwgcodepage), K_T},
    {"elevation", offsetof(CDB_HEADER_type, elevation), K_R},
    {"extmax", offsetof(CDB_HEADER_type, extmax), K_P3},
    {"extmin", offsetof(CDB_HEADER_type, extmin), K_P3},
    {"fastzoom", offsetof(CDB_HEADER_type, fastzoom), K_S},
    {"filletrad", offsetof(CDB_HEADER_type, filletrad), K_R},
    {"fillmode", offsetof(CDB_HEADER_type, fillmode), K_S},
    {"gridmode", offsetof(CDB_HEADER_type, gridmode), K_S},
    {"gridunit", offsetof(CDB_HEADER_type, gridunit), K_P2},
    {"handling", offsetof(CDB_HEADER_type, handling), K_S},
    {"handseed", offsetof(CDB_HEADER_type, handseed), K_H},
    {"insbase", offsetof(CDB_HEADER_type, insbase), K_P3},
    {"limcheck", offsetof(CDB_HEADER_type, limcheck), K_S},
    {"limmax", offsetof(CDB_HEADER_type, limmax), K_P2},
    {"limmin", offsetof(CDB_HEADER_type, limmin), K_P2},
    {"ltscale", offsetof(CDB_HEADER_type, ltscale), K_R},
    {"lunits", offsetof(CDB_HEADER_type, lunits), K_S},
    {"luprec", offsetof(CDB_HEADER_type, luprec), K_S},
    {"maxactvp", offsetof(CDB_HEADER_type, maxactvp), K_S},
    {"menu", offsetof(CDB_HEADER_type, menu), K_T},
    {"mirrtext", offsetof(CDB_HEADER_type, mirrtext), K_S},
    {"orthomode", offsetof(CDB_HEADER_type, orthomode), K_S},
    {"osmode", offsetof(CDB_HEADER_type, osmode), K_S},
    {"pdmode", offsetof(CDB_HEADER_type, pdmode), K_S},
    {"pdsize", offsetof(CDB_HEADER_type, pdsize), K_R},
    {"pelevation", offsetof(CDB_HEADER_type, pelevation), K_R},
    {"pextmax", offsetof(CDB_HEADER_type, pextmax), K_P3},
    {"pextmin", offsetof(CDB_HEADER_type, pextmin), K_P3},
    {"pickstyle", offsetof(CDB_HEADER_type, pickstyle), K_S},
    {"plimcheck", offsetof(CDB_HEADER_type, plimcheck), K_S},
    {"plimmax", offsetof(CDB_HEADER_type, plimmax), K_P2},
    {"plimmin", offsetof(CDB_HEADER_type, plimmin), K_P2},
    {"plinegen", offsetof(CDB_HEADER_type, plinegen), K_S},
    {"plinewid", offsetof(CDB_HEADER_type, plinewid), K_R},
    {"psltscale", offsetof(CDB_HEADER_type, psltscale), K_S},
    {"pucsname", offsetof(CDB_HEADER_type, pucsname), K_S},
    {"hpucsname", offsetof(CDB_HEADER_type, hpucsname), K_H},
    {"pucsorg", offsetof(CDB_HEADER_type, pucsorg), K_P3},
    {"pucsxdir", offsetof(CDB_HEADER_type, pucsxdir), K_P3},
    {"pucsydir", offsetof(CDB_HEADER_type, pucsydir), K_P3},
    {"qtextmode", offsetof(CDB_HEADER_type, qtextmode), K_S},
    {"regenmode", offsetof(CDB_HEADER_type, regenmode), K_S},
    {"saveimages", offsetof(CDB_HEADER_type, saveimages), K_S},
    {"shadedge", offsetof(CDB_HEADER_type, shadedge), K_S},
    {"shadedif", offsetof(CDB_HEADER_type, shadedif), K_S},
    {"sketchinc", offsetof(CDB_HEADER_type, sketchinc), K_R},
    {"skpoly", offsetof(CDB_HEADER_type, skpoly), K_S},
    {"snapang", offsetof(CDB_HEADER_type, snapang), K_R},
    {"snapbase", offsetof(CDB_HEADER_type, snapbase), K_P2},
    {"snapisopair", offsetof(CDB_HEADER_type, snapisopair), K_S},
    {"snapmode", offsetof(CDB_HEADER_type, snapmode), K_S},
    {"snapstyle", offsetof(CDB_HEADER_type, snapstyle), K_S},
    {"snapunit", offsetof(CDB_HEADER_type, snapunit), K_P2},
    {"splframe", offsetof(CDB_HEADER_type, splframe), K_S},
    {"splinesegs", offsetof(CDB_HEADER_type, splinesegs), K_S},
    {"splinetype", offsetof(CDB_HEADER_type, splinetype), K_S},
    {"surftab1", offsetof(CDB_HEADER_type, surftab1), K_S},
    {"surftab2", offsetof(CDB_HEADER_type, surftab2), K_S},
    {"surftype", offsetof(CDB_HEADER_type, surftype), K_S},
    {"surfu", offsetof(CDB_HEADER_type, surfu), K_S},
    {"surfv", offsetof(CDB_HEADER_type, surfv), K_S},
    {"tdcreate", offsetof(CDB_HEADER_type, tdcreate), K_R},
    {"tdindwg", offsetof(CDB_HEADER_type, tdindwg), K_R},
    {"tdupdate", offsetof(CDB_HEADER_type, tdupdate), K_R},
    {"tdusrtimer", offsetof(CDB_HEADER_type, tdusrtimer), K_R},
    {"textsize", offsetof(CDB_HEADER_type, textsize), K_R},
    {"textstyle", offsetof(CDB_HEADER_type, textstyle), K_S},
    {"htextstyle", offsetof(CDB_HEADER_type, htextstyle), K_H},
    {"thickness", offsetof(CDB_HEADER_type, thickness), K_R},
    {"tilemode", offsetof(CDB_HEADER_type, tilemode), K_S},
    {"tracewid", offsetof(CDB_HEADER_type, tracewid), K_R},
    {"ucsname", offsetof(CDB_HEADER_type, ucsname), K_S},
    {"hucsname", offsetof(CDB_HEADER_type, hucsname), K_H},
    {"ucsorg", offsetof(CDB_HEADER_type, ucsorg), K_P3},
    {"ucsxdir", offsetof(CDB_HEADER_type, ucsxdir), K_P3},
    {"ucsydir", offsetof(CDB_HEADER_type, ucsydir), K_P3},
    {"unitmode", offsetof(CDB_HEADER_type, unitmode), K_S},
    {"userivar1", offsetof(CDB_HEADER_type, userivar1), K_S},
    {"userivar2", offsetof(CDB_HEADER_type, userivar2), K_S},
    {"userivar3", offsetof(CDB_HEADER_type, userivar3), K_S},
    {"userivar4", offsetof(CDB_HEADER_type, userivar4), K_S},
    {"userivar5", offsetof(CDB_HEADER_type, userivar5), K_S},
    {"userrvar1", offsetof(CDB_HEADER_type, userrvar1), K_R},
    {"userrvar2", offsetof(CDB_HEADER_type, userrvar2), K_R},
    {"userrvar3", offsetof(CDB_HEADER_type, userrvar3), K_R},
    {"userrvar4", offsetof(CDB_HEADER_type, userrvar4), K_R},
    {"userrvar5", offsetof(CDB_HEADER_type, userrvar5), K_R},
    {"usrtimer", offsetof(CDB_HEADER_type, usrtimer), K_S},
    {"viewctr", offsetof(CDB_HEADER_type, viewctr), K_P2},
    {"viewdir", offsetof(CDB_HEADER_type, viewdir), K_P3},
    {"viewsize", offsetof(CDB_HEADER_type, viewsize), K_R},
    {"visretain", offsetof(CDB_HEADER_type, visretain), K_S},
    {"worldview", offsetof(CDB_HEADER_type, worldview), K_S},
    {"treedepth", offsetof(CDB_HEADER_type, treedepth), K_S},
    {"flatland", offsetof(CDB_HEADER_type, flatland), K_S},
    {"cvport", offsetof(CDB_HEADER_type, cvport), K_S},
    {"pinsbase", offsetof(CDB_HEADER_type, pinsbase), K_P3},
};

// Names are looked up folded (ASCII letters only) in one index.
std::string Fold(const char* s) { return KDW_FoldName(s); }

// Built at the first call and kept until the process ends. The stored pointers lead into the
// static kFields array, so they stay valid. Should two names fold to the same key, emplace keeps
// the first row.
const std::unordered_map<std::string, const Field*>& FieldIndex() {
  static const auto* index = [] {
    auto* m = new std::unordered_map<std::string, const Field*>;
    for (const Field& f : kFields) m->emplace(Fold(f.name), &f);
    return m;
  }();
  return *index;
}

// Finds a row whatever the letter case of the name, and gives null for an unknown one. Several
// callers use the result unchecked because they pass names fixed in this code, so renaming a row
// in kFields means renaming it in those lists too.
const Field* FindField(const char* name) {
  const auto& index = FieldIndex();
  auto it = index.find(Fold(name));
  return it == index.end() ? nullptr : it->second;
}

// The handle field of each name field, and the handle variables' slots.
const char* const kHandleFieldNames[CR13Header::kNameCount] = {"hucsname", "hpucsname",  "hdimstyle", "hceltype",
                                                               "hclayer",  "htextstyle", "hdimtxsty", "hcmlstyle"};
// Runs parallel to kHandleFieldNames, and both must follow the numeric order of NameField: the
// same number picks the DXF name here, the text in m_names, the handle in m_handles and the number
// field in the record.
const char* const kDxfNames[CR13Header::kNameCount] = {"$UCSNAME", "$PUCSNAME",  "$DIMSTYLE", "$CELTYPE",
                                                       "$CLAYER",  "$TEXTSTYLE", "$DIMTXSTY", "$CMLSTYLE"};

// Compares exactly, which is enough because GetVariable passes the name from kFields, spelled as
// in the list above. The -1 for handseed is how GetVariable learns that it must answer with m_seed
// instead of an entry of m_handles.
int HandleSlot(const char* fieldName) {
  for (int i = 0; i < CR13Header::kNameCount; ++i)
    if (std::strcmp(kHandleFieldNames[i], fieldName) == 0) return i;
  return -1;
}

// The DXF HEADER variables read by kind (the others' groups are passed over).
const char kDxfPoint3[] =
    "INSBASE EXTMIN EXTMAX UCSORG UCSXDIR UCSYDIR PUCSORG PUCSXDIR PUCSYDIR VIEWDIR PINSBASE PEXTMIN PEXTMAX";
// The grouping into four lists is for the reader alone. DxfIndex walks them in the same way and
// takes the kind from kFields, so a name put in the wrong list is still read by its field's type.
const char kDxfPoint2[] = "LIMMIN LIMMAX GRIDUNIT SNAPBASE SNAPUNIT VIEWCTR PLIMMIN PLIMMAX";
const char kDxfShort[] =
    "FASTZOOM ORTHOMODE REGENMODE FILLMODE GRIDMODE QTEXTMODE MIRRTEXT DRAGMODE OSMODE ATTMODE CECOLOR CMLJUST "
    "DELOBJ DISPSILH DIMTOL DIMLIM DIMTIH DIMTOH DIMSE1 DIMSE2 DIMTAD DIMZIN DIMASO DIMSHO DIMALT DIMALTD DIMALTTD "
    "DIMTOFL DIMTIX DIMSOXD DIMSAH DIMCLRD DIMCLRE DIMCLRT DIMJUST DIMSD1 DIMSD2 DIMTOLJ DIMTZIN DIMALTZ DIMALTTZ "
    "DIMFIT DIMUPT DIMUNIT DIMDEC DIMTDEC DIMALTU DIMAUNIT LUNITS LUPREC AUNITS AUPREC LIMCHECK BLIPMODE SKPOLY "
    "SNAPISOPAIR SNAPMODE SNAPSTYLE USRTIMER ANGDIR PDMODE COORDS SPLFRAME SPLINETYPE SPLINESEGS ATTDIA ATTREQ "
    "HANDLING SURFTAB1 SURFTAB2 SAVEIMAGES SURFTYPE SURFU SURFV USERI1 USERI2 USERI3 USERI4 USERI5 WORLDVIEW "
    "SHADEDGE SHADEDIF TILEMODE MAXACTVP PLIMCHECK UNITMODE VISRETAIN PLINEGEN PSLTSCALE TREEDEPTH PICKSTYLE";
const char kDxfReal[] =
    "LTSCALE TEXTSIZE TRACEWID CELTSCALE CMLSCALE DIMSCALE DIMASZ DIMEXO DIMDLI DIMRND DIMDLE DIMEXE DIMTP DIMTM "
    "DIMTXT DIMCEN DIMTSZ DIMALTF DIMLFAC DIMTVP DIMTFAC DIMGAP SKETCHINC FILLETRAD ELEVATION PELEVATION THICKNESS "
    "CHAMFERA CHAMFERB CHAMFERC CHAMFERD SNAPANG TDCREATE TDUPDATE TDINDWG TDUSRTIMER ANGBASE PDSIZE PLINEWID USERR1 "
    "USERR2 USERR3 USERR4 USERR5 VIEWSIZE";

// What one DXF name does: a numeric field of the record, a name field, a
// new text of a capacity, the seed or the version.
struct DxfVar {
  // ReadDxf switches on the action and takes just the members it needs: `field` for kNumber and
  // kText, `slot` for kName, `capacity` for kText.
  enum Action { kNumber, kName, kText, kSeed, kVersion } action;
  const Field* field;
  int slot;         // name field
  size_t capacity;  // new text
};

// Maps a DXF variable name, "$" included, to what ReadDxf does with it. Keys go in as they are
// spelled here while lookups use folded text, so a new name must be written in the form Fold
// produces.
const std::unordered_map<std::string, DxfVar>& DxfIndex() {
  static const auto* index = [] {
    auto* m = new std::unordered_map<std::string, DxfVar>;
    for (const char* list : {kDxfPoint3, kDxfPoint2, kDxfShort, kDxfReal}) {
      std::string all(list);
      size_t at = 0;
      while (at < all.size()) {
        size_t end = all.find(' ', at);
        if (end == std::string::npos) end = all.size();
        std::string name = all.substr(at, end - at);
        // Steps over the space. After the last name `end` is the size of the list, so `at` lands
        // one past it and the loop stops.
        at = end + 1;
        std::string field = name;
        // USERI1 and USERR1 are the fields userivar1 and userrvar1.
        if (field.compare(0, 5, "USERI") == 0 || field.compare(0, 5, "USERR") == 0) field.insert(5, "VAR");
        // A name with no field in the record is left out without notice, and ReadDxf then passes
        // over its groups as it does for an unknown variable.
        const Field* f = FindField(field.c_str());
        if (f) m->emplace("$" + name, DxfVar{DxfVar::kNumber, f, -1, 0});
      }
    }
    for (int i = 0; i < CR13Header::kNameCount; ++i) m->emplace(kDxfNames[i], DxfVar{DxfVar::kName, nullptr, i, 256});
    // The capacity is the whole buffer, terminating zero included: 33 leaves room for 32 bytes of
    // a block name. ReadDwgSection uses the same sizes for the texts both readers fill, so a
    // change here belongs there as well.
    struct {
      const char* name;
      const char* field;
      size_t capacity;
    } texts[] = {{"$DIMBLK", "dimblk", 33},          {"$DIMBLK1", "dimblk1", 33},   {"$DIMBLK2", "dimblk2", 33},
                 {"$DIMPOST", "dimpost", 16},        {"$DIMAPOST", "dimapost", 16}, {"$MENU", "menu", 60},
                 {"$DWGCODEPAGE", "dwgcodepage", 40}};
    for (const auto& t : texts) m->emplace(t.name, DxfVar{DxfVar::kText, FindField(t.field), -1, t.capacity});
    m->emplace("$HANDSEED", DxfVar{DxfVar::kSeed, nullptr, -1, 32});
    m->emplace("$ACADVER", DxfVar{DxfVar::kVersion, nullptr, -1, 7});
    return m;
  }();
  return *index;
}

// Typed access to a field by its offset. T has to agree with the field's Kind: int16_t for K_S,
// double for K_R and for the first coordinate of a point, char* for K_T, int32_t for the eight
// reference handles.
template <class T>
T& At(CDB_HEADER_type& r, size_t offset) {
  return *reinterpret_cast<T*>(reinterpret_cast<char*>(&r) + offset);
}

// The number kept beside a handle text. "-1" is a marker for "no record" and not a handle, so it
// is caught before parsing; null gives 0. A handle above 7FFFFFFF becomes negative through the
// cast.
int32_t HandleValue(const char* text) {
  if (!text) return 0;
  if (std::strcmp(text, "-1") == 0) return -1;
  uint32_t v = 0;
  KDW_ParseHandle(text, &v);
  return int32_t(v);
}

}  // namespace

// The zeroed record matters beyond the default values: its text pointers must be null before
// SetText first calls delete[] on them. handseed is pointed at the m_seed buffer inside the
// object, so it follows each change of the seed without further work.
CR13Header::CR13Header(CR13Drawing* drawing) : m_drawing(drawing) {
  std::memset(static_cast<void*>(&m_vars), 0, sizeof m_vars);
  std::memset(m_names, 0, sizeof m_names);
  std::strcpy(m_seed, "1");
  m_vars.handseed = m_seed;
}

// Frees the eight texts that SetText allocates and the handle texts. m_vars.handseed is left out
// on purpose, since it points into this object and not to the heap. A new K_T field has to be
// added here and to kOwnTexts.
CR13Header::~CR13Header() {
  for (char* t : {m_vars.acadver, m_vars.dimapost, m_vars.dimblk, m_vars.dimblk1, m_vars.dimblk2, m_vars.dimpost,
                  m_vars.dwgcodepage, m_vars.menu})
    delete[] t;
  for (char* h : m_handles) delete[] h;
}

// The copy is shallow: its text pointers and handseed still lead to memory of this header. They go
// stale when SetText replaces a text or the header is destroyed, and the receiver must not delete
// them.
int CR13Header::CopyVars(CDB_HEADER_type* out) const {
  if (!out) return 0;
  *out = m_vars;
  return 1;
}

// Replaces an owned text. The old buffer is freed before the value is copied, so `value` must not
// point into it. A null value leaves an empty text, not a null pointer, and `capacity` counts the
// terminating zero, so it must be at least 1.
void CR13Header::SetText(char** field, const char* value, size_t capacity) {
  delete[] * field;
  *field = new char[capacity];
  sjis::CopyBounded(*field, capacity, value ? value : "");
}

namespace {
// The names callers set, in the order they are compared.
const char* const kSettable[] = {
    "acadver",    "angbase",    "angdir",      "attdia",    "attmode",     "attreq",     "aunits",    "auprec",
    "axismode",   "axisunit",   "blipmode",    "cecolor",   "celtype",     "chamfera",   "chamferb",  "clayer",
    "coords",     "dimalt",     "dimaltd",     "dimaltf",   "dimapost",    "dimaso",     "dimasz",    "dimblk",
    "dimblk1",    "dimblk2",    "dimcen",      "dimclrd",   "dimclre",     "dimclrt",    "dimdle",    "dimdli",
    "dimexe",     "dimexo",     "dimgap",      "dimlfac",   "dimlim",      "dimpost",    "dimrnd",    "dimsah",
    "dimscale",   "dimse1",     "dimse2",      "dimsho",    "dimsoxd",     "dimstyle",   "dimtad",    "dimtfac",
    "dimtih",     "dimtix",     "dimtm",       "dimtofl",   "dimtoh",      "dimtol",     "dimtp",     "dimtsz",
    "dimtvp",     "dimtxt",     "dimzin",      "dragmode",  "dwgcodepage", "elevation",  "extmax",    "extmin",
    "fastzoom",   "filletrad",  "fillmode",    "gridmode",  "gridunit",    "handling",   "handseed",  "insbase",
    "limcheck",   "limmax",     "limmin",      "ltscale",   "lunits",      "luprec",     "maxactvp",  "menu",
    "mirrtext",   "orthomode",  "osmode",      "pdmode",    "pdsize",      "pelevation", "pextmax",   "pextmin",
    "plimcheck",  "plimmax",    "plimmin",     "plinegen",  "plinewid",    "psltscale",  "pucsname",  "pucsorg",
    "pucsxdir",   "pucsydir",   "qtextmode",   "regenmode", "shadedge",    "shadedif",   "sketchinc", "skpoly",
    "snapang",    "snapbase",   "snapisopair", "snapmode",  "snapstyle",   "snapunit",   "splframe",  "splinesegs",
    "splinetype", "surftab1",   "surftab2",    "surftype",  "surfu",       "surfv",      "tdcreate",  "tdindwg",
    "tdupdate",   "tdusrtimer", "textsize",    "textstyle", "thickness",   "tilemode",   "tracewid",  "ucsname",
    "ucsorg",     "ucsxdir",    "ucsydir",     "unitmode",  "userivar1",   "userivar2",  "userivar3", "userivar4",
    "userivar5",  "userrvar1",  "userrvar2",   "userrvar3", "userrvar4",   "userrvar5",  "usrtimer",  "viewctr",
    "viewdir",    "viewsize",   "visretain",   "treedepth", "worldview",   "flatland",   "cvport",    "pinsbase"};

// The settable fields by folded name.
const std::unordered_map<std::string, const Field*>& SettableIndex() {
  // Narrower than FieldIndex: fields absent from kSettable, such as celtscale or hclayer, can be
  // read with GetVariable but not set by name. Of the handle fields just handseed is listed, and
  // SetVariableValue relies on that when it sends K_H to SetHandSeed.
  static const auto* index = [] {
    auto* m = new std::unordered_map<std::string, const Field*>;
    for (const char* n : kSettable)
      if (const Field* f = FindField(n)) m->emplace(Fold(n), f);
    return m;
  }();
  return *index;
}

// The fields whose memory belongs to the header, which are the K_T rows of kFields.
// SetAllVariables keeps its pointers by this list; a text missing here would be shared with the
// caller's record and later freed by the destructor.
const char* const kOwnTexts[] = {"acadver", "dimapost", "dimblk",      "dimblk1",
                                 "dimblk2", "dimpost",  "dwgcodepage", "menu"};
}  // namespace

// Returns the type code of what was stored, or 0 when the name is not settable. Setting a
// reference such as clayer changes its index alone: the handle text stays, so a later
// ResolveIndices replaces the index with the one found from that handle.
short CR13Header::SetVariableValue(const char* name, const CDB_VAR_VALUE_type* value) {
  if (!name || !value) return 0;
  const auto& index = SettableIndex();
  auto it = index.find(Fold(name));
  if (it == index.end()) return 0;
  const Field& f = *it->second;
  unsigned char* at = reinterpret_cast<unsigned char*>(&m_vars) + f.offset;
  if (std::strncmp(f.name, "userrvar", 8) == 0) {
    const double v = double(value->shortval);
    std::memcpy(at, &v, sizeof v);
    return CDB_VAR_REAL;
  }
  switch (f.kind) {
    case K_S: std::memcpy(at, &value->shortval, sizeof value->shortval); return CDB_VAR_SHORT;
    case K_R: std::memcpy(at, &value->realval, sizeof value->realval); return CDB_VAR_REAL;
    case K_P2: std::memcpy(at, value->point2d, sizeof value->point2d); return CDB_VAR_POINT2D;
    case K_P3: std::memcpy(at, value->point3d, sizeof value->point3d); return CDB_VAR_POINT3D;
    case K_T:
    case K_H: {
      // The caller's text may fill its array without a terminating zero. Copying it to a buffer
      // one byte longer and ending it there keeps the strlen below within bounds.
      char text[sizeof value->text + 1];
      std::memcpy(text, value->text, sizeof value->text);
      text[sizeof value->text] = 0;
      if (f.kind == K_H) {
        SetHandSeed(text);
      } else {
        // A buffer that fits the text, whatever the variable had.
        char** slot = reinterpret_cast<char**>(at);
        SetText(slot, text, std::strlen(text) + 1);
      }
      return CDB_VAR_TEXT;
    }
  }
  return 0;
}

// Replaces the whole record, with the texts copied rather than shared. A null text in the caller's
// record makes the variable null here, while a null handseed keeps the present seed. Names and
// handle texts are not touched, so the references' indexes can differ from them afterwards.
void CR13Header::SetAllVariables(const CDB_HEADER_type* record) {
  if (!record) return;
  // The caller's texts first (they may be the header's own).
  std::string texts[std::size(kOwnTexts)];
  bool present[std::size(kOwnTexts)] = {};
  for (size_t i = 0; i < std::size(kOwnTexts); ++i) {
    const char* t = *reinterpret_cast<char* const*>(reinterpret_cast<const unsigned char*>(record) +
                                                    FindField(kOwnTexts[i])->offset);
    present[i] = t != nullptr;
    texts[i] = t ? t : "";
  }
  // Held in a string of its own because record->handseed may be m_seed itself, as it is in a
  // record made by CopyVars.
  const std::string seed = record->handseed ? record->handseed : m_seed;
  // The header's own pointers, saved before the assignment below overwrites them with the
  // caller's. Without this step the old buffers would be lost, and SetText would delete memory
  // belonging to the caller.
  char* own[std::size(kOwnTexts)];
  for (size_t i = 0; i < std::size(kOwnTexts); ++i)
    own[i] = *reinterpret_cast<char**>(reinterpret_cast<unsigned char*>(&m_vars) + FindField(kOwnTexts[i])->offset);
  m_vars = *record;
  for (size_t i = 0; i < std::size(kOwnTexts); ++i) {
    // The slot gets its own old pointer back first, so that the delete[] in SetText or in the
    // other branch frees the header's buffer.
    char** slot = reinterpret_cast<char**>(reinterpret_cast<unsigned char*>(&m_vars) + FindField(kOwnTexts[i])->offset);
    *slot = own[i];
    if (present[i]) {
      SetText(slot, texts[i].c_str(), texts[i].size() + 1);
    } else {
      delete[] * slot;
      *slot = nullptr;
    }
  }
  SetHandSeed(seed.c_str());
  // The assignment of the record left the caller's pointer here. It must lead to m_seed again, or
  // NextHandle would no longer show in the record and the pointer could outlive its owner.
  m_vars.handseed = m_seed;
}

// Cuts the text to the buffer. Null gives an empty seed, which NextHandle reads as 0, so the next
// handle is then "1".
void CR13Header::SetHandSeed(const char* text) { sjis::CopyBounded(m_seed, sizeof m_seed, text ? text : ""); }

// Stores a copy of the text and keeps the number field of the same reference in step with it. The
// old text is freed first, so `text` must not be the stored handle itself. Null is how callers say
// that no handle is known; the number is then 0.
void CR13Header::SetHandleText(NameField field, const char* text) {
  delete[] m_handles[field];
  m_handles[field] = KDW_StrDup(text);
  const Field* f = FindField(kHandleFieldNames[field]);
  if (f) At<int32_t>(m_vars, f->offset) = HandleValue(text);
}

// Answers for each field of kFields, also those that cannot be set. The caller's buffer must suit
// the kind: 2, 8, 16 or 24 bytes for numbers and points, and 256 bytes for a text or a handle
// however short it is.
short CR13Header::GetVariable(const char* name, void* out) const {
  if (!name || !out) return CDB_VAR_NONE;
  const Field* f = FindField(name);
  if (!f) return CDB_VAR_NONE;
  // At() takes a plain reference, hence the cast; the record is just read here.
  CDB_HEADER_type& r = const_cast<CDB_HEADER_type&>(m_vars);
  switch (f->kind) {
    case K_S: std::memcpy(out, &At<int16_t>(r, f->offset), 2); return CDB_VAR_SHORT;
    case K_R: std::memcpy(out, &At<double>(r, f->offset), 8); return CDB_VAR_REAL;
    case K_P2: std::memcpy(out, &At<double>(r, f->offset), 16); return CDB_VAR_POINT2D;
    case K_P3: std::memcpy(out, &At<double>(r, f->offset), 24); return CDB_VAR_POINT3D;
    case K_T:
    case K_H: {
      const char* text;
      if (f->kind == K_T) {
        text = At<char*>(r, f->offset);
      } else {
        // A reference is answered with its handle text, not with the number in the record.
        // handseed has no slot and gives the present seed.
        const int slot = HandleSlot(f->name);
        text = slot >= 0 ? m_handles[slot] : m_seed;
      }
      char* o = static_cast<char*>(out);
      // Clears the full 256 bytes, so that a null text comes back as an empty string.
      std::memset(o, 0, 256);
      if (text) sjis::CopyBounded(o, 256, text);
      return f->kind == K_T ? CDB_VAR_TEXT : CDB_VAR_HANDLE;
    }
  }
  return CDB_VAR_NONE;
}

// Raises the seed by one and returns it. The value is increased first, so the seed's old value is
// not the one handed out: "1" gives "2", and "1F" (31) gives "20" (32). The result is m_seed
// itself, which the next call overwrites, so a caller that keeps a handle must copy it.
char* CR13Header::NextHandle() {
  uint64_t v = 0;
  for (const char* p = m_seed; *p; ++p) {
    const char c = *p;
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      // Parsing stops at the first character that is not a hexadecimal digit, and what came before
      // counts. An empty seed is therefore 0. Beyond 16 digits the 64-bit value loses its highest
      // digits.
      break;
    }
    v = v * 16 + uint64_t(d);
  }
  ++v;
  char digits[20];
  int n = 0;
  // Digits come out lowest first and are turned round below: 32 yields '0', then '2', and is
  // stored as "20". The test at the end of the loop makes sure that a value wrapped to 0 still
  // gives one digit.
  do {
    digits[n++] = "0123456789abcdef"[v & 15];
    v >>= 4;
  } while (v && n < 16);
  for (int i = 0; i < n; ++i) m_seed[i] = digits[n - 1 - i];
  m_seed[n] = 0;
  return m_seed;
}

// ---- Names and indexes -------------------------------------------------------

int CR13Header::ResolveNames() {
  // Turns the names read from DXF into handle texts, then completes the snap and view variables
  // from the active viewport. The tables must be loaded by now, since an unknown name cannot get
  // its handle later without another call. kCmlStyle is not among the rules; ResolveMlineStyle
  // does it.
  struct {
    NameField field;
    int table;
    const char* special;  // the name that gives "-1" besides the empty one
  } rules[] = {{kCeltype, 57, nullptr}, {kClayer, 51, nullptr},   {kDimStyle, 69, "*UNNAMED"},
               {kUcsName, 63, nullptr}, {kPucsName, 63, nullptr}, {kTextStyle, 53, nullptr},
               {kDimTxsty, 53, nullptr}};
  for (const auto& rule : rules) {
    const char* name = m_names[rule.field];
    if (rule.field == kCeltype && sjis::CompareNoCase(name, "BYLAYER") == 0) {
      SetHandleText(rule.field, "-1");
    } else if (rule.field == kCeltype && sjis::CompareNoCase(name, "BYBLOCK") == 0) {
      SetHandleText(rule.field, "0");
    } else if ((!name[0] && rule.field != kCeltype) || (rule.special && std::strcmp(name, rule.special) == 0)) {
      // An empty name means "no record" and gives "-1", except for the line type, whose empty name
      // goes on to the table lookup. "*UNNAMED" is compared with its exact case and counts for the
      // dimension style alone.
      SetHandleText(rule.field, "-1");
    } else {
      // Without the table the handle becomes null. ResolveIndices then keeps the old index or sets
      // -1, depending on the rule for the reference.
      CR13SymbolTable* t = m_drawing->GetTable(rule.table);
      SetHandleText(rule.field, t ? t->GetHandleByName(name) : nullptr);
    }
  }
  CR13SymbolTable* vports = m_drawing->GetTable(65);
  // No viewport table and no "*ACTIVE" record both end here with success, and the snap and view
  // variables stay as they were. Only a record that is indexed but cannot be fetched gives 0.
  const short active = vports ? vports->FindIndexByName("*ACTIVE") : short(-1);
  if (active < 0) return 1;
  CR13TableRecord* rec = vports->GetRecordAt(active);
  if (!rec) return 0;
  const CDB_VPORT_TBL_type& v = rec->Vport();
  CDB_HEADER_type& h = m_vars;
  // Zero stands for "not given": ReadDxf clears these seven before reading, so a value from the
  // HEADER section wins and the viewport fills the rest. A point is judged by its first coordinate
  // and then replaced as a whole.
  if (h.snapang == 0) h.snapang = v.snap_angle;
  if (h.snapbase[0] == 0) std::memcpy(h.snapbase, v.snap_base, sizeof h.snapbase);
  if (h.snapisopair == 0) h.snapisopair = v.snap_isopair;
  if (h.snapmode == 0) h.snapmode = v.snap_on;
  if (h.snapstyle == 0) h.snapstyle = v.snap_style;
  if (h.viewctr[0] == 0) std::memcpy(h.viewctr, v.view_center, sizeof h.viewctr);
  if (h.viewdir[0] == 0) std::memcpy(h.viewdir, v.view_dir, sizeof h.viewdir);
  return 1;
}

int CR13Header::ResolveMlineStyle() {
  // Does for the multiline style what ResolveNames does for the other references: "-1" for an
  // empty name, otherwise the handle from table 73, which must be filled before this is called.
  if (!m_names[kCmlStyle][0]) {
    SetHandleText(kCmlStyle, "-1");
  } else {
    CR13SymbolTable* t = m_drawing->GetTable(73);
    SetHandleText(kCmlStyle, t ? t->GetHandleByName(m_names[kCmlStyle]) : nullptr);
  }
  return 1;
}

int CR13Header::ResolveIndices() {
  // Turns the eight handle texts into table indexes, the form the DXF writer uses. It serves both
  // readers, since ReadDwgHandle and the name resolving store their results in the same m_handles.
  // `onlyWhenSet` marks the references whose index stays as it is when there is no handle.
  struct {
    NameField field;
    int table;
    int16_t* index;
    bool onlyWhenSet;
  } rules[] = {{kCeltype, 57, &m_vars.celtype, true},    {kClayer, 51, &m_vars.clayer, true},
               {kDimStyle, 69, &m_vars.dimstyle, true},  {kUcsName, 63, &m_vars.ucsname, false},
               {kPucsName, 63, &m_vars.pucsname, false}, {kTextStyle, 53, &m_vars.textstyle, false},
               {kDimTxsty, 53, &m_vars.dimtxsty, false}, {kCmlStyle, 73, &m_vars.cmlstyle, false}};
  for (const auto& rule : rules) {
    const char* h = m_handles[rule.field];
    if (!h || !h[0]) {
      // A name the tables do not hold, or a DWG reference with no bytes.
      if (!rule.onlyWhenSet) *rule.index = -1;
      continue;
    }
    // "-1" and "0" are markers written by ResolveNames or found in the file, so they are settled
    // before the table is asked. With `onlyWhenSet`, as for the layer, "0" gives index 0; for a
    // UCS name "0" is looked up like another handle.
    if (std::strcmp(h, "-1") == 0) {
      *rule.index = -1;
    } else if (std::strcmp(h, "0") == 0 && rule.onlyWhenSet) {
      *rule.index = 0;
    } else {
      CR13SymbolTable* t = m_drawing->GetTable(rule.table);
      *rule.index = t ? t->FindIndexByHandle(h) : short(-1);
    }
  }
  return 1;
}

// Converts both ways: a non-zero `toName` turns the number into its name, zero turns the name into
// its number without regard to case. "dos932" and 22 belong together. An unknown name or a number
// outside 0 to 23 gives 0 and leaves the output alone. `name` needs room for 10 bytes, the longest
// entry with its zero.
int CR13Header::CodePage(short* number, char* name, char toName) {
  static const char* const kNames[24] = {"undefined", "ascii",     "iso8859-1", "iso8859-2", "iso8859-3", "iso8859-4",
                                         "iso8859-5", "iso8859-6", "iso8859-7", "iso8859-8", "iso8859-9", "dos437",
                                         "dos850",    "dos852",    "dos855",    "dos857",    "dos860",    "dos861",
                                         "dos863",    "dos864",    "dos865",    "dos869",    "dos932",    "mac-roman"};
  if (!number || !name) return 0;
  if (!toName) {
    for (short i = 0; i < 24; ++i)
      if (sjis::CompareNoCase(kNames[i], name) == 0) {
        *number = i;
        return 1;
      }
    return 0;
  }
  if (*number < 0 || *number >= 24) return 0;
  std::strcpy(name, kNames[*number]);
  return 1;
}

// ---- DXF HEADER -------------------------------------------------------------------

int CR13Header::ReadDxf() {
  // Reads the variables up to ENDSEC, with the input already past the section's name. A file that
  // ends earlier gives 0, and the values stored so far stay. References are kept as names here;
  // their handles and indexes are not right until the resolving methods have run.
  if (!m_drawing->GetInFile()) return 0;
  CDB_HEADER_type& h = m_vars;
  // Cleared so that ResolveNames can tell a value given in this section from one it should take
  // from the active viewport.
  h.snapang = 0;
  std::memset(h.snapbase, 0, sizeof h.snapbase);
  h.snapisopair = h.snapmode = h.snapstyle = 0;
  std::memset(h.viewctr, 0, sizeof h.viewctr);
  std::memset(h.viewdir, 0, sizeof h.viewdir);
  SetHandleText(kCmlStyle, nullptr);
  const auto& index = DxfIndex();
  short code = 0;
  char value[kDxfValueSize];
  if (!m_drawing->ReadDxfGroup(&code, value)) return 0;
  // Both conditions are needed to stop: a group 0 with another text does not end the section, nor
  // does the word ENDSEC under another code.
  while (code != 0 || sjis::CompareNoCase(value, "ENDSEC") != 0) {
    // Variable names come in group 9. The value groups of an unknown variable carry other codes,
    // so they miss the index and are skipped one at a time until the next name.
    auto it = code == 9 ? index.find(Fold(value)) : index.end();
    if (it != index.end()) {
      const DxfVar& var = it->second;
      switch (var.action) {
        case DxfVar::kNumber: {
          const Field* f = var.field;
          switch (f->kind) {
            case K_S: m_drawing->ReadDxfInt(&At<int16_t>(h, f->offset)); break;
            case K_R: m_drawing->ReadDxfReal(&At<double>(h, f->offset)); break;
            case K_P2: m_drawing->ReadDxfPoint2(&At<double>(h, f->offset)); break;
            case K_P3: m_drawing->ReadDxfPoint3(&At<double>(h, f->offset)); break;
            default: break;
          }
          break;
        }
        case DxfVar::kName: {
          const char* t = m_drawing->ReadDxfText();
          // Only the name is kept, as the tables that give its handle may follow later in the
          // file. A failed read keeps the earlier name.
          if (t) sjis::CopyBounded(m_names[var.slot], 256, t);
          break;
        }
        case DxfVar::kText: {
          const char* t = m_drawing->ReadDxfText();
          if (t) SetText(&At<char*>(h, var.field->offset), t, var.capacity);
          break;
        }
        case DxfVar::kSeed: {
          const char* t = m_drawing->ReadDxfText();
          if (t) SetHandSeed(t);
          break;
        }
        case DxfVar::kVersion: {
          // The version group is read directly, since its text goes both to the drawing and to the
          // record. If the code is not 1 the group belongs to something else and is put back, so
          // the loop meets it next. The 7 bytes hold a six-character version such as "AC1012" and
          // its zero.
          short c = 0;
          char v[kDxfValueSize];
          if (!m_drawing->ReadDxfGroup(&c, v)) return 0;
          if (c == 1) {
            m_drawing->SetFileVersion(v);
            SetText(&h.acadver, v, 7);
          } else {
            m_drawing->UnreadDxfGroup(c, v);
          }
          break;
        }
      }
    }
    if (!m_drawing->ReadDxfGroup(&code, value)) return 0;
  }
  return 1;
}

// ---- DWG header section ------------------------------------------------------------

void CR13Header::ReadDwgHandle(CBitReader& r, NameField field, int32_t* code) {
  // The 4-bit code comes before the handle and must be consumed even when the caller does not want
  // it, or the handle would be read from the wrong bit. The text returned by the reader is owned
  // here, and SetHandleText makes its own copy.
  const uint32_t c = r.ReadBits(4);
  if (code) *code = int32_t(c);
  std::unique_ptr<char[]> text(r.ReadHandleText());
  SetHandleText(field, text.get());
}

// Finds the header section through the locator near the start of the file and hands its bytes to
// ReadDwgSection. The file's read position is put back on success and on failure alike, once an
// input file exists.
int CR13Header::ReadDwg() {
  CR13DrawingFile* f = m_drawing->GetInFile();
  if (!f) return 0;
  const int32_t keep = f->GetPos();
  const int32_t length = f->GetFileLength();
  unsigned char locator[8];
  int ok = 0;
  // Offset and size are 4 bytes each from byte 26, so a complete read ends at 34; another position
  // means the file was cut short.
  if (length >= 0 && f->SetPos(26, 0) && f->Read(locator, 8) && f->GetPos() == 34) {
    bytes::Reader br(locator, 8);
    // The order of the two tests matters, as these are unsigned: offset is compared with the
    // length first, so length minus offset cannot wrap. With a length of 1000, an offset of 900
    // and a size of 200 fail, because 200 is more than the 100 bytes left.
    const uint32_t offset = br.U32(), size = br.U32();
    // Both come from the file: the section must lie inside it.
    if (offset <= uint32_t(length) && size <= uint32_t(length) - offset && f->SetPos(int32_t(offset), 0)) {
      std::vector<unsigned char> section(size);
      if (size == 0 || (f->Read(section.data(), size) && f->GetPos() == int32_t(offset + size)))
        ok = ReadDwgSection(section.data(), int32_t(size));
    }
  }
  f->SetPos(keep, 0);
  return ok;
}

// Reads the variables from a bit stream that carries no names or markers: a value is known by its
// place alone. The order and width of the reads below are therefore the format itself, and moving,
// adding or dropping one shifts what follows. A result of 1 says that the end was reached, not
// that the values make sense.
int CR13Header::ReadDwgSection(const unsigned char* data, int32_t size) {
  CDB_HEADER_type& h = m_vars;
  CBitReader r(data, size);
  SetText(&h.acadver, "AC1012", 7);
  // This and the next helpers read a value even when the target is null. Such calls hold the place
  // of something the record does not keep, and they cannot be removed.
  auto B = [&](int16_t* f) {
    const int v = r.ReadBit();
    if (f) *f = int16_t(v);
  };
  auto BS = [&](int16_t* f) {
    const int32_t v = r.ReadBitShort();
    if (f) *f = int16_t(v);
  };
  auto BD = [&](double* f) {
    const double v = r.ReadBitDouble();
    if (f) *f = v;
  };
  auto Bits = [&](int n, int16_t* f) {
    const uint32_t v = r.ReadBits(n);
    if (f) *f = int16_t(v);
  };
  auto P3 = [&](double* p) { r.Read3BitDouble(p); };
  // The reader returns an allocated text, freed at the end of the call after SetText has copied
  // it. A missing text becomes an empty one.
  auto TV = [&](char** f, size_t capacity) {
    std::unique_ptr<char[]> t(r.ReadText());
    SetText(f, t.get(), capacity);
  };
  auto RD2 = [&](double* p) {
    p[0] = r.ReadRawDouble();
    p[1] = r.ReadRawDouble();
  };
  // Table steps 1 and 2 until TREEDEPTH reads 3020, realigned on a 3020
  // found further on a bounded number of times.
  for (int realign = 0;; ++realign) {
    // The 26 single bits in stream order. A null entry takes its bit and drops it. The table is
    // read again from the start after each realignment, so values from a misplaced pass are
    // overwritten.
    int16_t* const s1[26] = {&h.dimaso,    &h.dimsho,    nullptr,      &h.plinegen,  &h.orthomode, &h.regenmode,
                             &h.fillmode,  &h.qtextmode, &h.psltscale, &h.limcheck,  &h.blipmode,  &h.handling,
                             &h.skpoly,    &h.angdir,    &h.splframe,  &h.attreq,    &h.attdia,    &h.mirrtext,
                             &h.worldview, nullptr,      &h.tilemode,  &h.plimcheck, &h.visretain, &h.delobj,
                             &h.dispsilh,  nullptr};
    for (int16_t* f : s1) B(f);
    BS(&h.saveimages);
    BS(&h.dragmode);
    BS(&h.treedepth);
    // TREEDEPTH with the value 3020 serves as proof that the stream is in step. The count ends the
    // loop after the fifth pass at the latest, and the reading then goes on from wherever it
    // stands.
    if (h.treedepth == 3020 || realign >= 4) break;
    const int64_t p = int64_t(r.GetBytePos()) * 8 + r.GetBitPos();
    bool found = false;
    // Tries up to 896 bit positions, 112 bytes, one after the other, and stops at the end of the
    // data.
    for (int t = 0; t < 896 && !found; ++t) {
      const int64_t at = p + t;
      if (at / 8 >= size) break;
      r.SetPosition(int32_t(at / 8), int32_t(at % 8));
      if (r.ReadBitShort() == 3020) {
        found = true;
        // Goes back 7 bytes, 56 bits, to reach the start of the flags from behind TREEDEPTH. That
        // fits when the 26 flags are followed by 30 bits of shorts, for instance 2, 10 and 18.
        // With other widths the next pass misses 3020 and searches again, which is why several
        // rounds are allowed.
        const int32_t back = r.GetBytePos() - 7;
        r.SetPosition(back < 0 ? 0 : back, r.GetBitPos());
      }
    }
    // With no 3020 ahead, the position from before the search is restored and the reading
    // continues as if the first try had been right.
    if (!found) {
      r.SetPosition(int32_t(p / 8), int32_t(p % 8));
      break;
    }
  }
  int16_t* const s3[26] = {&h.lunits,    &h.luprec,    &h.aunits,     &h.auprec,    &h.osmode,    &h.attmode,
                           &h.coords,    &h.pdmode,    &h.pickstyle,  &h.userivar1, &h.userivar2, &h.userivar3,
                           &h.userivar4, &h.userivar5, &h.splinesegs, &h.surfu,     &h.surfv,     &h.surftype,
                           &h.surftab1,  &h.surftab2,  &h.splinetype, &h.shadedge,  &h.shadedif,  &h.unitmode,
                           &h.maxactvp,  nullptr};
  for (int16_t* f : s3) BS(f);
  BS(&h.cmljust);
  BS(nullptr);
  double* const s5[21] = {&h.ltscale,   &h.textsize,  &h.tracewid, &h.sketchinc, &h.filletrad, &h.thickness,
                          &h.angbase,   &h.pdsize,    &h.plinewid, &h.userrvar1, &h.userrvar2, &h.userrvar3,
                          &h.userrvar4, &h.userrvar5, &h.chamfera, &h.chamferb,  &h.chamferc,  &h.chamferd,
                          nullptr,      &h.cmlscale,  &h.celtscale};
  for (double* f : s5) BD(f);
  TV(&h.menu, 60);
  r.Advance(8, 0);
  // 7 times 8 bits and 5 more, 61 bits, are read and dropped. The amount has to stay exact for the
  // fields behind it.
  for (int i = 0; i < 7; ++i) Bits(8, nullptr);
  Bits(5, nullptr);
  // A leading bit tells the length: 1 is followed by a bit double, 0 by just two bits. Neither
  // value is stored, but the flag has to be obeyed to stay in step.
  auto Timer = [&] {
    if (r.ReadBit()) {
      BD(nullptr);
    } else {
      Bits(2, nullptr);
    }
  };
  Timer();
  Bits(8, nullptr);
  Timer();
  Bits(5, nullptr);
  BS(&h.cecolor);
  // The place of the seed is noted before its code and handle are read, so the position marks the
  // first of the 4 code bits.
  h.seedbytepos = r.GetBytePos();
  h.seedbitpos = r.GetBitPos();
  {
    h.seedcode = int32_t(r.ReadBits(4));
    std::unique_ptr<char[]> seed(r.ReadHandleText());
    SetHandSeed(seed.get());
    // Keeps the seed as the file had it, since NextHandle changes m_seed from then on.
    m_fileSeeds[0] = seed ? seed.get() : "";
  }
  ReadDwgHandle(r, kClayer, &h.layercode);
  ReadDwgHandle(r, kTextStyle, nullptr);
  ReadDwgHandle(r, kCeltype, nullptr);
  ReadDwgHandle(r, kDimStyle, nullptr);
  ReadDwgHandle(r, kCmlStyle, nullptr);
  P3(h.pinsbase);
  P3(h.pextmin);
  P3(h.pextmax);
  RD2(h.plimmin);
  RD2(h.plimmax);
  BD(nullptr);
  P3(h.pucsorg);
  P3(h.pucsxdir);
  P3(h.pucsydir);
  ReadDwgHandle(r, kPucsName, nullptr);
  P3(h.insbase);
  P3(h.extmin);
  P3(h.extmax);
  RD2(h.limmin);
  RD2(h.limmax);
  BD(&h.elevation);
  P3(h.ucsorg);
  P3(h.ucsxdir);
  P3(h.ucsydir);
  ReadDwgHandle(r, kUcsName, nullptr);
  int16_t* const s27[11] = {&h.dimtol, &h.dimlim,  &h.dimtih, &h.dimtoh, &h.dimse1, &h.dimse2,
                            &h.dimalt, &h.dimtofl, &h.dimsoh, &h.dimtix, &h.dimsoxd};
  for (int16_t* f : s27) B(f);
  // From here to dimtad the values lie in fixed widths of 1 to 6 bits, 75 bits in sum. The calls
  // with a null target pass over bits that are not kept; they count as much as the stored ones.
  Bits(2, nullptr);
  B(&h.dimsah);
  B(nullptr);
  Bits(4, &h.dimaltd);
  Bits(4, nullptr);
  Bits(4, &h.dimzin);
  B(&h.dimsd1);
  B(&h.dimsd2);
  Bits(6, nullptr);
  Bits(2, &h.dimtolj);
  Bits(5, nullptr);
  Bits(4, &h.dimjust);
  Bits(4, nullptr);
  Bits(3, &h.dimfit);
  B(&h.dimupt);
  Bits(4, nullptr);
  Bits(4, &h.dimtzin);
  Bits(4, nullptr);
  Bits(4, &h.dimaltz);
  Bits(4, nullptr);
  Bits(4, nullptr);
  Bits(6, nullptr);
  Bits(2, &h.dimtad);
  int16_t* const s39[6] = {&h.dimunit, &h.dimaunit, &h.dimdec, &h.dimtdec, &h.dimaltu, &h.dimalttd};
  for (int16_t* f : s39) BS(f);
  ReadDwgHandle(r, kDimTxsty, nullptr);
  double* const s41[17] = {&h.dimscale, &h.dimasz,  &h.dimexo, &h.dimdli,  &h.dimexe, &h.dimrnd,
                           &h.dimdle,   &h.dimtp,   &h.dimtm,  &h.dimtxt,  &h.dimcen, &h.dimtsz,
                           &h.dimaltf,  &h.dimlfac, &h.dimtvp, &h.dimtfac, &h.dimgap};
  for (double* f : s41) BD(f);
  TV(&h.dimpost, 16);
  TV(&h.dimapost, 16);
  TV(&h.dimblk, 33);
  TV(&h.dimblk1, 33);
  TV(&h.dimblk2, 33);
  BS(&h.dimclrd);
  BS(&h.dimclre);
  BS(&h.dimclrt);
  SetText(&h.dwgcodepage, "Not implimented", 40);
  return 1;
}

namespace kadwix_fuzz {
// The bytes as a DWG header variables section.
int R13HeaderOne(const uint8_t* data, size_t size) {
  // Runs the section reader over arbitrary bytes, then reads back a handle and raises the seed, so
  // that the values it stored are used as well. The size is held to 7FFFFFFF because
  // ReadDwgSection takes a signed 32-bit size, and a larger one would turn negative.
  CR13Drawing d(nullptr, 0);
  CR13Header h(&d);
  h.ReadDwgSection(data, int32_t(size > 0x7FFFFFFF ? 0x7FFFFFFF : size));
  CDB_VAR_VALUE_type v;
  h.GetVariable("hclayer", &v);
  h.NextHandle();
  return 0;
}
}  // namespace kadwix_fuzz

// ---- DXF output -------------------------------------------------------------------

namespace {

// The HEADER section's variables in file order; each value's kind and place
// are the record field's of the same name (USERI1 is userivar1).
const char* const kDxfHeaderOrder[] = {
    "ACADVER",    "DWGCODEPAGE", "INSBASE",   "EXTMIN",     "EXTMAX",    "LIMMIN",    "LIMMAX",    "ORTHOMODE",
    "REGENMODE",  "FILLMODE",    "QTEXTMODE", "MIRRTEXT",   "DRAGMODE",  "LTSCALE",   "OSMODE",    "ATTMODE",
    "TEXTSIZE",   "TRACEWID",    "TEXTSTYLE", "CLAYER",     "CELTYPE",   "CECOLOR",   "CELTSCALE", "DELOBJ",
    "DISPSILH",   "DIMSCALE",    "DIMASZ",    "DIMEXO",     "DIMDLI",    "DIMRND",    "DIMDLE",    "DIMEXE",
    "DIMTP",      "DIMTM",       "DIMTXT",    "DIMCEN",     "DIMTSZ",    "DIMTOL",    "DIMLIM",    "DIMTIH",
    "DIMTOH",     "DIMSE1",      "DIMSE2",    "DIMTAD",     "DIMZIN",    "DIMBLK",    "DIMASO",    "DIMSHO",
    "DIMPOST",    "DIMAPOST",    "DIMALT",    "DIMALTD",    "DIMALTF",   "DIMLFAC",   "DIMTOFL",   "DIMTVP",
    "DIMTIX",     "DIMSOXD",     "DIMSAH",    "DIMBLK1",    "DIMBLK2",   "DIMSTYLE",  "DIMCLRD",   "DIMCLRE",
    "DIMCLRT",    "DIMTFAC",     "DIMGAP",    "DIMJUST",    "DIMSD1",    "DIMSD2",    "DIMTOLJ",   "DIMTZIN",
    "DIMALTZ",    "DIMALTTZ",    "DIMFIT",    "DIMUPT",     "DIMUNIT",   "DIMDEC",    "DIMTDEC",   "DIMALTU",
    "DIMALTTD",   "DIMTXSTY",    "DIMAUNIT",  "LUNITS",     "LUPREC",    "SKETCHINC", "FILLETRAD", "AUNITS",
    "AUPREC",     "MENU",        "ELEVATION", "PELEVATION", "THICKNESS", "LIMCHECK",  "BLIPMODE",  "CHAMFERA",
    "CHAMFERB",   "CHAMFERC",    "CHAMFERD",  "SKPOLY",     "TDCREATE",  "TDUPDATE",  "TDINDWG",   "TDUSRTIMER",
    "USRTIMER",   "ANGBASE",     "ANGDIR",    "PDMODE",     "PDSIZE",    "PLINEWID",  "COORDS",    "SPLFRAME",
    "SPLINETYPE", "SPLINESEGS",  "ATTDIA",    "ATTREQ",     "HANDLING",  "HANDSEED",  "SURFTAB1",  "SURFTAB2",
    "SURFTYPE",   "SURFU",       "SURFV",     "UCSNAME",    "UCSORG",    "UCSXDIR",   "UCSYDIR",   "PUCSNAME",
    "PUCSORG",    "PUCSXDIR",    "PUCSYDIR",  "USERI1",     "USERI2",    "USERI3",    "USERI4",    "USERI5",
    "USERR1",     "USERR2",      "USERR3",    "USERR4",     "USERR5",    "WORLDVIEW", "SHADEDGE",  "SHADEDIF",
    "TILEMODE",   "MAXACTVP",    "PINSBASE",  "PLIMCHECK",  "PEXTMIN",   "PEXTMAX",   "PLIMMIN",   "PLIMMAX",
    "UNITMODE",   "VISRETAIN",   "PLINEGEN",  "PSLTSCALE",  "TREEDEPTH", "PICKSTYLE", "CMLSTYLE",  "CMLJUST",
    "CMLSCALE",   "SAVEIMAGES"};
// Catches a name lost or added by accident. A deliberate change of the list needs this number
// changed with it.
static_assert(std::size(kDxfHeaderOrder) == 162, "the HEADER section's variables");

// The variables that name a table record: their group and table.
struct NameRow {
  // Names are compared exactly with kDxfHeaderOrder, so they must be spelled alike. `code` is the
  // DXF group the record's name is written under, and `table` is the number passed to GetTable.
  const char* name;
  short code;
  short table;
};
const NameRow kNameRows[] = {{"TEXTSTYLE", 7, 53}, {"CLAYER", 8, 51},  {"CELTYPE", 6, 57},  {"DIMSTYLE", 2, 69},
                             {"DIMTXSTY", 7, 53},  {"UCSNAME", 2, 63}, {"PUCSNAME", 2, 63}, {"CMLSTYLE", 2, 73}};

// Gives the record's spelling of a DXF name: "DIMTXT" becomes "dimtxt", and "USERR2" becomes
// "userrvar2". The text is lowered first so that the prefix test works whatever case the folding
// returns.
std::string FieldNameOf(const char* dxfName) {
  std::string f = KDW_FoldName(dxfName);
  for (char& c : f) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (f.compare(0, 5, "useri") == 0 || f.compare(0, 5, "userr") == 0) f.insert(5, "var");
  return f;
}

}  // namespace

// Writes the section's name and then its variables, a group 9 with the name before each value. The
// section's opening and ENDSEC are left to the caller. The first failed write ends it with 0,
// leaving a partial section. References are written from their indexes, so ResolveIndices must
// have run.
int CR13Header::WriteDxfHeader() {
  CR13Drawing* d = m_drawing;
  if (!d) return 0;
  auto text = [d](short code, const char* t) { return d->WriteDxfText(code, t ? t : "", t ? std::strlen(t) : 0); };
  if (!text(2, "HEADER")) return 0;
  for (const char* name : kDxfHeaderOrder) {
    const std::string var = std::string("$") + name;
    if (!text(9, var.c_str())) return 0;
    int ok = 1;
    const NameRow* row = nullptr;
    for (const NameRow& r : kNameRows)
      if (std::strcmp(r.name, name) == 0) row = &r;
    if (row) {
      // The eight names in kNameRows belong to K_S index fields, not to the handle fields beside
      // them, which is what makes the 16-bit access right.
      const short index = At<int16_t>(m_vars, FindField(FieldNameOf(name).c_str())->offset);
      const char* value = nullptr;
      // Negative indexes name no record, so the line type and the dimension style have reserved
      // words for them. For the other references, such as UCSNAME, -1 leaves `value` null, and an
      // empty name is written.
      if (row->table == 57 && index == -1) {
        value = "BYLAYER";
      } else if (row->table == 57 && index == -2) {
        value = "BYBLOCK";
      } else if (row->table == 69 && index == -1) {
        value = "*UNNAMED";
      } else if (index >= 0) {
        // An index that names no record writes an empty name.
        CR13SymbolTable* t = d->GetTable(row->table);
        value = t ? t->GetRecordName(index) : nullptr;
      }
      ok = text(row->code, value);
    } else if (std::strcmp(name, "ACADVER") == 0) {
      ok = text(1, m_vars.acadver && m_vars.acadver[0] ? m_vars.acadver : "AC1012");
    } else if (std::strcmp(name, "DWGCODEPAGE") == 0) {
      // The drawing's own page, so that its texts read as they were written.
      ok = text(3, m_vars.dwgcodepage && m_vars.dwgcodepage[0] ? m_vars.dwgcodepage : "ANSI_932");
    } else if (std::strcmp(name, "HANDSEED") == 0) {
      ok = text(5, m_seed);
    } else if (std::strcmp(name, "CECOLOR") == 0) {
      // -1 is written as 256, the DXF colour number for "by layer". The record itself is changed,
      // so GetVariable gives 256 after the header has been written.
      if (m_vars.cecolor == -1) m_vars.cecolor = 256;
      ok = d->WriteDxfShortGroup(62, m_vars.cecolor);
    } else {
      const Field* f = FindField(FieldNameOf(name).c_str());
      // A name in kDxfHeaderOrder without a field in kFields stops the whole header, unlike
      // DxfIndex, which leaves such a name out.
      if (!f) return 0;
      switch (f->kind) {
        case K_S: ok = d->WriteDxfShortGroup(70, At<int16_t>(m_vars, f->offset)); break;
        case K_R:
          // ANGBASE is an angle and goes under group 50; the other reals of the list use 40.
          ok = d->WriteDxfRealGroup(std::strcmp(name, "ANGBASE") == 0 ? 50 : 40, At<double>(m_vars, f->offset));
          break;
        case K_P2: {
          const double* p = &At<double>(m_vars, f->offset);
          ok = d->WriteDxfPoint2(p[0], p[1], 10);
          break;
        }
        case K_P3: {
          const double* p = &At<double>(m_vars, f->offset);
          ok = d->WriteDxfPoint3(p[0], p[1], p[2], 10);
          break;
        }
        case K_T:
        // Only text fields arrive here, as HANDSEED was written above. A reference handle such as
        // hclayer must not be added to the list: it is a 32-bit number, and this line would take
        // it for a pointer.
        case K_H: ok = text(1, At<char*>(m_vars, f->offset)); break;
      }
    }
    if (!ok) return 0;
  }
  return 1;
}
