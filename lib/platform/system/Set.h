// A small set of enumeration values, the stand-in for Pascal's "set of" types
// (TShiftState, TReplaceFlags, option sets of the component library).
// Values must lie in 0..63; the set is a plain bit mask and cheap to copy.
#pragma once

#include <cassert>
#include <cstdint>
#include <initializer_list>

template <class E>
class TSet {
public:
  constexpr TSet() = default;
  constexpr TSet(E value) : FBits(Bit(value)) {}
  constexpr TSet(std::initializer_list<E> values) {
    for (E v : values) FBits |= Bit(v);
  }

  static constexpr TSet FromMask(std::uint64_t mask) {
    TSet s;
    s.FBits = mask;
    return s;
  }
  constexpr std::uint64_t Mask() const { return FBits; }

  constexpr bool Contains(E value) const { return (FBits & Bit(value)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  /// True when every member of `other` is also in this set (Pascal's `other <= self`).
  constexpr bool ContainsAll(TSet other) const { return (FBits & other.FBits) == other.FBits; }
  constexpr bool Intersects(TSet other) const { return (FBits & other.FBits) != 0; }

  constexpr TSet& Include(E value) { FBits |= Bit(value); return *this; }
  constexpr TSet& Exclude(E value) { FBits &= ~Bit(value); return *this; }

  friend constexpr TSet operator+(TSet a, TSet b) { return FromMask(a.FBits | b.FBits); }
  friend constexpr TSet operator-(TSet a, TSet b) { return FromMask(a.FBits & ~b.FBits); }
  friend constexpr TSet operator*(TSet a, TSet b) { return FromMask(a.FBits & b.FBits); }
  constexpr TSet& operator+=(TSet o) { FBits |= o.FBits; return *this; }
  constexpr TSet& operator-=(TSet o) { FBits &= ~o.FBits; return *this; }
  constexpr TSet& operator*=(TSet o) { FBits &= o.FBits; return *this; }
  friend constexpr bool operator==(TSet a, TSet b) { return a.FBits == b.FBits; }
  friend constexpr bool operator!=(TSet a, TSet b) { return a.FBits != b.FBits; }

private:
  static constexpr std::uint64_t Bit(E value) {
    assert(static_cast<unsigned>(value) < 64 && "a set holds the values 0..63 only");
    return std::uint64_t(1) << static_cast<unsigned>(value);
  }
  std::uint64_t FBits = 0;
};
