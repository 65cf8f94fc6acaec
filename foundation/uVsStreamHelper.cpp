#include "foundation/uVsStreamHelper.h"

#include <cstring>
#include <limits>

#include "foundation/uVsApplicationInfo.h"
#include "foundation/uVsCodePage.h"

static_assert(std::numeric_limits<long double>::digits == 64, "long double is the x87 80-bit format here");

namespace {

constexpr int32_t NoValue = -1;
constexpr int32_t Utf8Marker = -100;
constexpr uint32_t Utf8CodePage = 65001;
constexpr int ExtendedSize = 10;

[[noreturn]] void ReadError() { throw EVsStreamHelper(L"Error reading file!"); }

uint32_t ApplicationCodePage() {
    TVsApplicationInfo* app = VsApplicationInfo();
    return app ? app->CodePage().CodePage() : 0;
}

}  // namespace

void TVsStreamHelper::Read(void* aBuffer, int32_t aCount) {
    if (theStream.Read(aBuffer, aCount) != aCount) ReadError();
}

void TVsStreamHelper::Write(const void* aBuffer, int32_t aCount) {
    if (aCount > 0 && theStream.Write(aBuffer, aCount) != aCount) throw EVsStreamHelper(L"Error writing file!");
}

// The target is little-endian, so a value's bytes are its stream bytes.
template <typename T>
T TVsStreamHelper::ReadValue() {
    T value{};
    Read(&value, sizeof(T));
    return value;
}

template <typename T>
void TVsStreamHelper::WriteValue(T aValue) {
    Write(&aValue, sizeof(T));
}

uint8_t TVsStreamHelper::ReadBoolean() { return ReadValue<uint8_t>(); }
char TVsStreamHelper::ReadAnsiChar() { return ReadValue<char>(); }
wchar_t TVsStreamHelper::ReadChar() { return ReadValue<wchar_t>(); }
float TVsStreamHelper::ReadFloat() { return ReadValue<float>(); }
double TVsStreamHelper::ReadDouble() { return ReadValue<double>(); }
TDateTime TVsStreamHelper::ReadDateTime() { return ReadValue<double>(); }
uint8_t TVsStreamHelper::ReadByte() { return ReadValue<uint8_t>(); }
uint16_t TVsStreamHelper::ReadWord() { return ReadValue<uint16_t>(); }
int32_t TVsStreamHelper::ReadInteger() { return ReadValue<int32_t>(); }
int64_t TVsStreamHelper::ReadInt64() { return ReadValue<int64_t>(); }
uint32_t TVsStreamHelper::ReadCardinal() { return ReadValue<uint32_t>(); }
int8_t TVsStreamHelper::ReadShortInt() { return ReadValue<int8_t>(); }
int32_t TVsStreamHelper::ReadLongInt() { return ReadValue<int32_t>(); }

long double TVsStreamHelper::ReadExtended() {
    long double value = 0;  // 10 bytes of value, the rest padding
    Read(&value, ExtendedSize);
    return value;
}

void TVsStreamHelper::WriteBoolean(bool aValue) { WriteValue<uint8_t>(aValue ? 1 : 0); }
void TVsStreamHelper::WriteAnsiChar(char aValue) { WriteValue(aValue); }
void TVsStreamHelper::WriteChar(wchar_t aValue) { WriteValue(aValue); }
void TVsStreamHelper::WriteFloat(float aValue) { WriteValue(aValue); }
void TVsStreamHelper::WriteDouble(double aValue) { WriteValue(aValue); }
void TVsStreamHelper::WriteDateTime(TDateTime aValue) { WriteValue<double>(aValue); }
void TVsStreamHelper::WriteByte(uint8_t aValue) { WriteValue(aValue); }
void TVsStreamHelper::WriteWord(uint16_t aValue) { WriteValue(aValue); }
void TVsStreamHelper::WriteInteger(int32_t aValue) { WriteValue(aValue); }
void TVsStreamHelper::WriteInt64(int64_t aValue) { WriteValue(aValue); }
void TVsStreamHelper::WriteCardinal(uint32_t aValue) { WriteValue(aValue); }
void TVsStreamHelper::WriteShortInt(int8_t aValue) { WriteValue(aValue); }
void TVsStreamHelper::WriteLongInt(int32_t aValue) { WriteValue(aValue); }

void TVsStreamHelper::WriteExtended(long double aValue) { Write(&aValue, ExtendedSize); }

std::string TVsStreamHelper::ReadBytes(int64_t aCount) {
    if (aCount <= 0) return {};
    // A prefix from a damaged or hostile file must not make us allocate what the stream cannot hold.
    if (aCount > theStream.Remaining()) ReadError();
    std::string bytes(static_cast<size_t>(aCount), '\0');
    Read(bytes.data(), static_cast<int32_t>(aCount));
    return bytes;
}

bool TVsStreamHelper::ReadUnicodeBytes(uint32_t aSourceCP, std::string& aBytes, uint32_t& aCodePage) {
    const int32_t prefix = ReadInteger();
    if (prefix == NoValue) return false;
    int64_t count = prefix;
    aCodePage = aSourceCP;
    if (prefix <= Utf8Marker) {
        count = -int64_t{prefix} + Utf8Marker;  // in 64 bits: the most negative prefix must not wrap
        aCodePage = Utf8CodePage;
    }
    aBytes = ReadBytes(count);
    return true;
}

bool TVsStreamHelper::ReadAnsiBytes(std::string& aBytes) {
    const int32_t prefix = ReadInteger();
    if (prefix == NoValue) return false;
    aBytes = ReadBytes(prefix);
    return true;
}

std::string TVsStreamHelper::FromSourceCodePage(std::string aBytes, uint32_t aSourceCP) const {
    if (aSourceCP == 0) return aBytes;
    return TVsCodePage::ToAnsiString(aBytes, aSourceCP, ApplicationCodePage());
}

std::wstring TVsStreamHelper::ReadString(uint32_t aSourceCP) {
    std::wstring value;
    ReadStringNullable(value, aSourceCP);
    return value;
}

bool TVsStreamHelper::ReadStringNullable(std::wstring& aValue, uint32_t aSourceCP) {
    std::string bytes;
    uint32_t codePage = 0;
    if (!ReadUnicodeBytes(aSourceCP, bytes, codePage)) return false;
    aValue = bytes.empty() ? std::wstring() : TVsCodePage::ToWideString(bytes, codePage);
    return true;
}

std::string TVsStreamHelper::ReadAnsiString(uint32_t aSourceCP) {
    std::string value;
    ReadAnsiStringNullable(value, aSourceCP);
    return value;
}

bool TVsStreamHelper::ReadAnsiStringNullable(std::string& aValue, uint32_t aSourceCP) {
    std::string bytes;
    if (!ReadAnsiBytes(bytes)) return false;
    aValue = FromSourceCodePage(std::move(bytes), aSourceCP);
    return true;
}

void TVsStreamHelper::WriteString(const std::wstring& aValue, uint32_t /*aTargetCP*/) {
    const std::string utf8 = TVsCodePage::ToAnsiString(aValue, Utf8CodePage);
    const int64_t count = static_cast<int64_t>(utf8.size());
    if (count > -int64_t{std::numeric_limits<int32_t>::min()} + Utf8Marker) throw EVsStreamHelper(L"Error writing file!");
    WriteInteger(static_cast<int32_t>(Utf8Marker - count));
    Write(utf8.data(), static_cast<int32_t>(count));
}

void TVsStreamHelper::WriteAnsiString(const std::string& aValue, uint32_t aTargetCP) {
    const std::string bytes = aTargetCP != 0 ? TVsCodePage::ToAnsiString(aValue, ApplicationCodePage(), aTargetCP)
                                             : aValue;
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw EVsStreamHelper(L"Error writing file!");
    WriteInteger(static_cast<int32_t>(bytes.size()));
    Write(bytes.data(), static_cast<int32_t>(bytes.size()));
}

bool TVsStreamHelper::ReadBooleanNullable(bool& aValue) {
    const int8_t b = ReadShortInt();
    if (b < 0) return false;
    aValue = b > 0;
    return true;
}

bool TVsStreamHelper::ReadIntegerNullable(int32_t& aValue) {
    if (!ReadBoolean()) return false;
    aValue = ReadInteger();
    return true;
}
