// External references: a block that names another DWG file gets that
// drawing's entities, its tables and blocks merged into the owner's drawing
// (in view mode the drawing is kept aside until LoadBlock hands its
// entities over). Relative paths are taken from the host drawing's folder,
// never from the process's; a file already reached is not opened again.
#include <cstring>

#include "exchange/interface/libdrawing.h"
#include "exchange/r12/r12drawing.h"
#include "platform/base/sjis.h"

namespace {

// The position of the last backslash (double-byte characters stepped over); -1.
long LastBackslash(const std::string& s) {
  long last = -1;
  for (const char* p = s.c_str(); *p; p = sjis::Next(p))
    if (*p == '\\') last = p - s.c_str();
  return last;
}

bool IsAbsolute(const std::string& p) {
  return (!p.empty() && p[0] == '\\') || (p.size() >= 2 && p[1] == ':' && !sjis::IsLead(p[0]));
}

std::string Upper(std::string s) {
  std::vector<char> b(s.begin(), s.end());
  b.push_back(0);
  sjis::ToUpper(b.data());
  return b.data();
}

}  // namespace

int CR12Drawing::GetXrefPath(short block, char* path) {
  if (!TriggerLoading()) return m_lastError = KDW_ERR_NOT_DRAWING, 0;
  CR12Block* b = m_blocks->GetAt(block);
  if (!b || !path) return 0;
  // The record's path, bounded by the buffer the interface documents.
  b->GetXrefPath(path, 256);
  if (!b->IsXref()) path[0] = 0;
  return 1;
}

int CR12Drawing::ResolveXREF(int n) {
  CLibDrawing* owner = m_owner;
  auto* host = owner ? dynamic_cast<CR12Drawing*>(owner->GetDrawing()) : this;
  if (!host) host = this;
  // The owner's drawing gives the counts, the folder and the merge target.
  CBaseDrawing* counts = owner && owner->GetDrawing() ? owner->GetDrawing() : this;
  const int count = counts->GetBlockTableCount();
  if (n < 0 || n >= count) return 0;
  CR12Block* block = m_blocks->GetAt(n);
  if (!block || !block->IsXref()) return 0;
  char raw[256];
  block->GetXrefPath(raw, sizeof raw);
  std::string path = raw;
  if (path.empty()) return 0;
  if (path.size() < 3 || sjis::CompareNoCase(path.c_str() + path.size() - 3, "dwg") != 0) path += ".dwg";
  const std::string hostName = counts->GetFileName() ? counts->GetFileName() : "";
  const long cut = LastBackslash(hostName);
  const std::string folder = cut >= 0 ? hostName.substr(0, size_t(cut)) : std::string();
  const long slash = LastBackslash(path);
  const std::string second = folder + (slash >= 0 ? path.substr(size_t(slash)) : "\\" + path);
  const std::string first = IsAbsolute(path) ? path : folder + "\\" + path;

  // A file the walk already reached (the host itself included) ends it.
  if (host->m_xrefFiles.empty()) host->m_xrefFiles.insert(Upper(hostName));
  if (host->m_xrefFiles.count(Upper(first)) || host->m_xrefFiles.count(Upper(second))) return 0;

  if (m_referenced && !m_referencedOwned) delete m_referenced;
  auto* ref = new CR12Drawing(owner, owner ? owner->ViewFlag() : m_viewFlag);
  m_referenced = ref;
  m_referencedOwned = false;
  int32_t* off = ref->GetXrefOffsets();
  off[KDW_XT_BLOCK] = counts->GetBlockTableCount();
  off[KDW_XT_LAYER] = counts->GetLayerTableCount();
  off[KDW_XT_LTYPE] = counts->GetLtypeTableCount();
  off[KDW_XT_APPID] = counts->GetAppidTableCount();
  off[KDW_XT_DIMSTYLE] = counts->GetDimstyleTableCount();
  off[KDW_XT_VPORT] = counts->GetVportTableCount();
  off[KDW_XT_UCS] = counts->GetUcsTableCount();
  off[KDW_XT_VIEW] = counts->GetViewTableCount();
  off[KDW_XT_STYLE] = counts->GetStyleTableCount();
  std::string opened = first;
  if (!ref->OpenDWG(first.c_str(), CDB_OPEN_READ)) {
    opened = second;
    if (!ref->OpenDWG(second.c_str(), CDB_OPEN_READ)) return 0;
  }
  host->m_xrefFiles.insert(Upper(opened));
  if (!ref->LoadDWG()) return 0;
  CDB_VAR_VALUE_type v;
  if (ref->GetVariableValue(const_cast<char*>("insbase"), &v) > 0)
    std::memcpy(block->Record()->base_point, v.point3d, sizeof block->Record()->base_point);
  if (!m_viewFlag) ref->TriggerLoading();
  ref->SetXrefFlag(1);

  // The tables, each for the records the reference held.
  auto* target = dynamic_cast<CR12Drawing*>(counts);
  if (!target) target = this;
  CR12Table* from = ref->m_tables[KDW_R12_BLOCK];
  for (int i = 0; i < from->Count(); ++i)
    if (auto* r = dynamic_cast<CR12BlockRecord*>(from->GetAt(int16_t(i))))
      target->m_tables[KDW_R12_BLOCK]->Add(new CR12BlockRecord(*r));
  for (int kind : {KDW_R12_LAYER, KDW_R12_LTYPE, KDW_R12_APPID, KDW_R12_STYLE, KDW_R12_VIEW, KDW_R12_UCS,
                   KDW_R12_VPORT, KDW_R12_DIMSTYLE})
    ref->m_tables[kind]->MoveAllTo(*target->m_tables[kind]);

  if (m_viewFlag) {
    if (owner) owner->UpdateAllTables();
    return 1;
  }
  CR12EntityList* list = ref->ReleaseEntities();
  CR12Entity* end = block->Entities() ? block->Entities()->TakeLast() : nullptr;
  if (end) list->Add(end);
  block->SetEntities(list);
  block->m_hasEntities = 1;  // its entities are here now
  ref->m_blocks->MoveAllTo(*target->m_blocks);
  if (owner) {
    owner->AddToDeleteList(ref);
    m_referencedOwned = true;
  }
  // Merged: nothing is forwarded to it any more.
  m_referenced = nullptr;
  if (!owner) delete ref;
  return 1;
}
