// The canvas's cache of shaped texts.
#include "ui/CanvasShapedText.h"

#include <QHashFunctions>
#include <QTextLine>

#include <utility>

// Lays out the text as a single line and keeps that line's advance, rounded to whole pixels, as
// Width.
TShapedTextCache::TShaped::TShaped(const String& text, const QFont& font) : Layout(text, font) {
  Layout.setCacheEnabled(true);  // keeps the glyphs for every drawing
  Layout.beginLayout();
  const QTextLine line = Layout.createLine();
  Layout.endLayout();
  Width = qRound(line.horizontalAdvance());
}

const TShapedTextCache::TShaped* TShapedTextCache::Kept(const TKey& key) {
  // A hit in the recent generation is returned as it is; a hit in the older one is moved by its
  // node, so the same TShaped and its glyphs stay in use.
  if (auto recent = FRecent.find(key); recent != FRecent.end()) return recent->second.get();
  // A text of the older generation moves to the recent one; it stays shaped.
  auto node = FOlder.extract(key);
  if (node.empty()) return nullptr;
  // Runs after the extract: if the recent generation is full, the older one is dropped without the
  // promoted text, which then starts the new recent one.
  MakeRoom();
  return FRecent.insert(std::move(node)).position->second.get();
}

// A full recent generation becomes the older one; the older one's texts go.
void TShapedTextCache::MakeRoom() {
  // With kGeneration 128, the 129th text to be kept pushes the 128 recent ones into FOlder, so at
  // most 256 are kept.
  if (FRecent.size() < kGeneration) return;
  FOlder = std::move(FRecent);
  FRecent.clear();
}

const TShapedTextCache::TShaped& TShapedTextCache::Keep(TKey&& key) {
  MakeRoom();
  // A held shaping with the same key is moved in rather than shaped again, which leaves FHeld
  // empty.
  std::unique_ptr<TShaped> shaped =
      FHeld.Shaped && FHeld.Key == key ? std::move(FHeld.Shaped) : std::make_unique<TShaped>(key.Text, key.Font);
  return *FRecent.emplace(std::move(key), std::move(shaped)).first->second;
}

const TShapedTextCache::TShaped& TShapedTextCache::Held(TKey&& key) {
  if (!FHeld.Shaped || !(FHeld.Key == key)) {
    FHeld.Shaped = std::make_unique<TShaped>(key.Text, key.Font);
    FHeld.Key = std::move(key);
  }
  return *FHeld.Shaped;
}

bool TShapedTextCache::SeenBefore(std::size_t hash) {
  // A second sighting returns true and forgets the hash; past 512 noted hashes all of them are
  // dropped.
  if (FSeenOnce.erase(hash) != 0) return true;
  if (FSeenOnce.size() >= 4 * kGeneration) FSeenOnce.clear();
  FSeenOnce.insert(hash);
  return false;
}

const TShapedTextCache::TShaped& TShapedTextCache::Get(const String& text, const QFont& font) {
  // The font's hash seeds the text's, so one hash covers both parts of the key.
  TKey key{text, font, qHash(text, qHash(font))};
  if (const TShaped* kept = Kept(key)) return *kept;
  return Keep(std::move(key));
}

const TShapedTextCache::TShaped* TShapedTextCache::GetIfSeenBefore(const String& text, const QFont& font) {
  TKey key{text, font, qHash(text, qHash(font))};
  if (const TShaped* kept = Kept(key)) return kept;
  if (!SeenBefore(key.Hash)) return nullptr;
  return &Keep(std::move(key));
}

const TShapedTextCache::TShaped& TShapedTextCache::GetMeasured(const String& text, const QFont& font) {
  TKey key{text, font, qHash(text, qHash(font))};
  if (const TShaped* kept = Kept(key)) return *kept;
  if (SeenBefore(key.Hash)) return Keep(std::move(key));
  return Held(std::move(key));
}

int TShapedTextCache::Width(const String& text, const QFont& font) {
  TKey key{text, font, qHash(text, qHash(font))};
  // Both generations are searched without promoting, so measuring never moves or drops kept texts.
  if (auto recent = FRecent.find(key); recent != FRecent.end()) return recent->second->Width;
  if (auto older = FOlder.find(key); older != FOlder.end()) return older->second->Width;
  return Held(std::move(key)).Width;
}
