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

#include <memory>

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
#include <vector>

class TDataSet;
class TPersistent;
class TComponent;
class TFiler;

// =============================================================================================
// 1. Text, strings and comparisons

/// A set of 8-bit characters (bit C set: character C is in the set).
using TSysCharSetEh = std::bitset<256>;
TSysCharSetEh CharSetEh(const char* Chars);

/// True when C is in Set.
bool CharInSetEh(QChar C, const TSysCharSetEh& Set);
/// The empty string for Null (and Empty), else the variant as text.
String VarToAnsiStr(const Variant& V);
/// The locale comparison of the user's locale over at most Length characters of each string
/// (0: the whole strings), ignoring case when asked: -1, 0 or 1.
int WideStringCompare(const String& S1, const String& S2, int Length, bool IgnoreCase);
/// The same for 8-bit strings (the same comparison here: every string is UTF-16).
int AnsiStringCompare(const String& S1, const String& S2, int Length, bool IgnoreCase);
String NlsUpperCase(const String& S);
String NlsLowerCase(const String& S);
int NlsCompareStr(const String& S1, const String& S2);
int NlsCompareText(const String& S1, const String& S2);
/// The string copied from the zero-terminated UTF-16 text at address P (empty for 0).
String IntPtrToString(std::intptr_t P);
/// Copies Source up to and including its terminating zero into Dest; returns Dest.
char16_t* WStrCopy(char16_t* Dest, const char16_t* Source);

// =============================================================================================
// 2. Points, objects, variants and data

/// x in the low 16 bits, y in the high 16 bits.
std::int32_t SmallPointToInteger(TSmallPoint P);
TSmallPoint LongintToSmallPoint(std::int32_t Value);
/// The rectangle (0, 0, 0, 0).
TRect EmptyRect();

/// Obj and I are the same address.
bool IsObjectAndIntegerRefSame(const TObject* Obj, std::intptr_t I);
TObject* IntPtrToObject(std::intptr_t P);
std::intptr_t ObjectToIntPtr(const TObject* Obj);
std::int32_t ExplicitLongwordToLongInt(std::uint32_t Value);
/// A variant holding the object's address. The address is kept in full (an object reference
/// variant), never cut to 32 bits.
Variant RefObjectToVariant(const TObject* Obj);
/// The object whose address the variant holds (an object reference, or an integer address);
/// nullptr for Null, Empty and anything else.
TObject* VariantToRefObject(const Variant& V);
/// Null stays Null; any other value is copied unchanged.
void DataVarCastAsObject(Variant& Dest, const Variant& Source);
/// Changes the variant array's high bound.
void VarArrayRedimEh(Variant& V, int HighBound);
/// Count consecutive 32-bit words set to Value.
void FillDWord(void* Dest, int Count, std::uint32_t Value);
/// A temporary buffer of Size bytes (raised to a multiple of 4) that the caller releases with
/// StackFree.
void* StackAlloc(int Size);
void StackFree(void* P);

/// The dataset's CompareBookmarks of the two bookmarks.
int DataSetCompareBookmarks(TDataSet* DataSet, const TBookmark& B1, const TBookmark& B2);
bool DataSetBookmarkValid(TDataSet* DataSet, const TBookmark& B);
/// When Prop is a property whose value on DataSet is a data source, that source's dataset;
/// otherwise (and on any error) nullptr.
TDataSet* GetMasterDataSet(TDataSet* DataSet, const TPropInfo& Prop);
/// The published properties of Instance's class except events, sorted by name. Kinds has no
/// effect (kept for callers that pass one).
std::vector<TPropInfo> GetPropListAsArray(const TPersistent* Instance, int Kinds = 0);
/// The property's type, name and kind.
QMetaType PropInfo_getPropType(const TPropInfo& Prop);
String PropInfo_getName(const TPropInfo& Prop);
TPropKind PropType_getKind(const TPropInfo& Prop);
/// The owner that the object's own owner accessor gives.
TPersistent* GetUltimateOwner(const TPersistent* Obj);

/// Opens the protected streaming operations of an object to the property filer. Holds the
/// object, not owned.
class TFilerAccess : public TObject {
public:
  explicit TFilerAccess(TPersistent* Obj) : FObj(Obj) {}
  void DefineProperties(TFiler* Filer);
  TComponent* GetChildOwner();
  TComponent* GetChildParent();
  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root);
  void SetAncestor(bool Value);
  void SetChildOrder(TComponent* Child, int Order);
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

/// Empties Buffer and resizes it to Count div 2 bytes; converts hexadecimal digit pairs of Text
/// until a non-hexadecimal character or the end of the buffer; returns the bytes converted.
int HexToBinEh(const String& Text, TBytesEh& Buffer, int Count);
/// Text becomes 2 x Count upper-case hexadecimal digits for the first Count bytes.
void BinToHexEh(const TBytesEh& Buffer, String& Text, int Count);
void StreamWriteBytes(TStream* Stream, const TBytesEh& Bytes);
/// Bytes resized to Count and filled from the stream (what the stream lacks stays zero).
void StreamReadBytes(TStream* Stream, TBytesEh& Bytes, int Count);
/// The string's characters as bytes (code page 1251).
TBytesEh BytesOf(const String& S);

/// A memory stream that grows in steps of twice HalfMemoryDelta (8192 bytes at creation).
class TMemoryStreamEh : public TMemoryStream {
public:
  TMemoryStreamEh() = default;
  int HalfMemoryDelta = 4096;

protected:
  void* Realloc(std::int64_t& NewCapacity) override;
};

// =============================================================================================
// 4. Window drawing and window messages (VeDizVCLDrawing.cpp)
//    A window handle is the window control, a device context its canvas (see ui/WinApi.h).
//    Every routine returns what the platform routine returns.

#include "ui/WinApi.h"

class TBitmap;

int DrawTextEh(HDC DC, const String& Text, int Len, TRect& Rect, UINT Format);
int WindowsDrawTextEx(HDC DC, const String& Text, int Len, TRect& Rect, UINT Format, const DRAWTEXTPARAMS& Params);
int WindowsDrawTextEx(HDC DC, const String& Text, int Len, TRect& Rect, UINT Format);
bool WindowsExtTextOut(HDC DC, int X, int Y, UINT Options, TRect& Rect, const String& Text, int Len);
unsigned WindowsGetOutlineTextMetrics(HDC DC, unsigned Size, TOutlineTextMetric& Metrics);
bool WindowsInvalidateRect(HWND Wnd, TRect& Rect, bool Erase);
bool WindowsValidateRect(HWND Wnd, TRect& Rect);
int WindowsScrollWindowEx(HWND Wnd, int DX, int DY, TRect& ScrollRect, TRect& ClipRect, HRGN UpdateRegion,
                          UINT Flags);
bool WindowsScrollWindow(HWND Wnd, int DX, int DY, TRect& ScrollRect, TRect& ClipRect);
bool WindowsLPtoDP(HDC DC, TRect& Rect);
HRGN WindowsCreatePolygonRgn(const std::vector<TPoint>& Points, int Count, int FillMode);
/// SendMessage with the record's address as LParam.
LRESULT SendStructMessage(HWND Wnd, UINT Msg, WPARAM WParam, const void* LParam);
/// SendMessage with the text as LParam (a pointer to the String).
LRESULT SendTextMessage(HWND Wnd, UINT Msg, WPARAM WParam, const String& Text);
/// Sends Msg with a 4096-character buffer whose first 16-bit word holds 4096; Text gets as many
/// characters as the result says (never more than the buffer holds); returns the result.
LRESULT SendGetTextMessage(HWND Wnd, UINT Msg, WPARAM WParam, String& Text);
/// EM_GETSEL of an edit control.
LRESULT MessageSendGetSel(HWND Wnd, int& SelStart, int& SelEnd);
bool SystemParametersInfoEh(UINT Action, UINT Param, void* Data, UINT WinIni);
/// The shown form with that caption (and window class name when given), or none.
HWND FindWindowEh(const String& ClassName, const String& WindowName);
/// The named bitmap resource as a new bitmap the caller owns, or none when there is no such
/// resource (resources come from the program's graphic resource folders, not from a module).
std::unique_ptr<TBitmap> LoadBitmapEh(const String& Name);
/// Loads the named bitmap resource into Bitmap; false when there is none.
bool BitmapLoadFromResourceName(TBitmap* Bitmap, const String& Name);
/// The mouse position in screen coordinates; (0, 0) when the system cannot give it.
TPoint SafeGetMouseCursorPos();
/// Message records are one record type here: these copy it unchanged.
TMessage VarToMessage(const TMessage& Msg);
TMessage MessageToTMessage(const TMessage& Msg);
TMessage MessageToTWMMouse(const TMessage& Msg);
TMessage MessageToTWMKey(const TMessage& Msg);
TMessage UnwrapMessageEh(const TMessage& Msg);
