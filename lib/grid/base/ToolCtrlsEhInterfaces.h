// ToolCtrlsEh, the part every unit of the library leans on without the windows layer: value
// comparison, the enumerations and event types shared by the whole library, the interfaces the
// unit declares and other units implement, and small stateless routines. ToolCtrlsEh.h includes
// it; the in-memory dataset includes only this part.
#pragma once

#include "db/DBTypes.h"
#include "system/Object.h"
#include "system/Set.h"
#include "system/String.h"
#include "system/Types.h"
#include "system/Variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TComponent;
class TControl;
class TField;
class TStrings;
class TBMListEh;
class TBitmap;

// =============================================================================================
// 1. Value comparison

/// Equality of key values (lookup keys, special-row values, field values). Never raises: a
/// comparison that fails counts as unequal. Exactly one Empty, or exactly one array, is unequal.
bool VarEquals(const Variant& v1, const Variant& v2);

/// Relationship codes of DBVarCompareValue.
enum : int { DBVarEqualEh = 0, DBVarLessEh = 1, DBVarGreaterEh = 2, DBVarNotEqualEh = 3 };

/// Ordering of two field values as a database sorts them: 0 equal, 1 A less than B, 2 A greater,
/// 3 incomparable. Null sorts before every value; arrays of the same shape compare element by
/// element. Raises what the variant comparison raises for values that cannot be compared.
int DBVarCompareValue(const Variant& a, const Variant& b);

/// The locale's case-sensitive comparison of two texts (AnsiCompareStr), answered directly for
/// texts made of digits and small Latin letters only, whose locale order is their code order.
int CompareTextValuesEh(const String& a, const String& b);

/// True exactly for ftSmallint, ftInteger, ftWord, ftFloat, ftCurrency, ftBCD and ftFMTBcd.
bool IsFieldTypeNumeric(TFieldType fieldType);

// =============================================================================================
// 2. Enumerations and event types

enum TMTViewEventTypeEh { mtRowInsertedEh, mtRowChangedEh, mtRowDeletedEh, mtRowMovedEh, mtViewDataChangedEh };

enum TLocateTextOptionEh { ltoCaseInsensitiveEh, ltoAllFieldsEh, ltoMatchFormatEh, ltoIgnoteCurrentPosEh, ltoStopOnEscape };
using TLocateTextOptionsEh = TSet<TLocateTextOptionEh>;
enum TLocateTextDirectionEh { ltdUpEh, ltdDownEh, ltdAllEh };
enum TLocateTextMatchingEh { ltmAnyPartEh, ltmWholeEh, ltmFromBegingEh };
enum TLocateTextTreeFindRangeEh { lttInAllNodesEh, lttInExpandedNodesEh, lttInCurrentLevelEh, lttInCurrentNodeEh };
enum TSortOrderEh { soAscEh, soDescEh };

using TFieldsArrEh = std::vector<TField*>;

using TButtonClickEventEh = std::function<void(TObject* sender, bool& handled)>;
using TButtonDownEventEh = std::function<void(TObject* sender, bool topButton, bool& autoRepeat, bool& handled)>;
using TCloseUpEventEh = std::function<void(TObject* sender, bool accept)>;
using TAcceptEventEh = std::function<void(TObject* sender, bool& accept)>;
using TNotInListEventEh = std::function<void(TObject* sender, const String& newText, bool& recheckInList)>;
using TUpdateDataEventEh = std::function<void(TObject* sender, bool& handled)>;
using TListGetImageIndexEventEh = std::function<void(TObject* sender, int itemIndex, int& imageIndex)>;
using TFilterMRUItemEventEh = std::function<void(TObject* sender, bool& accept)>;
using TSetDropDownEventEh = std::function<void(TObject* sender)>;
using TSetCloseUpEventEh = std::function<void(TObject* sender, bool accept)>;
using TDataEventEh = std::function<void(TDataEvent event, std::intptr_t info)>;
using TLocateTextEventEh =
    std::function<bool(TObject* sender, const String& fieldName, const String& text, TLocateTextOptionsEh options,
                       TLocateTextDirectionEh direction, TLocateTextMatchingEh matching,
                       TLocateTextTreeFindRangeEh treeFindRange)>;

// =============================================================================================
// 3. Shared interfaces
//
// Interfaces are abstract classes reached with dynamic_cast; nothing is reference counted. Each
// keeps the identifier it was published under, so that code that names an interface by its
// identifier keeps working.

/// The distinct values of a field for the grid's in-title filter lists.
class IMemTableDataFieldValueListEh {
public:
  static constexpr const char* IID = "{28F8194C-5FF3-42C4-87A6-8B3E06210FA6}";
  virtual ~IMemTableDataFieldValueListEh() = default;
  virtual TStrings* GetValues() = 0;
  virtual void SetFilter(const String& filter) = 0;
};
/// A value list handed to a caller, who keeps it as long as it needs it.
using IMemTableDataFieldValueListEhPtr = std::shared_ptr<IMemTableDataFieldValueListEh>;

/// Receives the row events of an in-memory dataset (implemented by the data grid).
class IMTEventReceiverEh {
public:
  static constexpr const char* IID = "{60C6C1A2-A817-4043-885A-BDDC750587BD}";
  virtual ~IMTEventReceiverEh() = default;
  virtual void MTViewDataEvent(int rowNum, TMTViewEventTypeEh event, int oldRowNum) = 0;
};

/// A drop-down (calendar, calculator) closes up through its owner.
class IComboEditEh {
public:
  static constexpr const char* IID = "{B64255B5-386A-4524-8BC7-7F49DDB410F4}";
  virtual ~IComboEditEh() = default;
  virtual void CloseUp(bool accept) = 0;
};

/// Direct row access, tree state, value lists, row moving and event receivers of an in-memory
/// dataset, for the grid and the find dialog. Methods in their published slot order.
class IMemTableEh {
public:
  static constexpr const char* IID = "{A8C3C87A-E556-4BDB-B8A7-5B33497D1624}";
  virtual ~IMemTableEh() = default;
  virtual int FetchRecords(int count) = 0;
  virtual int GetInstantReadCurRowNum() = 0;
  virtual bool IMemTableGetTreeNodeExpanded(int rowNum) = 0;
  virtual bool GetTreeNodeExpanded() = 0;
  virtual bool GetTreeNodeHasChields() = 0;
  virtual int GetTreeNodeLevel() = 0;
  virtual int GetPrevVisibleTreeNodeLevel() = 0;
  virtual int GetNextVisibleTreeNodeLevel() = 0;
  virtual TObject* GetRecObject() = 0;
  virtual int InstantReadIndexOfBookmark(const QByteArray& bookmark) = 0;
  virtual int InstantReadRowCount() = 0;
  virtual bool MemTableIsTreeList() = 0;
  virtual bool ParentHasNextSibling(int parenLevel) = 0;
  virtual bool SetToRec(TObject* rec) = 0;
  virtual int IMemTableSetTreeNodeExpanded(int rowNum, bool value) = 0;
  virtual IMemTableDataFieldValueListEhPtr GetFieldValueList(const String& fieldName) = 0;
  virtual bool MoveRecords(TBMListEh* bookmarkList, int toRecNo, int treeLevel, bool checkOnly) = 0;
  virtual void InstantReadEnter(int rowNum) = 0;
  virtual void InstantReadLeave() = 0;
  virtual void RegisterEventReceiver(TComponent* aComponent) = 0;
  virtual void UnregisterEventReceiver(TComponent* aComponent) = 0;
};

/// The hook through which design-time tooling would serve the grids. The program has no
/// designer: no instance is ever created, so run-time code asking for one finds none
/// (DesignControlerEh() is nullptr).
class TDesignControlerEh : public TObject {
public:
  virtual bool IsDesignHitTest(TControl* control, int x, int y, TShiftState shift) = 0;
  virtual bool ControlIsObjInspSelected(TControl* control) = 0;
  virtual TControl* GetObjInspSelectedControl(TControl* control) = 0;
  virtual const void* GetDesignInfoItemClass() = 0;
  virtual TBitmap* GetSelectComponentCornerImage() = 0;
  virtual void DesignMouseDown(TControl* control, int x, int y, TShiftState shift) = 0;
  virtual void RegisterChangeSelectedNotification(TControl* control) = 0;
  virtual void UnregisterChangeSelectedNotification(TControl* control) = 0;
  virtual void KeyProperyModified(TControl* control) = 0;
};
/// The design controller in force: always none in this program.
TDesignControlerEh* DesignControlerEh();

// =============================================================================================
// 4. Small stateless routines

/// Whether visual themes are drawn: never in this program, so themed drawing takes its
/// classic path.
inline bool ThemesEnabled() { return false; }
