// The record file's header: twelve bytes (kind 16 bits, id 16 bits, size
// 32 bits, count 32 bits, little-endian) before each record's body. One
// codec for every reader and writer of the format: C_FILE and the project
// and setting files' streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/base/bytes.h"

namespace clib_record {

constexpr uint16_t kSection = 1;
constexpr uint16_t kBlock = 2;
constexpr uint16_t kArray = 3;
constexpr uint16_t kList = 4;
constexpr size_t kHeaderBytes = 12;
constexpr size_t kParaBytes = 4;

// A header as stored: the fields unsigned, as the bytes give them.
struct Header {
  uint16_t kind = 0;
  uint16_t id = 0;
  uint32_t size = 0;
  uint32_t count = 0;
};

// The header's fields in their stored order, through any field writer, a
// bytes::FieldReader or a bytes::FieldSize (H is Header, const to write).
template <class IO, class H, std::enable_if_t<std::is_same<std::remove_const_t<H>, Header>::value, int> = 0>
constexpr void Fields(IO& io, H& h) {
  io.U16(h.kind);
  io.U16(h.id);
  io.U32(h.size);
  io.U32(h.count);
}

// The header (and, when para is given, the 4-byte parameter) appended to out.
void Encode(const Header& h, const uint32_t* para, std::vector<uint8_t>& out);
// Twelve bytes at the reader's position; the reader fails when fewer remain.
Header Decode(bytes::Reader& r);
// Bytes that follow the header of a block, array or list (an array's
// parameter included), computed in unsigned 64-bit arithmetic: false for a
// section or an unknown kind, a block whose count is not 1, an array of
// element size 0, or a body larger than `remaining`, the bytes after the
// header.
bool BodyBytes(const Header& h, uint64_t remaining, uint64_t& body);

}  // namespace clib_record
