// The drawing types the host adds to the File dialogs: the converter
// plug-in registers only its own exchange type, so once the plug-ins are
// loaded the host registers DXF and DWG drawings with the converter's
// readers (mode 0: the import dialog runs); DWG also with its writer, so
// that Save As offers it and saves through the DWG export dialog.
#pragma once

namespace host {

// Registers the types of every loaded module that exports the readers;
// the number of types registered.
int RegisterDrawingTypes();

}  // namespace host
