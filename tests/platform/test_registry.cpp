// The registry of the machine prefix: keys, sub-key enumeration and values as the programs use
// them.
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "support/machine_prefix.h"

using namespace platform;
using testing_support::ScopedMachine;

namespace {

// Returns the name at index 0, "<no key>" if the key cannot be opened, or "<rc N>" with the
// enumeration's error code.
std::string FirstSubKey(HKEY root, const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, path, &key) != ERROR_SUCCESS)
        return "<no key>";
    std::array<char, 255> name{};
    const long rc = RegEnumKey(key, 0, name.data(), name.size());
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? std::string(name.data()) : "<rc " + std::to_string(rc) + ">";
}

TEST(Registry, FirstSubKeyIsTheFirstByNameWithoutRegardToCase) {
    ScopedMachine machine;
    // Setting a value creates each missing key on its path.
    for (const char* version : {"2.0.52", "1.3.20", "apache2"}) {
        ASSERT_EQ(RegSetString(HKEY_LOCAL_MACHINE,
                               std::string("Software\\Apache Group\\Apache\\") + version,
                               "ServerRoot", "C:\\Apache"),
                  ERROR_SUCCESS);
    }
    // A deeper key below the first is no sub-key of the Apache key.
    ASSERT_EQ(
        RegSetDword(HKEY_LOCAL_MACHINE, "Software\\Apache Group\\Apache\\1.3.20\\Deep", "x", 1),
        ERROR_SUCCESS);
    // Sub-keys are listed by name, ignoring case: "1.3.20" comes before "2.0.52", which comes
    // before "apache2". A trailing backslash or a change of case in the path finds the same key.
    EXPECT_EQ(FirstSubKey(HKEY_LOCAL_MACHINE, "Software\\Apache Group\\Apache\\"), "1.3.20");
    EXPECT_EQ(FirstSubKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\apache group\\APACHE"), "1.3.20");
    // The Apache key has exactly three sub-keys, and Deep, being one level further down, is not
    // one of them.
    EXPECT_EQ(FirstSubKey(HKEY_LOCAL_MACHINE, "Software\\Apache Group\\Apache\\1.3.20\\Deep"),
              "<rc 259>");  // no sub-key: no more items
    // The keys are under HKEY_LOCAL_MACHINE only, so the path cannot be opened under
    // HKEY_CURRENT_USER.
    EXPECT_EQ(FirstSubKey(HKEY_CURRENT_USER, "Software\\Apache Group\\Apache"), "<no key>");

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Apache Group\\Apache", &key),
              ERROR_SUCCESS);
    std::array<char, 16> name{};
    EXPECT_EQ(RegEnumKey(key, 1, name.data(), name.size()), ERROR_SUCCESS);
    EXPECT_STREQ(name.data(), "2.0.52");
    EXPECT_EQ(RegEnumKey(key, 2, name.data(), name.size()), ERROR_SUCCESS);
    EXPECT_STREQ(name.data(), "apache2");
    EXPECT_EQ(RegEnumKey(key, 3, name.data(), name.size()), ERROR_NO_MORE_ITEMS);
    // A 6-byte buffer is too small for "1.3.20", which needs 7 bytes with its NUL, so the call
    // reports more data.
    EXPECT_EQ(RegEnumKey(key, 0, name.data(), 6), ERROR_MORE_DATA);  // "1.3.20" needs 7
    RegCloseKey(key);
}

TEST(Registry, QueryGivesTypeAndSizeThenTheData) {
    ScopedMachine machine;
    ASSERT_EQ(RegSetString(HKEY_LOCAL_MACHINE, "Software\\K", "ServerRoot", "C:\\Apache"),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetDword(HKEY_LOCAL_MACHINE, "Software\\K", "Port", 0x01020304), ERROR_SUCCESS);

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "software\\k", &key), ERROR_SUCCESS);
    unsigned long type = 0;
    unsigned long size = 0;
    // With no data buffer, the call gives only the type and size. Value names match in any case.
    ASSERT_EQ(RegQueryValueEx(key, "serverroot", &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 10u);  // nine characters and the NUL

    std::array<unsigned char, 10> data{};
    unsigned long small = 5;
    // A buffer that is too small gets no data, and `small` is set to the 10 bytes needed.
    EXPECT_EQ(RegQueryValueEx(key, "ServerRoot", &type, data.data(), &small), ERROR_MORE_DATA);
    EXPECT_EQ(small, 10u);
    size = data.size();
    ASSERT_EQ(RegQueryValueEx(key, "ServerRoot", &type, data.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data.data()), size),
              std::string("C:\\Apache\0", 10));

    size = data.size();
    ASSERT_EQ(RegQueryValueEx(key, "Port", &type, data.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    ASSERT_EQ(size, 4u);
    // A DWORD is stored low byte first, so 0x01020304 reads back as 04 03 02 01.
    EXPECT_EQ(data[0], 0x04);  // little-endian
    EXPECT_EQ(data[3], 0x01);

    EXPECT_EQ(RegQueryValueEx(key, "Missing", &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueEx(nullptr, "ServerRoot", &type, nullptr, &size), ERROR_INVALID_HANDLE);
    RegCloseKey(key);
}

TEST(Registry, ValuesWithAwkwardBytesComeBackUnchanged) {
    ScopedMachine machine;
    HKEY key = nullptr;
    // Brackets, '=' and '%' in a key name must not disturb how the hive stores it.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\[odd]=key%", &key), ERROR_SUCCESS);
    // The value names include the empty default name, '=', a line break, brackets and '%'.
    const std::string names[] = {"", "a=b", "line\nbreak", "[x]", "100%"};
    // The length 16 keeps the embedded NUL and the "tail" after it in the data.
    const std::string data("v=1\r\n[s]%41\0tail", 16);
    for (const std::string& name : names) {
        ASSERT_EQ(RegSetValueEx(key, name, REG_BINARY,
                                reinterpret_cast<const unsigned char*>(data.data()), data.size()),
                  ERROR_SUCCESS);
    }
    RegCloseKey(key);

    // The key is reopened with a different case of the same name.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\[ODD]=KEY%", &key), ERROR_SUCCESS);
    for (const std::string& name : names) {
        std::array<unsigned char, 64> buf{};
        unsigned long size = buf.size();
        unsigned long type = 0;
        ASSERT_EQ(RegQueryValueEx(key, name, &type, buf.data(), &size), ERROR_SUCCESS) << name;
        EXPECT_EQ(type, REG_BINARY);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buf.data()), size), data) << name;
    }
    // Deleting a value also ignores case, so "A=B" removes "a=b".
    EXPECT_EQ(RegDeleteValue(key, "A=B"), ERROR_SUCCESS);
    unsigned long size = 0;
    EXPECT_EQ(RegQueryValueEx(key, "a=b", nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST(Registry, HivesAreApart) {
    ScopedMachine machine;
    ASSERT_EQ(RegSetString(HKEY_CURRENT_USER, "Software\\Only", "v", "user"), ERROR_SUCCESS);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Only", &key), ERROR_FILE_NOT_FOUND);
    // A failed open leaves the handle null.
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Only", &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

}  // namespace

namespace {

TEST(Registry, AHandEditedHiveWithJunkLinesStillReads) {
    ScopedMachine machine;
    ASSERT_EQ(RegSetString(HKEY_LOCAL_MACHINE, "Software\\K", "v", "kept"), ERROR_SUCCESS);
    // The hive is stored as text in this file under the machine prefix.
    const auto hive = machine.path() / "registry" / "HKLM.hive";
    const std::string text = testing_support::ReadFile(hive);
    // Adds junk lines before the first key and after the last line, which reading must skip while
    // still finding the value.
    testing_support::WriteFile(hive, "junk before any key\r\nno=colon\r\n" + text +
                                         "value-without-equals\r\n=x\r\n[\r\n%zz=1:%4\r\n");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\K", &key), ERROR_SUCCESS);
    std::array<unsigned char, 16> data{};
    unsigned long size = data.size();
    EXPECT_EQ(RegQueryValueEx(key, "v", nullptr, data.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data.data())), "kept");
    RegCloseKey(key);
}

}  // namespace
