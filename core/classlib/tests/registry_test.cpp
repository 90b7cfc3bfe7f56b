/*
 * Checks C_REGISTRY against the platform's own registry calls, so that a value is verified both
 * through the class and as the bytes stored beneath it. The fixture points the configuration
 * directory at a fresh scratch directory, initialises one C_REGISTRY and deletes the directory
 * afterwards. Raw and SetRaw bypass the class, which lets a test plant contents of the wrong type,
 * length or ending. The class holds one section at a time: Init comes first, then Create or Open,
 * then the value calls, then Close before the next section.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>

#include "core/classlib/registry.h"
#include "platform/kernel/registry.h"

namespace {

class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name into its argument, hence a writable array. The variable is
    // set before Init so that no registry call of the test runs with the user's own configuration
    // directory.
    char tmpl[] = "/tmp/tekuma-settings-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    r_.Init(const_cast<char*>("Marolek"), const_cast<char*>("Tekuma Plugin"));
  }
  void TearDown() override {
    r_.Close();
    std::string cmd = "rm -rf '" + dir_ + "'";
    if (system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
  }
  // A value as the platform sees it below the application's key.
  static std::string Raw(const char* section, const char* name, DWORD* type) {
    std::string key = std::string("Software\\Marolek\\Tekuma Plugin\\") + section;
    HKEY k = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return "<no key>";
    // Two queries: without a buffer the first yields only the size, then the second fetches the
    // bytes. The result keeps the stored length, a final NUL included, and the bracketed texts
    // tell a missing key from a missing value.
    DWORD size = 0;
    std::string data;
    if (RegQueryValueExA(k, name, nullptr, type, nullptr, &size) == ERROR_SUCCESS) {
      data.resize(size);
      RegQueryValueExA(k, name, nullptr, type, reinterpret_cast<BYTE*>(&data[0]), &size);
    } else {
      data = "<none>";
    }
    RegCloseKey(k);
    return data;
  }
  static void SetRaw(const char* section, const char* name, DWORD type, const std::string& data) {
    std::string key = std::string("Software\\Marolek\\Tekuma Plugin\\") + section;
    HKEY k = nullptr;
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(k, name, 0, type, reinterpret_cast<const BYTE*>(data.data()), DWORD(data.size())),
              ERROR_SUCCESS);
    RegCloseKey(k);
  }
  std::string dir_;
  C_REGISTRY r_;
};

TEST_F(Settings, ValuesLieBelowTheApplicationsKeyOneKeyPerSection) {
  ASSERT_EQ(r_.Create("Window"), 0);
  EXPECT_EQ(r_.SetLong("Left", -20), 0);
  EXPECT_EQ(r_.SetString("Title", "図面"), 0);
  // The 0 and the 0x5C inside the block would expose any treatment as text, which might stop at
  // the first or escape the second.
  unsigned char bytes[5] = {1, 0, 0xFF, 0x5C, 7};
  EXPECT_EQ(r_.SetBinary("Bars", bytes, sizeof bytes), 0);
  r_.Close();
  ASSERT_EQ(r_.Create("Recent"), 0);
  EXPECT_EQ(r_.SetString("File1", "C:\\a.kmd"), 0);
  r_.Close();

  DWORD type = 0;
  // -20 is 0xFFFFFFEC, stored with the low byte first.
  EXPECT_EQ(Raw("Window", "Left", &type), std::string("\xEC\xFF\xFF\xFF", 4));
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(Raw("Window", "Title", &type), std::string("図面", 4) + '\0');  // the NUL is kept
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(Raw("Window", "Bars", &type), std::string(reinterpret_cast<char*>(bytes), 5));
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(Raw("Recent", "File1", &type), std::string("C:\\a.kmd") + '\0');
  EXPECT_EQ(Raw("Window", "File1", &type), "<none>");

  ASSERT_EQ(r_.Open("Window"), 0);
  LONG v = 0;
  EXPECT_EQ(r_.GetLong("Left", &v), 0);
  EXPECT_EQ(v, -20);
  char text[1024];
  EXPECT_EQ(r_.GetString("Title", text), 0);
  EXPECT_STREQ(text, "図面");
  unsigned char back[8] = {};
  EXPECT_EQ(r_.GetBinary("Bars", back, 3), 0);  // at most size bytes
  EXPECT_EQ(std::memcmp(back, bytes, 3), 0);
  // bytes[3] is 0x5C, so a zero here shows that the fourth byte was not copied.
  EXPECT_EQ(back[3], 0);
  EXPECT_EQ(r_.GetBinary("Bars", back, 8), 0);
  EXPECT_EQ(std::memcmp(back, bytes, 5), 0);
  EXPECT_EQ(r_.DeleteValue("Title"), 0);
  EXPECT_EQ(r_.GetString("Title", text), -1);
  EXPECT_EQ(r_.DeleteValue("Title"), -1);
}

TEST_F(Settings, RefusedCalls) {
  C_REGISTRY fresh;
  EXPECT_EQ(fresh.Create("Window"), -1);  // not initialised
  LONG v = 5;
  EXPECT_EQ(r_.SetLong("x", 1), -1);  // no section open
  EXPECT_EQ(r_.GetLong("x", &v), -1);
  EXPECT_EQ(r_.Open("Missing"), -1);  // Open creates nothing
  EXPECT_EQ(r_.m_sectionKey, nullptr);
  EXPECT_EQ(Raw("Missing", "x", nullptr), "<no key>");
  // Succeeds only because the failed Open above left no section open.
  ASSERT_EQ(r_.Create("Window"), 0);
  EXPECT_EQ(r_.Create("Other"), -1);  // a section is open
  EXPECT_EQ(r_.Open("Window"), -1);
  EXPECT_STREQ(r_.m_section, "Window");
  r_.Close();
  EXPECT_EQ(r_.m_software, nullptr);
  EXPECT_EQ(r_.m_companyKey, nullptr);
  // Open works without a second Init, so the names given to Init outlive Close even though the key
  // handles do not.
  EXPECT_EQ(r_.Open("Window"), 0);
}

TEST_F(Settings, ValuesOfAnotherTypeFailAndLeaveTheVariable) {
  // "12" could be converted to a number, but the stored type decides: a REG_SZ is refused by
  // GetLong. The next value has the right type and only two of the four bytes.
  SetRaw("S", "text", REG_SZ, std::string("12") + '\0');
  SetRaw("S", "short", REG_DWORD, "ab");  // a damaged number
  SetRaw("S", "num", REG_DWORD, std::string("\x01\x00\x00\x00", 4));
  ASSERT_EQ(r_.Open("S"), 0);
  LONG v = 77;
  EXPECT_EQ(r_.GetLong("text", &v), -1);
  EXPECT_EQ(r_.GetLong("short", &v), -1);
  EXPECT_EQ(v, 77);
  char text[16] = "keep";
  EXPECT_EQ(r_.GetString("num", text), -1);
  EXPECT_STREQ(text, "keep");
  unsigned char b[4] = {9, 9, 9, 9};
  EXPECT_EQ(r_.GetBinary("text", b, 4), -1);
  EXPECT_EQ(b[0], 9);
}

TEST_F(Settings, TextsAreBoundedAndCutOnACharacterBoundary) {
  std::string k1024(1024, 'k');  // 1,024 bytes without a NUL: the largest taken
  std::string k1025(1025, 'k');
  std::string kanji = "ab表示能力";  // trail bytes 0x5C and 0x5C among them
  SetRaw("S", "max", REG_SZ, k1024);
  SetRaw("S", "over", REG_SZ, k1025);
  SetRaw("S", "bare", REG_SZ, "abc");  // stored without its NUL
  SetRaw("S", "kanji", REG_SZ, kanji + '\0');
  ASSERT_EQ(r_.Open("S"), 0);

  char big[1100];
  std::memset(big, 'x', sizeof big);
  EXPECT_EQ(r_.GetString("max", big), 0);  // a 1,024-byte buffer: 1,023 and the NUL
  EXPECT_EQ(std::strlen(big), 1023u);
  EXPECT_EQ(big[1024], 'x');
  EXPECT_EQ(r_.GetString("max", big, sizeof big), 0);
  EXPECT_EQ(std::string(big), k1024);
  // The limit applies to the stored length: 1,025 bytes are refused although big has room for
  // 1,100.
  EXPECT_EQ(r_.GetString("over", big, sizeof big), -1);
  EXPECT_EQ(r_.GetString("bare", big, sizeof big), 0);
  EXPECT_STREQ(big, "abc");

  // The text is 10 bytes, two letters and four double-byte characters. Size 4 leaves three bytes
  // before the NUL, enough for "ab" and half a character, so the half is dropped; size 11 is the
  // first to hold everything.
  struct Case {
    DWORD size;
    const char* want;
  } cases[] = {{1, ""}, {3, "ab"}, {4, "ab"}, {5, "ab表"}, {6, "ab表"}, {7, "ab表示"}, {11, "ab表示能力"}};
  for (const Case& c : cases) {
    char out[16];
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(r_.GetString("kanji", out, c.size), 0);
    EXPECT_STREQ(out, c.want) << c.size;
    EXPECT_EQ(out[c.size], 'x') << c.size;  // nothing past the buffer
  }
}

TEST_F(Settings, KeyNamesAreCutTo49Characters) {
  std::string company(60, 'c');
  // Byte 49 would be the lead byte alone, so the cut falls back to 48 and the name never ends in
  // half a character.
  std::string product = std::string(48, 'p') + "表";  // the character would end at byte 50
  C_REGISTRY r;
  r.Init(&company[0], &product[0]);
  EXPECT_EQ(std::string(r.m_company), std::string(49, 'c'));
  EXPECT_EQ(std::string(r.m_product), std::string(48, 'p'));
  std::string section(70, 's');
  ASSERT_EQ(r.Create(section.c_str()), 0);
  EXPECT_EQ(std::string(r.m_section), std::string(49, 's'));
  EXPECT_EQ(r.SetLong("v", 1), 0);
  r.Close();
}

}  // namespace
