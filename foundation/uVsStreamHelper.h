#pragma once
// Typed little-endian reads and writes on a stream the helper does not own.
#include <cstdint>
#include <string>

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

class EVsStreamHelper : public rtl::Exception {
public:
    using Exception::Exception;
};

// Days since 30 December 1899; the fraction is the time of day.
using TDateTime = double;

class TVsStreamHelper {
public:
    explicit TVsStreamHelper(rtl::TStream& aStream) noexcept : theStream(aStream) {}
    TVsStreamHelper(const TVsStreamHelper&) = delete;
    TVsStreamHelper& operator=(const TVsStreamHelper&) = delete;

    // Every read raises EVsStreamHelper ("Error reading file!") when the stream holds fewer bytes than it needs.
    // The stored byte as it is: any non-zero byte is true.
    uint8_t ReadBoolean();
    char ReadAnsiChar();
    wchar_t ReadChar();
    float ReadFloat();
    double ReadDouble();
    long double ReadExtended();
    TDateTime ReadDateTime();
    uint8_t ReadByte();
    uint16_t ReadWord();
    int32_t ReadInteger();
    int64_t ReadInt64();
    uint32_t ReadCardinal();
    int8_t ReadShortInt();
    int32_t ReadLongInt();

    // Every write raises EVsStreamHelper ("Error writing file!") when the stream takes fewer bytes than given.
    void WriteBoolean(bool aValue);
    void WriteAnsiChar(char aValue);
    void WriteChar(wchar_t aValue);
    void WriteFloat(float aValue);
    void WriteDouble(double aValue);
    void WriteExtended(long double aValue);
    void WriteDateTime(TDateTime aValue);
    void WriteByte(uint8_t aValue);
    void WriteWord(uint16_t aValue);
    void WriteInteger(int32_t aValue);
    void WriteInt64(int64_t aValue);
    void WriteCardinal(uint32_t aValue);
    void WriteShortInt(int8_t aValue);
    void WriteLongInt(int32_t aValue);

    // A 32-bit length prefix, then the bytes: UTF-8 when the prefix is -100 - N, else aSourceCP.
    std::wstring ReadString(uint32_t aSourceCP);
    std::string ReadAnsiString(uint32_t aSourceCP);
    // Always written as UTF-8; aTargetCP has no effect.
    void WriteString(const std::wstring& aValue, uint32_t aTargetCP);
    void WriteAnsiString(const std::string& aValue, uint32_t aTargetCP);

    // True and aValue set when a value is stored; false and aValue untouched when the stream says "none".
    bool ReadBooleanNullable(bool& aValue);
    bool ReadIntegerNullable(int32_t& aValue);
    bool ReadStringNullable(std::wstring& aValue, uint32_t aSourceCP);
    bool ReadAnsiStringNullable(std::string& aValue, uint32_t aSourceCP);

private:
    void Read(void* aBuffer, int32_t aCount);
    void Write(const void* aBuffer, int32_t aCount);
    template <typename T>
    T ReadValue();
    template <typename T>
    void WriteValue(T aValue);
    // The N bytes of a text whose length came from the stream; N is checked against what the stream holds.
    std::string ReadBytes(int64_t aCount);
    // Reads the prefix; false for -1. Otherwise the text's bytes and code page.
    bool ReadUnicodeBytes(uint32_t aSourceCP, std::string& aBytes, uint32_t& aCodePage);
    bool ReadAnsiBytes(std::string& aBytes);
    std::string FromSourceCodePage(std::string aBytes, uint32_t aSourceCP) const;

    rtl::TStream& theStream;
};
