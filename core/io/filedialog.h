// The settings of the project file dialogs that the rest of the system sets
// before a dialog runs: the initial folder and the open and save filter
// indices.
#pragma once

#include "platform/base/wintypes.h"

class FileDialogSettings {
 public:
  // The folder the project dialogs open in (empty: the settings' project
  // folder).
  void SetInitialFolder(const char* folder);
  const char* GetInitialFolder() const { return m_initialFolder; }

  LONG LoadFilterIndex = 1;
  LONG SaveFilterIndex = 1;

 private:
  char m_initialFolder[260] = {};
};

extern FileDialogSettings FileDialogs;
