// TParams / TParam: the parameters of a query or a data driver's command, and the provider
// parameters of a dataset. ParseSQL finds ":name" parameters in SQL text (quoted text is
// skipped, "::" stands for one ':') and can create a parameter for each.
#pragma once

#include "classes/Collection.h"
#include "db/DBTypes.h"
#include "system/Variant.h"

#include <QStringList>

class TDataSet;

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };
using TParamTypes = TSet<TParamType>;

class TParams;

class TParam : public TCollectionItem {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TFieldType DataType READ GetDataType WRITE SetDataType)
  Q_CLASSINFO("default:DataType", "ftUnknown")
  Q_PROPERTY(String Name READ GetName WRITE SetName)
  Q_PROPERTY(TParamType ParamType READ GetParamType WRITE SetParamType)
  Q_CLASSINFO("default:ParamType", "ptUnknown")
  Q_PROPERTY(int Size READ GetSize WRITE SetSize)
  Q_PROPERTY(int Precision READ GetPrecision WRITE SetPrecision)
  Q_PROPERTY(int NumericScale READ GetNumericScale WRITE SetNumericScale)
  Q_CLASSINFO("default:Size", "0")
  Q_CLASSINFO("default:Precision", "0")
  Q_CLASSINFO("default:NumericScale", "0")
  // Written with its own type (a string stays a string, a date a date); Null as nil.
  Q_PROPERTY(Variant Value READ GetValue WRITE SetStreamedValue)
public:
  explicit TParam(TCollection* collection);
  TParam(TParams* aParams, TParamType aParamType);

  String GetName() const { return FName; }
  void SetName(const String& value) { FName = value; }
  String GetDisplayName() const override { return FName.isEmpty() ? TCollectionItem::GetDisplayName() : FName; }
  TFieldType GetDataType() const { return FDataType; }
  /// Changing the type converts the value held; a value the type cannot hold raises and leaves
  /// the parameter as it was.
  void SetDataType(TFieldType value);
  TParamType GetParamType() const { return FParamType; }
  void SetParamType(TParamType value) { FParamType = value; }
  int GetSize() const { return FSize; }
  void SetSize(int value) { FSize = value; }
  int GetPrecision() const { return FPrecision; }
  void SetPrecision(int value) { FPrecision = value; }
  int GetNumericScale() const { return FNumericScale; }
  void SetNumericScale(int value) { FNumericScale = value; }
  /// True once a value was assigned (also Null).
  bool GetBound() const { return FBound; }
  void SetBound(bool value) { FBound = value; }
  bool IsNull() const { return VarIsClear(FData); }
  void Clear();

  Variant GetValue() const { return FData; }
  /// Stores the value; an unknown DataType becomes the value's type (see VarTypeToDataType).
  void SetValue(const Variant& value);
  /// The value as a form holds it: converted to DataType when that is known (a date written
  /// as a number reads back as a date; a value that does not convert raises), nil as Null.
  /// While the form reader reads the parameter, the value waits for the whole parameter, so
  /// that the order of the lines does not matter.
  void SetStreamedValue(const Variant& value);
  /// A value is written once one was assigned, Null included.
  Q_INVOKABLE bool IsValueStored() const { return FBound; }
  String GetAsString() const { return IsNull() ? String() : FData.ToString(); }
  void SetAsString(const String& value) { SetTyped(ftString, value); }
  int GetAsInteger() const { return IsNull() ? 0 : FData.ToInteger(); }
  void SetAsInteger(int value) { SetTyped(ftInteger, value); }
  long long GetAsLargeInt() const { return IsNull() ? 0 : FData.ToInt64(); }
  void SetAsLargeInt(long long value) { SetTyped(ftLargeint, value); }
  double GetAsFloat() const { return IsNull() ? 0.0 : FData.ToDouble(); }
  void SetAsFloat(double value) { SetTyped(ftFloat, value); }
  Currency GetAsCurrency() const { return IsNull() ? Currency() : FData.ToCurrency(); }
  void SetAsCurrency(Currency value) { SetTyped(ftCurrency, value); }
  bool GetAsBoolean() const { return IsNull() ? false : FData.ToBoolean(); }
  void SetAsBoolean(bool value) { SetTyped(ftBoolean, value); }
  TDateTime GetAsDateTime() const { return IsNull() ? TDateTime(0.0) : FData.ToDateTime(); }
  void SetAsDateTime(TDateTime value) { SetTyped(ftDateTime, value); }
  void SetAsDate(TDateTime value) { SetTyped(ftDate, value); }
  void SetAsTime(TDateTime value) { SetTyped(ftTime, value); }
  QByteArray GetAsBytes() const;
  void SetAsBlob(const QByteArray& value) { SetTyped(ftBlob, BytesToVarArray(value)); }
  void SetAsMemo(const String& value) { SetTyped(ftMemo, value); }

  /// Takes the field's type, name and value.
  void AssignField(TField* field);
  /// Takes the field's type and Value.
  void AssignFieldValue(TField* field, const Variant& value);
  void Assign(TPersistent* source) override;
  bool IsEqual(const TParam* other) const;

protected:
  void EndRead(String& propName) override;

private:
  void SetTyped(TFieldType type, const Variant& value);
  void ApplyStreamedValue(const Variant& value);

  String FName;
  Variant FData;
  Variant FStreamedValue;  // read from a form, waiting for the rest of the parameter
  bool FValueStreamed = false;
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
  explicit TParams(TPersistent* owner = nullptr);
  TParam* Items(int index) const { return static_cast<TParam*>(GetItem(index)); }
  TParam* operator[](int index) const { return Items(index); }
  TParam* AddParameter() { return static_cast<TParam*>(Add()); }
  TParam* CreateParam(TFieldType fldType, const String& paramName, TParamType paramType);
  /// The parameter of that name (case-insensitive), or nullptr.
  TParam* FindParam(const String& value) const;
  /// Raises "Parameter '%s' not found".
  TParam* ParamByName(const String& value) const;
  /// The value of one parameter, or a variant array of the values of ';'-separated names.
  Variant GetParamValues(const String& paramName) const;
  void SetParamValues(const String& paramName, const Variant& value);
  /// The parameters named in ParamNames (';'-separated); raises for unknown ones.
  QList<TParam*> GetParamList(const String& paramNames) const;
  /// Copies the values of the same-named parameters of Value.
  void AssignValues(TParams* value);
  void AddParam(TParam* value);
  void RemoveParam(TParam* value);
  bool IsEqual(const TParams* value) const;
  /// Replaces every ":name" of SQL by '?' and returns the result; with DoCreate the collection
  /// is cleared and a parameter is created for each name in order of appearance (a name used
  /// twice gives two parameters, as the bind positions need). Text inside '...', "..." or `...`
  /// is kept as it is, "::" becomes ':', and a name may itself be quoted (:"my name").
  String ParseSQL(const String& sql, bool doCreate);
  /// The parameter names of SQL in order of appearance (what ParseSQL would create).
  static QStringList ParamNamesOf(const String& sql);
};
