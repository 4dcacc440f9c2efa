// Registration of the data-access classes (see DBRegister.h).
#include "db/DBRegister.h"

#include "classes/ClassRegistry.h"
#include "classes/PropertyRegistry.h"
#include "db/DataSource.h"
#include "db/FieldDefs.h"
#include "db/Fields.h"
#include "db/Params.h"

#include <mutex>

void RegisterParamNames() {
  // A function-local once_flag makes repeated or concurrent calls register these names only once.
  static std::once_flag once;
  std::call_once(once, [] {
    // The names follow TFieldType's declaration order, all 40 values from ftUnknown to ftWideMemo.
    // A type added to the enumeration needs its name added here at the same position.
    RegisterEnumNames<TFieldType>(
        {"ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat", "ftCurrency", "ftBCD",
         "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes", "ftAutoInc", "ftBlob", "ftMemo", "ftGraphic",
         "ftFmtMemo", "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor", "ftFixedChar", "ftWideString",
         "ftLargeint", "ftADT", "ftArray", "ftReference", "ftDataSet", "ftOraBlob", "ftOraClob", "ftVariant",
         "ftInterface", "ftIDispatch", "ftGuid", "ftTimeStamp", "ftFMTBcd", "ftFixedWideChar", "ftWideMemo"});
    RegisterEnumNames<TParamType>({"ptUnknown", "ptInput", "ptOutput", "ptInputOutput", "ptResult"});
  });
}

void RegisterDBClasses() {
  static std::once_flag once;
  // This uses its own once_flag, separate from RegisterParamNames. Calling that function inside
  // this block is harmless, even if startup already called it.
  std::call_once(once, [] {
    RegisterEnumNames<TFieldKind>({"fkData", "fkCalculated", "fkLookup", "fkInternalCalc", "fkAggregate"});
    RegisterEnumNames<TAlignment>({"taLeftJustify", "taRightJustify", "taCenter"});
    RegisterParamNames();
    // These parameter lists match the event aliases in DBTypes.h, in order: TDataSetNotifyEvent,
    // TDataSetErrorEvent, TFilterRecordEvent, TFieldNotifyEvent, TFieldGetTextEvent and
    // TFieldSetTextEvent. The two TObject* lists cover handlers that take a plain sender.
    RegisterEventType<TDataSet*>();
    RegisterEventType<TDataSet*, EDatabaseError&, TDataAction&>();
    RegisterEventType<TDataSet*, bool&>();
    RegisterEventType<TField*>();
    RegisterEventType<TField*, String&, bool>();
    RegisterEventType<TField*, const String&>();
    RegisterEventType<TObject*>();
    RegisterEventType<TObject*, TField*>();

    // TDataSource is followed by the field classes, starting with the TField base and going
    // through to TAggregateField.
    RegisterClass<TDataSource>();
    RegisterClass<TField>();
    RegisterClass<TStringField>();
    RegisterClass<TWideStringField>();
    RegisterClass<TGuidField>();
    RegisterClass<TNumericField>();
    RegisterClass<TIntegerField>();
    RegisterClass<TSmallintField>();
    RegisterClass<TWordField>();
    RegisterClass<TAutoIncField>();
    RegisterClass<TLargeintField>();
    RegisterClass<TFloatField>();
    RegisterClass<TCurrencyField>();
    RegisterClass<TBCDField>();
    RegisterClass<TFMTBCDField>();
    RegisterClass<TBooleanField>();
    RegisterClass<TDateTimeField>();
    RegisterClass<TDateField>();
    RegisterClass<TTimeField>();
    RegisterClass<TSQLTimeStampField>();
    RegisterClass<TVariantValueField>();
    RegisterClass<TBinaryField>();
    RegisterClass<TBytesField>();
    RegisterClass<TVarBytesField>();
    RegisterClass<TBlobField>();
    RegisterClass<TMemoField>();
    RegisterClass<TWideMemoField>();
    RegisterClass<TGraphicField>();
    RegisterClass<TVariantField>();
    RegisterClass<TInterfaceField>();
    RegisterClass<TIDispatchField>();
    RegisterClass<TAggregateField>();
  });
}
