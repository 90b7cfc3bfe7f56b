// Command 235, the drawing the view shows written as an outside picture, and
// the EPS file's writer.
#pragma once

// The save dialog, the questions, the size dialog and the writer of the
// chosen type; answers 1 in every case.
int IMG_OutputImage(int id);
// pixels: a bottom-up 24-bit bitmap of width x height (rows padded to four
// bytes), size bytes long. 1 when the file was written, 0 when it cannot be
// made or the pixels are too few.
int IMG_WriteEpsFile(const char* path, const unsigned char* pixels, int width, int height, int size);
