// Fuzz entry points of the plug-in's readers of outside bytes: the ISO 10303-21
// reader (header only, then whole), and the IFC import into a project.
#pragma once

#include <cstddef>
#include <cstdint>

namespace elkfuzz {
int FuzzStep(const uint8_t* data, size_t size);
// Into the current project, as a placement imports (mode 3, no dialog).
int FuzzImport(const uint8_t* data, size_t size);
}  // namespace elkfuzz
