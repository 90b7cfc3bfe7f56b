// Compound files through libgsf: its OLE2 reader and writer do the sector
// and directory work; this file maps Windows paths, keeps the save beside
// the target and turns the library's errors into results.
#include "platform/ole/storage.h"

#include <gsf/gsf.h>

#include <cstdio>
#include <mutex>

#include "platform/kernel/lazylib.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/save.h"

namespace ole {
namespace {

// libgsf, opened at the first compound file: linked, it and what it needs
// (GLib, GIO, libxml2, ICU, ...) would be mapped and bound at the start of
// every program of the platform. Where it cannot be opened no file or
// storage is ever made, and each open or create fails as one that could not
// be made.
#define TEKUMA_GSF_FUNCTIONS(X) \
  X(g_error_free)               \
  X(g_log_set_handler)          \
  X(g_object_unref)             \
  X(g_type_check_instance_cast) \
  X(g_type_check_instance_is_a) \
  X(gsf_init)                   \
  X(gsf_infile_get_type)        \
  X(gsf_infile_child_by_name)   \
  X(gsf_infile_msole_new)       \
  X(gsf_infile_name_by_index)   \
  X(gsf_infile_num_children)    \
  X(gsf_input_memory_new_clone) \
  X(gsf_input_read)             \
  X(gsf_input_seek)             \
  X(gsf_input_size)             \
  X(gsf_input_stdio_new)        \
  X(gsf_input_tell)             \
  X(gsf_outfile_get_type)       \
  X(gsf_outfile_msole_new)      \
  X(gsf_outfile_new_child)      \
  X(gsf_output_close)           \
  X(gsf_output_get_type)        \
  X(gsf_output_is_closed)       \
  X(gsf_output_stdio_new_FILE)  \
  X(gsf_output_write)

// The library's name of binary compatibility; GLib's functions are found
// through it, among the libraries it needs.
TEKUMA_LAZY_LIBRARY(GsfLib, Gsf, "libgsf-1.so.114", TEKUMA_GSF_FUNCTIONS)

}  // namespace
}  // namespace ole

// From here on each plain library name goes through the lazily opened table. The cast and
// type-test macros such as GSF_INFILE expand to some of these names, which is why the get_type and
// g_type_check functions are listed. A library function newly used below needs an entry in the
// list above and a define here, or the program would have to link to the library.
#define g_error_free ole::Gsf().g_error_free
#define g_log_set_handler ole::Gsf().g_log_set_handler
#define g_object_unref ole::Gsf().g_object_unref
#define g_type_check_instance_cast ole::Gsf().g_type_check_instance_cast
#define g_type_check_instance_is_a ole::Gsf().g_type_check_instance_is_a
#define gsf_init ole::Gsf().gsf_init
#define gsf_infile_get_type ole::Gsf().gsf_infile_get_type
#define gsf_infile_child_by_name ole::Gsf().gsf_infile_child_by_name
#define gsf_infile_msole_new ole::Gsf().gsf_infile_msole_new
#define gsf_infile_name_by_index ole::Gsf().gsf_infile_name_by_index
#define gsf_infile_num_children ole::Gsf().gsf_infile_num_children
#define gsf_input_memory_new_clone ole::Gsf().gsf_input_memory_new_clone
#define gsf_input_read ole::Gsf().gsf_input_read
#define gsf_input_seek ole::Gsf().gsf_input_seek
#define gsf_input_size ole::Gsf().gsf_input_size
#define gsf_input_stdio_new ole::Gsf().gsf_input_stdio_new
#define gsf_input_tell ole::Gsf().gsf_input_tell
#define gsf_outfile_get_type ole::Gsf().gsf_outfile_get_type
#define gsf_outfile_msole_new ole::Gsf().gsf_outfile_msole_new
#define gsf_outfile_new_child ole::Gsf().gsf_outfile_new_child
#define gsf_output_close ole::Gsf().gsf_output_close
#define gsf_output_get_type ole::Gsf().gsf_output_get_type
#define gsf_output_is_closed ole::Gsf().gsf_output_is_closed
#define gsf_output_stdio_new_FILE ole::Gsf().gsf_output_stdio_new_FILE
#define gsf_output_write ole::Gsf().gsf_output_write

namespace ole {
namespace {

// Each thread has its own last problem, so a failure on one thread does not overwrite the text
// another is about to read.
thread_local std::string t_problem;

void Fail(const std::string& why) { t_problem = why; }
void Ok() { t_problem.clear(); }

// Takes over err: the message is copied into the problem before the error is freed. A null err
// leaves just the text in what.
void FailWith(const char* what, GError* err) {
  Fail(std::string(what) + (err && err->message ? std::string(": ") + err->message : std::string()));
  if (err) g_error_free(err);
}

// The library's complaints about damaged files are the caller's result,
// not lines on the terminal: the last one is kept as the problem.
void Quiet(const gchar*, GLogLevelFlags, const gchar* message, gpointer) { t_problem = message ? message : ""; }

// Each public open or create calls this before it uses the library. call_once makes a second
// thread wait until the library is initialised and its log handlers are set.
void InitOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    gsf_init();
    const GLogLevelFlags levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL |
                                                              G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO);
    for (const char* domain : {"libgsf", "libgsf:msole", "libgsf:zip", "GLib-GObject"})
      g_log_set_handler(domain, levels, Quiet, nullptr);
    g_log_set_handler(nullptr, levels, Quiet, nullptr);  // the library logs some without a domain
  });
}

// ----- reading ---------------------------------------------------------------

class InStream : public Stream {
 public:
  // Takes over the caller's reference to the input; the destructor gives it back.
  explicit InStream(GsfInput* in) : in_(in) {}
  ~InStream() override { g_object_unref(in_); }
  uint64_t Size() const override { return static_cast<uint64_t>(gsf_input_size(in_)); }
  uint64_t Tell() const override { return static_cast<uint64_t>(gsf_input_tell(in_)); }
  // The end itself is a valid position: in a stream of 10 bytes, 10 is accepted and 11 refused.
  // Testing before the cast also keeps a huge value from turning negative in the signed gsf_off_t.
  bool Seek(uint64_t position) override {
    if (position > Size()) return false;
    // gsf_input_seek answers TRUE on failure.
    return !gsf_input_seek(in_, static_cast<gsf_off_t>(position), G_SEEK_SET);
  }
  size_t Read(void* out, size_t n) override {
    uint64_t left = Size() - Tell();
    // The library fails a read that goes past the end instead of shortening it, so the request is
    // cut first: at position 8 of 10, asking for 5 takes 2.
    size_t take = n < left ? n : static_cast<size_t>(left);
    // The end of the stream is not a failure, so the problem text stays as it was.
    if (take == 0) return 0;
    if (!gsf_input_read(in_, take, static_cast<guint8*>(out))) {
      Fail("a stream could not be read");
      return 0;
    }
    return take;
  }
  bool Write(const void*, size_t) override { return false; }
  bool Close() override { return true; }

 private:
  GsfInput* in_;
};

// A directory of a compound file opened for reading. It owns one reference to its library object,
// and the streams and storages it opens each own theirs.
class InStorage : public Storage {
 public:
  explicit InStorage(GsfInfile* file) : file_(file) {}
  ~InStorage() override { g_object_unref(file_); }

  std::vector<std::string> Children() const override {
    std::vector<std::string> names;
    // A negative count, the reader's answer for a stream, gives an empty list because the loop
    // does not start.
    int n = gsf_infile_num_children(file_);
    for (int i = 0; i < n; ++i) {
      const char* name = gsf_infile_name_by_index(file_, i);
      if (name) names.emplace_back(name);
    }
    return names;
  }
  bool HasStream(const char* name) const override {
    GsfInput* child = gsf_infile_child_by_name(file_, name);
    if (!child) return false;
    bool stream = !IsStorage(child);
    // The lookup returned a new reference, which is needed only for the test and must be given
    // back.
    g_object_unref(child);
    return stream;
  }
  std::unique_ptr<Stream> OpenStream(const char* name) override {
    GsfInput* child = name ? gsf_infile_child_by_name(file_, name) : nullptr;
    // A storage of the same name does not count as a stream. Its reference is released here, since
    // no wrapper takes it over.
    if (!child || IsStorage(child)) {
      if (child) g_object_unref(child);
      Fail(std::string("no stream \"") + (name ? name : "") + "\"");
      return nullptr;
    }
    Ok();
    return std::make_unique<InStream>(child);
  }
  std::unique_ptr<Storage> OpenStorage(const char* name) override {
    GsfInput* child = name ? gsf_infile_child_by_name(file_, name) : nullptr;
    if (!child || !IsStorage(child)) {
      if (child) g_object_unref(child);
      Fail(std::string("no storage \"") + (name ? name : "") + "\"");
      return nullptr;
    }
    Ok();
    // The cast yields the same object, so the reference moves to the new InStorage and is not
    // released here.
    return std::make_unique<InStorage>(GSF_INFILE(child));
  }
  std::unique_ptr<Stream> CreateStream(const char*) override {
    Fail("a storage opened for reading takes no new stream");
    return nullptr;
  }
  std::unique_ptr<Storage> CreateStorage(const char*) override {
    Fail("a storage opened for reading takes no new storage");
    return nullptr;
  }
  bool Commit() override { return true; }

 private:
  // The OLE reader answers -1 children for a stream.
  static bool IsStorage(GsfInput* in) { return GSF_IS_INFILE(in) && gsf_infile_num_children(GSF_INFILE(in)) >= 0; }
  GsfInfile* file_;
};

// Takes over the reference to input, whether or not the open succeeds.
std::unique_ptr<Storage> OpenOver(GsfInput* input) {
  GError* err = nullptr;
  GsfInfile* ole = gsf_infile_msole_new(input, &err);
  // The reader holds its own reference to the input, so ours can go at once, before the result is
  // tested.
  g_object_unref(input);
  if (!ole) {
    FailWith("not a compound file", err);
    return nullptr;
  }
  // Also clears any complaint the library logged while it opened the file successfully.
  Ok();
  return std::make_unique<InStorage>(ole);
}

// ----- writing ---------------------------------------------------------------

class OutStream : public Stream {
 public:
  // A stream for appending only: the position is the number of bytes written so far, and seeking
  // and reading are refused.
  explicit OutStream(GsfOutput* out) : out_(out) {}
  ~OutStream() override { Close(); }
  uint64_t Size() const override { return size_; }
  uint64_t Tell() const override { return size_; }
  bool Seek(uint64_t) override { return false; }
  size_t Read(void*, size_t) override { return 0; }
  bool Write(const void* data, size_t n) override {
    // After one failed write all later ones are refused, so data cannot continue behind a gap. A
    // closed stream refuses as well.
    if (!out_ || failed_) return false;
    // The library takes sizes as size_t but writes in pieces it can seek over.
    if (n && !gsf_output_write(out_, n, static_cast<const guint8*>(data))) {
      failed_ = true;
      Fail("a stream could not be written");
      return false;
    }
    size_ += n;
    return true;
  }
  // May be called again, as the destructor does: a closed stream only repeats whether it had
  // failed.
  bool Close() override {
    if (!out_) return !failed_;
    // The close stands first in the condition, so it runs even when an earlier write failed.
    bool ok = gsf_output_close(out_) && !failed_;
    g_object_unref(out_);
    out_ = nullptr;
    if (!ok) {
      failed_ = true;
      Fail("a stream could not be closed");
    }
    return ok;
  }

 private:
  GsfOutput* out_;
  uint64_t size_ = 0;
  bool failed_ = false;
};

class OutStorage : public Storage {
 public:
  // A root owns the sink, its stdio file and the temporary file's name.
  OutStorage(GsfOutfile* file, GsfOutput* sink, FILE* fp, std::string temp, std::string target)
      : file_(file), sink_(sink), fp_(fp), temp_(std::move(temp)), target_(std::move(target)) {}
  // A child has no sink, and Commit and the destructor tell it from a root by that.
  explicit OutStorage(GsfOutfile* child) : file_(child) {}
  // After a Commit the sink is null, so the destructor of a root has nothing left to close and
  // does not remove a file. A child that was not committed is still closed here, which keeps what
  // was written into it as part of its parent.
  ~OutStorage() override {
    if (sink_) {  // never committed: the old file stays
      CloseAll();
      std::remove(temp_.c_str());
    } else if (file_) {
      gsf_output_close(GSF_OUTPUT(file_));
      g_object_unref(file_);
    }
  }
  std::vector<std::string> Children() const override { return {}; }
  bool HasStream(const char*) const override { return false; }
  std::unique_ptr<Stream> OpenStream(const char*) override { return nullptr; }
  std::unique_ptr<Storage> OpenStorage(const char*) override { return nullptr; }
  std::unique_ptr<Stream> CreateStream(const char* name) override {
    // Once the storage has been committed file_ is null, and a new child is refused instead of
    // being made on a released object.
    GsfOutput* child = file_ && name ? gsf_outfile_new_child(file_, name, FALSE) : nullptr;
    if (!child) {
      Fail("a stream could not be made");
      return nullptr;
    }
    Ok();
    return std::make_unique<OutStream>(child);
  }
  std::unique_ptr<Storage> CreateStorage(const char* name) override {
    GsfOutput* child = file_ && name ? gsf_outfile_new_child(file_, name, TRUE) : nullptr;
    if (!child) {
      Fail("a storage could not be made");
      return nullptr;
    }
    Ok();
    return std::make_unique<OutStorage>(GSF_OUTFILE(child));
  }
  // A child only closes its own part. A root closes the whole compound file and then moves the
  // temporary file over the target, so the target keeps its old content until the last step.
  bool Commit() override {
    if (!sink_) {  // a child storage
      bool ok = !file_ || gsf_output_close(GSF_OUTPUT(file_));
      if (file_) g_object_unref(file_);
      file_ = nullptr;
      return ok;
    }
    // The temporary file must be complete and closed before it takes the target's name; otherwise
    // buffered bytes could still be missing from it.
    bool ok = CloseAll();
    if (!ok) {
      std::remove(temp_.c_str());
      Fail("the compound file could not be written");
      return false;
    }
    // The helper gets both names, and nothing here removes the temporary file when it fails.
    if (!kernel::CommitTemp(temp_, target_)) {
      Fail("the compound file could not be put in place");
      return false;
    }
    Ok();
    return true;
  }

 private:
  // Closes from the outside in: the compound file writes into the sink, and the sink into the
  // stdio file, so another order would lose data. Each step runs even if an earlier one failed, so
  // everything is released, and one failure makes the whole result false.
  bool CloseAll() {
    bool ok = true;
    if (file_) {
      ok = gsf_output_close(GSF_OUTPUT(file_)) && ok;
      g_object_unref(file_);
      file_ = nullptr;
    }
    if (sink_) {
      // The compound file's close closes its sink too.
      if (!gsf_output_is_closed(sink_)) ok = gsf_output_close(sink_) && ok;
      g_object_unref(sink_);
      sink_ = nullptr;
    }
    if (fp_) {
      // A full disk may show only when the buffer is written out, so both the flush and the error
      // flag are checked.
      ok = std::fflush(fp_) == 0 && !std::ferror(fp_) && ok;
      // fclose comes first in the condition, so the file is closed even when ok is already false.
      ok = std::fclose(fp_) == 0 && ok;
      fp_ = nullptr;
    }
    return ok;
  }
  GsfOutfile* file_ = nullptr;
  GsfOutput* sink_ = nullptr;
  FILE* fp_ = nullptr;
  std::string temp_, target_;
};

}  // namespace

// The problem text tells three failures apart: a path that cannot be translated, a file that
// cannot be opened and a file that is not a compound file. A null path counts as the first.
std::unique_ptr<Storage> OpenStorageFile(const char* windowsPath) {
  InitOnce();
  std::string lpath = windowsPath ? winpath::LinuxOf(windowsPath) : std::string();
  if (lpath.empty()) {
    Fail("the path cannot be translated");
    return nullptr;
  }
  // GLib requires an error pointer to be null before the call that may set it.
  GError* err = nullptr;
  GsfInput* in = gsf_input_stdio_new(lpath.c_str(), &err);
  if (!in) {
    FailWith("the file cannot be opened", err);
    return nullptr;
  }
  return OpenOver(in);
}

std::unique_ptr<Storage> OpenStorageMemory(const void* data, size_t size) {
  InitOnce();
  // The clone variant copies the bytes, so the caller may free or change the buffer after this
  // returns.
  GsfInput* in = gsf_input_memory_new_clone(static_cast<const guint8*>(data), static_cast<gsf_off_t>(size));
  if (!in) {
    Fail("no memory for the bytes");
    return nullptr;
  }
  return OpenOver(in);
}

// Everything is written to a temporary file beside the target. Dropping the returned storage
// without Commit deletes that file and leaves the target as it was.
std::unique_ptr<Storage> CreateStorageFile(const char* windowsPath) {
  InitOnce();
  std::string lpath = windowsPath ? winpath::LinuxOf(windowsPath) : std::string();
  if (lpath.empty()) {
    Fail("the path cannot be translated");
    return nullptr;
  }
  std::string temp = kernel::TempBeside(lpath);
  if (temp.empty()) {
    Fail("no temporary file can be made beside the target");
    return nullptr;
  }
  // This mode needs an existing file and does not create one, so it opens the very file whose name
  // TempBeside returned.
  FILE* fp = std::fopen(temp.c_str(), "r+b");
  if (!fp) {
    std::remove(temp.c_str());
    Fail("the temporary file cannot be opened");
    return nullptr;
  }
  // TRUE tells the library to leave fp open when the sink closes. The file is therefore closed by
  // our own code, in CloseAll or in the failure branch below.
  GsfOutput* sink = gsf_output_stdio_new_FILE(temp.c_str(), fp, TRUE);
  GsfOutfile* ole = sink ? gsf_outfile_msole_new(sink) : nullptr;
  // Covers a missing sink as well as a failed writer. The sink is released before fp is closed
  // because it still refers to it, and the file is removed last.
  if (!ole) {
    if (sink) g_object_unref(sink);
    std::fclose(fp);
    std::remove(temp.c_str());
    Fail("the compound file cannot be started");
    return nullptr;
  }
  Ok();
  // The root takes over the references to ole and sink and the open file; from here its Commit or
  // destructor cleans up.
  return std::make_unique<OutStorage>(ole, sink, fp, temp, lpath);
}

// Refers to the calling thread's own text, which a later operation on that thread may change or
// clear; copy it to keep it.
const std::string& Problem() { return t_problem; }

}  // namespace ole
