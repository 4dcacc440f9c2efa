// RegisterAnsiCollation: SQLite hands the collation UTF-8 bytes; they are decoded into Strings and
// go through the same comparison the library uses. A sort calls the collation millions of times,
// so each thread decodes into two Strings it keeps: a fresh String per text would cost SQLite more
// than the comparison itself and make its sorts look slower than they are.
#include "sql/SqliteCollation.h"

#include "system/String.h"

#include <QStringDecoder>

namespace {

void Decode(String& into, const void* bytes, int length) {
  // Stateless: a text cut inside a character ends in a replacement character, as String::fromUtf8
  // makes it, instead of the rest being held back for a next piece that never comes.
  thread_local QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QByteArrayView data(static_cast<const char*>(bytes), length);
  into.resize(decoder.requiredSpace(length));  // shrinking keeps the String's capacity
  QChar* end = decoder.appendToBuffer(into.data(), data);
  into.resize(end - into.constData());
}

int CompareAnsi(void*, int lengthA, const void* a, int lengthB, const void* b) {
  thread_local String textA;
  thread_local String textB;
  Decode(textA, a, lengthA);
  Decode(textB, b, lengthB);
  return AnsiCompareStr(textA, textB);
}

}  // namespace

int RegisterAnsiCollation(sqlite3* db, const char* name) {
  return sqlite3_create_collation_v2(db, name, SQLITE_UTF8, nullptr, CompareAnsi, nullptr);
}
