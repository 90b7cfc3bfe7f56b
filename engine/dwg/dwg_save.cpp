// The DWG save entries: a new file of release R13, R14 or R2000, written
// whole under a temporary name beside the target and renamed over it.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/api/registry.h"
#include "engine/dwg/dwg_writer.h"
#include "engine/dxf/bitwriter.h"
#include "engine/dxf/dxf_internal.h"
#include "engine/model/drawing.h"
#include "engine/model/entity.h"

namespace {

int32_t Failed(int32_t code, const std::string& text) {
  RWE_Registry().SetMessage(text.c_str());
  return code;
}

// What every DWG save of the current drawing does before its file is
// touched.
// In place only the entities to be written are looked at (only): the
// others stay in the file as they are.
// `others`, when given, gets the entities of no type of their own that the
// walk meets, for the writer (its images are among them).
int32_t PrepareDwg(CRweDrawing* d, const char* path, int32_t version, const std::vector<CRweDwgMarked>* only,
                   std::vector<const CRweEntity*>* others = nullptr) {
  CRweBlockTable& bt = d->blocks;
  const bool changedOnly = only != nullptr;
  auto each = [&](bool skipped, auto fn) {
    if (changedOnly) {
      for (const CRweDwgMarked& m : *only)
        if (!fn(m.entity)) return false;
      return true;
    }
    auto chain = [&fn](CRweBlockRecord& r) {
      for (CRweEntity* e = r.first; e; e = e->next)
        if (!fn(e)) return false;
      return true;
    };
    if (!chain(bt.model) || !chain(bt.paper)) return false;
    for (int32_t i = 0; i < bt.count; ++i)
      if (CRweBlockRecord* r = bt.RecordAt(i))
        if ((skipped || !RWE_DxfSkipBlock(d, *r, version)) && !chain(*r)) return false;
    return true;
  };
  // A kind without a writer is named before the drawing or the file is
  // touched; so is a count that its field cannot hold: no file with a cut
  // count.
  const char* kind = nullptr;
  std::string overflow;
  each(false, [&](const CRweEntity* e) {
    if (others && e->GetType() == RWE_OTHER) others->push_back(e);
    if ((kind = CRweDwgWriter::UnwrittenKind(e))) return false;
    overflow = CRweDwgWriter::Overflow(e);
    return overflow.empty();
  });
  if (kind) return Failed(RWE_UNSUPPORTED_ENTITY, std::string("Unsupported Entity found: ") + kind + ": " + path);
  if (!overflow.empty()) return Failed(RWE_UNSUPPORTED_ENTITY, overflow + ": " + path);
  // Every POLYLINE, and every INSERT with attributes, ends in a SEQEND of
  // its own (the new ones get their handles below).
  const bool sealed = each(true, [d](CRweEntity* e) {
    if (e->GetType() == RWE_POLYLINE) {
      auto* p = static_cast<CRwePolyline*>(e);
      if (!p->HasSeqend() && !(p->plainSeqend = d->NewHandle())) return false;
    } else if (e->GetType() == RWE_INSERT) {
      auto* i = static_cast<CRweInsert*>(e);
      if (!i->attribs || i->seqend) return true;
      if (!(i->seqend = new CRweSeqend)) return false;
      i->seqend->layer = e->layer;
    }
    return true;
  });
  if (!sealed) return RWE_DRAWING_CORRUPTED;
  // Every object written has a handle of its own, and every block its
  // BLOCK and ENDBLK.
  if (version == 15 && d->layouts.handle == 0) {
    // A drawing of an older release gets the layouts, plot settings and
    // plot-style names with new handles, one handle left free on either
    // side of them, as other writers' upgrades leave HANDSEED 8 above the
    // old counter.
    if (d->seed == 0 || d->seed > UINT64_MAX - 16) return RWE_DRAWING_CORRUPTED;
    ++d->seed;
    RWE_DxfPrepareR2000Objects(d);
    ++d->seed;
  }
  if (!RWE_DxfPrepareWrite(d, version, changedOnly)) return RWE_DRAWING_CORRUPTED;
  for (CRweBlockRecord* r : {&bt.model, &bt.paper})
    if (!d->MakeBlockEntities(r)) return RWE_DRAWING_CORRUPTED;
  for (int32_t i = 0; i < bt.count; ++i)
    if (CRweBlockRecord* r = bt.RecordAt(i))
      if (!d->MakeBlockEntities(r)) return RWE_DRAWING_CORRUPTED;
  CRweHeader& h = d->header;
  if (h.CODEPAGE == 0) h.CODEPAGE = CRweHeader::CodePageIndex(h.DWGCODEPAGE);
  if (h.CODEPAGE == 0) h.CODEPAGE = 30;
  return RWE_OK;
}

struct MakeCurrent {
  explicit MakeCurrent(CRweDrawing* d) : was(RWE_CurrentDrawing()) { RWE_SetCurrentDrawing(d); }
  ~MakeCurrent() { RWE_SetCurrentDrawing(was); }
  CRweDrawing* was;
};

int32_t SaveDwg(CRweDrawing* d, const char* path, int32_t version) {
  if (!path) return RWE_INVALID_PARAMETER;
  MakeCurrent current(d);
  std::vector<const CRweEntity*> others;
  if (const int32_t rc = PrepareDwg(d, path, version, nullptr, &others); rc != RWE_OK) return rc;
  // The file goes out as it is made, under a temporary name that only a
  // whole file replaces the target with.
  RWE_SafeOutput file;
  if (!file.Create(path))
    return Failed(RWE_UNABLE_TO_OPEN,
                  std::string("Unable to open file: ") + path + ": " + std::strerror(errno ? errno : EIO));
  CRweDwgWriter writer(d, version);
  writer.NoteOthers(std::move(others));
  const int32_t built = writer.Build(file.Fd(), true);  // (checked above)
  if (built == RWE_FILE_WRITE_ERROR) {
    file.Abandon();
    return Failed(built, std::string("File write error: ") + path + ": " + std::strerror(writer.WriteErrno()));
  }
  if (built != RWE_OK) {
    file.Abandon();
    return Failed(built, writer.Failure() + ": " + path);
  }
  if (!file.Commit()) {
    const int e = file.ErrorNumber() ? file.ErrorNumber() : errno;
    file.Abandon();
    return Failed(RWE_FILE_WRITE_ERROR, std::string("File write error: ") + path + ": " + std::strerror(e ? e : EIO));
  }
  d->saveFlags = (d->saveFlags & 2) | 1 | (version == 14 ? 4 : version == 15 ? 8 : 0);
  // The drawing's own file written whole in the drawing's release: what
  // the next save adds to.
  if (d->path && std::strcmp(path, d->path) == 0 && version == d->version) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      d->StampDwgFile(fd, true);
      ::close(fd);
    }
  }
  return RWE_OK;
}

}  // namespace

int32_t RWE_DwgPrepareInPlace(CRweDrawing* d, const std::vector<CRweDwgMarked>& written) {
  return PrepareDwg(d, d->path, d->version, &written);
}

int32_t CRweDrawing::SaveDwgOwnFile() {
  if (!path) return RWE_INVALID_PARAMETER;
  {
    MakeCurrent current(this);
    bool whole = false;
    const int32_t rc = RWE_DwgSaveInPlace(this, &whole);
    if (!whole) {
      if (rc == RWE_OK) saveFlags &= 2;
      return rc;
    }
  }
  // Not the file it was (another program's since, or none yet): the whole
  // drawing, through a temporary file renamed over it.
  return SaveDwg(this, path, version);
}

int32_t CRweDrawing::SaveAs13(const char* p) { return SaveDwg(this, p, 13); }
int32_t CRweDrawing::SaveAs14(const char* p) { return SaveDwg(this, p, 14); }
int32_t CRweDrawing::SaveAs2000(const char* p) { return SaveDwg(this, p, 15); }
