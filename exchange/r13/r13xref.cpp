// External references of an R13 drawing: a block whose BLOCK names another
// DWG R13 file takes that drawing's model space as its entities, and the
// drawing's blocks and symbols join the host's under the prefixed names.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "exchange/interface/libdrawing.h"
#include "exchange/r13/r13drawing.h"
#include "exchange/r13/r13tables.h"
#include "platform/base/sjis.h"

namespace {
bool Absolute(const std::string& p) { return (p.size() > 1 && p[1] == ':') || (!p.empty() && p[0] == '\\'); }

// Upper-cased ASCII letters, double-byte characters kept whole; for
// comparing file names.
std::string Folded(const std::string& s) {
  std::string out = s;
  sjis::ToUpper(&out[0]);
  return out;
}
}  // namespace

KDW_XrefPaths KDW_XrefPathsOf(const char* pathText, const char* hostFile) {
  KDW_XrefPaths out;
  std::string path = pathText ? pathText : "";
  if (path.empty()) return out;
  if (path.size() < 3 || sjis::CompareNoCase(path.c_str() + path.size() - 3, "dwg") != 0) path += ".dwg";
  const std::string host = hostFile ? hostFile : "";
  const char* hostSlash = sjis::FindLastChar(host.c_str(), '\\');
  const char* firstHostSlash = sjis::FindChar(host.c_str(), '\\');
  const char* firstSlash = sjis::FindChar(path.c_str(), '\\');
  if (Absolute(path)) {
    out.tries.push_back(path);
  } else if (hostSlash) {
    // A relative path is the host's folder's, never the process's.
    out.tries.push_back(host.substr(0, size_t(hostSlash - host.c_str()) + 1) + path);
  }
  // The host's drive with the path from its first backslash.
  const std::string drive = firstHostSlash ? host.substr(0, size_t(firstHostSlash - host.c_str())) : "";
  const std::string alternative = drive + (firstSlash ? path.substr(size_t(firstSlash - path.c_str())) : "\\" + path);
  if (firstHostSlash && (out.tries.empty() || Folded(out.tries[0]) != Folded(alternative)))
    out.tries.push_back(alternative);
  // The prefix: after the path's first backslash, before its last ".".
  std::string prefix = firstSlash ? path.substr(size_t(firstSlash - path.c_str()) + 1) : path;
  if (const char* dot = sjis::FindLastChar(prefix.c_str(), '.')) prefix.resize(size_t(dot - prefix.c_str()));
  if (prefix.size() > 255) prefix.resize(sjis::CutLength(prefix.c_str(), 255));
  sjis::ToUpper(&prefix[0]);
  out.prefix = prefix;
  return out;
}

int CR13Drawing::GetXrefPath(short block, char* path) {
  if (!path) return 1;
  path[0] = 0;
  CR13Block* b = m_blocks->GetAt(block);
  CR13EntBlock* be = b ? b->GetBlockEntity() : nullptr;
  if (be && !be->m_xrefResolved && be->Record().block.xref_path) std::strcpy(path, be->Record().block.xref_path);
  return 1;
}

int CR13Drawing::ResolveXREF(int block) {
  const int count = GetBlockTableCount();
  if (block < 0 || block > count || block > 32767) return 0;
  CR13Block* target = m_blocks->GetAt(short(block));
  if (!target) return 0;
  CR13EntBlock* be = target->GetBlockEntity();
  if (be->m_xrefResolved) return 1;
  const char* hostName = GetOwner() && GetOwner()->GetFileName() ? GetOwner()->GetFileName() : m_fileName;
  const KDW_XrefPaths paths = KDW_XrefPathsOf(be->Record().block.xref_path, hostName);
  if (paths.tries.empty()) return 0;
  // A file met already (the host itself, or a reference back to one that is
  // resolved) is not opened again: the block stays as it is, resolved.
  m_xrefFiles.push_back(Folded(hostName ? hostName : ""));
  for (const std::string& p : paths.tries)
    for (const std::string& seen : m_xrefFiles)
      if (Folded(p) == seen) {
        be->m_xrefResolved = 1;
        return 1;
      }
  auto xref = std::make_unique<CR13Drawing>(GetOwner(), GetOwner() ? GetOwner()->ViewFlag() : m_viewFlag, 1);
  int32_t* offsets = xref->GetXrefOffsets();
  offsets[KDW_XT_BLOCK] = GetBlockTableCount();
  offsets[KDW_XT_LAYER] = GetLayerTableCount();
  offsets[KDW_XT_MLINESTYLE] = GetMLineStyleTableCount();
  offsets[KDW_XT_DIMSTYLE] = GetDimstyleTableCount();
  offsets[KDW_XT_VPORT] = GetVportTableCount();
  offsets[KDW_XT_UCS] = GetUcsTableCount();
  offsets[KDW_XT_VIEW] = GetViewTableCount();
  offsets[KDW_XT_STYLE] = GetStyleTableCount();
  offsets[KDW_XT_APPID] = GetAppidTableCount();
  offsets[KDW_XT_LTYPE] = GetLtypeTableCount();
  std::string opened;
  for (const std::string& p : paths.tries)
    if (xref->OpenDWG(p.c_str(), CDB_OPEN_READ) == 1) {
      opened = p;
      break;
    }
  if (opened.empty() || xref->LoadDWG() != 1) return 0;
  m_xrefFiles.push_back(Folded(opened));
  // Its layer "0" is the host's; its own goes, and the indexes of what it
  // holds are taken now, against its tables with the host's counts added.
  xref->GetTable(51)->DeleteFirst();
  auto resolveAll = [](CR13EntityList* list) {
    for (int i = 0; list && i < list->GetCount(); ++i) list->GetAt(i)->GetRecord();
  };
  resolveAll(xref->m_entities.get());
  for (int i = 0; i < xref->m_blocks->GetCount(); ++i) {
    CR13Block* b = xref->m_blocks->GetAt(short(i));
    b->GetBlockEntity()->GetRecord();
    resolveAll(b->GetEntityList());
  }
  target->SetEntityList(xref->m_entities.release());
  xref->m_entities.reset(new CR13EntityList(xref.get()));
  be->m_xrefResolved = 1;
  xref->PrefixSymbolNames(paths.prefix.c_str());
  // Its blocks join the host's list; references in them stay for the host
  // to resolve in turn, unless they are overlays.
  const int moved = std::min(xref->GetBlockTableCount(), xref->m_blocks->GetCount());
  for (int i = 0; i < moved; ++i) {
    CR13Block* b = xref->m_blocks->GetAt(0);
    xref->m_blocks->RemoveAt(0);
    CR13EntBlock* moved = b->GetBlockEntity();
    if (moved->m_xrefOverlay) moved->m_xrefResolved = 1;
    // Its name as its record's: prefixed.
    const std::string name = paths.prefix + "|" + moved->GetName();
    moved->SetText(&CDB_STARTBLOCK_ENTITY_type::name, name.c_str());
    moved->SetText(&CDB_STARTBLOCK_ENTITY_type::name2, name.c_str());
    m_blocks->Add(b);
  }
  for (int type : {49, 51, 57, 67, 53, 61, 63, 65, 69, 73}) xref->GetTable(type)->HandOverRecords(GetTable(type));
  if (ViewFlag() && GetOwner()) GetOwner()->UpdateAllTables();
  xref->CloseInput();
  if (GetOwner()) {
    GetOwner()->AddToDeleteList(xref.release());
  } else {
    m_xrefDrawings.push_back(std::move(xref));
  }
  return 1;
}
