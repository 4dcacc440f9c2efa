// A small set of enumeration values, the stand-in for Pascal's "set of" types
// (TShiftState, TReplaceFlags, option sets of the component library).
// Values must lie in 0..63; the set is a plain bit mask and cheap to copy.
#pragma once

#include <cstdint>
#include <initializer_list>

template <class E>
class TSet {
public:
  constexpr TSet() = default;
  constexpr TSet(E value) : bits_(Bit(value)) {}
  constexpr TSet(std::initializer_list<E> values) {
    for (E v : values) bits_ |= Bit(v);
  }

  static constexpr TSet FromMask(std::uint64_t mask) {
    TSet s;
    s.bits_ = mask;
    return s;
  }
  constexpr std::uint64_t Mask() const { return bits_; }

  constexpr bool Contains(E value) const { return (bits_ & Bit(value)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  /// True when every member of `other` is also in this set (Pascal's `other <= self`).
  constexpr bool ContainsAll(TSet other) const { return (bits_ & other.bits_) == other.bits_; }
  constexpr bool Intersects(TSet other) const { return (bits_ & other.bits_) != 0; }

  constexpr TSet& Include(E value) { bits_ |= Bit(value); return *this; }
  constexpr TSet& Exclude(E value) { bits_ &= ~Bit(value); return *this; }

  friend constexpr TSet operator+(TSet a, TSet b) { return FromMask(a.bits_ | b.bits_); }
  friend constexpr TSet operator-(TSet a, TSet b) { return FromMask(a.bits_ & ~b.bits_); }
  friend constexpr TSet operator*(TSet a, TSet b) { return FromMask(a.bits_ & b.bits_); }
  constexpr TSet& operator+=(TSet o) { bits_ |= o.bits_; return *this; }
  constexpr TSet& operator-=(TSet o) { bits_ &= ~o.bits_; return *this; }
  constexpr TSet& operator*=(TSet o) { bits_ &= o.bits_; return *this; }
  friend constexpr bool operator==(TSet a, TSet b) { return a.bits_ == b.bits_; }
  friend constexpr bool operator!=(TSet a, TSet b) { return a.bits_ != b.bits_; }

private:
  static constexpr std::uint64_t Bit(E value) { return std::uint64_t(1) << static_cast<unsigned>(value); }
  std::uint64_t bits_ = 0;
};
