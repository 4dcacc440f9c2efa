// The text import formats: tab-separated text in code page 1251 or UTF-16LE, lines ended by
// CR LF, the data ended by NUL or by the end of the stream. A cell's text is given to its column
// as a user would type it: through the pick list, the lookup list or the column's edit text.
#include "VAZideRuImpExp.h"

#include "VAZideRuImpExpConsts.h"
#include "db/DataSet.h"
#include "grid/base/LibConstsEh.h"
#include "system/Codec1251.h"

#include <algorithm>

namespace {

enum TTextReadState { kStateText = 0, kStateCellEnd = 1, kStateLineEnd = 2, kStateDataEnd = 3 };

const QChar kTab(9), kCR(13), kLF(10), kNul(0);

/// Clears a lookup field through its key fields, else the field itself.
void ClearFieldOf(TField* field) {
  if (!field->GetLookup()) {
    field->Clear();
    return;
  }
  QList<TField*> keyFields;
  field->GetDataSet()->GetFieldList(keyFields, field->GetKeyFields());
  for (TField* key : keyFields) key->Clear();
}

}  // namespace

void TVAZideRuImportAsText::ImportFromStream(TStream* stream, bool isImportAll) {
  FIgnoreAll = false;
  TVAZideRuImport::ImportFromStream(stream, isImportAll);
}

bool TVAZideRuImportAsText::GetChar() {
  char byte = 0;
  if (GetStream()->Read(&byte, 1) != 1) return false;
  FChar = Cp1251ToString(QByteArray(1, byte)).at(0);
  return true;
}

bool TVAZideRuImportAsUnicodeText::GetChar() {
  unsigned char bytes[2] = {0, 0};
  if (GetStream()->Read(bytes, 2) != 2) return false;
  FChar = QChar(char16_t(bytes[0] | (bytes[1] << 8)));
  return true;
}

int TVAZideRuImportAsText::CheckState() {
  const int previous = FState;
  const bool cellWasEmpty = previous == kStateCellEnd || previous == kStateLineEnd;
  const auto stepBack = [&](int chars) {
    TStream* stream = GetStream();
    stream->SetPosition(std::max<std::int64_t>(0, stream->GetPosition() - std::int64_t(chars) * CharSize()));
  };
  if (!GetChar()) {
    SetEof(true);
    return FState = kStateDataEnd;
  }
  if (FChar == kTab) {
    if (!cellWasEmpty) return FState = kStateCellEnd;
    // An empty cell: its text is one NUL, and the TAB is read again as its end.
    FChar = kNul;
    stepBack(1);
    return FState = kStateText;
  }
  if (FChar == kCR) {
    if (!GetChar() || FChar != kLF)
      throw Exception(String::fromUtf8(VAZideRuImpExpConsts::STextFormatErrorAt).arg(ClassNameForErrors(), LoadResStringEh(_SInvalidTextFormatEh)));
    if (!cellWasEmpty) return FState = kStateLineEnd;
    FChar = kNul;
    stepBack(2);
    return FState = kStateText;
  }
  if (FChar == kNul) {
    SetEof(true);
    return FState = kStateDataEnd;
  }
  return FState = kStateText;
}

String TVAZideRuImportAsText::GetString() {
  String text;
  if (FState == kStateText) text.append(FChar);
  while (CheckState() == kStateText) text.append(FChar);
  return text;
}

void TVAZideRuImportAsText::ReadPrefix() {
  FState = kStateLineEnd;
  CheckState();
}

void TVAZideRuImportAsText::ReadRecord(TColumnsEhList* columnsList) {
  if (FState == kStateDataEnd) return;
  int index = 0;
  if (FState == kStateText) {
    FCellText = GetString();
    if (columnsList->Count() > 0) ReadDataCell(columnsList->GetColumn(0));
    index = 1;
  }
  while (FState != kStateLineEnd && FState != kStateDataEnd) {
    FCellText = GetString();
    if (index < columnsList->Count()) ReadDataCell(columnsList->GetColumn(index));
    ++index;
  }
  if (FState == kStateLineEnd) CheckState();
}

void TVAZideRuImportAsText::ReadDataCell(TColumnEh* column) {
  TField* field = column->GetField();
  if (!field || !column->CanModify(false)) return;
  if (field->GetLookup() && field->GetKeyFields().isEmpty()) return;
  TryAssign([&] {
    if (!BeginFieldEdit(field)) return;
    // A cell that arrived empty (one NUL) clears its field, whatever the column's kind.
    if (FCellText == String(kNul)) {
      ClearFieldOf(field);
      return;
    }
    if (field->GetLookup()) {
      // As a user picks from the list: the first result text that starts with the cell's, in any case.
      TDataSet* lookup = field->GetLookupDataSet();
      if (!lookup || !lookup->Locate(field->GetLookupResultField(), Variant(FCellText),
                                     TLocateOptions{loCaseInsensitive, loPartialKey}))
        return;
      QList<TField*> sourceKeys;
      QList<TField*> targetKeys;
      lookup->GetFieldList(sourceKeys, field->GetLookupKeyFields());
      field->GetDataSet()->GetFieldList(targetKeys, field->GetKeyFields());
      for (int i = 0; i < targetKeys.size() && i < sourceKeys.size(); ++i)
        targetKeys[i]->SetAsVariant(sourceKeys[i]->GetAsVariant());
      return;
    }
    if (column->GetColumnType() == ctKeyPickList) {
      const int index = column->GetPickList()->IndexOf(FCellText);
      if (index < 0) {
        field->Clear();
        return;
      }
      field->SetText(column->GetKeyList()->Get(index));
      return;
    }
    field->SetText(column->GetAcceptableEditText(FCellText));
  });
}
