// Checks of what a class publishes, through form text: the lines a test form names, the lines a
// written form holds, and the handlers a form's events are bound to.
#pragma once

#include "classes/ClassRegistry.h"
#include "classes/FormResource.h"
#include "classes/PropertyRegistry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <optional>

/// A new root of class THost read from a form text (the classes the text names registered first).
template <class THost>
std::unique_ptr<THost> ReadHostForm(const QByteArray& text, const String& sourceName) {
  RegisterClass<THost>();
  auto root = std::make_unique<THost>(nullptr);
  ReadComponentText(text, sourceName, root.get());
  return root;
}

/// A table of form lines as a list.
template <std::size_t N>
QList<QByteArray> Lines(const char* const (&table)[N]) {
  QList<QByteArray> lines;
  for (const char* line : table) lines << QByteArray(line);
  return lines;
}

/// Every line of a text, trimmed.
inline QList<QByteArray> TrimmedLines(const QByteArray& text) {
  QList<QByteArray> lines;
  for (const QByteArray& raw : text.split('\n')) lines << raw.trimmed();
  return lines;
}

/// The lines the object called Name holds itself in a written form (up to its end or its first
/// own part), trimmed.
inline QList<QByteArray> OwnLinesOf(const QByteArray& written, const QByteArray& name) {
  QList<QByteArray> lines;
  bool inside = false;
  for (const QByteArray& line : TrimmedLines(written)) {
    if (line.startsWith("object " + name + ":")) inside = true;
    else if (inside && (line == "end" || line.startsWith("object "))) break;
    else if (inside) lines << line;
  }
  return lines;
}

/// Each "Event = Handler" line (a dotted path ends in the event) names the root's method that
/// Instance's event is bound to.
inline void ExpectHandlersNamed(TPersistent* instance, const QList<QByteArray>& lines, const TComponent* root) {
  for (const QByteArray& line : lines) {
    const QByteArray name = line.left(line.indexOf(' ')).split('.').last();
    const std::optional<TPropInfo> info = GetPropInfo(instance, QString::fromLatin1(name));
    ASSERT_TRUE(info) << name.constData() << " is not published";
    EXPECT_EQ(EventHandlerName(instance, *info, root), QString::fromLatin1(line.mid(line.indexOf('=') + 2)))
        << name.constData();
  }
}

/// Every line is among the written lines of a written form, and the form, read again by Load,
/// writes the same text.
template <class TLoad>
void ExpectWrittenBackAsRead(const QByteArray& written, const QList<QByteArray>& writtenLines,
                             const QList<QByteArray>& lines, TLoad load) {
  for (const QByteArray& line : lines)
    EXPECT_TRUE(writtenLines.contains(line)) << line.constData() << " not written back:\n" << written.constData();
  auto again = load(written);
  EXPECT_EQ(WriteComponentText(again.get()), written);
}
