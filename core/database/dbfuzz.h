// Fuzz entry points of the model's file readers: the bytes as a project
// file, a setting file, an external-object path file and a pattern
// definition file, each loaded into a fresh record and what was loaded
// looked at. Whatever is wrong must end as the reader's error.
#pragma once

#include <cstddef>
#include <cstdint>

#include <string>

class CAD_FileData;

namespace project_fuzz {
// Also loaded for its objects alone (CAD_FileData::LoadProjectObjects):
// that load must answer as a whole load with repair does and, loaded,
// list the same (a difference aborts).
int FuzzOne(const uint8_t* data, size_t size);
// What a list of the objects reads of a record, as text: the object types,
// each object with its prim count, its live prims in chain order and its
// system and user attribute values, every prim's id, flags, owner, next
// and layer, the groups.
std::string ObjectsListing(CAD_FileData& p);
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
