// Names and groupings of the field types.
#include "db/DBTypes.h"

#include <iterator>

String FieldTypeName(TFieldType type) {
  // The entries follow TFieldType's declaration order without the "ft" prefix, 40 in all, so the
  // numeric value of a type indexes its name.
  static const char* const kNames[] = {
      "Unknown",   "String",     "SmallInt",  "Integer",   "Word",       "Boolean",    "Float",
      "Currency",  "BCD",        "Date",      "Time",      "DateTime",   "Bytes",      "VarBytes",
      "AutoInc",   "Blob",       "Memo",      "Graphic",   "FmtMemo",    "ParadoxOle", "DBaseOle",
      "TypedBinary", "Cursor",   "FixedChar", "WideString", "Largeint",  "ADT",        "Array",
      "Reference", "DataSet",    "OraBlob",   "OraClob",   "Variant",    "Interface",  "IDispatch",
      "Guid",      "TimeStamp",  "FMTBcd",    "FixedWideChar", "WideMemo"};
  int i = int(type);
  // A number cast outside 0..39 gives "Unknown" instead of reading past the table. For example,
  // TFieldType(40) gives "Unknown", and so does ftUnknown itself.
  if (i < 0 || i >= int(std::size(kNames))) return QStringLiteral("Unknown");
  return String::fromLatin1(kNames[i]);
}

bool IsNarrowIntegerFieldType(TFieldType type) {
  // ftLargeint is left out as the 64-bit type, and ftBoolean is not counted as an integer.
  return type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc;
}

bool IsBlobFieldType(TFieldType type) {
  switch (type) {
    // Ten types count as blobs here. ftBytes and ftVarBytes are fixed or bounded byte types and
    // answer false.
    case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftParadoxOle: case ftDBaseOle:
    case ftTypedBinary: case ftOraBlob: case ftOraClob: case ftWideMemo:
      return true;
    default:
      return false;
  }
}

bool IsObjectFieldType(TFieldType type) {
  return type == ftADT || type == ftArray || type == ftReference || type == ftDataSet;
}
