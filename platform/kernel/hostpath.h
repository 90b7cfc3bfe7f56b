// Private to the kernel stand-in: the one place where the module, resource,
// profile and registry services cross from Windows paths (CP932 texts with
// '\' separators, drive C: as the Linux root) to Linux paths and back.
#pragma once

#include <string>

namespace kernel_detail {

// "C:\dir\file.ini" -> "/dir/file.ini" (UTF-8); a relative path stays relative.
std::string ToHostPath(const char* winPath);
// The same, with every component that does not exist in its exact spelling
// replaced by the one existing entry that matches it without regard to case
// (so a recorded upper-cased path still opens the user's file).
std::string ToExistingHostPath(const char* winPath);
// "/dir/file.so" -> "C:\dir\file.so" (CP932).
std::string FromHostPath(const std::string& hostPath);

}  // namespace kernel_detail
