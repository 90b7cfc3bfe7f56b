// The HEADER section, read and written, and the CLASSES section.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "engine/dxf/dxf_internal.h"
#include "engine/dxf/dxf_records.h"
#include "engine/model/strings.h"

namespace {

enum HvKind {
  HV_NONE,
  HV_P3,
  HV_P2,
  HV_REAL,
  HV_SHORT,
  HV_FLAG,
  HV_NAME,
  HV_TEXT,
  HV_HANDLE,
  HV_DATE,
  HV_ELAPSED,
  HV_FIXED,
  HV_VERSION,
  HV_CODEPAGE,
  HV_COLOR,
  HV_SKIP
};
enum HvType {
  HT_NONE,
  HT_TEXT,
  HT_REAL,
  HT_I16,
  HT_I32,
  HT_U8,
  HT_HANDLE,
  HT_P3,
  HT_P2,
  HT_DATE,
  HT_ELAPSED,
  HT_CHARS
};
enum HvMark { HV_ALL, HV_R14UP, HV_R2000, HV_NOT2000 };
// What the writer gives: the field, or a value of its own (the release's
// version text and maintenance number, the code page or ANSI_1252, the
// handle seed, or a constant the engine keeps no field for or always
// writes the same).
enum HvOut { HO_FIELD, HO_VERSION, HO_MAINTVER, HO_CODEPAGE, HO_SEED, HO_ZERO, HO_ONE, HO_TWO, HO_EMPTY };
constexpr size_t HV_NOFIELD = size_t(-1);

struct HeaderVar {
  const char* name;
  HvKind kind;
  HvType type;
  size_t offset;
  int code;
  HvMark mark;
  int r2000Only;
  HvOut out;
};

const HeaderVar kVars[] = {
#include "engine/dxf/header_vars.inc"
};

template <class T>
T& Field(CRweHeader& h, const HeaderVar& v) {
  return *reinterpret_cast<T*>(reinterpret_cast<char*>(&h) + v.offset);
}

// The table's names are upper-case ASCII of two or more characters, so a
// name whose first two characters (upper-cased) differ is passed by without
// the full compare. A double-byte first character matches none.
const HeaderVar* FindVar(const char* name) {
  if (!name || !name[0]) return nullptr;
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
  char c0 = upper(name[0]), c1 = upper(name[1]);
  for (const HeaderVar& v : kVars)
    if (v.name[0] == c0 && v.name[1] == c1 && RWE_StrCmpNoCase(v.name, name) == 0) return &v;
  return nullptr;
}

void CopyBounded(char* buf, size_t size, const char* text) { RWE_CopyTextToBuffer(buf, size, text ? text : ""); }

// A known variable's value groups, stored into the header. A point's
// reader has already read the code that follows it (given in *next); any
// other value leaves that code unread. False when the data ends first.
bool ReadVar(CRweBitReader& in, CRweHeader& h, const HeaderVar& v, int* next) {
  *next = -2;
  if (v.kind == HV_P3 || v.kind == HV_P2) {
    double p[3];
    *next = v.kind == HV_P3 ? in.ReadPoint3(p) : in.ReadPoint2(p);
    if (v.type == HT_P3)
      Field<CRweVector3>(h, v) = CRweVector3(p[0], p[1], p[2]);
    else if (v.type == HT_P2)
      Field<CRweVector2>(h, v) = CRweVector2(p[0], p[1]);
    return true;
  }
  if (v.kind == HV_DATE || v.kind == HV_ELAPSED) {
    int32_t day, part;
    in.ReadJulianDate(&day, &part);
    if (v.type == HT_DATE)
      Field<CRweDate>(h, v) = CRweDate{day, part};
    else if (v.type == HT_ELAPSED)
      Field<CRweElapsed>(h, v) = CRweElapsed{part, day};
    return true;
  }
  if (in.ReadGroupCode() < 0) return false;
  int vcode = in.CurrentCode();
  switch (v.kind) {
    case HV_REAL: Field<double>(h, v) = in.ReadReal(); break;
    case HV_SHORT:
    case HV_COLOR: {
      int16_t s = in.ReadShort();
      if (v.kind == HV_COLOR && s == 256) s = -1;  // by layer
      if (v.type == HT_I16)
        Field<int16_t>(h, v) = s;
      else if (v.type == HT_I32)
        Field<int32_t>(h, v) = s;
      else if (v.type == HT_U8)
        Field<uint8_t>(h, v) = uint8_t(s);
      break;
    }
    case HV_FLAG: {
      int16_t s = in.ReadShort();
      if (v.type == HT_U8)
        Field<uint8_t>(h, v) = uint8_t(s & 0xFF);
      else if (v.type == HT_I16)
        Field<int16_t>(h, v) = int16_t(s & 0xFF);
      break;
    }
    case HV_NAME:
    case HV_TEXT:
      if (v.type == HT_TEXT)
        Field<const char*>(h, v) = in.ReadString();
      else
        in.SkipGroupValue();
      break;
    case HV_HANDLE:
      if (vcode == 5) {
        Field<RWE_HANDLE>(h, v) = in.ReadHandle();
      } else {
        in.SkipGroupValue();
        Field<RWE_HANDLE>(h, v) = 0;
      }
      break;
    case HV_FIXED:
    case HV_VERSION:
    case HV_CODEPAGE: {
      const char* t = in.ReadValueText();
      if (!t) return false;
      if (v.kind == HV_VERSION) {
        CopyBounded(h.ACADVER, sizeof h.ACADVER, t);
        static const struct {
          const char* text;
          int version;
        } kVersions[] = {{"AC1009", 12}, {"AC1012", 13}, {"AC1013", 14}, {"AC1014", 14}, {"AC1015", 15}};
        bool known = false;
        for (const auto& kv : kVersions)
          if (RWE_StrCmpNoCase(t, kv.text) == 0) {
            h.DXFVERSION = kv.version;
            known = true;
          }
        if (!known && RWE_StrNCmpNoCase(t, "AC1", 3) == 0 && std::strlen(t) >= 3) {
          // A release the engine does not know (with a longer text the
          // comparison already differs at the fourth character).
          h.DXFVERSION = -1;
          throw CRweFailure("Invalid Dxf File");
        }
      } else if (v.kind == HV_CODEPAGE) {
        // Kept: the texts of the file are in this page, and written
        // again so.
        CopyBounded(h.DWGCODEPAGE, sizeof h.DWGCODEPAGE, t);
        h.CODEPAGE = CRweHeader::CodePageIndex(h.DWGCODEPAGE);
      } else {
        CopyBounded(&Field<char>(h, v), 50, t);
      }
      break;
    }
    default: in.SkipGroupValue(); break;
  }
  return true;
}

// A variable the reader takes: known, and read (not only written).
const HeaderVar* ReadableVar(const char* name) {
  const HeaderVar* v = FindVar(name);
  return v && v->kind != HV_NONE ? v : nullptr;
}

// "$D..." names, in either case, go to the dimension variables' reader
// (with $DELOBJ, $DISPSILH, $DRAGMODE and $DWGCODEPAGE).
bool IsDimName(const char* name) { return name[0] && (name[1] == 'D' || name[1] == 'd'); }

}  // namespace

int CRweDrawing::ReadDxfHeader() {
  CRweBitReader& in = RWE_DxfIn();
  int code = in.ReadGroupCode();
  for (;;) {
    if (code == -1) return -1;
    const char* text = in.ReadValueText();
    if (!text) return -1;
    if (code == 0 && (RWE_StrCmpNoCase(text, "SECTION") == 0 || RWE_StrCmpNoCase(text, "ENDSEC") == 0))
      return in.ReadGroupCode();
    if (text[0] != '$') {
      code = in.ReadGroupCode();
      continue;
    }
    char name[64];
    CopyBounded(name, sizeof name, text);
    if (IsDimName(name)) {
      if (ReadDxfHeaderDim(name) < 0) return -1;
      code = in.ReadGroupCode();
      continue;
    }
    const HeaderVar* v = ReadableVar(name);
    if (v && !v->r2000Only) {
      int next;
      if (!ReadVar(in, header, *v, &next)) return -1;
      code = next != -2 ? next : in.ReadGroupCode();
    } else {
      code = header.DXFVERSION == 15 ? ReadDxfHeader2000(name) : in.ReadGroupCode();
    }
  }
}

// None of these is a point, so the code after the value is the caller's
// to read; an unknown one leaves its value groups to the section loop.
int CRweDrawing::ReadDxfHeaderDim(const char* name) {
  const HeaderVar* v = ReadableVar(name);
  if (!v || v->r2000Only) return 0;
  int next;
  return ReadVar(RWE_DxfIn(), header, *v, &next) ? 0 : -1;
}

int CRweDrawing::ReadDxfHeader2000(const char* name) {
  CRweBitReader& in = RWE_DxfIn();
  const HeaderVar* v = ReadableVar(name);
  if (!v || !v->r2000Only) return in.ReadGroupCode();
  int next;
  if (!ReadVar(in, header, *v, &next)) return -1;
  return next != -2 ? next : in.ReadGroupCode();
}

namespace {

// A date as the writer gives it: days plus the fraction's decimal digits.
double DateValue(int32_t days, int32_t fraction) {
  double v = days;
  if (fraction > 0) {
    int k = 1 + int(std::floor(std::log10(double(fraction))));
    v += fraction / std::pow(10.0, k);
  }
  return v;
}

bool Marked(const RWE_DxfWrite& w, HvMark m) {
  switch (m) {
    case HV_R14UP: return w.R14Up();
    case HV_R2000: return w.R2000();
    case HV_NOT2000: return !w.R2000();
    default: return true;
  }
}

}  // namespace

void CRweDrawing::WriteDxfHeaderSection() {
  CRweBitWriter& o = RWE_DxfOut().out;
  if (o.IsBinary()) o.PutBinarySentinel();
  o.Text(0, "SECTION");
  o.Text(2, "HEADER");
  header.WriteDxf();
  o.Text(0, "ENDSEC");
}

// The variables of the target release in the table's order, each a group
// 9 with its name and its value groups; the names of the current records
// taken from their handles first.
void CRweHeader::WriteDxf() {
  RWE_DxfWrite& w = RWE_DxfOut();
  CRweDrawing* d = w.drawing;
  CRweHeader& h = *this;
  CRweBitWriter& o = w.out;
  if (d->version >= 12) {
    h.TEXTSTYLESTR = d->styles.NameOfHandle(h.TEXTSTYLE);
    h.CLAYERSTR = d->layers.NameOfHandle(h.CLAYER);
    h.CELTYPESTR = d->ltypes.NameOfHandle(h.CELTYPE);
    h.DIMSTYLESTR = d->dimStyles.NameOfHandle(h.DIMSTYLE);
    h.DIMTXSTYSTR = d->styles.NameOfHandle(h.DIMTXSTY);
    h.CMLSTYLESTR = d->mlineStyles.NameOfHandle(h.CMLSTYLE);
  }
  if (!h.CELTYPESTR || !*h.CELTYPESTR) h.CELTYPESTR = "ByLayer";
  if (h.CECOLOR == -1) h.CECOLOR = 256;

  for (const HeaderVar& v : kVars) {
    if (v.code == 0 || !Marked(w, v.mark)) continue;
    o.Text(9, v.name);
    switch (v.out) {
      case HO_VERSION: o.Text(v.code, w.R2000() ? "AC1015" : w.target == 14 ? "AC1014" : "AC1012"); continue;
      case HO_MAINTVER: o.Int16(v.code, w.R2000() ? 6 : 0); continue;
      case HO_CODEPAGE: o.Text(v.code, h.DWGCODEPAGE[0] ? h.DWGCODEPAGE : "ANSI_1252"); continue;
      case HO_SEED: o.Handle(v.code, w.R2000() ? d->seed : d->seed + 3); continue;
      case HO_ZERO:
        if (RWE_DxfValueKind(v.code) == RWE_DXF_REAL)
          o.Real(v.code, 0.0);
        else
          o.Int16(v.code, 0);
        continue;
      case HO_ONE: o.Int16(v.code, 1); continue;
      case HO_TWO: o.Int16(v.code, 2); continue;
      case HO_EMPTY: o.Text(v.code, ""); continue;
      case HO_FIELD: break;
    }
    switch (v.type) {
      case HT_P3: {
        const CRweVector3& p = Field<CRweVector3>(h, v);
        d->WriteDxfPoint3(v.code, p.x, p.y, p.z);
        break;
      }
      case HT_P2: {
        const CRweVector2& p = Field<CRweVector2>(h, v);
        d->WriteDxfPoint2(v.code, p.x, p.y);
        break;
      }
      case HT_REAL: o.Real(v.code, Field<double>(h, v)); break;
      case HT_I16: o.Int16(v.code, Field<int16_t>(h, v)); break;
      case HT_I32: o.Int16(v.code, int16_t(Field<int32_t>(h, v))); break;
      case HT_U8: o.Int16(v.code, Field<uint8_t>(h, v)); break;
      case HT_TEXT: o.Text(v.code, Field<const char*>(h, v)); break;
      case HT_HANDLE: o.Handle(v.code, Field<RWE_HANDLE>(h, v)); break;
      case HT_CHARS: o.Text(v.code, &Field<char>(h, v)); break;
      case HT_DATE: {
        const CRweDate& dt = Field<CRweDate>(h, v);
        o.Real(v.code, DateValue(dt.day, dt.time));
        break;
      }
      case HT_ELAPSED: {
        const CRweElapsed& el = Field<CRweElapsed>(h, v);
        o.Real(v.code, DateValue(el.days, el.time));
        break;
      }
      default: o.Text(v.code, ""); break;
    }
  }
}

// --- CLASSES ---

int CRweClassRecord::ReadDxf() {
  CRweBitReader& in = RWE_DxfIn();
  dxfName = className = appName = "";
  int code;
  while ((code = in.ReadGroupCode()) > 0)
    if (!RWE_DxfReadField(rwe_dxf_records::kClass, *this, code)) in.SkipGroupValue();
  return code;
}

int CRweDrawing::ReadDxfClasses() {
  CRweDrawing* d = this;
  CRweBitReader& in = RWE_DxfIn();
  int code = in.ReadGroupCode();
  if (code < 0) return -1;
  const char* value = in.ReadValueText();
  int16_t number = 500;
  while (code != -1 && value) {
    if (code == 0 && RWE_StrCmpNoCase(value, "ENDSEC") == 0) return in.ReadGroupCode();
    if (code == 0 && RWE_StrCmpNoCase(value, "CLASS") == 0) {
      CRweClassRecord rec;
      code = rec.ReadDxf();
      const char *dxfName = rec.dxfName, *className = rec.className, *appName = rec.appName;
      int16_t proxy = rec.proxyCapability;
      uint8_t zombie = rec.wasZombie, isEntity = rec.isEntity;
      static const struct {
        const char* name;
        int index;
      } kFixed[] = {{"LWPOLYLINE", RWE_CLASS_LWPOLYLINE},
                    {"HATCH", RWE_CLASS_HATCH},
                    {"OLE2FRAME", RWE_CLASS_OLE2FRAME},
                    {"IMAGE", RWE_CLASS_IMAGE}};
      bool fixed = false;
      for (const auto& f : kFixed)
        if (RWE_StrCmpNoCase(dxfName, f.name) == 0) {
          CRweClassRecord& r = d->classes.builtin[f.index];
          r.Set(className, number, appName, dxfName, 0, zombie, 0);
          r.SetDxfFlags(proxy, zombie, isEntity);
          fixed = true;
        }
      if (!fixed && !d->classes.AddFromDxf(className, number, appName, dxfName, 0, proxy, zombie, isEntity, 499))
        throw CRweFailure(kRweOutOfMemory);
      if (code < 0) return -1;
      ++number;
      value = in.ReadValueText();
      continue;
    }
    code = in.ReadGroupCode();
    if (code < 0) return -1;
    value = in.ReadValueText();
  }
  return -1;
}

void CRweDrawing::WriteDxfClassesSection() {
  RWE_DxfWrite& w = RWE_DxfOut();
  CRweBitWriter& o = w.out;
  o.Text(0, "SECTION");
  o.Text(2, "CLASSES");
  // The classes numbered from 500 on, up to the first number missing, each
  // the record FindByNumber gives (the chain's first, then a built-in one),
  // placed by one pass: a search of the chain for every number made a
  // save quadratic in classes.
  CRweClassList& classes = w.drawing->classes;
  int32_t most = -1;
  auto reach = [&](const CRweClassRecord& r) {
    if (r.number >= 500) most = std::max(most, int32_t(r.number) - 500);
  };
  for (const CRweClassRecord* r = classes.chain; r; r = r->next) reach(*r);
  for (const CRweClassRecord& b : classes.builtin) reach(b);
  std::vector<CRweClassRecord*> byNumber(size_t(most + 1), nullptr);
  auto place = [&](CRweClassRecord& r) {
    if (r.number >= 500 && !byNumber[size_t(r.number - 500)]) byNumber[size_t(r.number - 500)] = &r;
  };
  for (CRweClassRecord* r = classes.chain; r; r = r->next) place(*r);
  for (CRweClassRecord& b : classes.builtin) place(b);
  for (CRweClassRecord* r : byNumber) {
    if (!r) break;
    r->WriteDxf();
  }
  o.Text(0, "ENDSEC");
}

void CRweClassRecord::WriteDxf() const {
  CRweBitWriter& o = RWE_DxfOut().out;
  o.Text(0, "CLASS");
  RWE_DxfWriteFields<rwe_dxf_records::kClass>(*this);
}
