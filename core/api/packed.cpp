// The interface's calls for packed projects, temporary copies and project
// information, over core/database/packed.h and projectinfo.h.
#include "core/api/info.h"
#include "core/database/packed.h"
#include "core/database/projectinfo.h"

// The PKD_ forwards change nothing on the way: arguments go on as given and the answer comes back
// as it is, so result codes and buffer sizes are for those functions to define.
int CLI_CompressKMD2(char* project, char* packedFile) { return PKD_CompressKMD2(project, packedFile); }
int CLI_ExpandKMD2(char* packedFile, char* outProject, int all) { return PKD_ExpandKMD2(packedFile, outProject, all); }
int CLI_GetTempKMD(char* packedFile, char* outProject) { return PKD_GetTempKMD(packedFile, outProject); }
int CLI_GetTempKMD2(int index, char* outFolder, char* outPacked) {
  return PKD_GetTempKMD2(index, outFolder, outPacked);
}
int CLI_GetTempKMD2Count() { return PKD_GetTempKMD2Count(); }
int CLI_DeleteTempKMD2(char* packedFile) { return PKD_DeleteTempKMD2(packedFile); }
int CLI_DeleteTempKMD2() { return PKD_DeleteTempKMD2(); }
int CLI_InfoLoad2(char* packedFile) { return PKD_InfoLoad2(packedFile); }
int CLI_CompressKMC(const char* project, CArchive* archive) { return PKD_CompressKMC(project, archive); }
int CLI_ExpandKMC(const char* file, CArchive* archive, char* outProject, int all) {
  return PKD_ExpandKMC(file, archive, outProject, all);
}
// The overload without an archive goes to the PKD_ExpandKMC form that has no archive either; no
// null archive is passed in its place.
int CLI_ExpandKMC(const char* file, char* outProject, int all) { return PKD_ExpandKMC(file, outProject, all); }
int CLI_InfoLoadC(char* file) { return PKD_InfoLoadC(file); }

int CLI_InfoLoad(char* path) { return PKD_InfoLoad(path); }
// Asks the shared InfoReader and takes no path, so the count is that of whatever the reader holds
// at the time.
int CLI_InfoCountPlan() { return InfoReader.CountPlan(); }
