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
#include <unordered_set>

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
  // The same, but a text asked for the first time is only noted: null is returned, and it is
  // shaped and kept when it comes again. Most texts of a window come again and again (a cell's
  // values), while one that comes once and is drawn from its left edge costs less drawn as it
  // comes than shaped for keeping.
  const TShaped* GetIfSeenBefore(const String& text, const QFont& font);
  // The same for a run that is measured and drawn (placed from its right edge or centre): a text
  // asked for the first time is shaped once for both, and held until another such text is
  // shaped, instead of measured and then drawn as it comes (two shapings).
  const TShaped& GetMeasured(const String& text, const QFont& font);
  // The width of a run of the text, as the kept shaping gives it; a text not kept is shaped now
  // and held as GetMeasured holds it (a panel measures a new text when it checks it and when it
  // paints it, and then draws it).
  int Width(const String& text, const QFont& font);
  std::size_t Size() const { return FRecent.size() + FOlder.size(); }

private:
  // The key carries its hash: a text missed is looked up in both generations and then stored,
  // and hashing a font is the dearest part of each of those steps.
  struct TKey {
    String Text;
    QFont Font;
    std::size_t Hash = 0;
    bool operator==(const TKey& other) const { return Hash == other.Hash && Text == other.Text && Font == other.Font; }
  };
  struct TKeyHash {
    std::size_t operator()(const TKey& key) const { return key.Hash; }
  };
  using TMap = std::unordered_map<TKey, std::unique_ptr<TShaped>, TKeyHash>;
  const TShaped* Kept(const TKey& key);
  // Whether the text was seen once before; if not, it is noted now.
  bool SeenBefore(std::size_t hash);
  void MakeRoom();
  // Keeps the text, shaped now unless it is the one held.
  const TShaped& Keep(TKey&& key);
  // The text shaped and held but not kept: shaped now unless it is the one held already.
  const TShaped& Held(TKey&& key);
  TMap FRecent;
  TMap FOlder;
  // Hashes of the texts seen once and not kept; a text whose hash another shares is kept at once.
  std::unordered_set<std::size_t> FSeenOnce;
  // The last text shaped while new to the cache, for its measure and its drawing.
  struct THeld {
    TKey Key;
    std::unique_ptr<TShaped> Shaped;
  } FHeld;
};
