// Texts shaped for drawing, kept by text and font for a canvas: a window draws the same texts
// again and again (grid cells, status panels), and shaping a text costs more than drawing its
// glyphs. The cache is bounded: it keeps the texts of its last two generations.
#pragma once

#include "system/String.h"

#include <QFont>
#include <QTextLayout>

#include <cstddef>
#include <memory>
#include <unordered_map>

class TShapedTextCache {
public:
  // One line of text laid out in one font, with its width as a run of text measures it.
  struct TShaped {
    TShaped(const String& text, const QFont& font);
    QTextLayout Layout;
    int Width = 0;
  };

  // Texts kept in a generation; at most twice as many are kept.
  static constexpr std::size_t kGeneration = 128;

  // The text shaped in the font; shaped now unless it is kept. The reference holds until the
  // next call.
  const TShaped& Get(const String& text, const QFont& font);
  std::size_t Size() const { return FRecent.size() + FOlder.size(); }

private:
  // The key carries its hash: a text missed is looked up in both generations and then stored,
  // and hashing a font is the dearest part of each of those steps.
  struct TKey {
    String Text;
    QFont Font;
    std::size_t Hash;
    bool operator==(const TKey& other) const { return Hash == other.Hash && Text == other.Text && Font == other.Font; }
  };
  struct TKeyHash {
    std::size_t operator()(const TKey& key) const { return key.Hash; }
  };
  using TMap = std::unordered_map<TKey, std::unique_ptr<TShaped>, TKeyHash>;
  TMap FRecent;
  TMap FOlder;
};
