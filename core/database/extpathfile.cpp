// The path file of a project: one line per external object that has a path
// and a live record, "<id>:<kind word>[<path>]" and a carriage return and
// line feed, kept beside the project file. The packed project formats store
// and rewrite it, so the line format is shared with that code.
//
// The file is outside input: the reader never goes past the bytes it read,
// refuses ids that do not fit, and steps over double-byte characters.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/classlib/file.h"
#include "core/classlib/input.h"
#include "core/classlib/numtext.h"
#include "core/database/cmdlog.h"
#include "core/database/filedata.h"
#include "core/database/recordstream.h"
#include "core/database/tables.h"
#include "platform/base/sjis.h"

namespace {

constexpr LONG kChunk = 2048;
constexpr size_t kPiece = sizeof(CAD_ExtPathRec::Path);

const char* KindWord(int16_t kind) {
  static const char* const words[] = {"TEXT", "BITMAP", "METAFILE", "TABLE", "JPEG", "TARGA"};
  return kind >= 1 && kind <= 6 ? words[kind - 1] : "";
}

// The kind whose word starts the bytes (case-sensitive), 0 when none.
int16_t KindAt(const char* p, size_t n) {
  static const struct {
    const char* word;
    int16_t kind;
  } words[] = {{"JPEG", 5}, {"TARGA", 6}, {"BITMAP", 2}, {"METAFILE", 3}, {"TEXT", 1}, {"TABLE", 4}};
  for (const auto& w : words) {
    size_t len = std::strlen(w.word);
    if (len <= n && std::memcmp(p, w.word, len) == 0) return w.kind;
  }
  return 0;
}

}  // namespace

LONG CAD_FileData::SavePathFile(const char* path) {
  APP_WriteLog(1, "Save External Files:PRJID=%ld, Path=%s", m_fileId, path ? path : "");
  // A path file that cannot be written loses every object's file on the
  // next open: the failure is reported, and the list is written beside the
  // old file and put in its place only when whole.
  if (!path) return -1;
  cad::SafeReplace target(path);
  if (target.TempPath().empty() || File.Create(target.TempPath().c_str()) == INVALID_HANDLE_VALUE) return -1;
  LONG result = -1;
  bool writeFailed = false;
  LONG i = 0;
  while (i < m_extPaths.Count()) {
    const CAD_ExtPathRec* r = cad::At<CAD_ExtPathRec>(m_extPaths, i);
    if (!r || r->ExtId == 0 || FindExternal(r->ExtId) < 0) {
      ++i;
      continue;
    }
    std::string line = strd(static_cast<double>(r->ExtId), 0);
    line += ':';
    line += KindWord(r->Kind);
    line += '[';
    // The path goes on into the continuation records while a record's 128
    // bytes hold no zero.
    bool complete = false;
    LONG k = i;
    for (; k < m_extPaths.Count(); ++k) {
      const CAD_ExtPathRec* p = cad::At<CAD_ExtPathRec>(m_extPaths, k);
      if (k > i && p->ExtId != 0) break;
      size_t n = 0;
      while (n < kPiece && p->Path[n]) ++n;
      line.append(p->Path, n);
      if (n < kPiece) {
        complete = true;
        break;
      }
    }
    if (!complete) {
      i = k;  // a path whose end is missing is not written
      continue;
    }
    i = k + 1;
    // A path cut inside a double-byte character would take the "]" as its
    // trail byte on reading: the lone lead byte is not written.
    size_t end = 0, start = line.find('[') + 1;
    for (size_t at = start; at < line.size();) {
      size_t len = sjis::IsLead(line[at]) ? 2 : 1;
      if (at + len > line.size()) break;
      at += len;
      end = at;
    }
    line.resize(std::max(end, start));
    line += "]\r\n";
    if (File.Write(line.data(), static_cast<LONG>(line.size())) == static_cast<LONG>(line.size()))
      result = 0;
    else
      writeFailed = true;
  }
  if (!File.Close() || writeFailed || !target.Commit()) return -1;
  return result;
}

LONG CAD_FileData::LoadPathFile(const char* path) {
  APP_WriteLog(1, "Load External Files:PRJID=%ld, Path=%s", m_fileId, path ? path : "");
  LONG result = -1;
  if (path && File.OpenRead(path) != INVALID_HANDLE_VALUE) {
    // The folder of the path file, for files that moved with the project.
    std::string home(path);
    const char* slash = sjis::FindLastChar(home.c_str(), '\\');
    home.resize(slash ? static_cast<size_t>(slash - home.c_str()) + 1 : 0);
    // The whole file: the writer puts out paths of any length, so a line
    // is never cut to a buffer's size.
    std::string bytes;
    char chunk[kChunk];
    for (LONG got; (got = File.Read(chunk, kChunk)) > 0;) bytes.append(chunk, static_cast<size_t>(got));
    const char* const all = bytes.data();
    size_t offset = 0;
    // Where the next line feed and the next "[" lie at or after a place,
    // kept while the records before them are read: searched from each
    // record, a file without line breaks was read in time that grew with
    // the square of its length (2.3 MB took 9 s).
    struct Next {
      char c;
      size_t at = 0;
      bool known = false;
    } feed{'\n'}, bracket{'['};
    auto after = [&](Next& x, size_t from) {
      if (!x.known || x.at < from) {
        const void* q = std::memchr(all + from, x.c, bytes.size() - from);
        x.at = q ? static_cast<size_t>(static_cast<const char*>(q) - all) : bytes.size();
        x.known = true;
      }
      return x.at - from;
    };
    while (offset < bytes.size() && bytes.size() - offset >= 6) {
      const char* buf = all + offset;
      const size_t n = bytes.size() - offset;
      size_t at = 0;
      uint64_t id = 0;
      while (at < n && at < 10 && buf[at] >= '0' && buf[at] <= '9') id = id * 10 + (buf[at++] - '0');
      if (id > 0x7FFFFFFF) id = 0;  // does not fit an id: skipped
      size_t stop = 0;
      int16_t kind = 0;
      if (at > 0) {
        stop = at + 1;  // the digits and the separator
        if (stop < n) kind = KindAt(buf + stop, n - stop);
      }
      if (id != 0 && kind != 0) {
        std::string recorded;
        // The path opens on its own line (a line without one never takes
        // a later line's path); it runs to its "]", however far that is.
        const size_t line = after(feed, offset);
        const size_t bracketAt = after(bracket, offset);
        const char* open = bracketAt < line ? buf + bracketAt : nullptr;
        if (open) {
          size_t p = static_cast<size_t>(open - buf) + 1;
          bool closed = false;
          while (p < n) {
            unsigned char c = static_cast<unsigned char>(buf[p]);
            if (c == ']') {
              closed = true;
              break;
            }
            // A trail byte is never taken for "]".
            if (sjis::IsLead(c) && p + 1 < n) {
              recorded.append(buf + p, 2);
              p += 2;
              continue;
            }
            recorded += static_cast<char>(c);
            ++p;
          }
          if (closed) result = 0;
          stop = p;
        }
        // A listed file that no longer exists where it was recorded is looked
        // for beside the path file.
        std::string use = recorded;
        if (!recorded.empty() && !File.Exist(recorded.c_str())) {
          const char* name = sjis::FindLastChar(recorded.c_str(), '\\');
          use = home + (name ? name + 1 : recorded.c_str());
          sjis::ToUpper(&use[0]);
        }
        if (!AppendExternalPath(static_cast<LONG>(id), kind, use.c_str())) {
          File.Close();
          return -1;
        }
      }
      offset += stop + 3;
    }
    File.Close();
  }
  LoadExternalContents();
  return result;
}

void CAD_FileData::LoadExternalContents() {
  for (LONG i = 0; i < m_externals.Count(); ++i) {
    CAD_ExternalRec r;
    if (!cad::Get(m_externals, i, r) || r.Id < 1 || (r.Flag & EXTERNAL_DELETE)) continue;
    char picture[CAD_EXT_PATH_MAX] = {};
    int16_t kind = 0;
    if (GetExternalFilePass(r.Id, &kind, picture, sizeof picture) != 0) continue;
    switch (kind) {
      case EXTERNAL_TEXT:
      case EXTERNAL_TABLE:  // a table's cells come from the project file
        LoadExternalText(r.Id, picture);
        break;
      case EXTERNAL_BITMAP: LoadExternalBitmap(r.Id, picture); break;
      case EXTERNAL_METAFILE: LoadExternalMetafile(r.Id, picture); break;
      case EXTERNAL_JPEG:
      case EXTERNAL_TARGA: {
        Mouse.Wait();
        char bitmap[CAD_EXT_PATH_MAX] = {};
        if (r.Kind == EXTERNAL_JPEG)
          ConvertExternalJpeg(r.Id, picture, bitmap, sizeof bitmap);
        else if (r.Kind == EXTERNAL_TARGA)
          ConvertExternalTarga(r.Id, picture, bitmap, sizeof bitmap);
        Mouse.Arrow();
        LoadExternalBitmap(r.Id, bitmap);
        SetExternalFileTime(r.Id, picture);
        break;
      }
      default: break;
    }
  }
}
