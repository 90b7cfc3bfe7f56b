// One Windows metafile: recorded, read from a file (plain or with the
// placeable header), played into a device context and written as a
// placeable metafile file.
//
// Placeable file: a 22-byte header (key 0x9AC6CDD7, handle 0, the bounding
// box as four signed 16-bit values, units per inch, 32 reserved bits, and
// the exclusive-or of the ten 16-bit words before it) and then the metafile.
#pragma once

#include "platform/windows.h"

class C_METAFILE {
 public:
  C_METAFILE();
  ~C_METAFILE();
  C_METAFILE(const C_METAFILE&) = delete;
  C_METAFILE& operator=(const C_METAFILE&) = delete;

  // Starts recording a metafile in memory; the recording context, null when
  // none could be made. A recording still open is dropped first.
  HDC Create();
  // Ends the recording: the recorded metafile replaces the held one. Without
  // a recording the held metafile stays.
  int Close();
  // Deletes the held metafile and empties every field.
  int Clear();
  // Reads a metafile file. 0 when the file cannot be opened or holds more
  // than its placeable header announces; else 1, even when the bytes are no
  // metafile (the object then holds none).
  int Read(char const* path);
  // Plays the held metafile between a save and a restore of dc's state.
  int Play(HDC dc);
  // The bounding box (four ints) and units per inch of the placeable header.
  int Bounds(int* box, int* units);
  // Writes the held metafile as a placeable metafile file; 1 when every byte
  // was written.
  int Write(char const* path, int* box, unsigned short units);
  // Takes metafile as the held one (deleting another held before), then
  // writes it as above.
  int Write(HMETAFILE metafile, char const* path, int* box, unsigned short units);

  // Fields, in their order.
  HMETAFILE m_metafile;
  HDC m_recordDC;
  int m_left;
  int m_top;
  int m_right;
  int m_bottom;
  int m_units;
};

// The placeable header's key and the checksum of its first ten words.
const DWORD kPlaceableKey = 0x9AC6CDD7u;
WORD PlaceableChecksum(const BYTE* header);
