// Jet -> SQLite statement translation (see SqlText.h). A small scanner, not a parser: it knows
// literals, quoted and bracketed names, comments and parentheses, which is all TOP and the
// brackets need.

#include "sql/SqlText.h"

#include "db/DBErrors.h"
#include "sql/SqlConsts.h"

#include <vector>

namespace {

bool IsIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c.unicode() >= 0x80; }

// Length of a quoted run starting at `i` (which holds `quote`), doubled quotes included.
int QuotedLength(const String& sql, int i, QChar quote, QChar closing) {
  int j = i + 1;
  while (j < sql.size()) {
    if (sql[j] == closing) {
      if (closing == quote && j + 1 < sql.size() && sql[j + 1] == closing) {
        j += 2;
        continue;
      }
      return j - i + 1;
    }
    ++j;
  }
  return -1;
}

int CommentLength(const String& sql, int i) {
  if (sql.mid(i, 2) == QLatin1String("--")) {
    const int end = sql.indexOf(QLatin1Char('\n'), i);
    return (end < 0 ? sql.size() : end) - i;
  }
  if (sql.mid(i, 2) == QLatin1String("/*")) {
    const int end = sql.indexOf(QLatin1String("*/"), i + 2);
    return (end < 0 ? sql.size() : end + 2) - i;
  }
  return 0;
}

String WordAt(const String& sql, int i) {
  int j = i;
  while (j < sql.size() && IsIdentChar(sql[j])) ++j;
  return sql.mid(i, j - i);
}

int SkipBlanks(const String& sql, int i) {
  while (i < sql.size() && sql[i].isSpace()) ++i;
  return i;
}

}  // namespace

String JetToSQLite(const String& sql) {
  String out;
  out.reserve(sql.size() + 16);
  // Per open parenthesis level: the LIMIT owed by a TOP at that level ("" when none).
  std::vector<String> pendingLimit(1);
  bool afterSelect = false;  // the previous word was SELECT (or SELECT DISTINCT)
  int i = 0;
  while (i < sql.size()) {
    const QChar c = sql[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      const int len = QuotedLength(sql, i, c, c);
      if (len < 0) DatabaseError(String::fromUtf8(SqlConsts::SUnterminatedString).arg(sql));
      out += sql.mid(i, len);
      i += len;
      afterSelect = false;
      continue;
    }
    if (c == QLatin1Char('[')) {
      const int len = QuotedLength(sql, i, QLatin1Char('['), QLatin1Char(']'));
      if (len < 0) DatabaseError(String::fromUtf8(SqlConsts::SUnterminatedName).arg(sql));
      String name = sql.mid(i + 1, len - 2);
      name.replace(QLatin1Char('"'), QLatin1String("\"\""));
      out += QLatin1Char('"') + name + QLatin1Char('"');
      i += len;
      afterSelect = false;
      continue;
    }
    if (const int len = CommentLength(sql, i)) {
      out += sql.mid(i, len);
      i += len;
      continue;
    }
    if (c == QLatin1Char('(')) {
      pendingLimit.emplace_back();
      out += c;
      ++i;
      afterSelect = false;
      continue;
    }
    if (c == QLatin1Char(')')) {
      if (pendingLimit.size() > 1) {
        if (!pendingLimit.back().isEmpty()) out += QStringLiteral(" LIMIT ") + pendingLimit.back();
        pendingLimit.pop_back();
      }
      out += c;
      ++i;
      afterSelect = false;
      continue;
    }
    if (c == QLatin1Char(';') && pendingLimit.size() == 1 && !pendingLimit[0].isEmpty()) {
      out += QStringLiteral(" LIMIT ") + pendingLimit[0];
      pendingLimit[0].clear();
      out += c;
      ++i;
      continue;
    }
    if (c == QLatin1Char('@') && sql.mid(i, 10).compare(QLatin1String("@@IDENTITY"), Qt::CaseInsensitive) == 0 &&
        (i + 10 >= sql.size() || !IsIdentChar(sql[i + 10]))) {
      out += QStringLiteral("last_insert_rowid()");  // the key the connection's last insert got
      i += 10;
      afterSelect = false;
      continue;
    }
    if (IsIdentChar(c) && (i == 0 || !IsIdentChar(sql[i - 1]))) {
      const String word = WordAt(sql, i);
      const String upper = word.toUpper();
      if (afterSelect && upper == QLatin1String("TOP")) {
        const int numberStart = SkipBlanks(sql, i + word.size());
        const String count = WordAt(sql, numberStart);
        bool ok = false;
        count.toLongLong(&ok);
        if (!ok) DatabaseError(String::fromUtf8(SqlConsts::STopWithoutCount).arg(sql));
        pendingLimit.back() = count;
        i = SkipBlanks(sql, numberStart + count.size());
        afterSelect = false;
        continue;
      }
      afterSelect = upper == QLatin1String("SELECT") || (afterSelect && (upper == QLatin1String("DISTINCT") || upper == QLatin1String("ALL")));
      out += word;
      i += word.size();
      continue;
    }
    if (!c.isSpace()) afterSelect = false;
    out += c;
    ++i;
  }
  if (!pendingLimit[0].isEmpty()) {
    // Keep a trailing semicolon or blank after the LIMIT clause's natural place.
    int end = out.size();
    while (end > 0 && out[end - 1].isSpace()) --end;
    out.insert(end, QStringLiteral(" LIMIT ") + pendingLimit[0]);
  }
  return out;
}

QStringList ParseSqlParameterNames(const String& sql) {
  QStringList names;
  int i = 0;
  while (i < sql.size()) {
    const QChar c = sql[i];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
      const int len = QuotedLength(sql, i, c, c == QLatin1Char('[') ? QLatin1Char(']') : c);
      if (len < 0) break;
      i += len;
      continue;
    }
    if (const int len = CommentLength(sql, i)) {
      i += len;
      continue;
    }
    if (c == QLatin1Char(':')) {
      if (i + 1 < sql.size() && sql[i + 1] == QLatin1Char(':')) {
        i += 2;
        continue;
      }
      const String name = WordAt(sql, i + 1);
      if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive)) names << name;
      i += 1 + name.size();
      continue;
    }
    ++i;
  }
  return names;
}
