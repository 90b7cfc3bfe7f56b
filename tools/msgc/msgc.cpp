// tekuma_msgc: writes the message files "tkmdmsg1.msg" (numbers 1000-1999)
// and "tkmdmsg2.msg" (2000-2999) from the readable message source.
//
//   tekuma_msgc <messages.txt> <output folder>
//
// The source is UTF-8, one message a line (see its head for the format);
// texts and titles become CP932. A file holds entries for every number from
// its bank's first up to its highest: numbers without a line get an empty,
// hidden entry, which the system shows as undefined. Titles are gathered per
// file in the order of first use.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/base/bytes.h"
#include "platform/base/encoding.h"

namespace {

// One parsed source line, stored in main's map under its number. Main has checked both lengths by
// then, and Write relies on that.
struct Message {
  char kind;
  std::string title;  // CP932; empty: none
  std::string text;   // CP932
};

[[noreturn]] void Fail(const std::string& file, int line, const std::string& msg) {
  std::fprintf(stderr, "%s:%d: error: %s\n", file.c_str(), line, msg.c_str());
  std::exit(1);
}

// Strips "\r" too: the source is opened in binary, so CRLF lines still carry it. A blank line
// comes back as "".
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// Layout: entry count, bank and title count, then one 10-byte record per entry, the titles at 20
// bytes each, and the texts end to end with no terminator. A bank with no messages still gets a
// file, holding just the three counts.
void Write(const std::string& path, uint16_t bank, const std::map<int, Message>& all) {
  std::vector<const Message*> entries;
  for (const auto& m : all)
    if (m.first / 1000 == bank) {
      // The slot is the number within the bank, so 1000 and 1003 alone give four slots, with 1 and
      // 2 left null.
      size_t index = size_t(m.first % 1000);
      if (entries.size() <= index) entries.resize(index + 1, nullptr);
      entries[index] = &m.second;
    }
  std::vector<std::string> titles;
  std::vector<uint8_t> out;
  bytes::Writer w(out);
  w.U16(static_cast<uint16_t>(entries.size()));
  w.U16(bank);
  // -1 marks an entry without a title; other values index the title table.
  std::vector<int16_t> titleOf(entries.size(), -1);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i] || entries[i]->title.empty()) continue;
    size_t t = 0;
    while (t < titles.size() && titles[t] != entries[i]->title) ++t;
    if (t == titles.size()) titles.push_back(entries[i]->title);
    titleOf[i] = static_cast<int16_t>(t);
  }
  // The title count precedes the records, so the titles must be gathered before any record is
  // written.
  w.U16(static_cast<uint16_t>(titles.size()));
  // Offsets count from the first text byte: lengths 10, 0 and 5 give offsets 0, 10 and 10.
  uint32_t offset = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Message* m = entries[i];
    w.U8(static_cast<uint8_t>(m ? m->kind : ' '));
    w.U8(0);
    w.I16(titleOf[i]);
    w.U32(offset);
    uint16_t len = static_cast<uint16_t>(m ? m->text.size() : 0);
    w.U16(len);
    offset += len;
  }
  for (const std::string& t : titles) {
    // The subtraction is unsigned, so it depends on main refusing titles over 20 bytes.
    std::string padded = t + std::string(20 - t.size(), ' ');
    w.Bytes(padded.data(), padded.size());
  }
  for (const Message* m : entries)
    if (m) w.Bytes(m->text.data(), m->text.size());
  // Written beside the target and renamed last, so a failed write leaves the earlier file in
  // place.
  std::string temp = path + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0 ||
      std::rename(temp.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tekuma_msgc <messages.txt> <output folder>\n");
    return 2;
  }
  std::string file = argv[1];
  std::ifstream in(file, std::ios::binary);
  if (!in) Fail(file, 0, "cannot read the source");
  std::map<int, Message> all;
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    std::string t = Trim(line);
    if (t.empty() || t[0] == '#') continue;
    // Only the first three bars split the line, so "1000|W|T|a|b" has the text "a|b".
    size_t p1 = t.find('|'), p2 = p1 == std::string::npos ? p1 : t.find('|', p1 + 1),
           p3 = p2 == std::string::npos ? p2 : t.find('|', p2 + 1);
    if (p3 == std::string::npos) Fail(file, n, "expected number|kind|title|text");
    std::string num = Trim(t.substr(0, p1)), kind = Trim(t.substr(p1 + 1, p2 - p1 - 1));
    std::string title = Trim(t.substr(p2 + 1, p3 - p2 - 1)), text = Trim(t.substr(p3 + 1));
    char* end = nullptr;
    long number = std::strtol(num.c_str(), &end, 10);
    // strtol accepts an empty string as 0 without complaint, while *end catches trailing
    // characters such as "1000x".
    if (num.empty() || *end || number < 1000 || number > 2999) Fail(file, n, "number must be 1000 to 2999");
    if (all.count(int(number))) Fail(file, n, "number " + num + " given twice");
    // A blank is refused here, which keeps ' ' free to mark the numbers without a line.
    if (kind.size() != 1 || (kind[0] != 'P' && kind[0] != 'W' && kind[0] != 'E'))
      Fail(file, n, "kind must be P, W or E");
    if (!enc::IsValidUtf8ForCp932(title) || !enc::IsValidUtf8ForCp932(text))
      Fail(file, n, "text has no Shift-JIS form");
    Message m{kind[0], enc::Utf8ToCp932(title), enc::Utf8ToCp932(text)};
    // Limits apply to the converted bytes: ten double-byte characters fill a title.
    if (m.title.size() > 20) Fail(file, n, "title longer than 20 bytes");
    if (m.text.size() > 151) Fail(file, n, "text longer than the 151 bytes a line shows");
    all[int(number)] = m;
  }
  std::string dir = argv[2];
  // Reached only once the whole source has passed, so a bad line leaves both files untouched.
  Write(dir + "/tkmdmsg1.msg", 1, all);
  Write(dir + "/tkmdmsg2.msg", 2, all);
  return 0;
}
