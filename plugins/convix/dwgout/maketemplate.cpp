// Build step: the template drawing every DWG and FLX export starts from,
// made by the exchange library from the small R12 DXF beside this file, so
// that its tables hold CONTINUOUS, the layer 0 and STANDARD alone.
// usage: convix_template IN.dxf OUT.dwg (Linux paths)
#include <cstdio>
#include <string>

#include "exchange/interface/cdb.h"
#include "exchange/interface/cdbwrite.h"
#include "platform/kernel/paths.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s IN.dxf OUT.dwg\n", argv[0]);
    return 2;
  }
  const std::string in = winpath::ToWindows(argv[1]), out = winpath::ToWindows(argv[2]);
  const short h = CDBStartFileReading(in.c_str(), nullptr);
  if (h < 0) {
    std::fprintf(stderr, "%s: cannot be read (%d)\n", argv[1], CDBGetReadErrorNumber(h));
    return 1;
  }
  const short saved = CDBSaveAsDWG(h, out.c_str());
  const short reason = CDBGetReadErrorNumber(h);
  CDBEndOperation(h);
  if (saved != 0) {
    std::fprintf(stderr, "%s: cannot be written (%d)\n", argv[2], reason);
    return 1;
  }
  return 0;
}
