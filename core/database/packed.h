// Packed projects: a project file with its setting file, path file and the
// external files the path file names, in one file. KMD2 is a plain file
// (header, directory of 36-byte entries, member bytes); KMC keeps the same
// members behind 132-byte entries in the stream "Contents" of a compound
// file. Nothing reads a project out of a packed file directly: it is
// unpacked into a private temporary folder and the unpacked project file is
// worked on; a save writes into that folder and packs it again.
//
// The registry of temporary copies (one record per unpacking, one per
// member written out, and the extra folders other code makes) lives for the
// library's life; its paths are kept as given and compared without regard
// to case.
//
// Packed files are outside input. Before anything is written the whole
// directory is checked against the bytes the file holds: a member name is a
// plain file name (no folder, drive, "." or ".." in any spelling; double-
// byte characters stepped over) that the file system spells as given (Shift-
// JIS text without <>:"|?* and without trailing dots or spaces), and every
// count and size fits the file in 64-bit arithmetic. A damaged file gives -1
// with a reason (PKD_Problem), makes no folder and writes nothing; an
// unpacking that fails later (a full disk) takes its folder away again and
// registers no copy. Packing writes beside the target and
// renames it into place only when whole: a failed pack leaves the old file.
//
// The interface's CLI_ calls of the same names are thin wrappers over these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/wintypes.h"

class CArchive;

// ----- KMD2 ------------------------------------------------------------------
constexpr char kKmd2Header[] = "TKMD2 HEADER";
constexpr size_t kKmd2HeaderSize = 20;  // 16-byte word, 4-byte count
constexpr size_t kKmd2EntrySize = 36;   // 32-byte name, 4-byte size
constexpr size_t kKmd2NameSize = 32;
// ----- KMC -------------------------------------------------------------------
constexpr char kKmcHeader[] = "TKMC HEADER";
constexpr char kKmcStream[] = "Contents";
constexpr size_t kKmcHeaderSize = 20;
constexpr size_t kKmcEntrySize = 132;  // 128-byte name, 4-byte size
constexpr size_t kKmcNameSize = 128;

// One member of a packed file's directory, as checked.
struct PKD_Member {
  std::string name;     // the stored name (a Windows text)
  uint64_t offset = 0;  // of its bytes, from the start of the member bytes
  uint32_t size = 0;    // 0: an empty member (KMD2) or a missing one (KMC)
};

// Checks a KMD2's header and directory: head holds the file's first bytes
// (at least the header and directory), fileSize the size of the whole file.
// 0 and the members; -1 (why in PKD_Problem) when the header word differs, a
// count or size runs past the file, or a name is no plain file name. Entries
// with an empty name stay in the list (their bytes are skipped).
int PKD_ParseKmd2(const uint8_t* head, size_t headSize, uint64_t fileSize, std::vector<PKD_Member>& out);
// The same for the header and directory of a KMC's stream of streamSize
// bytes. A member whose size runs past the stream becomes missing (size 0)
// and the later members are still read.
int PKD_ParseKmc(const uint8_t* head, size_t headSize, uint64_t streamSize, std::vector<PKD_Member>& out);
// True for a name that unpacking may write into its folder.
bool PKD_PlainMemberName(const char* name);

// The members of a project, in packing order: the project file, its ".SET"
// and ".PTH" when they can be read, then the files its path file names
// (relative paths taken from the project's folder). A named file that does
// not exist is listed with missing set.
struct PKD_Source {
  std::string path;  // Windows text
  std::string name;  // the part after the last "\"
  uint64_t size = 0;
  bool missing = false;
};
int PKD_ListMembers(const char* project, std::vector<PKD_Source>& out);

int PKD_CompressKMD2(const char* project, const char* packedFile);
int PKD_ExpandKMD2(const char* packedFile, char* outProject, int all, size_t outSize = 256);
int PKD_CompressKMC(const char* project, CArchive* archive);
int PKD_ExpandKMC(const char* file, CArchive* archive, char* outProject, int all, size_t outSize = 256);
int PKD_ExpandKMC(const char* file, char* outProject, int all, size_t outSize = 256);
// Writes the compound file of a project under packedFile (the document
// layer's save of a KMC, for callers without a document).
int PKD_SaveKMC(const char* project, const char* packedFile);
int PKD_InfoLoad2(const char* packedFile);
int PKD_InfoLoadC(const char* file);

// Why the last failing pack or unpack failed, in words.
const std::string& PKD_Problem();
// The members the last pack found missing (files the path file names that
// do not exist); the pack still succeeds, as the format allows, but says so.
const std::vector<std::string>& PKD_MissingMembers();

// ----- temporary copies and names ---------------------------------------------
// A new private temporary folder with the prefix "~KM" (made exclusively),
// its Windows path in out; 0, or -1 when none can be made.
int PKD_MakeTempFolder(char* out, size_t outSize);
// A new temporary file with the prefix "~KM" (made exclusively, empty);
// 1, or 0 when none can be made after bounded retries.
int PKD_TempFileName(char* out);

int PKD_GetTempKMD(const char* packedFile, char* outProject, size_t outSize = 256);
int PKD_GetTempKMD2(int index, char* outFolder, char* outPacked, size_t outSize = 256);
int PKD_GetTempKMD2Count();
int PKD_DeleteTempKMD2(const char* packedFile);
int PKD_DeleteTempKMD2();
// Deletes the one temporary copy whose unpacked project is this path (its
// files and folder), leaving other copies of the same packed file; 0, -1
// when no copy has it.
int PKD_DeleteTempCopy(const char* project);

// Registers a temporary folder (packedFile empty for one that belongs to no
// packed project; member the unpacked project path) and a temporary file.
void AddTempFolder(char const* packedFile, char const* member, char const* folder);
void AddTempFile(char const* packedFile, char const* file);

// The extension of a path (from its last ".", after its last "\"),
// upper-cased; "" when none.
std::string PKD_Extension(const char* path);
// The path with the text after its last "." (of the last component)
// replaced by ext (given with its dot); the path and ext when it has none.
std::string PKD_WithExtension(const char* path, const char* ext);

// Tests stand in for the kernel's two file-to-file copies (copy_file_range
// and sendfile, called as copy(in, &at, out, n)) to show what a file system
// that copies short, nothing or not at all makes of an unpacking, and for
// the reads of a pack's members (called as pread) to show short reads and a
// member that shrinks while it is packed; nullptr puts the kernel's back.
namespace pkd_testing {
using KernelCopy = long (*)(int in, int64_t* at, int out, size_t n);
void SetKernelCopies(KernelCopy range, KernelCopy send);
using BlockRead = long (*)(int fd, void* out, size_t n, int64_t at);
void SetPackRead(BlockRead read);
}  // namespace pkd_testing

namespace kmd2_fuzz {
int FuzzOne(const uint8_t* data, size_t size);
}
namespace kmc_fuzz {
int FuzzOne(const uint8_t* data, size_t size);
}
