#pragma once
// A set of an enumeration's values in one byte, bit n for the value n: the sets that form data and file
// formats keep as one byte.
#include <cstdint>
#include <initializer_list>

namespace rtl {

// Count is the number of the enumeration's values, which are 0 to Count - 1.
template <typename TEnum, unsigned Count>
class TByteSet {
    static_assert(Count >= 1 && Count <= 8, "a set of up to eight values");

public:
    constexpr TByteSet() noexcept = default;
    constexpr TByteSet(std::initializer_list<TEnum> aValues) noexcept {
        for (TEnum v : aValues) Include(v);
    }
    static constexpr TByteSet FromBits(uint8_t aBits) noexcept {
        TByteSet s;
        s.bits_ = aBits;
        return s;
    }
    // Every value of the enumeration.
    static constexpr TByteSet All() noexcept { return FromBits(static_cast<uint8_t>((1u << Count) - 1)); }

    constexpr uint8_t Bits() const noexcept { return bits_; }
    constexpr bool IsEmpty() const noexcept { return bits_ == 0; }
    // A value beyond the byte's bits is never a member.
    constexpr bool Contains(unsigned aValue) const noexcept { return aValue < 8 && (bits_ >> aValue) & 1u; }
    constexpr void Include(TEnum aValue) noexcept { bits_ |= static_cast<uint8_t>(1u << aValue); }
    constexpr void Exclude(TEnum aValue) noexcept { bits_ &= static_cast<uint8_t>(~(1u << aValue)); }
    friend constexpr bool operator==(TByteSet, TByteSet) noexcept = default;

private:
    uint8_t bits_ = 0;
};

}  // namespace rtl
