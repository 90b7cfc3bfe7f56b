// The interface's calls for texts in frames, over the text layout engine.
#include "core/api/dtptext.h"

char* CLI_DtpConvText(LONG externalId, char* text, uint32_t format, int16_t font, int16_t tab,
                      ExternalRectStruct* frame) {
  return dtp::LayoutText(externalId, text, format, font, tab, frame);
}

int CLI_DtpGetTextRowClm(char* text, int16_t tab, int* rows, int* columns) {
  dtp::CountRowsColumns(text, tab, rows, columns);
  return 0;
}

int CLI_DtpGetTextRect(char* text, uint32_t /*format*/, int16_t font, int16_t tab, double* width, double* height) {
  dtp::TextBlockSize(text, font, tab, width, height);
  return 0;
}

int CLI_DtpGetTextRect(int16_t font, int16_t columns, int16_t rows, double* width, double* height) {
  dtp::BlockSizeOf(font, columns, rows, width, height);
  return 0;
}

int CLI_DtpTab2Space(int16_t tab, char* in, char* out) { return dtp::ExpandTabs(tab, in, out); }
