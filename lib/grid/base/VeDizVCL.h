// VeDizVCL: the thin layer through which the component library reaches the platform's text,
// type-information, variant, bookmark and stream services, so that one place holds the
// conversions between the library's types and the platform's.
//
// Sections (each topic has its own VeDizVCL<Topic>.cpp):
//   1. text, strings and comparisons        VeDizVCLText.cpp
//   2. points, objects, variants and data    VeDizVCLData.cpp
//   3. byte arrays and streams               VeDizVCLStreams.cpp
//   (window drawing and window messages come with the windows layer as further sections)
#pragma once

#include "classes/PropertyRegistry.h"
#include "classes/Streams.h"
#include "db/DBTypes.h"
#include "system/Object.h"
#include "system/String.h"
#include "system/Types.h"
#include "system/Variant.h"

#include <QByteArray>

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TDataSet;
class TPersistent;
class TComponent;
class TFiler;
class TField;
class TCollection;

// =============================================================================================
// 1. Text, strings and comparisons

/// A set of 8-bit characters (bit C set: character C is in the set).
using TSysCharSetEh = std::bitset<256>;
TSysCharSetEh CharSetEh(const char* chars);

/// True when C is in Set.
bool CharInSetEh(QChar c, const TSysCharSetEh& set);
/// The empty string for Null (and Empty), else the variant as text.
String VarToAnsiStr(const Variant& v);
/// The locale comparison of the user's locale over at most Length characters of each string
/// (0: the whole strings), ignoring case when asked: -1, 0 or 1.
int WideStringCompare(const String& s1, const String& s2, int length, bool ignoreCase);
/// The same for 8-bit strings (the same comparison here: every string is UTF-16).
int AnsiStringCompare(const String& s1, const String& s2, int length, bool ignoreCase);
String NlsUpperCase(const String& s);
String NlsLowerCase(const String& s);
int NlsCompareStr(const String& s1, const String& s2);
int NlsCompareText(const String& s1, const String& s2);
/// The string copied from the zero-terminated UTF-16 text at address P (empty for 0).
String IntPtrToString(std::intptr_t p);
/// Copies Source up to and including its terminating zero into Dest; returns Dest.
char16_t* WStrCopy(char16_t* dest, const char16_t* source);

// =============================================================================================
// 2. Points, objects, variants and data

/// x in the low 16 bits, y in the high 16 bits.
std::int32_t SmallPointToInteger(TSmallPoint p);
TSmallPoint LongintToSmallPoint(std::int32_t value);
/// The rectangle (0, 0, 0, 0).
TRect EmptyRect();

/// Obj and I are the same address.
bool IsObjectAndIntegerRefSame(const TObject* obj, std::intptr_t i);
TObject* IntPtrToObject(std::intptr_t p);
std::intptr_t ObjectToIntPtr(const TObject* obj);
std::int32_t ExplicitLongwordToLongInt(std::uint32_t value);
/// A variant holding the object's address. The address is kept in full (an object reference
/// variant), never cut to 32 bits.
Variant RefObjectToVariant(const TObject* obj);
/// The object whose address the variant holds (an object reference, or an integer address);
/// nullptr for Null, Empty and anything else.
TObject* VariantToRefObject(const Variant& v);
/// Null stays Null; any other value is copied unchanged.
void DataVarCastAsObject(Variant& dest, const Variant& source);
/// Changes the variant array's high bound.
void VarArrayRedimEh(Variant& v, int highBound);
/// Count consecutive 32-bit words set to Value.
void FillDWord(void* dest, int count, std::uint32_t value);
/// A temporary buffer of Size bytes (raised to a multiple of 4) that the caller releases with
/// StackFree.
void* StackAlloc(int size);
void StackFree(void* p);

/// The dataset's CompareBookmarks of the two bookmarks.
int DataSetCompareBookmarks(TDataSet* dataSet, const TBookmark& b1, const TBookmark& b2);
bool DataSetBookmarkValid(TDataSet* dataSet, const TBookmark& b);
/// When Prop is a property whose value on DataSet is a data source, that source's dataset;
/// otherwise (and on any error) nullptr.
TDataSet* GetMasterDataSet(TDataSet* dataSet, const TPropInfo& prop);
/// The published properties of Instance's class except events, sorted by name. Kinds has no
/// effect (kept for callers that pass one).
std::vector<TPropInfo> GetPropListAsArray(const TPersistent* instance, int kinds = 0);
/// The property's type, name and kind.
QMetaType PropInfo_getPropType(const TPropInfo& prop);
String PropInfo_getName(const TPropInfo& prop);
TPropKind PropType_getKind(const TPropInfo& prop);
/// The owner that the object's own owner accessor gives.
TPersistent* GetUltimateOwner(const TPersistent* obj);
/// False where a right-to-left control must keep a field's own alignment: numbers, dates and
/// times read left to right and stay where their kind puts them. Without a field only a
/// centred text has nothing to mirror.
bool OkToChangeFieldAlignment(const TField* field, TAlignment alignment);

/// Opens the protected streaming operations of an object to the property filer. Holds the
/// object, not owned.
class TFilerAccess : public TObject {
public:
  explicit TFilerAccess(TPersistent* obj) : FObj(obj) {}
  void DefineProperties(TFiler* filer);
  TComponent* GetChildOwner();
  TComponent* GetChildParent();
  void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root);
  void SetAncestor(bool value);
  void SetChildOrder(TComponent* child, int order);
  void Updating();
  void Updated();

private:
  TComponent* AsComponent() const;
  TPersistent* FObj;
};

// =============================================================================================
// 3. Byte arrays and streams

/// The unit's byte array.
using TBytesEh = QByteArray;

/// Two collections hold the same: both none, or of one class with as many items whose stored
/// properties are written alike.
bool CollectionsEqual(TCollection* c1, TCollection* c2);

/// Empties Buffer and resizes it to Count div 2 bytes; converts hexadecimal digit pairs of Text
/// until a non-hexadecimal character or the end of the buffer; returns the bytes converted.
int HexToBinEh(const String& text, TBytesEh& buffer, int count);
/// Text becomes 2 x Count upper-case hexadecimal digits for the first Count bytes.
void BinToHexEh(const TBytesEh& buffer, String& text, int count);
void StreamWriteBytes(TStream* stream, const TBytesEh& bytes);
/// Bytes resized to Count and filled from the stream (what the stream lacks stays zero).
void StreamReadBytes(TStream* stream, TBytesEh& bytes, int count);
/// The string's characters as bytes (code page 1251).
TBytesEh BytesOf(const String& s);

/// A memory stream that grows in steps of twice HalfMemoryDelta (8192 bytes at creation).
class TMemoryStreamEh : public TMemoryStream {
public:
  TMemoryStreamEh() = default;
  int HalfMemoryDelta = 4096;

protected:
  void* Realloc(std::int64_t& newCapacity) override;
};

// =============================================================================================
// 4. Window drawing and window messages (VeDizVCLDrawing.cpp)
//    A window handle is the window control, a device context its canvas (see ui/WinApi.h).
//    Every routine returns what the platform routine returns.

#include "ui/WinApi.h"

class TBitmap;

int DrawTextEh(HDC dc, const String& text, int len, TRect& rect, UINT format);
int WindowsDrawTextEx(HDC dc, const String& text, int len, TRect& rect, UINT format, const DRAWTEXTPARAMS& params);
int WindowsDrawTextEx(HDC dc, const String& text, int len, TRect& rect, UINT format);
bool WindowsExtTextOut(HDC dc, int x, int y, UINT options, TRect& rect, const String& text, int len);
unsigned WindowsGetOutlineTextMetrics(HDC dc, unsigned size, TOutlineTextMetric& metrics);
bool WindowsInvalidateRect(HWND wnd, TRect& rect, bool erase);
bool WindowsValidateRect(HWND wnd, TRect& rect);
int WindowsScrollWindowEx(HWND wnd, int dx, int dy, TRect& scrollRect, TRect& clipRect, HRGN updateRegion,
                          UINT flags);
bool WindowsScrollWindow(HWND wnd, int dx, int dy, TRect& scrollRect, TRect& clipRect);
bool WindowsLPtoDP(HDC dc, TRect& rect);
HRGN WindowsCreatePolygonRgn(const std::vector<TPoint>& points, int count, int fillMode);
/// SendMessage with the record's address as LParam.
LRESULT SendStructMessage(HWND wnd, UINT msg, WPARAM wParam, const void* lParam);
/// SendMessage with the text as LParam (a pointer to the String).
LRESULT SendTextMessage(HWND wnd, UINT msg, WPARAM wParam, const String& text);
/// Sends Msg with a 4096-character buffer whose first 16-bit word holds 4096; Text gets as many
/// characters as the result says (never more than the buffer holds); returns the result.
LRESULT SendGetTextMessage(HWND wnd, UINT msg, WPARAM wParam, String& text);
/// EM_GETSEL of an edit control.
LRESULT MessageSendGetSel(HWND wnd, int& selStart, int& selEnd);
bool SystemParametersInfoEh(UINT action, UINT param, void* data, UINT winIni);
/// The shown form with that caption (and window class name when given), or none.
HWND FindWindowEh(const String& className, const String& windowName);
/// The named bitmap resource as a new bitmap the caller owns, or none when there is no such
/// resource (resources come from the program's graphic resource folders, not from a module).
std::unique_ptr<TBitmap> LoadBitmapEh(const String& name);
/// Loads the named bitmap resource into Bitmap; false when there is none.
bool BitmapLoadFromResourceName(TBitmap* bitmap, const String& name);
/// The colour a device of DeviceColorCount colours shows for Color (as ScreenColorCountOfDisplay
/// counts them: -1 for true colour, which shows every colour as it is); a palette device shows
/// the nearest of its static colours: black and white on 2, the 16 basic colours on up to 16,
/// the 20 static colours of the system palette on more.
TColor GetNearestColor(TColor color, int deviceColorCount);
/// The mouse position in screen coordinates; (0, 0) when the system cannot give it.
TPoint SafeGetMouseCursorPos();
/// Message records are one record type here: these copy it unchanged.
TMessage VarToMessage(const TMessage& msg);
TMessage MessageToTMessage(const TMessage& msg);
TMessage MessageToTWMMouse(const TMessage& msg);
TMessage MessageToTWMKey(const TMessage& msg);
TMessage UnwrapMessageEh(const TMessage& msg);
