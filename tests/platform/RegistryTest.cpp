/*
 * Exercises the registry wrapper against real keys below a test key. Each test opens the root by
 * its absolute path, creating what it needs, and then works relative to the current key. Where the
 * wrapper's own writers cannot produce a malformed value, the tests write it with RegSetValueExW
 * through CurrentKey.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "platform/vcl/Registry.h"
#include "tests/support/TestPaths.h"

using vcl::ERegistryException;
using vcl::TRegistry;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    // Must stay declared before root, whose initialiser calls key.Path(); members are initialised
    // in order of declaration.
    testsupport::TestRegistryKey key;
    // The leading backslash makes the path absolute; without it OpenKey starts at the current key.
    const std::wstring root = L"\\" + key.Path();
};

}  // namespace

TEST_F(RegistryTest, OpenKeysAbsoluteAndRelative) {
    TRegistry reg;
    // Without permission to create, a missing key gives false and no key becomes current.
    EXPECT_FALSE(reg.OpenKey(root, false));
    EXPECT_EQ(reg.CurrentKey(), nullptr);
    ASSERT_TRUE(reg.OpenKey(root, true));
    // CurrentPath reports the path without its leading backslash, hence substr(1).
    EXPECT_EQ(reg.CurrentPath(), root.substr(1));
    ASSERT_TRUE(reg.OpenKey(L"Child", true));
    EXPECT_EQ(reg.CurrentPath(), root.substr(1) + L"\\Child");
    reg.CloseKey();
    // No key is open after CloseKey, so the child has to be named by its absolute path.
    EXPECT_TRUE(reg.KeyExists(root + L"\\Child"));
    ASSERT_TRUE(reg.OpenKeyReadOnly(root));
    EXPECT_TRUE(reg.KeyExists(L"Child"));
    EXPECT_TRUE(reg.HasSubKeys());
}

TEST_F(RegistryTest, TypedReadsRaiseOnAnotherType) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(root, true));
    reg.WriteInteger(L"Int", -5);
    reg.WriteString(L"Text", L"abc");
    reg.WriteExpandString(L"Expand", L"%PATH%");
    reg.WriteFloat(L"Float", 0.25);
    // Minus 2 to the power of 50 does not fit in 32 bits, so a shortened write or read would show.
    reg.WriteInt64(L"Big", -(int64_t{1} << 50));
    reg.WriteBool(L"Flag", false);

    EXPECT_EQ(reg.ReadInteger(L"Int"), -5);
    EXPECT_EQ(reg.ReadString(L"Text"), L"abc");
    EXPECT_EQ(reg.ReadString(L"Expand"), L"%PATH%");  // taken as stored
    EXPECT_EQ(reg.ReadFloat(L"Float"), 0.25);
    EXPECT_EQ(reg.ReadInt64(L"Big"), -(int64_t{1} << 50));
    EXPECT_FALSE(reg.ReadBool(L"Flag"));
    EXPECT_EQ(reg.GetDataType(L"Float"), vcl::TRegDataType::rdBinary);
    // A missing string reads as empty, whereas a missing integer raises, as checked below.
    EXPECT_EQ(reg.ReadString(L"Missing"), L"");

    EXPECT_THROW(reg.ReadInteger(L"Text"), ERegistryException);
    EXPECT_THROW(reg.ReadInteger(L"Missing"), ERegistryException);
    EXPECT_THROW(reg.ReadString(L"Int"), ERegistryException);
    EXPECT_THROW(reg.ReadFloat(L"Big"), ERegistryException);  // 8 bytes, but not binary
    EXPECT_THROW(reg.ReadInt64(L"Int"), ERegistryException);
    // The right type with the wrong length: a float takes 8 bytes, so 3 must raise.
    const BYTE three[3] = {1, 2, 3};
    RegSetValueExW(reg.CurrentKey(), L"Short", 0, REG_BINARY, three, 3);
    EXPECT_THROW(reg.ReadFloat(L"Short"), ERegistryException);
}

TEST_F(RegistryTest, StringsEndAtTheirFirstNul) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(root, true));
    const wchar_t data[] = L"ab\0cd";
    // sizeof counts the inner and the closing NUL, so all six characters are stored and the read
    // has to stop at the first NUL by itself.
    RegSetValueExW(reg.CurrentKey(), L"Nul", 0, REG_SZ, reinterpret_cast<const BYTE*>(data), sizeof data);
    // Six bytes are just the three characters, stored without a terminator.
    RegSetValueExW(reg.CurrentKey(), L"Unterminated", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"xyz"), 6);
    EXPECT_EQ(reg.ReadString(L"Nul"), L"ab");
    EXPECT_EQ(reg.ReadString(L"Unterminated"), L"xyz");
}

TEST_F(RegistryTest, NamesValuesAndDeletion) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(root, true));
    reg.CreateKey(L"K1");
    reg.CreateKey(L"K2\\Deep");
    reg.WriteInteger(L"V1", 1);
    reg.WriteString(L"V2", L"2");
    rtl::TStringList names;
    reg.GetKeyNames(names);
    // The registry promises no useful order of names, so they are sorted before the comparison.
    names.Sort();
    EXPECT_EQ(names.Text(), L"K1\r\nK2\r\n");
    // The list is reused without clearing; the expected text shows that the key names are
    // replaced.
    reg.GetValueNames(names);
    names.Sort();
    EXPECT_EQ(names.Text(), L"V1\r\nV2\r\n");

    EXPECT_TRUE(reg.ValueExists(L"V1"));
    EXPECT_TRUE(reg.DeleteValue(L"V1"));
    EXPECT_FALSE(reg.ValueExists(L"V1"));
    EXPECT_TRUE(reg.DeleteKey(L"K2"));  // with its subkeys
    EXPECT_FALSE(reg.KeyExists(L"K2"));
    EXPECT_FALSE(reg.DeleteKey(L"K2"));
}

TEST_F(RegistryTest, MoveKeyCopiesTheTreeThenDeletes) {
    TRegistry reg;
    // Creates Old and Sub in one call and leaves Sub current, so Left goes into the subkey.
    ASSERT_TRUE(reg.OpenKey(root + L"\\Old\\Sub", true));
    reg.WriteInteger(L"Left", 10);
    ASSERT_TRUE(reg.OpenKey(root + L"\\Old", false));
    reg.WriteString(L"Name", L"n");
    // MoveKey is given relative names below, so the parent of Old must be current.
    ASSERT_TRUE(reg.OpenKey(root, false));

    reg.MoveKey(L"Old", L"Copy", false);
    EXPECT_TRUE(reg.KeyExists(L"Old"));
    reg.MoveKey(L"Old", L"Moved", true);
    EXPECT_FALSE(reg.KeyExists(L"Old"));
    for (const wchar_t* target : {L"Copy", L"Moved"}) {
        // A second object does the checking so that reg stays on the root for the steps that
        // follow.
        TRegistry check;
        ASSERT_TRUE(check.OpenKey(root + L"\\" + target, false)) << target;
        EXPECT_EQ(check.ReadString(L"Name"), L"n");
        ASSERT_TRUE(check.OpenKey(L"Sub", false));
        EXPECT_EQ(check.ReadInteger(L"Left"), 10);
    }

    reg.WriteInteger(L"Marker", 1);
    ASSERT_TRUE(reg.OpenKey(L"Copy", false));
    reg.WriteString(L"Name", L"kept");
    ASSERT_TRUE(reg.OpenKey(root, false));
    reg.MoveKey(L"Moved", L"Copy", true);  // the target exists: nothing happens
    EXPECT_TRUE(reg.KeyExists(L"Moved"));
    ASSERT_TRUE(reg.OpenKey(L"Copy", false));
    EXPECT_EQ(reg.ReadString(L"Name"), L"kept");
}
