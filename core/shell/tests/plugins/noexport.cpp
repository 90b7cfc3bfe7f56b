// Mentions the file-type entry's name in its data without exporting the
// entry: the loader must load it, find no entry and unload it again.
extern "C" __attribute__((used)) const char kMention[] = "_Z16TKMD_FileTypeDefv";
extern "C" int NoExportAlive() { return 1; }
