#pragma once
// The registry class: a root key, one open current key and typed reads and writes in it.
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/Handles.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

namespace vcl {

class ERegistryException : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary, rdInt64 };

class TRegistry {
public:
    explicit TRegistry(REGSAM AAccess = KEY_ALL_ACCESS);
    virtual ~TRegistry() = default;
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const noexcept { return rootKey_; }
    // Closes the current key.
    void SetRootKey(HKEY Value);
    REGSAM Access() const noexcept { return access_; }
    void SetAccess(REGSAM Value) noexcept { access_ = Value; }
    // Null when no key is open.
    HKEY CurrentKey() const noexcept { return currentKey_.Get(); }
    const std::wstring& CurrentPath() const noexcept { return currentPath_; }

    // A key beginning with a backslash is taken from the root key, any other from the current key
    // (the root key when none is open). The opened key becomes the current key.
    bool OpenKey(std::wstring_view Key, bool CanCreate);
    bool OpenKeyReadOnly(std::wstring_view Key);
    void CloseKey() noexcept;
    // Raises ERegistryException when the key cannot be created.
    void CreateKey(std::wstring_view Key);
    // Deletes the key with all its subkeys.
    bool DeleteKey(std::wstring_view Key);
    bool KeyExists(std::wstring_view Key);
    bool HasSubKeys();
    // Copies the key with its values and subkeys to NewName (relative keys as OpenKey takes them);
    // with Delete the old key is removed afterwards. Nothing happens when OldName is missing or NewName exists.
    void MoveKey(std::wstring_view OldName, std::wstring_view NewName, bool Delete);

    bool ValueExists(std::wstring_view Name) const;
    bool DeleteValue(std::wstring_view Name);
    TRegDataType GetDataType(std::wstring_view Name) const;
    // Size in bytes; -1 when the value does not exist.
    int GetDataSize(std::wstring_view Name) const;
    void GetKeyNames(rtl::TStringList& Strings) const;
    void GetValueNames(rtl::TStringList& Strings) const;

    // Reads raise ERegistryException when the value is missing or of another type or size;
    // ReadString gives the empty text for a missing value.
    int32_t ReadInteger(std::wstring_view Name) const;
    int64_t ReadInt64(std::wstring_view Name) const;
    bool ReadBool(std::wstring_view Name) const;
    double ReadFloat(std::wstring_view Name) const;
    std::wstring ReadString(std::wstring_view Name) const;

    void WriteInteger(std::wstring_view Name, int32_t Value);
    void WriteInt64(std::wstring_view Name, int64_t Value);
    void WriteBool(std::wstring_view Name, bool Value);
    void WriteFloat(std::wstring_view Name, double Value);
    void WriteString(std::wstring_view Name, std::wstring_view Value);
    void WriteExpandString(std::wstring_view Name, std::wstring_view Value);

private:
    using Key = rtl::UniqueHandle<rtl::KeyTraits>;
    // The key that a relative name starts from, and the name without its leading backslash.
    HKEY BaseKey(std::wstring_view& Key) const;
    void ReadValue(std::wstring_view Name, DWORD Type, void* Buffer, DWORD Size) const;
    void WriteValue(std::wstring_view Name, DWORD Type, const void* Buffer, DWORD Size);

    HKEY rootKey_ = HKEY_CURRENT_USER;
    REGSAM access_;
    Key currentKey_;
    std::wstring currentPath_;
};

}  // namespace vcl
