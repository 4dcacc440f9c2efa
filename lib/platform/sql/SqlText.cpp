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

// The translation of one statement text, left to right.
class TJetTranslator {
public:
  explicit TJetTranslator(const String& sql) : FSql(sql) {}

  String Run() {
    FOut.reserve(FSql.size() + 16);
    while (FPos < FSql.size()) Step();
    AppendTrailingLimit();
    return FOut;
  }

private:
  void Step() {
    const QChar c = FSql[FPos];
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) return CopyLiteral(c);
    if (c == QLatin1Char('[')) return CopyBracketedName();
    // A comment leaves the word before it in effect (SELECT /* x */ TOP 5).
    if (const int len = CommentLength(FSql, FPos)) return Copy(len);
    if (c == QLatin1Char('(')) return OpenParenthesis();
    if (c == QLatin1Char(')')) return CloseParenthesis();
    if (c == QLatin1Char(';') && OwesStatementLimit()) return EndStatementWithLimit();
    if (IsIdentityAt()) return WriteIdentity();
    if (IsIdentChar(c) && (FPos == 0 || !IsIdentChar(FSql[FPos - 1]))) return TakeWord();
    if (!c.isSpace()) FAfterSelect = false;
    CopyChar();
  }

  void Copy(int len) {
    FOut += FSql.mid(FPos, len);
    FPos += len;
  }

  void CopyChar() {
    FOut += FSql[FPos];
    ++FPos;
  }

  void CopyLiteral(QChar quote) {
    const int len = QuotedLength(FSql, FPos, quote, quote);
    if (len < 0) DatabaseError(String::fromUtf8(SqlConsts::SUnterminatedString).arg(FSql));
    Copy(len);
    FAfterSelect = false;
  }

  // [name] becomes "name".
  void CopyBracketedName() {
    const int len = QuotedLength(FSql, FPos, QLatin1Char('['), QLatin1Char(']'));
    if (len < 0) DatabaseError(String::fromUtf8(SqlConsts::SUnterminatedName).arg(FSql));
    String name = FSql.mid(FPos + 1, len - 2);
    name.replace(QLatin1Char('"'), QLatin1String("\"\""));
    FOut += QLatin1Char('"') + name + QLatin1Char('"');
    FPos += len;
    FAfterSelect = false;
  }

  void OpenParenthesis() {
    FPendingLimit.emplace_back();
    CopyChar();
    FAfterSelect = false;
  }

  // A subquery's TOP becomes the LIMIT at its closing parenthesis.
  void CloseParenthesis() {
    if (FPendingLimit.size() > 1) {
      if (!FPendingLimit.back().isEmpty()) FOut += QStringLiteral(" LIMIT ") + FPendingLimit.back();
      FPendingLimit.pop_back();
    }
    CopyChar();
    FAfterSelect = false;
  }

  // A TOP of the statement itself, outside any parenthesis, not yet written as LIMIT.
  bool OwesStatementLimit() const { return FPendingLimit.size() == 1 && !FPendingLimit[0].isEmpty(); }

  void EndStatementWithLimit() {
    FOut += QStringLiteral(" LIMIT ") + FPendingLimit[0];
    FPendingLimit[0].clear();
    CopyChar();
  }

  bool IsIdentityAt() const {
    if (FSql[FPos] != QLatin1Char('@')) return false;
    if (FSql.mid(FPos, 10).compare(QLatin1String("@@IDENTITY"), Qt::CaseInsensitive) != 0) return false;
    return FPos + 10 >= FSql.size() || !IsIdentChar(FSql[FPos + 10]);
  }

  void WriteIdentity() {
    FOut += QStringLiteral("last_insert_rowid()");  // the key the connection's last insert got
    FPos += 10;
    FAfterSelect = false;
  }

  void TakeWord() {
    const String word = WordAt(FSql, FPos);
    const String upper = word.toUpper();
    if (FAfterSelect && upper == QLatin1String("TOP")) return TakeTop(word);
    FAfterSelect = upper == QLatin1String("SELECT") ||
                   (FAfterSelect && (upper == QLatin1String("DISTINCT") || upper == QLatin1String("ALL")));
    FOut += word;
    FPos += word.size();
  }

  // TOP n is dropped here and owed as LIMIT n at the end of its level.
  void TakeTop(const String& word) {
    const int numberStart = SkipBlanks(FSql, FPos + word.size());
    const String count = WordAt(FSql, numberStart);
    bool ok = false;
    count.toLongLong(&ok);
    if (!ok) DatabaseError(String::fromUtf8(SqlConsts::STopWithoutCount).arg(FSql));
    FPendingLimit.back() = count;
    FPos = SkipBlanks(FSql, numberStart + count.size());
    FAfterSelect = false;
  }

  void AppendTrailingLimit() {
    if (FPendingLimit[0].isEmpty()) return;
    // Keep a trailing semicolon or blank after the LIMIT clause's natural place.
    int end = FOut.size();
    while (end > 0 && FOut[end - 1].isSpace()) --end;
    FOut.insert(end, QStringLiteral(" LIMIT ") + FPendingLimit[0]);
  }

  const String& FSql;
  String FOut;
  int FPos = 0;
  // Per open parenthesis level: the LIMIT owed by a TOP at that level ("" when none).
  std::vector<String> FPendingLimit = std::vector<String>(1);
  bool FAfterSelect = false;  // the previous word was SELECT (or SELECT DISTINCT)
};

}  // namespace

String JetToSQLite(const String& sql) { return TJetTranslator(sql).Run(); }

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
