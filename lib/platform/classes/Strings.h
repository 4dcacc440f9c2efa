// TStrings and TStringList: lists of texts with attached objects, name=value access, the
// comma/delimited text forms and change events, as the framework's string lists behave.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <vector>

#include "classes/Persistent.h"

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
  virtual String Get(int Index) const = 0;
  virtual void Put(int Index, const String& S);
  virtual TObject* GetObject(int Index) const;
  virtual void PutObject(int Index, TObject* AObject);
  virtual void Clear() = 0;
  virtual void Delete(int Index) = 0;
  virtual void Insert(int Index, const String& S) = 0;
  virtual void InsertObject(int Index, const String& S, TObject* AObject);
  virtual int IndexOf(const String& S) const;
  virtual int Add(const String& S);
  virtual int AddObject(const String& S, TObject* AObject);
  virtual void Exchange(int Index1, int Index2);
  virtual void Move(int CurIndex, int NewIndex);
  virtual String GetTextStr() const;
  virtual void SetTextStr(const String& Value);

  int Count() const { return GetCount(); }
  String Strings(int Index) const { return Get(Index); }
  String operator[](int Index) const { return Get(Index); }
  TObject* Objects(int Index) const { return GetObject(Index); }
  void Append(const String& S) { Add(S); }
  void AddStrings(const TStrings* Strings);
  void AddStrings(const QStringList& Strings);
  void Assign(TPersistent* Source) override;
  bool Equals(const TStrings* Strings) const;
  int IndexOfName(const String& Name) const;
  int IndexOfObject(TObject* AObject) const;

  void BeginUpdate();
  void EndUpdate();
  int GetUpdateCount() const { return updateCount_; }

  /// Lines joined, each followed by CR LF.
  String GetText() const { return GetTextStr(); }
  /// Splits at CR LF, LF or CR alone.
  void SetText(const String& Value) { SetTextStr(Value); }
  String GetCommaText() const;
  void SetCommaText(const String& Value);
  String GetDelimitedText() const;
  void SetDelimitedText(const String& Value);
  QChar GetDelimiter() const { return delimiter_; }
  void SetDelimiter(QChar Value) { delimiter_ = Value; }
  QChar GetQuoteChar() const { return quoteChar_; }
  void SetQuoteChar(QChar Value) { quoteChar_ = Value; }
  QChar GetNameValueSeparator() const { return nameValueSeparator_; }
  void SetNameValueSeparator(QChar Value) { nameValueSeparator_ = Value; }

  /// The text before the first '=' of line Index (empty when the line has none).
  String GetName(int Index) const;
  String Names(int Index) const { return GetName(Index); }
  /// The text after '=' of the first line named Name ("" when there is none).
  String GetValue(const String& Name) const;
  String Values(const String& Name) const { return GetValue(Name); }
  /// Sets the value of Name, adding the line when missing; an empty value deletes the line.
  void SetValue(const String& Name, const String& Value);
  String GetValueFromIndex(int Index) const;
  void SetValueFromIndex(int Index, const String& Value);

  QStringList ToStringList() const;
  void LoadFromFile(const String& FileName);
  /// Reads the rest of Stream as text: UTF-16LE or UTF-8 with a byte-order mark, otherwise
  /// UTF-8 when the bytes are valid UTF-8, else code page 1251.
  void LoadFromStream(TStream* Stream);
  /// Writes the text in UTF-8 without a byte-order mark.
  void SaveToFile(const String& FileName) const;
  void SaveToStream(TStream* Stream) const;

  void DefineProperties(TFiler* Filer) override;

protected:
  /// Called by BeginUpdate (true) and the last EndUpdate (false).
  virtual void SetUpdateState(bool Updating);
  /// Compares two texts; TStringList follows its CaseSensitive setting.
  virtual int CompareStrings(const String& S1, const String& S2) const;
  [[noreturn]] void Error(const char* Msg, int Data) const;

private:
  void ReadData(TReader* Reader);
  void WriteData(TWriter* Writer);

  int updateCount_ = 0;
  QChar delimiter_ = QLatin1Char(',');
  QChar quoteChar_ = QLatin1Char('"');
  QChar nameValueSeparator_ = QLatin1Char('=');
};

class TStringList;
using TStringListSortCompare = std::function<int(TStringList* List, int Index1, int Index2)>;

class TStringList : public TStrings {
  Q_GADGET PUBLISHED_CLASS
public:
  TStringList() = default;
  ~TStringList() override;

  int GetCount() const override { return int(items_.size()); }
  String Get(int Index) const override;
  /// Raises EStringListError "Operation not allowed on sorted list" when sorted.
  void Put(int Index, const String& S) override;
  TObject* GetObject(int Index) const override;
  void PutObject(int Index, TObject* AObject) override;
  void Clear() override;
  void Delete(int Index) override;
  /// Raises EStringListError "Operation not allowed on sorted list" when sorted.
  void Insert(int Index, const String& S) override;
  void InsertObject(int Index, const String& S, TObject* AObject) override;
  /// Sorted lists search with Find, others scan.
  int IndexOf(const String& S) const override;
  /// Sorted lists place S in order and apply Duplicates.
  int Add(const String& S) override;
  int AddObject(const String& S, TObject* AObject) override;
  void Exchange(int Index1, int Index2) override;

  /// Binary search of a sorted list: true when found; Index is the match or insertion point.
  bool Find(const String& S, int& Index) const;
  void Sort();
  void CustomSort(const TStringListSortCompare& Compare);

  bool GetSorted() const { return sorted_; }
  void SetSorted(bool Value);
  TDuplicates GetDuplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates Value) { duplicates_ = Value; }
  bool GetCaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool Value);
  /// When set, the list deletes its objects as their lines go.
  bool GetOwnsObjects() const { return ownsObjects_; }
  void SetOwnsObjects(bool Value) { ownsObjects_ = Value; }

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

protected:
  virtual void Changed();
  virtual void Changing();
  void SetUpdateState(bool Updating) override;
  int CompareStrings(const String& S1, const String& S2) const override;
  void InsertItem(int Index, const String& S, TObject* AObject);

private:
  struct Item {
    String Text;
    TObject* Object = nullptr;
  };
  void CheckIndex(int Index) const;
  void ReleaseObject(TObject* AObject);

  std::vector<Item> items_;
  bool sorted_ = false;
  bool caseSensitive_ = false;
  bool ownsObjects_ = false;
  TDuplicates duplicates_ = dupIgnore;
};
