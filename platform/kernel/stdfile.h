// The C run-time's stream calls over Windows path texts, in the two modes the
// system's readers and writers rely on.
//
//   binary ("rb", "wb", "r+b" ...): bytes as they are; positions are byte
//     offsets, so a reader may note a position and seek back to it;
//   text ("r", "rt", "w", "wt"): reading drops the CR of every CR LF (a lone
//     CR stays, as the Windows run-time keeps it), writing puts a CR before
//     every LF. Text streams are read or written from front to back; a seek
//     back to the start is allowed.
//
// Every file written through "w" (text or binary) goes to a temporary file
// beside its target and replaces the target only at a successful fclose
// (flushed, renamed): a failed or abandoned write leaves the old file whole,
// and fclose answers EOF when anything went wrong. Append modes write in
// place. The names cross as CP932 texts and are translated by winpath
// (paths.h); a path of any length is taken.
#pragma once

#include <cstdint>
#include <cstdio>

namespace kernel {

// fopen of a Windows path; null with errno set when it cannot be opened.
FILE* OpenStream(const char* windowsPath, const char* mode);
// The size in bytes of the file at a Windows path, -1 when there is none.
int64_t StreamFileSize(const char* windowsPath);

}  // namespace kernel
