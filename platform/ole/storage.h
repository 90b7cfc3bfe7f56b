// Structured storage: OLE compound files (storages holding named streams
// and further storages) read and written through libgsf.
//
// Paths are Windows texts, translated by the platform's one path layer. A
// storage made for writing is written to a temporary file beside its target
// and put in place by Commit (flushed and renamed, as every save); a storage
// dropped without Commit leaves the old file whole. Streams and storages
// opened for reading are read-only views; a child made for writing must be
// closed (or dropped) before its parent is committed.
//
// Every failure is a result (null, false, a short count), never an
// exception; Problem() says why in words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ole {

class Stream {
 public:
  virtual ~Stream() = default;
  // Bytes the stream holds (read) or has been given (write).
  virtual uint64_t Size() const = 0;
  virtual uint64_t Tell() const = 0;
  // Reading: the position, within the stream; false past its end.
  virtual bool Seek(uint64_t position) = 0;
  // Reading: up to n bytes from the position; the number read.
  virtual size_t Read(void* out, size_t n) = 0;
  // Writing: appends n bytes; false when they could not be written.
  virtual bool Write(const void* data, size_t n) = 0;
  // Writing: ends the stream; false when the library reported an error.
  virtual bool Close() = 0;
};

class Storage {
 public:
  virtual ~Storage() = default;
  // Names of the direct children (streams and storages), in stored order.
  virtual std::vector<std::string> Children() const = 0;
  virtual bool HasStream(const char* name) const = 0;
  // Reading: a child stream or storage; null when absent or of the other kind.
  virtual std::unique_ptr<Stream> OpenStream(const char* name) = 0;
  virtual std::unique_ptr<Storage> OpenStorage(const char* name) = 0;
  // Writing: a new child stream or storage.
  virtual std::unique_ptr<Stream> CreateStream(const char* name) = 0;
  virtual std::unique_ptr<Storage> CreateStorage(const char* name) = 0;
  // Writing, root only: closes the compound file and puts it in place of
  // the target; false (old file whole) on any failure. A child storage's
  // Commit closes it.
  virtual bool Commit() = 0;
};

// Opens an existing compound file for reading; null when it cannot be read
// or is no compound file.
std::unique_ptr<Storage> OpenStorageFile(const char* windowsPath);
// The same over bytes in memory (fuzzing, tests); the bytes are copied.
std::unique_ptr<Storage> OpenStorageMemory(const void* data, size_t size);
// Creates a compound file to write; null when no temporary file beside the
// target can be made.
std::unique_ptr<Storage> CreateStorageFile(const char* windowsPath);

// Why the last failing call of this thread failed ("" after a success).
const std::string& Problem();

}  // namespace ole
