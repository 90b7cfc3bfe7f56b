// The drawing types the host adds to the File dialogs: the converter
// plug-in registers only its own exchange type, so once the plug-ins are
// loaded the host registers DXF and DWG drawings with the converter's
// readers (mode 0: the import dialog runs), and with the converter's DXF
// and DWG exports as their writers, so that Save As offers both and saves
// through their export dialogs.
#pragma once

namespace host {

// Registers the types of every loaded module that exports the readers;
// the number of types registered.
int RegisterDrawingTypes();

}  // namespace host
