// The enumerations and small types shared by datasets, fields, data sources and expressions.
// Their order and numbering follow the class library's data access, because stored forms and
// the component library rely on the numbers (TDataEvent, TFieldType, TDataSetState ...).
#pragma once

#include "system/Set.h"
#include "system/String.h"

#include <QByteArray>

#include <cstdint>
#include <functional>

class TDataSet;
class TField;
class EDatabaseError;
class TComponent;

/// Creates a field of one class (see DefaultFieldClass in db/Fields.h).
using TFieldClass = TField* (*)(TComponent* aOwner);

/// A record buffer as the base class sees it: an opaque handle that the descendant hands out in
/// AllocRecordBuffer and takes back in FreeRecordBuffer. The base never dereferences, fills or
/// copies it; 0 means "no buffer".
using TRecordBuffer = std::intptr_t;
/// A bookmark: the descendant's bytes identifying a record (empty = none).
using TBookmark = QByteArray;
using TBookmarkStr = QByteArray;

enum TDataSetState {
  dsInactive,
  dsBrowse,
  dsEdit,
  dsInsert,
  dsSetKey,
  dsCalcFields,
  dsFilter,
  dsNewValue,
  dsOldValue,
  dsCurValue,
  dsBlockRead,
  dsInternalCalc,
  dsOpening
};
using TDataSetStates = TSet<TDataSetState>;
inline constexpr TDataSetStates dsEditModes{dsEdit, dsInsert, dsSetKey};
inline constexpr TDataSetStates dsWriteModes{dsEdit,   dsInsert,   dsSetKey,      dsCalcFields,
                                             dsFilter, dsNewValue, dsInternalCalc};

enum TDataEvent {
  deFieldChange,          // 0, Info = the TField*
  deRecordChange,         // 1, Info = the TField* or 0
  deDataSetChange,        // 2
  deDataSetScroll,        // 3, Info = the buffer shift (negative: buffers moved toward index 0)
  deLayoutChange,         // 4
  deUpdateRecord,         // 5
  deUpdateState,          // 6
  deCheckBrowseMode,      // 7
  dePropertyChange,       // 8
  deFieldListChange,      // 9
  deFocusControl,         // 10, Info = the TField** to focus
  deParentScroll,         // 11
  deConnectChange,        // 12
  deReconcileError,       // 13
  deDisabledStateChange   // 14, Info = 1 when the dataset is active
};

enum TGetMode { gmCurrent, gmNext, gmPrior };
enum TGetResult { grOK, grBOF, grEOF, grError };
enum TBookmarkFlag { bfCurrent, bfBOF, bfEOF, bfInserted };
enum TResyncModeItem { rmExact, rmCenter };
using TResyncMode = TSet<TResyncModeItem>;

enum TLocateOption { loCaseInsensitive, loPartialKey };
using TLocateOptions = TSet<TLocateOption>;

enum TFilterOption { foCaseInsensitive, foNoPartialCompare };
using TFilterOptions = TSet<TFilterOption>;

enum TDataAction { daFail, daAbort, daRetry };
enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };
using TUpdateStatusSet = TSet<TUpdateStatus>;
enum TUpdateKind { ukModify, ukInsert, ukDelete };

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };
using TFieldKinds = TSet<TFieldKind>;

enum TFieldType {
  ftUnknown, ftString, ftSmallint, ftInteger, ftWord,                        // 0..4
  ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate, ftTime, ftDateTime,          // 5..11
  ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo,       // 12..18
  ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar,             // 19..23
  ftWideString, ftLargeint, ftADT, ftArray, ftReference, ftDataSet,           // 24..29
  ftOraBlob, ftOraClob, ftVariant, ftInterface, ftIDispatch, ftGuid,          // 30..35
  ftTimeStamp, ftFMTBcd, ftFixedWideChar, ftWideMemo                          // 36..39
};
/// The most characters a string field's Size gives. Its value goes through a native buffer of
/// Size characters; a longer text is a memo, which holds any length.
constexpr int dsMaxStringSize = 8192;
/// The type's name as the class library writes it ("String", "Integer", "DateTime" ...).
String FieldTypeName(TFieldType type);
/// Types whose values are kept in a blob (read and written through Variant buffers).
bool IsBlobFieldType(TFieldType type);
/// Integer types narrower than 64 bits (ftSmallint, ftInteger, ftWord, ftAutoInc).
bool IsNarrowIntegerFieldType(TFieldType type);
/// ADT, array, reference and nested dataset types: containers of other fields.
bool IsObjectFieldType(TFieldType type);

enum TProviderFlag { pfInUpdate, pfInWhere, pfInKey, pfHidden };
using TProviderFlags = TSet<TProviderFlag>;

enum TAutoRefreshFlag { arNone, arAutoInc, arDefault };

enum TFieldAttribute { faHiddenCol, faReadonly, faRequired, faLink, faUnNamed, faFixed };
using TFieldAttributes = TSet<TFieldAttribute>;

enum TIndexOption { ixPrimary, ixUnique, ixDescending, ixCaseInsensitive, ixExpression, ixNonMaintained };
using TIndexOptions = TSet<TIndexOption>;

enum TBlobStreamMode { bmRead, bmWrite, bmReadWrite };

/// Get/Set accessors of a published event member (Q_PROPERTY(Type Name READ GetName WRITE SetName)).
#define STATION_EVENT_ACCESSORS(Type, Name)            \
  Type Get##Name() const { return Name; }              \
  void Set##Name(const Type& Value) { Name = Value; }

using TDataSetNotifyEvent = std::function<void(TDataSet* dataSet)>;
using TDataSetErrorEvent = std::function<void(TDataSet* dataSet, EDatabaseError& e, TDataAction& action)>;
using TFilterRecordEvent = std::function<void(TDataSet* dataSet, bool& accept)>;
using TFieldNotifyEvent = std::function<void(TField* sender)>;
using TFieldGetTextEvent = std::function<void(TField* sender, String& text, bool displayText)>;
using TFieldSetTextEvent = std::function<void(TField* sender, const String& text)>;
