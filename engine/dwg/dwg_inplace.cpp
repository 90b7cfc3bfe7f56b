// The in-place save of a DWG R13 to R2000 drawing onto its own file.
//
// Only what differs from the file goes out: entities changed since the
// file was read or last saved, the other objects and the header and classes
// sections where their bytes are not the file's, then a new object map (the
// old offsets of everything kept) and the small closing sections. All of
// it is appended past the old end and flushed to the disk before the file
// header is made to point at it, so that until that one write the file is
// the old one whole: a failure truncates it back to its old length (and
// puts the old file header back) and reports -418 naming the path and the
// reason. A file that is not the one the drawing knows (another program's
// since, or damaged) is left alone and the drawing saved whole instead.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <unordered_map>

#include "engine/api/entity_index.h"
#include "engine/api/registry.h"
#include "engine/dxf/dxf_internal.h"
#include "engine/dwg/dwg_writer.h"
#include "engine/model/drawing.h"
#include "engine/model/entity.h"
#include "engine/model/handlemap.h"

namespace {

uint32_t Long(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The file header's CRC is XORed with a constant of its locator count.
uint16_t LocatorConstant(int count) {
  static const uint16_t k[] = {0, 0, 0, 0xA598, 0x8101, 0x3CC4, 0x8461};
  return count >= 3 && count <= 6 ? k[count] : 0;
}

// The object map's modular numbers; false past the end.
bool ReadModular(const uint8_t*& p, const uint8_t* end, uint64_t* v, bool* negative, bool sign) {
  uint64_t value = 0;
  for (int shift = 0; p < end && shift < 64; shift += 7) {
    const uint8_t b = *p++;
    if (b & 0x80) {
      value |= uint64_t(b & 0x7F) << shift;
      continue;
    }
    if (sign) {
      *negative = (b & 0x40) != 0;
      value |= uint64_t(b & 0x3F) << shift;
    } else {
      value |= uint64_t(b) << shift;
    }
    *v = value;
    return true;
  }
  return false;
}

enum class Old { kUsable, kNotUsable, kUnread };

// The old file's header, locators and object map; kNotUsable when they do
// not describe a file of the release that an in-place save could add to.
Old ReadOldFile(CRweDwgOldFile& old, int32_t version, std::string* why) {
  uint8_t first[25];
  if (old.size < 25 + 9 * 3 + 2 + 16) return Old::kNotUsable;
  if (!old.Read(0, first, sizeof first)) return *why = "cannot read its file header", Old::kUnread;
  static const struct {
    const char* sig;
    int32_t version;
  } kSigs[] = {{"AC1012", 13}, {"AC1013", 14}, {"AC1014", 14}, {"AC1015", 15}};
  bool release = false;
  for (const auto& k : kSigs) release = release || (std::memcmp(first, k.sig, 6) == 0 && k.version == version);
  old.count = int(Long(first + 21));
  if (!release || old.count < 3 || old.count > 6 || (version == 15 && old.count < 6)) return Old::kNotUsable;
  old.head.resize(25 + 9 * size_t(old.count) + 2 + 16);
  if (old.head.size() > old.size) return Old::kNotUsable;
  if (!old.Read(0, old.head.data(), old.head.size())) return *why = "cannot read its file header", Old::kUnread;
  for (int i = 0; i < old.count; ++i) {
    const uint8_t* r = &old.head[25 + 9 * size_t(i)];
    old.locators[i][0] = Long(r + 1);
    old.locators[i][1] = Long(r + 5);
    if (r[0] != i || uint64_t(old.locators[i][0]) + old.locators[i][1] > old.size) return Old::kNotUsable;
  }
  old.image = Long(&old.head[13]);
  const uint32_t mapAt = old.locators[2][0], mapSize = old.locators[2][1];
  if (mapAt < old.head.size() || mapSize < 4) return Old::kNotUsable;
  std::vector<uint8_t> map(mapSize);
  if (!old.Read(mapAt, map.data(), mapSize)) return *why = "cannot read its object map", Old::kUnread;
  const uint8_t* p = map.data();
  const uint8_t* const end = p + mapSize;
  old.map.reserve(mapSize / 2);
  bool sorted = true;
  for (;;) {
    if (end - p < 4) return Old::kNotUsable;
    const size_t n = size_t(p[0]) << 8 | p[1];
    if (n < 2 || size_t(end - p) < n + 2) return Old::kNotUsable;
    const uint16_t crc = uint16_t(p[n] << 8 | p[n + 1]);
    if (crc != RWE_DwgCrc(p, n, 0xC0C1)) return Old::kNotUsable;
    if (n == 2) break;
    const uint8_t* q = p + 2;
    const size_t begin = old.map.size();
    RWE_HANDLE handle = 0;
    int64_t offset = 0;
    while (q < p + n) {
      uint64_t dh = 0, mo = 0;
      bool ignored = false, negative = false;
      if (!ReadModular(q, p + n, &dh, &ignored, false) || !ReadModular(q, p + n, &mo, &negative, true))
        return Old::kNotUsable;
      handle += dh;
      offset += negative ? -int64_t(mo) : int64_t(mo);
      if (offset < int64_t(old.head.size()) || uint64_t(offset) + 4 > old.size) return Old::kNotUsable;
      if (!old.map.empty() && old.map.back().first >= handle) sorted = false;
      old.map.push_back({handle, uint32_t(offset)});
    }
    if (old.map.size() > begin) old.sections.push_back({begin, old.map.size(), size_t(p - map.data()), n + 2});
    p += n + 2;
  }
  old.mapBytes.swap(map);
  if (!sorted) {
    old.sections.clear();
    // Of a handle the map gives twice, its first object.
    std::stable_sort(old.map.begin(), old.map.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    old.map.erase(
        std::unique(old.map.begin(), old.map.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
        old.map.end());
  }
  return Old::kUsable;
}

int32_t Failed(int32_t code, const std::string& text) {
  RWE_Registry().SetMessage(text.c_str());
  return code;
}

std::string Reason(int e) { return std::strerror(e ? e : EIO); }

// The entities to write from the drawing's log of changes, each with its
// block and predecessor from the entity index, in the writer's order of the
// blocks (user blocks, model space, paper space); the logged handles of
// blocks the release leaves out into *unwritten. False when the log cannot
// say (an entry was lost, or a handle the index cannot place): the chains
// are walked then.
bool GatherLogged(CRweDrawing* d, CRweDwgOldFile& old, std::vector<RWE_HANDLE>* unwritten) {
  if (d->changes.lost) return false;
  std::vector<RWE_HANDLE> gone = d->changes.gone;
  std::sort(gone.begin(), gone.end());
  CRweBlockTable& bt = d->blocks;
  // The rank of each user block, made only when an entity of one is met.
  std::unordered_map<const CRweBlockRecord*, int32_t> ranks;
  std::vector<std::pair<int32_t, CRweDwgMarked>> found;
  found.reserve(d->changes.entities.size());
  for (const RWE_HANDLE h : d->changes.entities) {
    if (std::binary_search(gone.begin(), gone.end(), h)) continue;
    CRweEntityPlace place;
    if (!RWE_IndexedEntity(d, h, &place, true)) return false;
    if (!place.entity->changed) continue;
    int32_t rank;
    if (place.block == &bt.model) {
      rank = bt.count;
    } else if (place.block == &bt.paper) {
      rank = bt.count + 1;
    } else {
      if (ranks.empty())
        for (int32_t i = 0; i < bt.count; ++i)
          if (CRweBlockRecord* r = bt.RecordAt(i)) ranks.emplace(r, RWE_DxfSkipBlock(d, *r, d->version) ? -1 : i);
      const auto it = ranks.find(place.block);
      if (it == ranks.end()) return false;
      if (it->second < 0) {
        unwritten->push_back(h);
        continue;
      }
      rank = it->second;
    }
    found.push_back({rank, CRweDwgMarked{place.block, place.before, place.entity}});
  }
  // In chain order within a block is not needed: each is written with its
  // own neighbours. An entity logged twice is written once.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second.entity < b.second.entity;
  });
  old.marked.clear();
  for (size_t k = 0; k < found.size(); ++k)
    if (k == 0 || found[k].second.entity != found[k - 1].second.entity) old.marked.push_back(found[k].second);
  return true;
}

}  // namespace

uint32_t CRweDwgOldFile::Find(RWE_HANDLE h) const {
  // The writers go through handles mostly in rising order.
  for (size_t k = cursor; k < map.size() && k < cursor + 4; ++k) {
    if (map[k].first == h) {
      cursor = k + 1;
      return map[k].second;
    }
    if (map[k].first > h) break;
  }
  auto it = std::lower_bound(map.begin(), map.end(), h, [](const auto& e, RWE_HANDLE v) { return e.first < v; });
  if (it == map.end() || it->first != h) return 0;
  cursor = size_t(it - map.begin()) + 1;
  return it->second;
}

bool CRweDwgOldFile::Read(uint64_t at, void* to, size_t n) const {
  if (at + n > size) return false;
  auto* out = static_cast<uint8_t*>(to);
  while (n) {
    const ssize_t r = ::pread(fd, out, n, off_t(at));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      if (r == 0) errno = EIO;
      return false;
    }
    out += r, at += uint64_t(r), n -= size_t(r);
  }
  return true;
}

bool CRweDwgWriter::SameAsOld(RWE_HANDLE handle, size_t before, size_t at) {
  const uint32_t o = old_->Find(handle);
  const size_t n = file_.size() - at;
  if (!o) return false;
  std::vector<uint8_t> was(n);
  if (!old_->Read(o, was.data(), n) || std::memcmp(was.data(), &file_[at], n) != 0) return false;
  file_.Truncate(before);
  return true;
}

void CRweDwgWriter::SameSectionAsOld(size_t at, int locator) {
  if (locator >= old_->count) return;
  const uint32_t o = old_->locators[locator][0], n = old_->locators[locator][1];
  if (n != file_.size() - at) return;
  std::vector<uint8_t> was(n);
  if (!old_->Read(o, was.data(), n) || std::memcmp(was.data(), &file_[at], n) != 0) return;
  file_.Truncate(at);
  locators_[locator][0] = o;
  locators_[locator][1] = n;
}

void CRweDwgWriter::WriteObjectMapInPlace() {
  std::stable_sort(map_.begin(), map_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Entities deleted since the file was read that it still holds.
  // (From the log of changes where it holds them all, else from the
  // handle map.)
  std::vector<RWE_HANDLE> gone;
  if (!d_->changes.lost) {
    for (const RWE_HANDLE h : d_->changes.gone)
      if (old_->Find(h)) gone.push_back(h);
  } else if (CRweHandleMap* hm = d_->handleMap) {
    for (int32_t k = 0, n = hm->Count(); k < n; ++k)
      if (const CRweHandleEntry* e = hm->Entry(k); e && e->value == 0 && old_->Find(e->handle))
        gone.push_back(e->handle);
  }
  std::sort(gone.begin(), gone.end());
  gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
  // The old map's sections that nothing written or deleted falls in go out
  // as their bytes; the others, and what lies past them, as the old entries
  // and the new merged.
  const size_t start = file_.size();
  std::vector<std::pair<RWE_HANDLE, uint32_t>> run;
  size_t i = 0, g = 0;
  auto merge = [&](size_t begin, size_t end, RWE_HANDLE last) {
    for (size_t k = begin; k < end; ++k) {
      const auto& o = old_->map[k];
      while (i < map_.size() && map_[i].first < o.first) run.push_back(map_[i++]);
      if (i < map_.size() && map_[i].first == o.first) {
        run.push_back(map_[i++]);
        while (i < map_.size() && map_[i].first == o.first) ++i;
        continue;
      }
      while (g < gone.size() && gone[g] < o.first) ++g;
      if (g < gone.size() && gone[g] == o.first) {
        ++g;
        continue;
      }
      run.push_back(o);
    }
    while (i < map_.size() && map_[i].first <= last) run.push_back(map_[i++]);
  };
  auto flush = [&] {
    WriteMapSections(run.data(), run.size());
    run.clear();
  };
  if (old_->sections.empty()) merge(0, old_->map.size(), 0);
  for (const CRweDwgOldFile::Section& s : old_->sections) {
    const RWE_HANDLE last = old_->map[s.end - 1].first;
    if ((i < map_.size() && map_[i].first <= last) || (g < gone.size() && gone[g] <= last)) {
      merge(s.begin, s.end, last);
      continue;
    }
    flush();
    PutRaw(&old_->mapBytes[s.at], s.size);
  }
  run.insert(run.end(), map_.begin() + long(i), map_.end());
  flush();
  CloseObjectMap(start);
}

void CRweDwgWriter::WriteClosingInPlace() {
  if (old_->count >= 4) WriteSection3();
  if (old_->count >= 5) {
    uint8_t value[4] = {};
    if (old_->locators[4][1] != 4 || !old_->Read(old_->locators[4][0], value, 4)) std::memset(value, 0, 4);
    WriteMeasurement(Long(value));
  }
  // The preview the file had, its entries moved with it; else the minimal
  // one.
  const uint64_t at = old_->image;
  uint8_t head[21];
  if (at >= old_->head.size() && old_->Read(at, head, sizeof head)) {
    const uint64_t n = uint64_t(Long(head + 16)) + 36;
    const size_t entries = head[20];
    std::vector<uint8_t> image(at + n <= old_->size ? n : 0);
    if (!image.empty() && 21 + 9 * entries + 16 <= n && old_->Read(at, image.data(), n)) {
      const int64_t delta = int64_t(Pos()) - int64_t(at);
      bool inside = true;
      for (size_t k = 0; k < entries; ++k) {
        uint8_t* e = &image[21 + 9 * k];
        const uint32_t start = Long(e + 1), size = Long(e + 5);
        inside = inside && start >= at && uint64_t(start) + size <= at + n;
        const uint32_t moved = uint32_t(int64_t(start) + delta);
        std::memcpy(e + 1, &moved, 4);
      }
      if (inside) {
        imageAddress_ = Pos();
        PutRaw(image.data(), image.size());
        return;
      }
    }
  }
  WriteMinimalImage();
}

int32_t CRweDwgWriter::BuildInPlace(int fd, const CRweDwgOldFile& old) {
  old_ = &old;
  marked_ = 0;
  const BehindEnds ends = Begin(fd, size_t(old.size));
  // The save looked at the entities it writes before.
  if (const int32_t rc = Prepare(true); rc != RWE_OK) return rc;
  for (int i = 0; i < old.count; ++i) locators_[i][0] = old.locators[i][0], locators_[i][1] = old.locators[i][1];
  imageAddress_ = old.image;
  file_.reserve(size_t(1) << 20);
  WriteHeaderVariables();
  if (R2000()) WriteClasses();
  file_.Fill(512, 0);
  WriteObjects();
  WriteObjectMapInPlace();
  if (!R2000()) WriteClasses();
  WriteClosingInPlace();
  Flush(true);
  if (writeErrno_) return RWE_FILE_WRITE_ERROR;
  head_ = old.head;
  for (int i = 0; i < old.count; ++i) {
    std::memcpy(&head_[25 + 9 * size_t(i) + 1], &locators_[i][0], 4);
    std::memcpy(&head_[25 + 9 * size_t(i) + 5], &locators_[i][1], 4);
  }
  const uint32_t image = uint32_t(imageAddress_);
  std::memcpy(&head_[13], &image, 4);
  const size_t crcAt = 25 + 9 * size_t(old.count);
  const uint16_t crc = RWE_DwgCrc(head_.data(), crcAt, 0) ^ LocatorConstant(old.count);
  head_[crcAt] = uint8_t(crc), head_[crcAt + 1] = uint8_t(crc >> 8);
  return RWE_OK;
}

void CRweDrawing::StampDwgFile(int fd, bool saved) {
  dwgFile = {};
  struct stat st;
  if (version < RWE_VERSION_R13 || version > RWE_VERSION_R2000 || ::fstat(fd, &st) != 0) return;
  dwgFile.device = uint64_t(st.st_dev);
  dwgFile.inode = uint64_t(st.st_ino);
  dwgFile.size = uint64_t(st.st_size);
  dwgFile.modified = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  dwgFile.version = version;
  if (!saved) return;
  // The file now holds every entity as it stands.
  ClearChanges();
  auto clear = [](CRweBlockRecord& r) {
    for (CRweEntity* e = r.first; e; e = e->next) e->changed = 0;
    if (r.blockEntity) r.blockEntity->changed = 0;
    if (r.endblkEntity) r.endblkEntity->changed = 0;
  };
  clear(blocks.model);
  clear(blocks.paper);
  for (int32_t i = 0; i < blocks.count; ++i)
    if (CRweBlockRecord* r = blocks.RecordAt(i)) clear(*r);
}

int32_t RWE_DwgSaveInPlace(CRweDrawing* d, bool* whole) {
  *whole = true;
  const char* path = d->path;
  const int fd = ::open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) return RWE_OK;
  struct Close {
    int fd;
    ~Close() { ::close(fd); }
  } closing{fd};
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return RWE_OK;
  const int64_t modified = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  if (d->dwgFile.version != d->version || d->dwgFile.device != uint64_t(st.st_dev) ||
      d->dwgFile.inode != uint64_t(st.st_ino) || d->dwgFile.size != uint64_t(st.st_size) ||
      d->dwgFile.modified != modified)
    return RWE_OK;
  CRweDwgOldFile old;
  old.fd = fd;
  old.size = uint64_t(st.st_size);
  std::string why;
  const Old state = ReadOldFile(old, d->version, &why);
  if (state == Old::kNotUsable) return RWE_OK;
  *whole = false;
  const std::string name = std::string("File write error: ") + path + ": ";
  if (state == Old::kUnread) return Failed(RWE_FILE_WRITE_ERROR, name + why + ": " + Reason(errno));
  // The entities to write, in the writer's order of the blocks: from the
  // log of changes where it can say, else in one walk of the chains (those
  // changed since, and any the old map lacks).
  std::vector<RWE_HANDLE> unwritten;
  if (!GatherLogged(d, old, &unwritten)) {
    old.marked.clear();
    unwritten.clear();
    CRweBlockTable& bt = d->blocks;
    auto gather = [&old](CRweBlockRecord& r) {
      CRweEntity* prev = nullptr;
      for (CRweEntity* e = r.first; e; prev = e, e = e->next)
        if (e->changed || !old.Find(e->handle)) old.marked.push_back({&r, prev, e});
    };
    for (int32_t i = 0; i < bt.count; ++i)
      if (CRweBlockRecord* r = bt.RecordAt(i))
        if (!RWE_DxfSkipBlock(d, *r, d->version)) gather(*r);
    gather(bt.model);
    gather(bt.paper);
  }
  if (const int32_t rc = RWE_DwgPrepareInPlace(d, old.marked); rc != RWE_OK) return rc;
  // Nothing before the old end is touched until the file header's write.
  if (::lseek(fd, off_t(old.size), SEEK_SET) != off_t(old.size))
    return Failed(RWE_FILE_WRITE_ERROR, name + "cannot seek to its end: " + Reason(errno));
  // The old length back (and the old file header), and its time of change,
  // so that the file is the one the drawing knows again.
  auto undo = [&](bool head) {
    if (head) (void)!::pwrite(fd, old.head.data(), old.head.size(), 0);
    (void)!::ftruncate(fd, off_t(old.size));
    (void)!::fsync(fd);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    (void)!::futimens(fd, times);
  };
  CRweDwgWriter writer(d, d->version);
  const int32_t built = writer.BuildInPlace(fd, old);
  if (built == RWE_FILE_WRITE_ERROR) {
    undo(false);
    return Failed(built, name + Reason(writer.WriteErrno()));
  }
  if (built != RWE_OK) {
    undo(false);
    return Failed(built, writer.Failure() + ": " + path);
  }
  if (::fdatasync(fd) != 0) {
    const int e = errno;
    undo(false);
    return Failed(RWE_FILE_WRITE_ERROR, name + Reason(e));
  }
  // Two flushes, as the order needs: the first above puts the new end (and
  // the file's new length) on the disk before the file header points at
  // it; this one the header itself, a write within the first sector that
  // changes nothing else the file needs, so its data alone.
  const std::vector<uint8_t>& head = writer.Head();
  if (::pwrite(fd, head.data(), head.size(), 0) != ssize_t(head.size()) || ::fdatasync(fd) != 0) {
    const int e = errno;
    undo(true);
    return Failed(RWE_FILE_WRITE_ERROR, name + Reason(e));
  }
  d->StampDwgFile(fd, false);
  for (CRweEntity* e : writer.Written()) e->changed = 0;
  // What the save did not write stays logged (the entities of blocks the
  // release leaves out).
  d->ClearChanges();
  d->changes.entities.swap(unwritten);
  return RWE_OK;
}
