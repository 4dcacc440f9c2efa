// TStrings and TStringList: lists of texts with attached objects, name=value access, the
// comma/delimited text forms and change events, as the framework's string lists behave.
#pragma once

#include "classes/Persistent.h"

#include <QByteArray>
#include <QStringList>

#include <functional>
#include <vector>

class TStream;
class TReader;
class TWriter;

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStrings : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
public:
  TStrings() = default;
  ~TStrings() override;

  // Storage, supplied by descendants.
  virtual int GetCount() const = 0;
  virtual String Get(int index) const = 0;
  virtual void Put(int index, const String& s);
  virtual TObject* GetObject(int index) const;
  virtual void PutObject(int index, TObject* aObject);
  virtual void Clear() = 0;
  virtual void Delete(int index) = 0;
  virtual void Insert(int index, const String& s) = 0;
  virtual void InsertObject(int index, const String& s, TObject* aObject);
  virtual int IndexOf(const String& s) const;
  virtual int Add(const String& s);
  virtual int AddObject(const String& s, TObject* aObject);
  virtual void Exchange(int index1, int index2);
  virtual void Move(int curIndex, int newIndex);
  virtual String GetTextStr() const;
  virtual void SetTextStr(const String& value);

  String Strings(int index) const { return Get(index); }
  String operator[](int index) const { return Get(index); }
  TObject* Objects(int index) const { return GetObject(index); }
  void Append(const String& s) { Add(s); }
  void AddStrings(const TStrings* strings);
  void AddStrings(const QStringList& strings);
  void Assign(TPersistent* source) override;
  bool Equals(const TStrings* strings) const;
  int IndexOfName(const String& name) const;
  int IndexOfObject(TObject* aObject) const;

  void BeginUpdate();
  void EndUpdate();
  int GetUpdateCount() const { return FUpdateCount; }

  /// Lines joined, each followed by CR LF.
  String GetText() const { return GetTextStr(); }
  /// Splits at CR LF, LF or CR alone.
  void SetText(const String& value) { SetTextStr(value); }
  String GetCommaText() const;
  void SetCommaText(const String& value);
  String GetDelimitedText() const;
  void SetDelimitedText(const String& value);
  QChar GetDelimiter() const { return FDelimiter; }
  void SetDelimiter(QChar value) { FDelimiter = value; }
  QChar GetQuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(QChar value) { FQuoteChar = value; }
  QChar GetNameValueSeparator() const { return FNameValueSeparator; }
  void SetNameValueSeparator(QChar value) { FNameValueSeparator = value; }

  /// The text before the first '=' of line Index (empty when the line has none).
  String GetName(int index) const;
  String Names(int index) const { return GetName(index); }
  /// The text after '=' of the first line named Name ("" when there is none).
  String GetValue(const String& name) const;
  String Values(const String& name) const { return GetValue(name); }
  /// Sets the value of Name, adding the line when missing; an empty value deletes the line.
  void SetValue(const String& name, const String& value);
  String GetValueFromIndex(int index) const;
  void SetValueFromIndex(int index, const String& value);

  QStringList ToStringList() const;
  void LoadFromFile(const String& fileName);
  /// Reads the rest of Stream as text: UTF-16LE or UTF-8 with a byte-order mark, otherwise
  /// UTF-8 when the bytes are valid UTF-8, else code page 1251.
  void LoadFromStream(TStream* stream);
  /// Writes the text in UTF-8 without a byte-order mark.
  void SaveToFile(const String& fileName) const;
  void SaveToStream(TStream* stream) const;

  void DefineProperties(TFiler* filer) override;

protected:
  /// Called by BeginUpdate (true) and the last EndUpdate (false).
  virtual void SetUpdateState(bool updating);
  /// Compares two texts; TStringList follows its CaseSensitive setting.
  virtual int CompareStrings(const String& s1, const String& s2) const;
  [[noreturn]] void Error(const char* msg, int data) const;

private:
  void ReadData(TReader* reader);
  void WriteData(TWriter* writer);

  int FUpdateCount = 0;
  QChar FDelimiter = QLatin1Char(',');
  QChar FQuoteChar = QLatin1Char('"');
  QChar FNameValueSeparator = QLatin1Char('=');
};

class TStringList;
using TStringListSortCompare = std::function<int(TStringList* list, int index1, int index2)>;

class TStringList : public TStrings {
  Q_GADGET PUBLISHED_CLASS
public:
  TStringList() = default;
  ~TStringList() override;

  int GetCount() const override { return int(FItems.size()); }
  String Get(int index) const override;
  /// Raises EStringListError "Operation not allowed on sorted list" when sorted.
  void Put(int index, const String& s) override;
  TObject* GetObject(int index) const override;
  void PutObject(int index, TObject* aObject) override;
  void Clear() override;
  void Delete(int index) override;
  /// Raises EStringListError "Operation not allowed on sorted list" when sorted.
  void Insert(int index, const String& s) override;
  void InsertObject(int index, const String& s, TObject* aObject) override;
  /// Sorted lists search with Find, others scan.
  int IndexOf(const String& s) const override;
  /// Sorted lists place S in order and apply Duplicates.
  int Add(const String& s) override;
  int AddObject(const String& s, TObject* aObject) override;
  void Exchange(int index1, int index2) override;

  /// Binary search of a sorted list: true when found; Index is the match or insertion point.
  bool Find(const String& s, int& index) const;
  void Sort();
  void CustomSort(const TStringListSortCompare& compare);

  bool GetSorted() const { return FSorted; }
  void SetSorted(bool value);
  TDuplicates GetDuplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates value) { FDuplicates = value; }
  bool GetCaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool value);
  /// When set, the list deletes its objects as their lines go.
  bool GetOwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool value) { FOwnsObjects = value; }

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

protected:
  virtual void Changed();
  virtual void Changing();
  void SetUpdateState(bool updating) override;
  int CompareStrings(const String& s1, const String& s2) const override;
  void InsertItem(int index, const String& s, TObject* aObject);

private:
  struct TItem {
    String Text;
    TObject* Object = nullptr;
  };
  void CheckIndex(int index) const;
  void ReleaseObject(TObject* aObject);

  std::vector<TItem> FItems;
  bool FSorted = false;
  bool FCaseSensitive = false;
  bool FOwnsObjects = false;
  TDuplicates FDuplicates = dupIgnore;
};
