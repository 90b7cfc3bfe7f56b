// The layer names a user chose, kept beside each drawing: the layer-table
// files ("fxl", "dtl", "kml", "opl" beside the drawing), the lists their
// readers build, and the export layer lists with the DWG layer index of a
// plan's layer.
//
// A file holds a header of comment lines, then one pair a line: the Tekuma
// layer name, tabs to column 33, the file's layer name. Readers cut a line
// at its tabs (one without a tab, typed by hand, at white space).
#pragma once

#include <string>

struct DXF_LayerDef;
struct DWGlayerDef;

struct DWGlayerPair {
  char FileLayer[40];
  char TekumaLayer[92];
  DWGlayerPair* next;
};

// The file name of a drawing's layer table: the last three characters of
// the path replaced by those of the form.
enum CVX_LayerTableForm { CVX_TABLE_FLX, CVX_TABLE_DWG, CVX_TABLE_DXF, CVX_TABLE_OKMD };
const char* CVX_LayerTableHeader(CVX_LayerTableForm form);
std::string CVX_LayerTablePath(const char* path, CVX_LayerTableForm form);
// One pair line: the name, the tabs, the file's name and a line feed.
std::string CVX_LayerTableLine(const char* tekuma, const char* file);

// The DWG and FLX side (the form by FlxFlag).
void DWGwriteLayerTable(const char* path, const DWGlayerPair* first);
void DWGwriteLayerTable(const char* path, const DWGlayerDef* first);
void DWGreadLayerTable(const char* path);
DWGlayerPair* DWGgetLayerTable();
void DWGreleaseLayerTable();
// The new name the entries read give each layer of the drawing: of the
// entries whose file layer name is the layer's, the last one's.
void DWGapplyLayerTable(DWGlayerDef* layers);

// The DXF and link-file side (the form by LinkKind), beside SourcePath;
// SourcePath ends in "dxf" or "opd" after every write.
void DXF_WriteLayerTable(const DXF_LayerDef* first);
void DXF_ReadLayerTable(const char* path);
DXF_LayerDef* DXF_NewLayerTableEntry();
DXF_LayerDef* DXF_GetLayerTable();
void DXF_ReleaseLayerTable();
// The same for the DXF and link-file side.
void DXF_ApplyLayerTable(DXF_LayerDef* layers);

// Export layer lists of the current plan.
// A DWG layer name as the drawing keeps it: at most 31 bytes, cut on a
// character (a longer name was cut by the save alone, after the export had
// told its layers apart by the whole name).
std::string DWGlayerName(const char* name);
DWGlayerPair* DWGbuildExportLayers();
DWGlayerPair* DWGgetExportLayers();
// The DWG layer index of the layer at a plan position (the layer "0" is 0,
// then one per record whose file layer is not "0"), its file layer name
// copied to fileLayer (40 bytes); -1 without a record.
short DWGexportLayerIndex(short layerPosition, char* fileLayer);
DXF_LayerDef* DXF_BuildExportLayers();
DXF_LayerDef* DXF_BuildClassList();

// The layer-table file of an import's source, as it was before the import
// wrote it: Restore puts it back, or removes the one the import made, so
// that a failed import leaves nothing beside its source.
class CVX_KeptTable {
 public:
  explicit CVX_KeptTable(std::string path);
  void Restore() const;

 private:
  std::string path_, bytes_;
  bool existed_ = false;
};
// The files DXF_WriteLayerTable and DWGwriteLayerTable write.
std::string DXF_LayerTableFile();
std::string DWG_LayerTableFile(const char* path);
