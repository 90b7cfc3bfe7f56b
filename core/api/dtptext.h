// The interface's calls for texts in frames: thin wrappers over the text
// layout engine (core/display/textlayout.h), which says what each does.
#pragma once

#include <cstdint>

#include "core/display/textlayout.h"
#include "platform/base/wintypes.h"

// dtp::LayoutText.
char* CLI_DtpConvText(LONG externalId, char* text, uint32_t format, int16_t font, int16_t tab,
                      ExternalRectStruct* frame);

// dtp::CountRowsColumns. Always 0.
int CLI_DtpGetTextRowClm(char* text, int16_t tab, int* rows, int* columns);

// dtp::TextBlockSize; format is not read. Always 0.
int CLI_DtpGetTextRect(char* text, uint32_t format, int16_t font, int16_t tab, double* width, double* height);
// dtp::BlockSizeOf. Always 0.
int CLI_DtpGetTextRect(int16_t font, int16_t columns, int16_t rows, double* width, double* height);

// dtp::ExpandTabs: out holds DTP_TAB_OUT_MAX bytes.
int CLI_DtpTab2Space(int16_t tab, char* in, char* out);
