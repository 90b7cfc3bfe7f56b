// Plain text exchanged with the clipboard as rows of fields: fields end with
// a tab, rows with carriage return and line feed.
//
// Writing: Create; any sequence of Put, Tab and CrLf; SetText; Close.
// Reading: Open; GetText; per row Get for each field until Eol, then CrLf to
// reach the next row, until Eof; Close.
#pragma once

#include "platform/base/wintypes.h"

class C_CLIPBOARD {
 public:
  C_CLIPBOARD();
  ~C_CLIPBOARD();
  C_CLIPBOARD(const C_CLIPBOARD&) = delete;
  C_CLIPBOARD& operator=(const C_CLIPBOARD&) = delete;

  // Opens the clipboard for the main window and, when opened, empties it and
  // starts writing.
  int Create();
  // Opens the clipboard for the main window and starts reading.
  int Open();
  // The text block (32,768 bytes), when there is none; 0 when it cannot be had.
  int Alloc();
  // Doubles the text block, keeping its content; on failure clears the open
  // flag (so the rest of the text is dropped) and returns 0.
  int ReAlloc();
  void Put(char const* text);
  void Tab();
  // Writing: appends the row separator. Reading: skips the rest of the row.
  void CrLf();
  // Hands the text block to the clipboard as plain text.
  void SetText();
  // Takes the clipboard's plain text; 1 when there is some.
  int GetText();
  // The next field, cut to at most `limit` bytes on a character boundary
  // when limit is not 0. The text lives in the object's field buffer.
  char* Get(int limit);
  int Eol();
  int Eof();
  void Close();

  // Fields, in their order.
  int m_open;
  int m_writing;
  HGLOBAL m_hText;
  char* m_text;
  LONG m_length;    // writing: bytes of text; reading: the read position
  LONG m_capacity;  // writing: the block's size; reading: the field buffer's
  HGLOBAL m_hField;
  char* m_field;
  int m_eol;
  int m_eof;
  char m_fieldSep[11];
  char m_rowSep[11];

 private:
  void Append(const char* bytes, size_t n);
  // Bytes of the text taken from the clipboard: the walk never reads past
  // its block, even when the block holds no NUL.
  size_t m_textSize;
  // Whether the clipboard itself is held: a failed growth clears the open
  // flag, and Close must still give the clipboard back.
  int m_held = 0;
  // The byte at read position i (0 past the end of the text).
  char At(LONG i) const;
  bool Matches(LONG i, const char* sep) const;
  void FreeField();
};

extern C_CLIPBOARD Clipboard;
