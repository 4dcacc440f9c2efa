// The binary component-stream format: TFiler, TReader and TWriter.
//
// Values carry a one-byte tag (TValueType): 0x00 end of list, 0x01 list, 0x02/0x03/0x04
// integers in the smallest of 8/16/32 bits, 0x05 extended (80-bit float), 0x06 string
// (1-byte length), 0x07 identifier, 0x08 false, 0x09 true, 0x0A binary, 0x0B set, 0x0C long
// string (4-byte length), 0x0D nil, 0x0E collection, 0x0F single, 0x10 currency, 0x11 date,
// 0x12 wide string (UTF-16LE, 4-byte count of characters), 0x13 Int64, 0x14 UTF-8 string,
// 0x15 double. All numbers are little-endian. 8-bit strings hold code page 1251.
//
// A component record is: class name, component name (short strings), properties as
// (name, value) pairs, end of list, child records, end of list. A stream starts with "TPF0".
//
// TReader builds component trees (class registry + property registry), TWriter writes them;
// both also serve DefineProperties handlers that read or write their own values. Read errors
// are EReadError whose message names the stream and the line (text resources) or offset.
#pragma once

#include "system/Currency.h"
#include "system/DateTime.h"
#include "system/Object.h"
#include "system/String.h"
#include "system/Variant.h"

#include <QByteArray>
#include <QMetaProperty>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Exception;
class TStream;
class TPersistent;
class TComponent;
class TCollection;
class TCollectionItem;
class TReader;
class TWriter;

enum TValueType : std::uint8_t {
  vaNull = 0x00,
  vaList = 0x01,
  vaInt8 = 0x02,
  vaInt16 = 0x03,
  vaInt32 = 0x04,
  vaExtended = 0x05,
  vaString = 0x06,
  vaIdent = 0x07,
  vaFalse = 0x08,
  vaTrue = 0x09,
  vaBinary = 0x0A,
  vaSet = 0x0B,
  vaLString = 0x0C,
  vaNil = 0x0D,
  vaCollection = 0x0E,
  vaSingle = 0x0F,
  vaCurrency = 0x10,
  vaDate = 0x11,
  vaWString = 0x12,
  vaInt64 = 0x13,
  vaUTF8String = 0x14,
  vaDouble = 0x15
};

/// The 80-bit extended encoding of a double (10 bytes, little-endian) and back.
void DoubleToExtended(double value, std::uint8_t out[10]);
double ExtendedToDouble(const std::uint8_t in[10]);

using TReaderProc = std::function<void(TReader* reader)>;
using TWriterProc = std::function<void(TWriter* writer)>;
using TStreamProc = std::function<void(TStream* stream)>;

class TFiler : public TObject {
public:
  explicit TFiler(TStream* stream);
  ~TFiler() override;

  /// Declares a property streamed by handlers. The reader calls ReadData when the stream holds
  /// a property of that name; the writer calls WriteData when HasData is true.
  virtual void DefineProperty(const String& name, const TReaderProc& readData, const TWriterProc& writeData,
                              bool hasData) = 0;
  /// Declares a property streamed as raw bytes (tag 0x0A, 4-byte length, the bytes).
  virtual void DefineBinaryProperty(const String& name, const TStreamProc& readData, const TStreamProc& writeData,
                                    bool hasData) = 0;

  TStream* GetStream() const { return FStream; }
  TComponent* GetRoot() const { return FRoot; }
  virtual void SetRoot(TComponent* value) { FRoot = value; }
  TComponent* GetLookupRoot() const { return FRoot; }
  /// Inherited forms are not streamed here: there is never an ancestor.
  TPersistent* GetAncestor() const { return nullptr; }

protected:
  TStream* FStream;
  TComponent* FRoot = nullptr;
};

/// Called when the reader is about to create a component of ClassName; setting Component
/// hands the reader an existing object instead (owned containers of a component).
using TCreateComponentEvent = std::function<void(TReader* reader, const String& className, TComponent*& component)>;

class TReader : public TFiler {
public:
  explicit TReader(TStream* stream, int bufSize = 4096);
  ~TReader() override;

  void DefineProperty(const String& name, const TReaderProc& readData, const TWriterProc& writeData,
                      bool hasData) override;
  void DefineBinaryProperty(const String& name, const TStreamProc& readData, const TStreamProc& writeData,
                            bool hasData) override;

  // Values. Each raises EReadError naming the position when the stream holds something else.
  TValueType ReadValue();
  TValueType NextValue();
  bool EndOfList();
  void ReadListBegin();
  void ReadListEnd();
  int ReadInteger();
  std::int64_t ReadInt64();
  /// Extended, double, single or integer values.
  double ReadFloat();
  float ReadSingle();
  Currency ReadCurrency();
  TDateTime ReadDate();
  /// Any of the string kinds (0x06, 0x0C, 0x12, 0x14).
  String ReadString();
  String ReadWideString() { return ReadString(); }
  QChar ReadChar();
  bool ReadBoolean();
  /// An identifier (0x07) or the words False, True, nil, Null for their tags.
  String ReadIdent();
  /// A variant as the variant writer stored it (nil gives Unassigned).
  Variant ReadVariant();
  /// Raw bytes of a 0x0A value.
  QByteArray ReadBinary();
  /// A short string without tag (1-byte length + bytes).
  String ReadStr();
  /// Reads and checks the "TPF0" signature.
  void ReadSignature();
  /// Skips one value of any kind.
  void SkipValue();
  /// Reads a 0x0E collection body into Collection (cleared first).
  void ReadCollection(TCollection* collection);

  // Components.
  /// Reads a whole stream into Root (created from the class registry when null) and runs
  /// Loaded on every component read. On failure the components this call created are deleted
  /// and the error passes on.
  TComponent* ReadRootComponent(TComponent* root);
  /// Reads one component record; Component null creates it (owner = GetOwner()).
  TComponent* ReadComponent(TComponent* component);
  /// Reads the properties and children of Instance (TComponent::ReadState calls it).
  void ReadData(TComponent* instance);
  /// Reads one (name, value) pair into Instance.
  void ReadProperty(TPersistent* instance);

  TComponent* GetOwner() const { return FOwner; }
  void SetOwner(TComponent* value) { FOwner = value; }
  TComponent* GetParent() const { return FParent; }
  void SetParent(TComponent* value) { FParent = value; }

  TCreateComponentEvent OnCreateComponent;
  /// Called for an `inherited` record whose component the owner does not have; setting
  /// Component supplies it (otherwise a new one is created).
  std::function<void(TReader* reader, const String& name, const String& className, TComponent*& component)>
      OnAncestorNotFound;

  /// Maps stream offsets to source lines for error messages (set by the text-resource reader).
  void SetLineMap(std::vector<std::pair<std::int64_t, int>> map) { FLineMap = std::move(map); }
  /// "<stream>, line N" or "<stream>, offset N" for the current position.
  String PositionText(std::int64_t offset = -1) const;
  /// Raises EReadError "<position>: <Message>".
  [[noreturn]] void Error(const String& message, std::int64_t offset = -1) const;

  // Descendants (the property filer) build on the operations below.
protected:
  struct Impl;
  std::unique_ptr<Impl> FImpl;
  TComponent* FOwner = nullptr;
  TComponent* FParent = nullptr;
  std::vector<std::pair<std::int64_t, int>> FLineMap;
  friend struct ReaderAccess;

  void Read(void* buffer, std::int64_t count);
  std::int64_t Position() const;
  void CheckValue(TValueType expected);
  void ReadPropValue(TPersistent* instance, const QMetaProperty& prop);
  bool ReadDefinedProperty(TPersistent* instance, const String& name);
  void ReadSetTo(TPersistent* instance, const QMetaProperty& prop);
  /// Lets a collection item settle the values that need the whole item; a refusal is reported
  /// as an error of the property the item names, at the line that property came from.
  void EndItemRead(TCollectionItem* item, const std::vector<std::pair<String, std::int64_t>>& props);
  /// Raises the read error of a failed property: the message names the component and the path.
  /// Called inside the handler of E (an error of this reader is passed on as it is).
  [[noreturn]] void PropertyError(const TPersistent* instance, const String& path, const Exception& e,
                                  std::int64_t at);
  void SkipSetBody();
  void SkipBytes(std::int64_t count);
  void ResolveFixups();
  /// Creates a component of the class with the reader's owner; deleted again if reading fails.
  TComponent* CreateTracked(const String& className, std::int64_t at);
  /// Gives a read component its name, reporting a bad or taken name at the record.
  void NameComponent(TComponent* component, const String& name, std::int64_t at);
};

class TWriter : public TFiler {
public:
  explicit TWriter(TStream* stream, int bufSize = 4096);
  ~TWriter() override;

  void DefineProperty(const String& name, const TReaderProc& readData, const TWriterProc& writeData,
                      bool hasData) override;
  void DefineBinaryProperty(const String& name, const TStreamProc& readData, const TStreamProc& writeData,
                            bool hasData) override;

  // Values.
  void WriteValue(TValueType value);
  void WriteListBegin() { WriteValue(vaList); }
  void WriteListEnd() { WriteValue(vaNull); }
  /// 0x02/0x03/0x04 in the smallest size that holds Value; 0x13 beyond 32 bits.
  void WriteInteger(std::int64_t value);
  /// Always 0x13.
  void WriteInt64(std::int64_t value);
  /// 0x05, 80-bit extended.
  void WriteFloat(double value);
  void WriteSingle(float value);
  void WriteDouble(double value);
  void WriteCurrency(Currency value);
  void WriteDate(TDateTime value);
  /// 0x06 or 0x0C in code page 1251 when every character has a 1251 byte, else 0x12.
  void WriteString(const String& value);
  /// Always 0x12.
  void WriteWideString(const String& value);
  void WriteChar(QChar value);
  void WriteBoolean(bool value);
  /// 0x07 identifier; the words False, True, nil and Null get their own tags.
  void WriteIdent(const String& ident);
  /// Writes a variant by its type; Empty and Null both as nil (0x0D), so that a missing value
  /// never reads as an end of list. Other kinds raise EWriteError.
  void WriteVariant(const Variant& value);
  void WriteBinary(const QByteArray& bytes);
  /// A short string without tag; raises EWriteError beyond 255 bytes.
  void WriteStr(const String& value);
  void WriteSignature();
  void WriteCollection(TCollection* collection);

  // Components.
  /// Writes the signature and the whole tree under Root.
  void WriteRootComponent(TComponent* root);
  void WriteDescendent(TComponent* root, TComponent* ancestor);
  /// Writes one component record (TComponent::WriteState writes its body with WriteData).
  void WriteComponent(TComponent* component);
  /// Writes the properties and children of Instance with their end markers.
  void WriteData(TComponent* instance);
  /// Writes the stored published and defined properties of Instance (no end marker).
  void WriteProperties(TPersistent* instance);

protected:
  void Write(const void* buffer, std::int64_t count);
  void WritePropName(const String& name);
  void WriteProperty(TPersistent* instance, const QMetaProperty& prop);
  void WriteDefined(TPersistent* instance);

  String FPropPath;
};
