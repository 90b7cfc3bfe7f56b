/*
 * Feeds raw bytes to the STEP text reader and, through a temporary file, to the IFC import. The
 * reader's run also demands a stable round trip; the import's result is ignored, so only a crash
 * counts there.
 */
#include "plugins/elemkit/fuzz.h"

#include "core/api/frame.h"
#include "platform/kernel/paths.h"
#include "plugins/elemkit/elemkit.h"
#include "plugins/elemkit/ifc/step/step.h"
#include "tools/fuzz/fuzz.h"

namespace elkfuzz {

int FuzzStep(const uint8_t* data, size_t size) {
  step::Model model;
  const char* text = reinterpret_cast<const char*>(data);
  step::ReadText(model, text, size, true);
  if (!step::ReadText(model, text, size, false)) return 0;
  // What was read whole is written and read again to the same instances.
  const std::string again = step::WriteText(model);
  step::Model second;
  // A trap ends the process, which makes a failed round trip show up as a crash.
  if (!step::ReadText(second, again.data(), again.size(), false)) __builtin_trap();
  if (second.Instances().size() != model.Instances().size() || step::WriteText(second) != again) __builtin_trap();
  return 0;
}

int FuzzImport(const uint8_t* data, size_t size) {
  fuzz::WithTempFile(data, size, [](const std::string& path) {
    std::string win = winpath::ToWindows(path);
    ELK_ReadIfcFile(&win[0], CLI_GetCurFile(), CLI_GetCurWindow(), 3);
  });
  return 0;
}

}  // namespace elkfuzz
