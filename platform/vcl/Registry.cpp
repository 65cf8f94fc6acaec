/*
 * Wraps the Windows registry around one root key and at most one open current key. A name with a
 * leading backslash starts at the root, any other name at the current key or, with none open, at
 * the root; BaseKey makes that choice for the methods that take key names. Value methods work on
 * the handle CurrentKey returns, so OpenKey normally comes first. Typed reads and writes go
 * through ReadValue and WriteValue, which turn system errors into ERegistryException, while key
 * queries and deletions report failure by their result. Moving and deleting whole trees recurse
 * over name lists taken beforehand.
 */
#include "platform/vcl/Registry.h"

#include <vector>

namespace vcl {

namespace {

using Key = rtl::UniqueHandle<rtl::KeyTraits>;

std::wstring Str(std::wstring_view s) { return std::wstring(s); }

[[noreturn]] void DataTypeError(std::wstring_view Name) {
    throw ERegistryException(L"Invalid data type for '" + Str(Name) + L"'");
}

enum class TNames { Keys, Values };

// The names of a key's subkeys or values; the system's figure for the longest name sizes the buffer once.
std::vector<std::wstring> EnumNames(HKEY key, TNames kind) {
    std::vector<std::wstring> names;
    DWORD keys = 0, longestKey = 0, values = 0, longestValue = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &keys, &longestKey, nullptr, &values, &longestValue,
                         nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return names;
    const bool ofKeys = kind == TNames::Keys;
    // The system reports the longest length without its terminating NUL, hence the extra element:
    // a longest name of 12 characters needs a buffer of 13.
    std::vector<wchar_t> buffer((ofKeys ? longestKey : longestValue) + 1);
    for (DWORD i = 0; i < (ofKeys ? keys : values); ++i) {
        // The call overwrites len with the length of the name found, so it must be set back to the
        // full capacity on each pass; otherwise a short name would leave too little room for a
        // longer one after it.
        DWORD len = static_cast<DWORD>(buffer.size());
        const LSTATUS status = ofKeys ? RegEnumKeyExW(key, i, buffer.data(), &len, nullptr, nullptr, nullptr, nullptr)
                                      : RegEnumValueW(key, i, buffer.data(), &len, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_SUCCESS) names.emplace_back(buffer.data(), len);
    }
    return names;
}

std::vector<std::wstring> EnumKeyNames(HKEY key) { return EnumNames(key, TNames::Keys); }
std::vector<std::wstring> EnumValueNames(HKEY key) { return EnumNames(key, TNames::Values); }

// Copies every value and subkey of source into dest.
void CopyTree(HKEY source, HKEY dest) {
    for (const auto& name : EnumValueNames(source)) {
        DWORD type = 0, size = 0;
        // The first query yields only type and size, the second fills a buffer of that size. The
        // bytes are copied raw with their type, so values of any registry type pass through
        // unchanged.
        if (RegQueryValueExW(source, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) continue;
        std::vector<BYTE> data(size);
        if (RegQueryValueExW(source, name.c_str(), nullptr, &type, data.data(), &size) != ERROR_SUCCESS) continue;
        // A failed write throws instead of being skipped, which stops MoveKey before it deletes
        // the source.
        if (RegSetValueExW(dest, name.c_str(), 0, type, data.data(), size) != ERROR_SUCCESS)
            throw ERegistryException(L"Failed to set data for '" + name + L"'");
    }
    for (const auto& name : EnumKeyNames(source)) {
        Key from, to;
        if (RegOpenKeyExW(source, name.c_str(), 0, KEY_READ, from.Put()) != ERROR_SUCCESS) continue;
        if (RegCreateKeyExW(dest, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, to.Put(), nullptr) !=
            ERROR_SUCCESS)
            throw ERegistryException(L"Failed to create key " + name);
        CopyTree(from.Get(), to.Get());
    }
}

// RegDeleteKeyW refuses a key that still has subkeys, so the children go first. Their results are
// not checked one by one: a child that stays makes the delete of its parent fail, and that status
// reaches the caller.
LSTATUS DeleteTreeOf(HKEY base, const std::wstring& name) {
    {
        Key key;
        if (RegOpenKeyExW(base, name.c_str(), 0, KEY_ALL_ACCESS, key.Put()) == ERROR_SUCCESS)
            for (const auto& sub : EnumKeyNames(key.Get())) DeleteTreeOf(key.Get(), sub);
    }
    return RegDeleteKeyW(base, name.c_str());
}

}  // namespace

TRegistry::TRegistry(REGSAM AAccess) : access_(AAccess) {}

void TRegistry::SetRootKey(HKEY Value) {
    // The current key and its path belong to the old root, so they are dropped before the root
    // changes.
    CloseKey();
    rootKey_ = Value;
}

// Strips the leading backslash from the caller's view. Callers pass a copy and keep the original
// name for their messages or for a later test.
HKEY TRegistry::BaseKey(std::wstring_view& Key) const {
    bool relative = Key.empty() || Key.front() != L'\\';
    if (!relative) Key.remove_prefix(1);
    return relative && currentKey_ ? currentKey_.Get() : rootKey_;
}

bool TRegistry::OpenKey(std::wstring_view KeyName, bool CanCreate) {
    // Has to be worked out before BaseKey removes the backslash that it looks for.
    bool relative = KeyName.empty() || KeyName.front() != L'\\';
    std::wstring_view name = KeyName;
    HKEY base = BaseKey(name);
    const std::wstring s = Str(name);
    Key opened;
    LSTATUS rc = CanCreate ? RegCreateKeyExW(base, s.c_str(), 0, nullptr, 0, access_, nullptr, opened.Put(), nullptr)
                           : RegOpenKeyExW(base, s.c_str(), 0, access_, opened.Put());
    if (rc != ERROR_SUCCESS) return false;
    // With "Software" open, "App" gives the path "Software\App", while "\App" gives just "App".
    std::wstring path = relative && currentKey_ && !currentPath_.empty() ? currentPath_ + L"\\" + s : s;
    // The old key is replaced only now: it may have been the base of the open above, and after a
    // failure it stays current.
    currentKey_ = std::move(opened);
    currentPath_ = std::move(path);
    return true;
}

bool TRegistry::OpenKeyReadOnly(std::wstring_view KeyName) {
    // OpenKey takes its rights from access_, so the member is swapped for this one call and put
    // back for later ones.
    REGSAM saved = access_;
    access_ = KEY_READ;
    bool ok = OpenKey(KeyName, false);
    access_ = saved;
    return ok;
}

void TRegistry::CloseKey() noexcept {
    currentKey_.Reset();
    currentPath_.clear();
}

// A key that already exists is not an error, since RegCreateKeyExW then just opens it. The current
// key stays as it was.
void TRegistry::CreateKey(std::wstring_view KeyName) {
    std::wstring_view name = KeyName;
    HKEY base = BaseKey(name);
    Key created;
    if (RegCreateKeyExW(base, Str(name).c_str(), 0, nullptr, 0, access_, nullptr, created.Put(), nullptr) !=
        ERROR_SUCCESS)
        throw ERegistryException(L"Failed to create key " + Str(KeyName));
}

bool TRegistry::DeleteKey(std::wstring_view KeyName) {
    std::wstring_view name = KeyName;
    HKEY base = BaseKey(name);
    return DeleteTreeOf(base, Str(name)) == ERROR_SUCCESS;
}

// Asks for fixed read rights whatever access_ holds. The answer is also false for a key that
// exists but cannot be opened with these rights.
bool TRegistry::KeyExists(std::wstring_view KeyName) {
    std::wstring_view name = KeyName;
    HKEY base = BaseKey(name);
    Key key;
    return RegOpenKeyExW(base, Str(name).c_str(), 0, STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS,
                         key.Put()) == ERROR_SUCCESS;
}

bool TRegistry::HasSubKeys() {
    DWORD count = 0;
    return RegQueryInfoKeyW(CurrentKey(), nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
           count > 0;
}

void TRegistry::MoveKey(std::wstring_view OldName, std::wstring_view NewName, bool Delete) {
    // A missing source or an existing target ends the call silently, so two trees are never merged
    // and the caller gets no sign that nothing was moved.
    if (!KeyExists(OldName) || KeyExists(NewName)) return;
    std::wstring_view oldName = OldName, newName = NewName;
    HKEY oldBase = BaseKey(oldName);
    HKEY newBase = BaseKey(newName);
    Key source, dest;
    if (RegOpenKeyExW(oldBase, Str(oldName).c_str(), 0, KEY_READ, source.Put()) != ERROR_SUCCESS)
        throw ERegistryException(L"Failed to open key " + Str(OldName));
    if (RegCreateKeyExW(newBase, Str(newName).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, dest.Put(),
                        nullptr) != ERROR_SUCCESS)
        throw ERegistryException(L"Failed to create key " + Str(NewName));
    CopyTree(source.Get(), dest.Get());
    // Closed first so that the delete does not run against a handle held here.
    source.Reset();
    if (Delete) DeleteTreeOf(oldBase, Str(oldName));
}

// A value with no data has size 0 and still exists; only -1 means that it could not be queried.
bool TRegistry::ValueExists(std::wstring_view Name) const { return GetDataSize(Name) >= 0; }

bool TRegistry::DeleteValue(std::wstring_view Name) {
    return RegDeleteValueW(CurrentKey(), Str(Name).c_str()) == ERROR_SUCCESS;
}

// Types without a case here, such as REG_MULTI_SZ, give rdUnknown just as a missing value does;
// ValueExists tells the two apart.
TRegDataType TRegistry::GetDataType(std::wstring_view Name) const {
    DWORD type = REG_NONE;
    if (RegQueryValueExW(CurrentKey(), Str(Name).c_str(), nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS)
        return TRegDataType::rdUnknown;
    switch (type) {
        case REG_SZ: return TRegDataType::rdString;
        case REG_EXPAND_SZ: return TRegDataType::rdExpandString;
        case REG_DWORD: return TRegDataType::rdInteger;
        case REG_BINARY: return TRegDataType::rdBinary;
        case REG_QWORD: return TRegDataType::rdInt64;
        default: return TRegDataType::rdUnknown;
    }
}

// The size is in bytes and includes a stored NUL: "abc" written by WriteString gives 8.
int TRegistry::GetDataSize(std::wstring_view Name) const {
    DWORD size = 0;
    if (RegQueryValueExW(CurrentKey(), Str(Name).c_str(), nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return -1;
    return static_cast<int>(size);
}

void TRegistry::GetKeyNames(rtl::TStringList& Strings) const {
    Strings.Clear();
    for (auto& name : EnumKeyNames(CurrentKey())) Strings.Add(std::move(name));
}

void TRegistry::GetValueNames(rtl::TStringList& Strings) const {
    Strings.Clear();
    for (auto& name : EnumValueNames(CurrentKey())) Strings.Add(std::move(name));
}

void TRegistry::ReadValue(std::wstring_view Name, DWORD Type, void* Buffer, DWORD Size) const {
    DWORD type = REG_NONE, size = Size;
    LSTATUS rc = RegQueryValueExW(CurrentKey(), Str(Name).c_str(), nullptr, &type, static_cast<BYTE*>(Buffer), &size);
    if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_INVALID_HANDLE)
        throw ERegistryException(L"Failed to get data for '" + Str(Name) + L"'");
    // Type and size must both match exactly. ReadInteger on a REG_QWORD offers 4 bytes for 8, so
    // the query fails with ERROR_MORE_DATA and ends here as a type error.
    if (rc != ERROR_SUCCESS || type != Type || size != Size) DataTypeError(Name);
}

int32_t TRegistry::ReadInteger(std::wstring_view Name) const {
    int32_t v = 0;
    ReadValue(Name, REG_DWORD, &v, sizeof v);
    return v;
}

int64_t TRegistry::ReadInt64(std::wstring_view Name) const {
    int64_t v = 0;
    ReadValue(Name, REG_QWORD, &v, sizeof v);
    return v;
}

bool TRegistry::ReadBool(std::wstring_view Name) const { return ReadInteger(Name) != 0; }

// A double is kept as its 8 raw bytes in REG_BINARY, the form WriteFloat stores; binary data of
// another length is rejected.
double TRegistry::ReadFloat(std::wstring_view Name) const {
    double v = 0;
    ReadValue(Name, REG_BINARY, &v, sizeof v);
    return v;
}

std::wstring TRegistry::ReadString(std::wstring_view Name) const {
    const std::wstring name = Str(Name);
    DWORD type = REG_NONE, size = 0;
    // A missing value reads as an empty string, unlike the numeric reads, which throw.
    // REG_EXPAND_SZ text comes back with its variables unexpanded.
    if (RegQueryValueExW(CurrentKey(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {};
    if (type != REG_SZ && type != REG_EXPAND_SZ) DataTypeError(Name);
    // The extra zeroed element ends text that was stored without a NUL: "abc" in 6 bytes gets 4
    // elements, and the last stays zero.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(CurrentKey(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                         &size) != ERROR_SUCCESS)
        throw ERegistryException(L"Failed to get data for '" + name + L"'");
    // The text ends at its first NUL, whatever the stored size says.
    return std::wstring(buffer.data());
}

void TRegistry::WriteValue(std::wstring_view Name, DWORD Type, const void* Buffer, DWORD Size) {
    if (RegSetValueExW(CurrentKey(), Str(Name).c_str(), 0, Type, static_cast<const BYTE*>(Buffer), Size) !=
        ERROR_SUCCESS)
        throw ERegistryException(L"Failed to set data for '" + Str(Name) + L"'");
}

void TRegistry::WriteInteger(std::wstring_view Name, int32_t Value) { WriteValue(Name, REG_DWORD, &Value, sizeof Value); }

void TRegistry::WriteInt64(std::wstring_view Name, int64_t Value) { WriteValue(Name, REG_QWORD, &Value, sizeof Value); }

void TRegistry::WriteBool(std::wstring_view Name, bool Value) { WriteInteger(Name, Value ? 1 : 0); }

void TRegistry::WriteFloat(std::wstring_view Name, double Value) { WriteValue(Name, REG_BINARY, &Value, sizeof Value); }

void TRegistry::WriteString(std::wstring_view Name, std::wstring_view Value) {
    // A view need not end in a NUL, so the copy supplies the one that the size below counts: "abc"
    // is written as (3 + 1) * 2 = 8 bytes.
    const std::wstring v = Str(Value);
    WriteValue(Name, REG_SZ, v.c_str(), static_cast<DWORD>((v.size() + 1) * sizeof(wchar_t)));
}

void TRegistry::WriteExpandString(std::wstring_view Name, std::wstring_view Value) {
    const std::wstring v = Str(Value);
    WriteValue(Name, REG_EXPAND_SZ, v.c_str(), static_cast<DWORD>((v.size() + 1) * sizeof(wchar_t)));
}

}  // namespace vcl
