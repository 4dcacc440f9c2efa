// The canvas's cache of shaped texts.
#include "ui/CanvasShapedText.h"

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

const TShapedTextCache::TShaped& TShapedTextCache::Get(const String& text, const QFont& font) {
  TKey key{text, font, qHash(text, qHash(font))};
  if (auto recent = FRecent.find(key); recent != FRecent.end()) return *recent->second;
  // A text of the older generation moves to the recent one; it stays shaped.
  auto node = FOlder.extract(key);
  if (FRecent.size() >= kGeneration) {
    FOlder = std::move(FRecent);
    FRecent.clear();
  }
  if (!node.empty()) return *FRecent.insert(std::move(node)).position->second;
  auto shaped = std::make_unique<TShaped>(text, font);
  return *FRecent.emplace(std::move(key), std::move(shaped)).first->second;
}
