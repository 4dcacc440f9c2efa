// TField and its classes: the typed view of one column of a dataset's current record.
//
// A field reads and writes its value through its dataset (GetFieldData / SetFieldData) in the
// field type's native format, a plain memory block of DataSize() bytes:
//
//   ftString, ftFixedChar, ftGuid,     char16_t[Size + 1], zero-terminated UTF-16 text
//   ftWideString, ftFixedWideChar
//   ftSmallint / ftWord                 int16_t / uint16_t
//   ftInteger, ftAutoInc                int32_t
//   ftLargeint                          int64_t
//   ftBoolean                           int16_t, non-zero = true (a 16-bit Boolean)
//   ftFloat, ftCurrency                 double
//   ftBCD, ftFMTBcd                     Currency (64-bit count of ten-thousandths)
//   ftDate / ftTime / ftDateTime        TDateTimeRec (days since 1.1.0001 + 1 / ms since midnight /
//                                       ms since 1.1.0001); with NativeFormat false a TDateTime
//   ftTimeStamp                         TSQLTimeStamp
//   ftBytes, ftVarBytes, ftBlob, ftMemo, ftWideMemo, ftGraphic, ftFmtMemo, ftParadoxOle,
//   ftDBaseOle, ftTypedBinary, ftOraBlob, ftOraClob, ftVariant, ftInterface, ftIDispatch
//                                       Variant (the value itself; bytes as a varByte array,
//                                       memo text as a string)
//
// A Null value is "no data": GetFieldData returns false and SetFieldData receives nullptr.
// GetFieldData may be called with a null Buffer only to learn whether the value is Null.
// A dataset's SetFieldData calls Field->Validate(Buffer) before storing and sends
// DataEvent(deFieldChange, Field) afterwards (outside the temporary states), which runs the
// field's OnChange. A dataset may also take a text field's value as a String (SetFieldText), and
// a number's or a date's as a Variant (SetFieldDataValue), exactly as it would store the same
// value from the native buffer.
#pragma once

#include "classes/Component.h"
#include "db/DBTypes.h"
#include "db/DataSet.h"
#include "system/Currency.h"
#include "system/DateTime.h"
#include "system/Types.h"
#include "system/Variant.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <utility>

class TDataSet;
class TFieldDef;

/// Native date/time value of a dataset.
union TDateTimeRec {
  std::int32_t Date;  // days since 1 January 0001, plus one
  std::int32_t Time;  // milliseconds since midnight
  double DateTime;    // milliseconds since 1 January 0001 (0:00)
};
// TDateTime + DateDelta (system/DateTime.h) is a TDateTimeRec date.

struct TSQLTimeStamp {
  std::int16_t Year = 0;
  std::uint16_t Month = 0;
  std::uint16_t Day = 0;
  std::uint16_t Hour = 0;
  std::uint16_t Minute = 0;
  std::uint16_t Second = 0;
  std::uint32_t Fractions = 0;  // milliseconds
};
TDateTime SQLTimeStampToDateTime(const TSQLTimeStamp& value);
TSQLTimeStamp DateTimeToSQLTimeStamp(TDateTime value);

// ==== TField ====

class TField : public TComponent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String FieldName READ GetFieldName WRITE SetFieldName)
  Q_PROPERTY(String DisplayLabel READ GetDisplayLabel WRITE SetDisplayLabel)
  Q_PROPERTY(int DisplayWidth READ GetDisplayWidth WRITE SetDisplayWidth)
  Q_PROPERTY(int Size READ GetSize WRITE SetSize)
  Q_PROPERTY(bool Visible READ GetVisible WRITE SetVisible)
  Q_PROPERTY(bool ReadOnly READ GetReadOnly WRITE SetReadOnly)
  Q_PROPERTY(bool Required READ GetRequired WRITE SetRequired)
  Q_PROPERTY(bool Calculated READ GetCalculated WRITE SetCalculated STORED false)
  Q_PROPERTY(bool Lookup READ GetLookup WRITE SetLookup STORED false)
  Q_PROPERTY(String KeyFields READ GetKeyFields WRITE SetKeyFields)
  Q_PROPERTY(String LookupKeyFields READ GetLookupKeyFields WRITE SetLookupKeyFields)
  Q_PROPERTY(String LookupResultField READ GetLookupResultField WRITE SetLookupResultField)
  Q_PROPERTY(bool LookupCache READ GetLookupCache WRITE SetLookupCache)
  Q_PROPERTY(String DefaultExpression READ GetDefaultExpression WRITE SetDefaultExpression)
  Q_PROPERTY(String EditMask READ GetEditMask WRITE SetEditMask)
  Q_PROPERTY(String Origin READ GetOrigin WRITE SetOrigin)
  Q_PROPERTY(String CustomConstraint READ GetCustomConstraint WRITE SetCustomConstraint)
  Q_PROPERTY(String ConstraintErrorMessage READ GetConstraintErrorMessage WRITE SetConstraintErrorMessage)
  Q_PROPERTY(TAlignment Alignment READ GetAlignment WRITE SetAlignment)
  Q_PROPERTY(TFieldKind FieldKind READ GetFieldKind WRITE SetFieldKind)
  Q_PROPERTY(TDataSet* LookupDataSet READ GetLookupDataSet WRITE SetLookupDataSet)
  Q_PROPERTY(TFieldNotifyEvent OnChange READ GetOnChange WRITE SetOnChange)
  Q_PROPERTY(TFieldNotifyEvent OnValidate READ GetOnValidate WRITE SetOnValidate)
  Q_PROPERTY(TFieldGetTextEvent OnGetText READ GetOnGetText WRITE SetOnGetText)
  Q_PROPERTY(TFieldSetTextEvent OnSetText READ GetOnSetText WRITE SetOnSetText)
  Q_CLASSINFO("default:Visible", "true")
  Q_CLASSINFO("default:ReadOnly", "false")
  Q_CLASSINFO("default:Required", "false")
  Q_CLASSINFO("default:LookupCache", "false")
  Q_CLASSINFO("default:FieldKind", "fkData")

  friend class TDataSet;
  friend class TFields;

public:
  explicit TField(TComponent* aOwner = nullptr);
  ~TField() override;

  // ---- identity ----
  TDataSet* GetDataSet() const { return FDataSet; }
  /// Attaches the field to a dataset (adds it to its Fields); raises while the dataset is open.
  virtual void SetDataSet(TDataSet* aDataSet);
  String GetFieldName() const { return FFieldName; }
  void SetFieldName(const String& value);
  /// FieldName for fields of the top level (object fields would prefix their parent).
  String FullName() const { return FFieldName; }
  TFieldType GetDataType() const { return FDataType; }
  /// The field number in the dataset's record structure (1-based); 0 before binding, negative
  /// for calculated and lookup fields.
  int GetFieldNo() const { return FFieldNo; }
  /// Position in DataSet()->Fields().
  int GetIndex() const;
  void SetIndex(int value);
  TFieldKind GetFieldKind() const { return FFieldKind; }
  void SetFieldKind(TFieldKind value);
  bool GetCalculated() const { return FFieldKind == fkCalculated; }
  void SetCalculated(bool value);
  bool GetLookup() const { return FFieldKind == fkLookup; }
  void SetLookup(bool value);
  /// Bytes of the native buffer (see the table at the top of this file).
  virtual int GetDataSize() const;
  int GetSize() const { return FSize; }
  virtual void SetSize(int value);
  /// Refuses a size this kind of field cannot have (a negative one); SetSize asks it first.
  virtual void CheckTypeSize(int value);
  bool IsBlob() const { return IsBlobFieldType(FDataType); }
  /// Position of the field's value among the calculated values of a buffer (-1 for data fields).
  int GetOffset() const { return FOffset; }
  TProviderFlags GetProviderFlags() const { return FProviderFlags; }
  void SetProviderFlags(TProviderFlags value) { FProviderFlags = value; }
  TAutoRefreshFlag GetAutoGenerateValue() const { return FAutoGenerateValue; }
  void SetAutoGenerateValue(TAutoRefreshFlag value) { FAutoGenerateValue = value; }

  // ---- presentation ----
  String GetDisplayLabel() const { return FDisplayLabel.isEmpty() ? GetDisplayName() : FDisplayLabel; }
  void SetDisplayLabel(const String& value);
  Q_INVOKABLE bool IsDisplayLabelStored() const { return !FDisplayLabel.isEmpty(); }
  /// DisplayLabel when set, else FieldName, else the component name.
  String GetDisplayName() const;
  int GetDisplayWidth() const;
  void SetDisplayWidth(int value);
  Q_INVOKABLE bool IsDisplayWidthStored() const { return FDisplayWidth > 0; }
  TAlignment GetAlignment() const { return FAlignment; }
  void SetAlignment(TAlignment value);
  /// Stored when it differs from the class's own alignment (right for numbers, left otherwise).
  Q_INVOKABLE bool IsAlignmentStored() const { return FAlignment != FDefaultAlignment; }
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool value);
  bool GetReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value);
  bool GetRequired() const { return FRequired; }
  void SetRequired(bool value) { FRequired = value; }
  String GetEditMask() const { return FEditMask; }
  void SetEditMask(const String& value) { FEditMask = value; }
  String GetDefaultExpression() const { return FDefaultExpression; }
  void SetDefaultExpression(const String& value) { FDefaultExpression = value; }
  String GetOrigin() const { return FOrigin; }
  void SetOrigin(const String& value) { FOrigin = value; }
  String GetCustomConstraint() const { return FCustomConstraint; }
  void SetCustomConstraint(const String& value) { FCustomConstraint = value; }
  String GetConstraintErrorMessage() const { return FConstraintErrorMessage; }
  void SetConstraintErrorMessage(const String& value) { FConstraintErrorMessage = value; }
  /// True when the field can be written now: not read-only, a data or calculated field of a
  /// modifiable dataset (calculated ones only while calculating).
  virtual bool GetCanModify() const;
  /// Raises "Field '%s' cannot be modified" for a read-only field.
  void CheckReadOnly() const {
    if (FReadOnly) ReadOnlyError();
  }
  /// Tells the data links to focus the control showing this field (deFocusControl).
  void FocusControl();

  // ---- lookup settings ----
  TDataSet* GetLookupDataSet() const { return FLookupDataSet; }
  void SetLookupDataSet(TDataSet* value);
  String GetKeyFields() const { return FKeyFields; }
  void SetKeyFields(const String& value);
  String GetLookupKeyFields() const { return FLookupKeyFields; }
  void SetLookupKeyFields(const String& value);
  String GetLookupResultField() const { return FLookupResultField; }
  void SetLookupResultField(const String& value);
  bool GetLookupCache() const { return FLookupCache; }
  void SetLookupCache(bool value) { FLookupCache = value; }
  /// The lookup dataset is there and open, and the field is not being calculated already (a
  /// lookup that comes back to it stays Null).
  bool LookupReady() const;
  /// Fills the field from its lookup dataset by the value of its keys, Key (runs in dsCalcFields);
  /// stays Null when not LookupReady.
  void CalcLookupValue(const Variant& key);

  // ---- value ----
  bool IsNull() const;
  /// Sets the field to Null.
  virtual void Clear();
  Variant GetValue() const { return GetAsVariant(); }
  void SetValue(const Variant& value) { SetAsVariant(value); }
  virtual Variant GetAsVariant() const;
  /// Null and Empty clear the field; other values are converted to the field's type.
  void SetAsVariant(const Variant& value);
  virtual String GetAsString() const;
  virtual void SetAsString(const String& value);
  virtual int GetAsInteger() const;
  virtual void SetAsInteger(int value);
  virtual long long GetAsLargeInt() const;
  virtual void SetAsLargeInt(long long value);
  virtual double GetAsFloat() const;
  virtual void SetAsFloat(double value);
  virtual Currency GetAsCurrency() const;
  virtual void SetAsCurrency(Currency value);
  virtual bool GetAsBoolean() const;
  virtual void SetAsBoolean(bool value);
  virtual TDateTime GetAsDateTime() const;
  virtual void SetAsDateTime(TDateTime value);
  virtual QByteArray GetAsBytes() const;
  virtual void SetAsBytes(const QByteArray& value);
  /// The text an editor shows (EditFormat, OnGetText with DisplayText false).
  String GetText() const { return GetTextImpl(false); }
  /// Through OnSetText when assigned, else SetAsString.
  void SetText(const String& value);
  /// The text a grid shows (DisplayFormat, OnGetText with DisplayText true).
  String GetDisplayText() const { return GetTextImpl(true); }
  virtual String GetEditText() const { return GetText(); }
  virtual void SetEditText(const String& value) { SetText(value); }
  /// The previous committed value (dsOldValue), the value in the database (dsCurValue) and the
  /// new value of a change (dsNewValue), read through the dataset's temporary states.
  Variant GetOldValue() const;
  Variant GetCurValue() const;
  Variant GetNewValue() const;
  void SetNewValue(const Variant& value);
  /// True when the text is acceptable for the field's type (as the edit controls check).
  virtual bool IsValidChar(QChar inputChar) const;

  // ---- raw data ----
  /// Reads the native (or, with NativeFormat false, the field's own) data; false for Null.
  bool GetData(void* buffer, bool nativeFormat = true) const;
  /// Writes the data; nullptr writes Null.
  void SetData(const void* buffer, bool nativeFormat = true);
  /// Writes a text field's value as the text a native buffer would carry, without the buffer,
  /// where the dataset takes texts that way (TDataSet::SetFieldText); false when it does not,
  /// and nothing was written.
  bool SetDataText(const String& text);
  /// Writes the value a native buffer would carry (see TDataSet::SetFieldDataValue) without the
  /// buffer, where the dataset takes values that way; false when it does not, and nothing was
  /// written.
  bool SetDataValue(Variant&& value);
  /// Runs OnValidate with Buffer as the field's value (datasets call it from SetFieldData);
  /// NativeFormat tells the format Buffer is in.
  void Validate(const void* buffer, bool nativeFormat = true);
  /// Runs OnChange (datasets call it through DataEvent(deFieldChange)).
  virtual void Change();
  /// Copies another field's value.
  void AssignValue(const Variant& value) { SetAsVariant(value); }
  void Assign(TPersistent* source) override;

  // ---- events ----
  TFieldNotifyEvent OnChange;
  TFieldNotifyEvent OnValidate;
  TFieldGetTextEvent OnGetText;
  TFieldSetTextEvent OnSetText;
  STATION_EVENT_ACCESSORS(TFieldNotifyEvent, OnChange)
  STATION_EVENT_ACCESSORS(TFieldNotifyEvent, OnValidate)
  STATION_EVENT_ACCESSORS(TFieldGetTextEvent, OnGetText)
  STATION_EVENT_ACCESSORS(TFieldSetTextEvent, OnSetText)

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  /// While the field is being read from a form resource the dataset is joined after its
  /// properties (the field name first of all) were read.
  void SetParentComponent(TComponent* value) override;
  void ReadState(TReader* reader) override;
  void Notification(TComponent* aComponent, TOperation operation) override;

protected:
  void SetDataType(TFieldType value) { FDataType = value; }
  /// Converts a non-Null variant to the field's type and stores it.
  virtual void SetVarValue(const Variant& value);
  /// The text of the value; DisplayText chooses DisplayFormat over EditFormat.
  virtual String GetTextOf(bool displayText) const;
  virtual int GetDefaultWidth() const { return 10; }
  /// Raises "Cannot access field '%s' as type %s".
  [[noreturn]] void AccessError(const char* typeName) const;
  /// Raises "Field '%s' cannot be modified" when writing in an editing state to a read-only field.
  void CheckWrite() const;
  [[noreturn]] void ReadOnlyError() const;
  void PropertyChanged(bool layoutAffected);

  TFieldType FDataType = ftUnknown;
  int FSize = 0;
  TAlignment FAlignment = taLeftJustify;
  TAlignment FDefaultAlignment = taLeftJustify;

private:
  String GetTextImpl(bool displayText) const;
  void Bind(bool binding);

  TDataSet* FDataSet = nullptr;
  String FFieldName;
  String FDisplayLabel;
  int FDisplayWidth = 0;
  int FFieldNo = 0;
  int FOffset = -1;
  TFieldKind FFieldKind = fkData;
  bool FVisible = true;
  bool FReadOnly = false;
  bool FRequired = false;
  bool FLookupCache = false;
  TProviderFlags FProviderFlags{pfInUpdate, pfInWhere};
  TAutoRefreshFlag FAutoGenerateValue = arNone;
  String FEditMask, FDefaultExpression, FOrigin, FCustomConstraint, FConstraintErrorMessage;
  TDataSet* FLookupDataSet = nullptr;
  TComponent* FStreamedParent = nullptr;
  String FKeyFields, FLookupKeyFields, FLookupResultField;
  // Set while the lookup runs: a lookup dataset that reaches this field again (its own
  // dataset, or one looking back into it) leaves it unevaluated there instead of recursing.
  bool FCalculatingLookup = false;
  // While OnValidate runs, the field reads the value being validated instead of the dataset's.
  mutable const void* FValueBuffer = nullptr;
  mutable bool FValidating = false;
  bool FValidateNative = true;
  // Where GetIndex last found the field in its dataset's list (checked before it is used).
  mutable int FIndexHint = -1;
  int FindIndex() const;
};

// ==== text fields ====

class TStringField : public TField {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool FixedChar READ GetFixedChar WRITE SetFixedChar)
  Q_PROPERTY(bool Transliterate READ GetTransliterate WRITE SetTransliterate)
  Q_CLASSINFO("default:Size", "20")
  Q_CLASSINFO("default:FixedChar", "false")
  Q_CLASSINFO("default:Transliterate", "true")
public:
  explicit TStringField(TComponent* aOwner = nullptr);
  int GetDataSize() const override { return (FSize + 1) * int(sizeof(char16_t)); }
  Variant GetAsVariant() const override;
  String GetAsString() const override;
  void SetAsString(const String& value) override;
  int GetAsInteger() const override;
  long long GetAsLargeInt() const override;
  double GetAsFloat() const override;
  bool GetAsBoolean() const override;
  TDateTime GetAsDateTime() const override;
  bool GetFixedChar() const { return FFixedChar; }
  void SetFixedChar(bool value) { FFixedChar = value; }
  bool GetTransliterate() const { return FTransliterate; }
  void SetTransliterate(bool value) { FTransliterate = value; }
  /// Reads the value; false for Null.
  bool GetValue(String& value) const;
  /// Refuses a negative size and one past dsMaxStringSize.
  void CheckTypeSize(int value) override;

protected:
  void SetVarValue(const Variant& value) override;
  int GetDefaultWidth() const override { return FSize; }

private:
  bool FFixedChar = false;
  bool FTransliterate = true;
};

class TWideStringField : public TStringField {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TWideStringField(TComponent* aOwner = nullptr);
};

class TGuidField : public TStringField {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TGuidField(TComponent* aOwner = nullptr);
};

// ==== numbers ====

class TNumericField : public TField {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String DisplayFormat READ GetDisplayFormat WRITE SetDisplayFormat)
  Q_PROPERTY(String EditFormat READ GetEditFormat WRITE SetEditFormat)
public:
  explicit TNumericField(TComponent* aOwner = nullptr);
  String GetDisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const String& value);
  String GetEditFormat() const { return FEditFormat; }
  void SetEditFormat(const String& value);
  bool IsValidChar(QChar inputChar) const override;

protected:
  String FDisplayFormat;
  String FEditFormat;
};

class TIntegerField : public TNumericField {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(int MaxValue READ GetMaxValue WRITE SetMaxValue)
  Q_PROPERTY(int MinValue READ GetMinValue WRITE SetMinValue)
  Q_CLASSINFO("default:MaxValue", "0")
  Q_CLASSINFO("default:MinValue", "0")
public:
  explicit TIntegerField(TComponent* aOwner = nullptr);
  int GetDataSize() const override { return 4; }
  Variant GetAsVariant() const override;
  String GetAsString() const override;
  void SetAsString(const String& value) override;
  int GetAsInteger() const override;
  void SetAsInteger(int value) override;
  long long GetAsLargeInt() const override { return GetAsInteger(); }
  void SetAsLargeInt(long long value) override;
  double GetAsFloat() const override { return GetAsInteger(); }
  void SetAsFloat(double value) override;
  int GetMaxValue() const { return FMaxValue; }
  void SetMaxValue(int value) { FMaxValue = value; }
  int GetMinValue() const { return FMinValue; }
  void SetMinValue(int value) { FMinValue = value; }
  bool GetValue(int& value) const;

protected:
  void SetVarValue(const Variant& value) override;
  String GetTextOf(bool displayText) const override;
  /// Raises the range error when Value is outside [MinValue, MaxValue] (when they are set) or
  /// outside the type's own range.
  void CheckRange(long long value) const {
    const bool limited = FMinValue != 0 || FMaxValue != 0;
    if (value < (limited ? FMinValue : FMinRange) || value > (limited ? FMaxValue : FMaxRange)) RangeError(value);
  }
  [[noreturn]] void RangeError(long long value) const;
  long long FMinRange = INT32_MIN;
  long long FMaxRange = INT32_MAX;

private:
  int FMinValue = 0;
  int FMaxValue = 0;
};

class TSmallintField : public TIntegerField {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TSmallintField(TComponent* aOwner = nullptr);
  int GetDataSize() const override { return 2; }
};

class TWordField : public TIntegerField {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TWordField(TComponent* aOwner = nullptr);
  int GetDataSize() const override { return 2; }
};

class TAutoIncField : public TIntegerField {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TAutoIncField(TComponent* aOwner = nullptr);
};

class TLargeintField : public TNumericField {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TLargeintField(TComponent* aOwner = nullptr);
  int GetDataSize() const override { return 8; }
  Variant GetAsVariant() const override;
  String GetAsString() const override;
  void SetAsString(const String& value) override;
  int GetAsInteger() const override;
  void SetAsInteger(int value) override { SetAsLargeInt(value); }
  long long GetAsLargeInt() const override;
  void SetAsLargeInt(long long value) override;
  double GetAsFloat() const override { return double(GetAsLargeInt()); }
  void SetAsFloat(double value) override;
  bool GetValue(long long& value) const;

protected:
  void SetVarValue(const Variant& value) override;
  String GetTextOf(bool displayText) const override;
  int GetDefaultWidth() const override { return 15; }
};

class TFloatField : public TNumericField {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool currency READ GetCurrency WRITE SetCurrency)
  Q_PROPERTY(double MaxValue READ GetMaxValue WRITE SetMaxValue)
  Q_PROPERTY(double MinValue READ GetMinValue WRITE SetMinValue)
  Q_PROPERTY(int Precision READ GetPrecision WRITE SetPrecision)
  Q_CLASSINFO("default:currency", "false")
  Q_CLASSINFO("default:MaxValue", "0")
  Q_CLASSINFO("default:MinValue", "0")
  Q_CLASSINFO("default:Precision", "15")
public:
  explicit TFloatField(TComponent* aOwner = nullptr);
  int GetDataSize() const override { return 8; }
  Variant GetAsVariant() const override;
  String GetAsString() const override;
  void SetAsString(const String& value) override;
  int GetAsInteger() const override;
  void SetAsInteger(int value) override { SetAsFloat(value); }
  long long GetAsLargeInt() const override;
  void SetAsLargeInt(long long value) override { SetAsFloat(double(value)); }
  double GetAsFloat() const override;
  void SetAsFloat(double value) override;
  Currency GetAsCurrency() const override;
  void SetAsCurrency(Currency value) override { SetAsFloat(value.ToDouble()); }
  bool GetCurrency() const { return FCurrency; }
  void SetCurrency(bool value);
  double GetMaxValue() const { return FMaxValue; }
  void SetMaxValue(double value) { FMaxValue = value; }
  double GetMinValue() const { return FMinValue; }
  void SetMinValue(double value) { FMinValue = value; }
  int GetPrecision() const { return FPrecision; }
  void SetPrecision(int value);
  bool GetValue(double& value) const;

protected:
  void SetVarValue(const Variant& value) override;
  String GetTextOf(bool displayText) const override;

private:
  bool FCurrency = false;
  double FMaxValue = 0;
  double FMinValue = 0;
  int FPrecision = 15;
};

class TCurrencyField : public TFloatField {
  Q_GADGET PUBLISHED_CLASS
  Q_CLASSINFO("default:currency", "true")
public:
  explicit TCurrencyField(TComponent* aOwner = nullptr);
};

/// Fixed-point numbers kept as Currency (ftBCD; TFMTBCDField for ftFMTBcd).
class TBCDField : public TNumericField {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool currency READ GetCurrency WRITE SetCurrency)
  Q_PROPERTY(int Precision READ GetPrecision WRITE SetPrecision)
  Q_CLASSINFO("default:currency", "false")
  Q_CLASSINFO("default:Precision", "0")
  Q_CLASSINFO("default:Size", "4")
public:
  explicit TBCDField(TComponent* aOwner = nullptr);
  int GetDataSize() const override { return int(sizeof(Currency)); }
  Variant GetAsVariant() const override;
  String GetAsString() const override;
  void SetAsString(const String& value) override;
  int GetAsInteger() const override;
  void SetAsInteger(int value) override { SetAsCurrency(Currency(value)); }
  long long GetAsLargeInt() const override;
  void SetAsLargeInt(long long value) override { SetAsCurrency(Currency(value)); }
  double GetAsFloat() const override { return GetAsCurrency().ToDouble(); }
  void SetAsFloat(double value) override { SetAsCurrency(Currency(value)); }
  Currency GetAsCurrency() const override;
  void SetAsCurrency(Currency value) override;
  bool GetCurrency() const { return FCurrency; }
  void SetCurrency(bool value);
  /// The range values must lie in; none while both are 0.
  Currency GetMaxValue() const { return FMaxValue; }
  void SetMaxValue(Currency value) { FMaxValue = value; }
  Currency GetMinValue() const { return FMinValue; }
  void SetMinValue(Currency value) { FMinValue = value; }
  int GetPrecision() const { return FPrecision; }
  void SetPrecision(int value) { FPrecision = value; }
  bool GetValue(Currency& value) const;

protected:
  void SetVarValue(const Variant& value) override;
  String GetTextOf(bool displayText) const override;

private:
  bool FCurrency = false;
  Currency FMaxValue;
  Currency FMinValue;
  int FPrecision = 0;
};

class TFMTBCDField : public TBCDField {
  Q_GADGET PUBLISHED_CLASS
  Q_CLASSINFO("default:Size", "8")
public:
  explicit TFMTBCDField(TComponent* aOwner = nullptr);
};

// ==== Boolean ====

class TBooleanField : public TField {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String DisplayValues READ GetDisplayValues WRITE SetDisplayValues)
public:
  explicit TBooleanField(TComponent* aOwner = nullptr);
  int GetDataSize() const override { return 2; }
  Variant GetAsVariant() const override;
  String GetAsString() const override;
  /// Accepts the true or false display text (either case, or a prefix of it).
  void SetAsString(const String& value) override;
  bool GetAsBoolean() const override;
  void SetAsBoolean(bool value) override;
  int GetAsInteger() const override { return GetAsBoolean() ? 1 : 0; }
  /// "True;False" style: the texts for true and false, separated by ';'.
  String GetDisplayValues() const { return FDisplayValues; }
  void SetDisplayValues(const String& value);

protected:
  void SetVarValue(const Variant& value) override;
  int GetDefaultWidth() const override { return 5; }

private:
  String FDisplayValues;
  String FTextValues[2];  // false, true
};

// ==== date and time ====

class TDateTimeField : public TField {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String DisplayFormat READ GetDisplayFormat WRITE SetDisplayFormat)
public:
  explicit TDateTimeField(TComponent* aOwner = nullptr);
  int GetDataSize() const override { return int(sizeof(TDateTimeRec)); }
  Variant GetAsVariant() const override;
  String GetAsString() const override;
  void SetAsString(const String& value) override;
  double GetAsFloat() const override { return GetAsDateTime(); }
  void SetAsFloat(double value) override { SetAsDateTime(TDateTime(value)); }
  TDateTime GetAsDateTime() const override;
  void SetAsDateTime(TDateTime value) override;
  String GetDisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const String& value);
  bool GetValue(TDateTime& value) const;

protected:
  void SetVarValue(const Variant& value) override;
  String GetTextOf(bool displayText) const override;
  int GetDefaultWidth() const override { return 18; }
  /// The short format used when DisplayFormat is empty ("dd.mm.yyyy hh:nn:ss" style).
  virtual String DefaultFormat(TDateTime value) const;

private:
  String FDisplayFormat;
};

/// Raises the error about a stored date no calendar date stands for (see IsDecodableDateTime),
/// naming the value, the field, the dataset's current row and its table.
[[noreturn]] void UnshowableDateTimeError(const TField* field, double value);

class TDateField : public TDateTimeField {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TDateField(TComponent* aOwner = nullptr);
  int GetDataSize() const override { return 4; }

protected:
  String DefaultFormat(TDateTime value) const override;
  int GetDefaultWidth() const override { return 10; }
};

class TTimeField : public TDateTimeField {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TTimeField(TComponent* aOwner = nullptr);
  int GetDataSize() const override { return 4; }

protected:
  String DefaultFormat(TDateTime value) const override;
  int GetDefaultWidth() const override { return 8; }
};

class TSQLTimeStampField : public TField {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String DisplayFormat READ GetDisplayFormat WRITE SetDisplayFormat)
public:
  explicit TSQLTimeStampField(TComponent* aOwner = nullptr);
  int GetDataSize() const override { return int(sizeof(TSQLTimeStamp)); }
  Variant GetAsVariant() const override;
  String GetAsString() const override;
  void SetAsString(const String& value) override;
  TDateTime GetAsDateTime() const override;
  void SetAsDateTime(TDateTime value) override;
  TSQLTimeStamp GetAsSQLTimeStamp() const;
  void SetAsSQLTimeStamp(const TSQLTimeStamp& value);
  String GetDisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const String& value);

protected:
  void SetVarValue(const Variant& value) override;
  String GetTextOf(bool displayText) const override;

private:
  String FDisplayFormat;
};

// ==== values kept as variants: bytes, blobs, variants, interfaces ====

/// Base of the fields whose native buffer is a Variant (see the table above).
class TVariantValueField : public TField {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TVariantValueField(TComponent* aOwner = nullptr);
  int GetDataSize() const override { return int(sizeof(Variant)); }
  Variant GetAsVariant() const override;
  String GetAsString() const override;
  void SetAsString(const String& value) override;
  QByteArray GetAsBytes() const override;
  void SetAsBytes(const QByteArray& value) override;

protected:
  void SetVarValue(const Variant& value) override;
  /// The stored variant; Null when there is no value.
  Variant ReadVariant() const;
  void WriteVariant(const Variant& value);
};

class TBinaryField : public TVariantValueField {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TBinaryField(TComponent* aOwner = nullptr);
  /// The bytes as text, one character per byte (Latin-1), as the class library reads them.
  String GetAsString() const override;

protected:
  String GetTextOf(bool displayText) const override;
};

class TBytesField : public TBinaryField {
  Q_GADGET PUBLISHED_CLASS
  Q_CLASSINFO("default:Size", "16")
public:
  explicit TBytesField(TComponent* aOwner = nullptr);
};

class TVarBytesField : public TBytesField {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TVarBytesField(TComponent* aOwner = nullptr);
};

class TBlobField : public TVariantValueField {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TBlobField(TComponent* aOwner = nullptr);
  TFieldType GetBlobType() const { return FDataType; }
  void SetBlobType(TFieldType value) { SetDataType(value); }
  /// Size in bytes of the value.
  int BlobSize() const { return GetAsBytes().size(); }

protected:
  String GetTextOf(bool displayText) const override;
};

class TMemoField : public TBlobField {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TMemoField(TComponent* aOwner = nullptr);
  String GetAsString() const override;

protected:
  String GetTextOf(bool displayText) const override;
};

class TWideMemoField : public TMemoField {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TWideMemoField(TComponent* aOwner = nullptr);
};

class TGraphicField : public TBlobField {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TGraphicField(TComponent* aOwner = nullptr);
};

class TVariantField : public TVariantValueField {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TVariantField(TComponent* aOwner = nullptr);
  String GetAsString() const override;
  int GetAsInteger() const override;
  double GetAsFloat() const override;
  bool GetAsBoolean() const override;
  TDateTime GetAsDateTime() const override;
};

class TInterfaceField : public TVariantValueField {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TInterfaceField(TComponent* aOwner = nullptr);
};

class TIDispatchField : public TInterfaceField {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TIDispatchField(TComponent* aOwner = nullptr);
};

// ==== aggregates ====

/// A field whose value is an aggregate over the dataset's records (TDataSet::GetAggregateValue).
class TAggregateField : public TField {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(bool Active READ GetActive WRITE SetActive)
  Q_PROPERTY(String Expression READ GetExpression WRITE SetExpression)
  Q_PROPERTY(String DisplayFormat READ GetDisplayFormat WRITE SetDisplayFormat)
  Q_PROPERTY(int GroupingLevel READ GetGroupingLevel WRITE SetGroupingLevel)
  Q_PROPERTY(String IndexName READ GetIndexName WRITE SetIndexName)
  Q_PROPERTY(bool currency READ GetCurrency WRITE SetCurrency)
  Q_PROPERTY(int Precision READ GetPrecision WRITE SetPrecision)
  Q_CLASSINFO("default:Active", "false")
  Q_CLASSINFO("default:GroupingLevel", "0")
  Q_CLASSINFO("default:currency", "false")
  Q_CLASSINFO("default:Precision", "15")
public:
  explicit TAggregateField(TComponent* aOwner = nullptr);
  int GetDataSize() const override { return 0; }
  Variant GetAsVariant() const override;
  String GetAsString() const override;
  bool GetActive() const { return FActive; }
  void SetActive(bool value);
  String GetExpression() const { return FExpression; }
  void SetExpression(const String& value);
  String GetDisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const String& value);
  int GetGroupingLevel() const { return FGroupingLevel; }
  void SetGroupingLevel(int value) { FGroupingLevel = value; }
  String GetIndexName() const { return FIndexName; }
  void SetIndexName(const String& value) { FIndexName = value; }
  bool GetCurrency() const { return FCurrency; }
  void SetCurrency(bool value) { FCurrency = value; }
  int GetPrecision() const { return FPrecision; }
  void SetPrecision(int value) { FPrecision = value; }
  /// The type of the aggregate's result (set by the dataset that evaluates it).
  TFieldType GetResultType() const { return FResultType; }
  void SetResultType(TFieldType value) { FResultType = value; }
  /// Opaque slot the evaluating dataset may use to keep its compiled aggregate.
  void* Handle = nullptr;

protected:
  String GetTextOf(bool displayText) const override;

private:
  bool FActive = false;
  String FExpression, FDisplayFormat, FIndexName;
  int FGroupingLevel = 0;
  bool FCurrency = false;
  int FPrecision = 15;
  TFieldType FResultType = ftUnknown;
};

// ==== field lists ====

/// The fields of a dataset in order. The list does not own fields that have an owner; fields
/// without an owner (default fields) are deleted by the dataset.
class TFields : public TObject {
public:
  explicit TFields(TDataSet* aDataSet);
  ~TFields() override;
  int GetCount() const { return FList.size(); }
  /// The field at Index; raises "Field index out of range".
  TField* Fields(int index) const;
  TField* operator[](int index) const { return Fields(index); }
  TField* GetField(int index) const { return Fields(index); }
  int IndexOf(const TField* field) const { return FList.indexOf(const_cast<TField*>(field)); }
  TField* FindField(const String& fieldName) const;
  TField* FieldByName(const String& fieldName) const;
  TField* FieldByNumber(int fieldNo) const;
  /// Raises "Field name missing" for an empty name and "Duplicate field name '%s'" when taken.
  void CheckFieldName(const String& fieldName) const;
  void Add(TField* field);
  void Remove(TField* field);
  /// Detaches every field from the dataset and deletes those the dataset created.
  void Clear();
  TDataSet* DataSet() const { return FDataSet; }
  const QList<TField*>& List() const { return FList; }
  QList<TField*>::const_iterator begin() const { return FList.begin(); }
  QList<TField*>::const_iterator end() const { return FList.end(); }

private:
  friend class TField;
  friend class TDataSet;
  void SetFieldIndex(TField* field, int value);
  void Changed();
  TDataSet* FDataSet;
  QList<TField*> FList;
};

// Datasets ask for the position on every value they read or write: the last answer is kept and
// trusted while the list still holds this field there, so no change to the list can make it stale.
inline int TField::GetIndex() const {
  if (FDataSet && FIndexHint >= 0) {
    const QList<TField*>& list = FDataSet->GetFields()->List();
    if (FIndexHint < list.size() && list[FIndexHint] == this) return FIndexHint;
  }
  return FindIndex();
}

inline void TField::CheckWrite() const {
  if (!FDataSet) return;
  const TDataSetState state = FDataSet->GetState();
  if (state != dsEdit && state != dsInsert) return;
  if (FFieldKind == fkData || FFieldKind == fkInternalCalc) CheckReadOnly();
}

inline bool TField::SetDataText(const String& text) {
  if (!FDataSet) return false;
  CheckWrite();
  return FDataSet->SetFieldText(this, text);
}

inline bool TField::SetDataValue(Variant&& value) {
  if (!FDataSet) return false;
  CheckWrite();
  return FDataSet->SetFieldDataValue(this, std::move(value));
}

/// Every field reachable by its full name (the flattened list); without object fields it is
/// the same as TFields.
class TFieldList : public TFields {
public:
  using TFields::TFields;
};

/// Reads a field buffer (native format, or the field's format when NativeFormat is false) into a
/// Variant of the field's type. Helper for datasets that keep their values as Variants.
Variant FieldBufferToVariant(TField* field, const void* buffer, bool nativeFormat);
/// Writes a non-Null Variant into a field buffer of DataSize() bytes (strings are cut to Size
/// characters and zero-terminated). Raises the variant's conversion errors.
void VariantToFieldBuffer(TField* field, const Variant& value, void* buffer, bool nativeFormat);
/// Copies one native value of Field's type (a Variant assignment for variant-valued fields).
void CopyNativeValue(const TField* field, const void* source, void* dest);
/// The field class the platform uses for a field type; nullptr for ftUnknown and object types.
TFieldClass DefaultFieldClass(TFieldType fieldType);
/// The field type a Variant value maps to (varInteger -> ftInteger, varOleStr -> ftWideString ...).
TFieldType VarTypeToDataType(TVarType varType);
/// The Variant type a field type maps to.
TVarType FieldTypeToVarType(TFieldType fieldType);
