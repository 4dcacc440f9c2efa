// TParams / TParam: the parameters of a query or a data driver's command, and the provider
// parameters of a dataset. ParseSQL finds ":name" parameters in SQL text (quoted text is
// skipped, "::" stands for one ':') and can create a parameter for each.
#pragma once

#include <QStringList>

#include "classes/Collection.h"
#include "db/DBTypes.h"
#include "system/Variant.h"

class TDataSet;

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };
using TParamTypes = TSet<TParamType>;

class TParams;

class TParam : public TCollectionItem {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String Name READ GetName WRITE SetName)
  Q_PROPERTY(int Size READ GetSize WRITE SetSize)
  Q_PROPERTY(int Precision READ GetPrecision WRITE SetPrecision)
  Q_PROPERTY(int NumericScale READ GetNumericScale WRITE SetNumericScale)
  Q_CLASSINFO("default:Size", "0")
  Q_CLASSINFO("default:Precision", "0")
  Q_CLASSINFO("default:NumericScale", "0")
public:
  explicit TParam(TCollection* Collection);
  TParam(TParams* AParams, TParamType AParamType);

  String GetName() const { return FName; }
  String Name() const { return FName; }
  void SetName(const String& Value) { FName = Value; }
  String GetDisplayName() const override { return FName.isEmpty() ? TCollectionItem::GetDisplayName() : FName; }
  TFieldType GetDataType() const { return FDataType; }
  TFieldType DataType() const { return FDataType; }
  /// Changing the type converts the value held (dropping it when it does not convert).
  void SetDataType(TFieldType Value);
  TParamType GetParamType() const { return FParamType; }
  TParamType ParamType() const { return FParamType; }
  void SetParamType(TParamType Value) { FParamType = Value; }
  int GetSize() const { return FSize; }
  void SetSize(int Value) { FSize = Value; }
  int GetPrecision() const { return FPrecision; }
  void SetPrecision(int Value) { FPrecision = Value; }
  int GetNumericScale() const { return FNumericScale; }
  void SetNumericScale(int Value) { FNumericScale = Value; }
  /// True once a value was assigned (also Null).
  bool GetBound() const { return FBound; }
  bool Bound() const { return FBound; }
  void SetBound(bool Value) { FBound = Value; }
  bool IsNull() const { return VarIsClear(FData); }
  void Clear();

  Variant GetValue() const { return FData; }
  Variant Value() const { return FData; }
  /// Stores the value; an unknown DataType becomes the value's type (see VarTypeToDataType).
  void SetValue(const Variant& Value);
  String GetAsString() const { return IsNull() ? String() : FData.ToString(); }
  void SetAsString(const String& Value) { SetTyped(ftString, Value); }
  int GetAsInteger() const { return IsNull() ? 0 : FData.ToInteger(); }
  void SetAsInteger(int Value) { SetTyped(ftInteger, Value); }
  long long GetAsLargeInt() const { return IsNull() ? 0 : FData.ToInt64(); }
  void SetAsLargeInt(long long Value) { SetTyped(ftLargeint, Value); }
  double GetAsFloat() const { return IsNull() ? 0.0 : FData.ToDouble(); }
  void SetAsFloat(double Value) { SetTyped(ftFloat, Value); }
  Currency GetAsCurrency() const { return IsNull() ? Currency() : FData.ToCurrency(); }
  void SetAsCurrency(Currency Value) { SetTyped(ftCurrency, Value); }
  bool GetAsBoolean() const { return IsNull() ? false : FData.ToBoolean(); }
  void SetAsBoolean(bool Value) { SetTyped(ftBoolean, Value); }
  TDateTime GetAsDateTime() const { return IsNull() ? TDateTime(0.0) : FData.ToDateTime(); }
  void SetAsDateTime(TDateTime Value) { SetTyped(ftDateTime, Value); }
  void SetAsDate(TDateTime Value) { SetTyped(ftDate, Value); }
  void SetAsTime(TDateTime Value) { SetTyped(ftTime, Value); }
  QByteArray GetAsBytes() const;
  void SetAsBlob(const QByteArray& Value) { SetTyped(ftBlob, BytesToVarArray(Value)); }
  void SetAsMemo(const String& Value) { SetTyped(ftMemo, Value); }

  /// Takes the field's type, name and value.
  void AssignField(TField* Field);
  /// Takes the field's type and Value.
  void AssignFieldValue(TField* Field, const Variant& Value);
  void Assign(TPersistent* Source) override;
  bool IsEqual(const TParam* Other) const;

private:
  void SetTyped(TFieldType Type, const Variant& Value);

  String FName;
  Variant FData;
  TFieldType FDataType = ftUnknown;
  TParamType FParamType = ptUnknown;
  int FSize = 0;
  int FPrecision = 0;
  int FNumericScale = 0;
  bool FBound = false;
};

class TParams : public TCollection {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TParams(TPersistent* Owner = nullptr);
  TParam* Items(int Index) const { return static_cast<TParam*>(GetItem(Index)); }
  TParam* operator[](int Index) const { return Items(Index); }
  TParam* AddParameter() { return static_cast<TParam*>(Add()); }
  TParam* CreateParam(TFieldType FldType, const String& ParamName, TParamType ParamType);
  /// The parameter of that name (case-insensitive), or nullptr.
  TParam* FindParam(const String& Value) const;
  /// Raises "Parameter '%s' not found".
  TParam* ParamByName(const String& Value) const;
  /// The value of one parameter, or a variant array of the values of ';'-separated names.
  Variant GetParamValues(const String& ParamName) const;
  void SetParamValues(const String& ParamName, const Variant& Value);
  /// The parameters named in ParamNames (';'-separated); raises for unknown ones.
  QList<TParam*> GetParamList(const String& ParamNames) const;
  /// Copies the values of the same-named parameters of Value.
  void AssignValues(TParams* Value);
  void AddParam(TParam* Value);
  void RemoveParam(TParam* Value);
  bool IsEqual(const TParams* Value) const;
  /// Replaces every ":name" of SQL by '?' and returns the result; with DoCreate the collection
  /// is cleared and a parameter is created for each name in order of appearance (a name used
  /// twice gives two parameters, as the bind positions need). Text inside '...', "..." or `...`
  /// is kept as it is, "::" becomes ':', and a name may itself be quoted (:"my name").
  String ParseSQL(const String& SQL, bool DoCreate);
  /// The parameter names of SQL in order of appearance (what ParseSQL would create).
  static QStringList ParamNamesOf(const String& SQL);
};
