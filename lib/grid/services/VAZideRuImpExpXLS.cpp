// The spreadsheet export: BIFF records (beginning of file, one LABEL, NUMBER, RK or BLANK record
// per cell, end of file), filled row by row by one column/row counter that titles, records and
// footers all advance.
#include "VAZideRuImpExp.h"

#include "VAZideRuImpExpConsts.h"
#include "db/Fields.h"
#include "system/Codec1251.h"
#include "system/Exceptions.h"

namespace {

constexpr int kMaxRows = 65536;       // the row field of a cell record is 16 bits
constexpr int kMaxLabelLength = 255;  // a LABEL cell's text is at most 255 bytes
// Integers an RK cell holds exactly: 30 bits, signed.
constexpr int kMinRk = -(1 << 29);
constexpr int kMaxRk = (1 << 29) - 1;

void PutWord(QByteArray& bytes, quint16 value) {
  bytes.append(char(value & 0xFF));
  bytes.append(char(value >> 8));
}

}  // namespace

void TVAZideRuExportAsXLS::ExportToStream(TStream* stream, bool isExportAll) {
  FCol = 0;
  FRow = 0;
  TVAZideRuExport::ExportToStream(stream, isExportAll);
}

void TVAZideRuExportAsXLS::NextCell() {
  ++FCol;
  if (FCol < GetExpCols()->Count()) return;
  FCol = 0;
  ++FRow;
}

void TVAZideRuExportAsXLS::WritePrefix() {
  QByteArray bytes;
  for (quint16 w : {quint16(0x0809), quint16(8), quint16(0), quint16(0x0010), quint16(0), quint16(0)}) PutWord(bytes, w);
  for (quint16 w : {quint16(0x0042), quint16(2), quint16(1251)}) PutWord(bytes, w);  // CODEPAGE
  WriteBytes(bytes);
}

void TVAZideRuExportAsXLS::WriteSuffix() {
  QByteArray bytes;
  PutWord(bytes, 0x000A);
  PutWord(bytes, 0);
  WriteBytes(bytes);
}

void TVAZideRuExportAsXLS::WriteLabel(const String& text) {
  if (FRow >= kMaxRows) throw Exception(String::fromUtf8(VAZideRuImpExpConsts::SXLSTooManyRows));
  const QByteArray chars = StringToCp1251(text).left(kMaxLabelLength);
  QByteArray bytes;
  for (quint16 w : {quint16(0x0204), quint16(chars.size() + 8), quint16(FRow), FCol, quint16(0), quint16(chars.size())})
    PutWord(bytes, w);
  WriteBytes(bytes + chars);
  NextCell();
}

void TVAZideRuExportAsXLS::WriteNumber(double value) {
  if (FRow >= kMaxRows) throw Exception(String::fromUtf8(VAZideRuImpExpConsts::SXLSTooManyRows));
  QByteArray bytes;
  for (quint16 w : {quint16(0x0203), quint16(14), quint16(FRow), FCol, quint16(0)}) PutWord(bytes, w);
  bytes.append(reinterpret_cast<const char*>(&value), 8);  // little-endian like the format
  WriteBytes(bytes);
  NextCell();
}

void TVAZideRuExportAsXLS::WriteInteger(int value) {
  // Beyond 30 bits the shift would lose the top bits; such values go as exact doubles.
  if (value < kMinRk || value > kMaxRk) {
    WriteNumber(value);
    return;
  }
  if (FRow >= kMaxRows) throw Exception(String::fromUtf8(VAZideRuImpExpConsts::SXLSTooManyRows));
  QByteArray bytes;
  for (quint16 w : {quint16(0x027E), quint16(10), quint16(FRow), FCol, quint16(0)}) PutWord(bytes, w);
  const auto rk = static_cast<quint32>(value) << 2 | 2u;
  for (int i = 0; i < 4; ++i) bytes.append(char((rk >> (8 * i)) & 0xFF));
  WriteBytes(bytes);
  NextCell();
}

void TVAZideRuExportAsXLS::WriteBlank() {
  if (FRow >= kMaxRows) throw Exception(String::fromUtf8(VAZideRuImpExpConsts::SXLSTooManyRows));
  QByteArray bytes;
  for (quint16 w : {quint16(0x0201), quint16(6), quint16(FRow), FCol, quint16(0x0017)}) PutWord(bytes, w);
  WriteBytes(bytes);
  NextCell();
}

void TVAZideRuExportAsXLS::WriteTitle(TColumnsEhList* columnsList) {
  for (int i = 0; i < columnsList->Count(); ++i) WriteLabel(columnsList->GetColumn(i)->GetTitle()->GetCaption());
}

void TVAZideRuExportAsXLS::WriteDataCell(TColumnEh* column, TColCellParamsEh* cellParams) {
  TField* field = column->GetField();
  if (!field) return WriteBlank();
  if (column->GetColumnType() == ctKeyPickList) return WriteLabel(cellParams->Text);
  if (field->IsNull()) return WriteBlank();
  switch (field->GetDataType()) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc:
      return WriteInteger(field->GetAsInteger());
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
      return WriteNumber(field->GetAsFloat());
    default:
      // Byte fields included: they have no integer value, so they go as their display text.
      return WriteLabel(cellParams->Text);
  }
}

void TVAZideRuExportAsXLS::WriteFooterCell(int dataCol, int row, TColumnEh* column, TFont*, TColor, TAlignment,
                                           const String& text) {
  const TFooterValueType type = column->UsedFooter(row)->GetValueType();
  if (type == fvtSum || type == fvtCount) return WriteNumber(FooterValueOf(dataCol, row).ToDouble());
  WriteLabel(text);
}
