#include "core/io/filedialog.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/base/sjis.h"

FileDialogSettings FileDialogs;

void FileDialogSettings::SetInitialFolder(const char* folder) {
  sjis::CopyBounded(m_initialFolder, sizeof m_initialFolder, folder ? folder : "");
}

void FileDialogSettings::SetFilter(const char* filter, int index) {
  m_filter.clear();
  m_filterIndex = 0;
  if (!filter || !*filter) return;
  const size_t n = std::strlen(filter);
  const char separator = filter[n - 1];
  m_filter.assign(filter, filter + n);
  // Two terminators end the list.
  m_filter.push_back('\0');
  m_filter.push_back('\0');
  // Only whole characters: a double-byte character's trail byte may look
  // like the separator.
  for (size_t i = 0; i < n;) {
    const size_t step = std::max<size_t>(1, sjis::CharLen(m_filter.data() + i));
    if (m_filter[i] == separator) m_filter[i] = '\0';
    i += step;
  }
  m_filterIndex = index;
}

void FileDialogSettings::SetFileName(const char* path) {
  sjis::CopyBounded(m_fileName, sizeof m_fileName, path ? path : "");
}

void FileDialogSettings::AddFileType(const char* name, const char* pattern, CAD_FileReader reader,
                                     CAD_FileWriter writer, int flag) {
  CAD_FileTypeStruct t{};
  t.Flag = flag;
  sjis::CopyBounded(t.Name, sizeof t.Name, name ? name : "");
  sjis::CopyBounded(t.Pattern, sizeof t.Pattern, pattern ? pattern : "");
  std::memcpy(t.PatternUpper, t.Pattern, sizeof t.Pattern);
  sjis::ToUpper(t.PatternUpper);
  t.Reader = reader;
  t.Writer = writer;
  m_types.push_back(t);
}

const CAD_FileTypeStruct* FileDialogSettings::GetFileType(int i) const {
  return i >= 0 && i < CountFileTypes() ? &m_types[static_cast<size_t>(i)] : nullptr;
}

namespace {

// Whether one of the pattern's parts (split at ";") has exactly this extension.
bool PatternHas(const char* upperPattern, const std::string& ext) {
  std::string p = upperPattern;
  size_t start = 0;
  while (start <= p.size()) {
    size_t end = p.find(';', start);
    if (end == std::string::npos) end = p.size();
    std::string part = p.substr(start, end - start);
    size_t dot = std::string::npos;
    for (const char* q = part.c_str(); *q; q = sjis::Next(q))
      if (*q == '.') dot = static_cast<size_t>(q - part.c_str());
    if (dot != std::string::npos && part.compare(dot, std::string::npos, ext) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

const CAD_FileTypeStruct* FileDialogSettings::Find(const char* ext, bool reader) const {
  if (!ext || ext[0] != '.' || !ext[1]) return nullptr;
  std::string up = ext;
  sjis::ToUpper(&up[0]);
  for (const CAD_FileTypeStruct& t : m_types) {
    if (reader ? !t.Reader : !t.Writer) continue;
    if (PatternHas(t.PatternUpper, up)) return &t;
  }
  return nullptr;
}

CAD_FileReader FileDialogSettings::FindReader(const char* ext) const {
  const CAD_FileTypeStruct* t = Find(ext, true);
  return t ? t->Reader : nullptr;
}

CAD_FileWriter FileDialogSettings::FindWriter(const char* ext) const {
  const CAD_FileTypeStruct* t = Find(ext, false);
  return t ? t->Writer : nullptr;
}
