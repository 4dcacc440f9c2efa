// The canvas's cache of shaped texts.
#include "ui/CanvasShapedText.h"

#include <QFontMetrics>
#include <QHashFunctions>
#include <QTextLine>

#include <utility>

TShapedTextCache::TShaped::TShaped(const String& text, const QFont& font) : Layout(text, font) {
  Layout.setCacheEnabled(true);  // keeps the glyphs for every drawing
  Layout.beginLayout();
  const QTextLine line = Layout.createLine();
  Layout.endLayout();
  Width = qRound(line.horizontalAdvance());
}

const TShapedTextCache::TShaped* TShapedTextCache::Kept(const TKey& key) {
  if (auto recent = FRecent.find(key); recent != FRecent.end()) return recent->second.get();
  // A text of the older generation moves to the recent one; it stays shaped.
  auto node = FOlder.extract(key);
  if (node.empty()) return nullptr;
  MakeRoom();
  return FRecent.insert(std::move(node)).position->second.get();
}

// A full recent generation becomes the older one; the older one's texts go.
void TShapedTextCache::MakeRoom() {
  if (FRecent.size() < kGeneration) return;
  FOlder = std::move(FRecent);
  FRecent.clear();
}

const TShapedTextCache::TShaped& TShapedTextCache::Keep(TKey&& key) {
  MakeRoom();
  auto shaped = std::make_unique<TShaped>(key.Text, key.Font);
  return *FRecent.emplace(std::move(key), std::move(shaped)).first->second;
}

const TShapedTextCache::TShaped& TShapedTextCache::Get(const String& text, const QFont& font) {
  TKey key{text, font, qHash(text, qHash(font))};
  if (const TShaped* kept = Kept(key)) return *kept;
  return Keep(std::move(key));
}

const TShapedTextCache::TShaped* TShapedTextCache::GetIfSeenBefore(const String& text, const QFont& font) {
  TKey key{text, font, qHash(text, qHash(font))};
  if (const TShaped* kept = Kept(key)) return kept;
  if (FSeenOnce.erase(key.Hash) == 0) {
    if (FSeenOnce.size() >= 4 * kGeneration) FSeenOnce.clear();
    FSeenOnce.insert(key.Hash);
    return nullptr;
  }
  return &Keep(std::move(key));
}

int TShapedTextCache::Width(const String& text, const QFont& font) {
  const TKey key{text, font, qHash(text, qHash(font))};
  if (auto recent = FRecent.find(key); recent != FRecent.end()) return recent->second->Width;
  if (auto older = FOlder.find(key); older != FOlder.end()) return older->second->Width;
  if (FLastMeasured.Text != text || FLastMeasured.Font != font)
    FLastMeasured = {text, font, QFontMetrics(font).horizontalAdvance(text)};
  return FLastMeasured.Width;
}
