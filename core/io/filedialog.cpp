#include "core/io/filedialog.h"

#include "platform/base/sjis.h"

FileDialogSettings FileDialogs;

void FileDialogSettings::SetInitialFolder(const char* folder) {
  sjis::CopyBounded(m_initialFolder, sizeof m_initialFolder, folder ? folder : "");
}
