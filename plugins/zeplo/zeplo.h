// Zeplo: ZEPLO drawings opened as projects and projects saved as ZEPLO
// drawings. A ZEPLO file is a 1024-byte head of 256 four-byte slots and
// then its records of seven 16-bit words, stored column by column.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/wintypes.h"

// ----- the file -----
constexpr size_t kZplHeadSize = 1024;
constexpr int kZplWords = 7;
constexpr uint16_t kZplContinuation = 0xFE00;
constexpr uint16_t kZplEnd = 0xFFFF;

// Microsoft Binary Format singles of slots 0 and 1.
uint32_t ZPL_IeeeToMbf(float v);
float ZPL_MbfToIeee(uint32_t mbf);

// The records of a file in their columns: word k of record i is w[k][i].
struct ZPL_File {
  uint32_t head[256] = {};
  double scale = 1.0;
  std::vector<uint16_t> w[kZplWords];
  size_t Count() const { return w[0].size(); }
};

// The records of a file; false (with why, in Japanese) when it cannot be
// read or holds no record.
bool ZPL_LoadFile(const char* windowsPath, ZPL_File& file, std::string* why);
// The distinct layer numbers of column 0 up to the end record, ascending.
std::vector<int> ZPL_ScanLayers(const ZPL_File& file);

// ----- the settings files of the plug-in folder and beside a drawing -----
struct ZPL_Colour {
  short number;
  float r, g, b;
};
struct ZPL_LineType {
  short number;
  std::string name;
};
struct ZPL_NamePair {
  std::string name;
  int number;
};
// The plug-in folder (a Windows path); tests set their own.
const char* ZPL_Folder();
void ZPL_SetFolder(const char* windowsFolder);
std::vector<ZPL_Colour> ZPL_ReadColours();
std::vector<ZPL_LineType> ZPL_ReadLineTypes();
int ZPL_ReadTextMode();
// The layer-table file of a drawing: its path with "tzl" in place of the
// extension's three characters; pairs of name and ZEPLO layer number.
std::string ZPL_LayerTablePath(const std::string& drawing);
std::vector<ZPL_NamePair> ZPL_ReadLayerTable(const std::string& drawing);
bool ZPL_WriteLayerTable(const std::string& drawing, const std::vector<ZPL_NamePair>& pairs);

// ----- the import -----
struct ZPL_LayerNode {
  std::string name;
  int number;
  short position = -1;  // the core layer's index once made
};
struct ZPL_ImportState {
  std::string path;
  LONG project = 0, window = 0;
  int mode = 0;
  int result = 0;
  LONG partObject = -1;
  short plan = 0;
  int fontCounter = 0;
  std::vector<ZPL_LayerNode> layers;
};
extern ZPL_ImportState ZPL_Import;

// The records of the file drawn into the plan on the layers of
// ZPL_Import.layers (made as needed); 0, or -1 when the file has no
// records or cannot be read.
int ZPL_ReadFile(const char* path, short plan);
// Runs the import dialog (mode 3: its OK step at once, nothing asked).
int ZPL_ImportDialog();

int ZEPLO_main(char* path, LONG project, LONG window, int mode);

// ----- the export -----
struct ZPL_ExportLayer {
  std::string name;
  int number;
};
// The drawing of the current window written to the file; 0 when written.
int ZPL_WriteFile(const char* path, const std::vector<ZPL_ExportLayer>& layers, int textMode);
// The export's words: what ZPL_WriteFile writes, in columns.
bool ZPL_EncodeDrawing(const std::vector<ZPL_ExportLayer>& layers, int textMode, ZPL_File& out);
int ZPL_ExportDialog(const char* path);
int ZPL_WriteCallback(char* path, int);

void TKMD_FileTypeDef();
