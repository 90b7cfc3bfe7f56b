// Fuzz entry points of the model's file readers: the bytes as a project
// file, a setting file, an external-object path file and a pattern
// definition file, each loaded into a fresh record and what was loaded
// looked at. Whatever is wrong must end as the reader's error.
#pragma once

#include <cstddef>
#include <cstdint>

namespace project_fuzz {
int FuzzOne(const uint8_t* data, size_t size);
}  // namespace project_fuzz

namespace setting_fuzz {
int FuzzOne(const uint8_t* data, size_t size);
}  // namespace setting_fuzz

namespace pathfile_fuzz {
int FuzzOne(const uint8_t* data, size_t size);
}  // namespace pathfile_fuzz

namespace patternfile_fuzz {
int FuzzOne(const uint8_t* data, size_t size);
}  // namespace patternfile_fuzz
