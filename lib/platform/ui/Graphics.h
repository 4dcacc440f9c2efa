// Graphics objects of the platform layer: fonts, pens, brushes, bitmaps and the canvas.
// A TCanvas keeps the drawing state the component library expects of a device context
// (pen position, pen/brush/font, clip region, mapping) and draws through one of three
// backends: a QPainter on a widget, a QPainter on an offscreen image (pixel tests), or a
// recorder that writes every drawing call as a line of text (exact tests). All three run
// the same code above the backend, so layout decisions (DrawText line breaking, ellipsis,
// clipping) are made once.
#pragma once

#include "classes/Persistent.h"
#include "system/Colors.h"
#include "system/Set.h"
#include "system/String.h"
#include "system/Types.h"
#include "ui/GraphicsConsts.h"

#include <QLine>
#include <QRect>

#include <functional>
#include <memory>
#include <vector>

class QByteArray;
class QFont;
class QImage;
class QPainter;
class QPaintDevice;
class QRegion;
class QTextLayout;
class TShapedTextCache;
class QTransform;
class QPixmap;
class TCanvas;
class TStream;

// ---- fonts ----

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
using TFontCharset = unsigned char;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset RUSSIAN_CHARSET = 204;

/// Logical resolution of every canvas; fonts convert points to pixels with it.
constexpr int ScreenPixelsPerInch = 96;

/// The font family that stands in for a font name of the original platform
/// ("MS Sans Serif", "Arial", "Tahoma" -> "Liberation Sans", ...).
String SubstituteFontName(const String& name);

/// A font size scaled by M/D (form scaling), stopping at the font's limit (kMaxFontHeight).
int ScaleFontSize(int size, int m, int d);

class TFont : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(int Charset READ GetCharsetInt WRITE SetCharset)
  Q_CLASSINFO("default:Charset", "1")
  Q_CLASSINFO("idents:Charset", "TFontCharset")
  Q_PROPERTY(TColor Color READ GetColor WRITE SetColor)
  Q_CLASSINFO("idents:Color", "TColor")
  Q_CLASSINFO("default:Color", "clWindowText")
  Q_PROPERTY(int Height READ GetHeight WRITE SetHeight)
  Q_PROPERTY(String Name READ GetName WRITE SetName)
  Q_PROPERTY(int Size READ GetSize WRITE SetSize STORED false)
  Q_PROPERTY(TFontStyles Style READ GetStyle WRITE SetStyle)
  Q_PROPERTY(TFontPitch Pitch READ GetPitch WRITE SetPitch)
  Q_CLASSINFO("default:Pitch", "fpDefault")
public:
  TFont();
  ~TFont() override;
  void Assign(TPersistent* source) override;

  String GetName() const { return FName; }
  void SetName(const String& value);
  /// Negative: character height in pixels without internal leading (the usual form).
  int GetHeight() const { return FHeight; }
  /// Kept inside +-kMaxFontHeight, as the size is.
  void SetHeight(int value);
  /// Point size at 96 dpi, derived from Height.
  int GetSize() const;
  void SetSize(int value);
  TColor GetColor() const { return FColor; }
  void SetColor(TColor value);
  TFontStyles GetStyle() const { return FStyle; }
  void SetStyle(TFontStyles value);
  TFontCharset GetCharset() const { return FCharset; }
  int GetCharsetInt() const { return FCharset; }
  void SetCharset(int value);
  TFontPitch GetPitch() const { return FPitch; }
  void SetPitch(TFontPitch value);

  bool Equals(const TFont& other) const;
  /// The Qt font this font draws with (substituted family, pixel size).
  QFont ToQFont() const;

  TNotifyEvent OnChange;

protected:
  virtual void Changed();

private:
  String FName;
  int FHeight = -11;
  TColor FColor = clWindowText;
  TFontStyles FStyle;
  TFontCharset FCharset = DEFAULT_CHARSET;
  TFontPitch FPitch = fpDefault;
  // The Qt font last made from this font and what it was made from: text is drawn cell by
  // cell, and one shared Qt font keeps Qt's own glyph and metrics caches warm.
  struct TQtFontKey {
    String Name;
    int Height = 0;
    TFontStyles Style;
    TFontPitch Pitch = fpDefault;
    bool operator==(const TQtFontKey&) const = default;
  };
  mutable TQtFontKey FQtFontKey;
  mutable std::shared_ptr<const QFont> FQtFont;
  QFont MakeQFont() const;
};

// ---- pens and brushes ----

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate };
enum TPenMode {
  pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, pmMergeNotPen,
  pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};
/// End caps of wide pens (the geometric pens of the original platform); round by default.
enum TPenEndCap { pecRound, pecSquare, pecFlat };

class TPen : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TColor Color READ GetColor WRITE SetColor)
  Q_CLASSINFO("idents:Color", "TColor")
  Q_CLASSINFO("default:Color", "clBlack")
  Q_PROPERTY(TPenMode Mode READ GetMode WRITE SetMode)
  Q_CLASSINFO("default:Mode", "pmCopy")
  Q_PROPERTY(TPenStyle Style READ GetStyle WRITE SetStyle)
  Q_CLASSINFO("default:Style", "psSolid")
  Q_PROPERTY(int Width READ GetWidth WRITE SetWidth)
  Q_CLASSINFO("default:Width", "1")
public:
  TPen();
  void Assign(TPersistent* source) override;
  TColor GetColor() const { return FColor; }
  void SetColor(TColor value);
  int GetWidth() const { return FWidth; }
  void SetWidth(int value);
  TPenStyle GetStyle() const { return FStyle; }
  void SetStyle(TPenStyle value);
  TPenMode GetMode() const { return FMode; }
  void SetMode(TPenMode value);
  TPenEndCap GetEndCap() const { return FEndCap; }
  void SetEndCap(TPenEndCap value);
  TNotifyEvent OnChange;

private:
  void Changed();
  TColor FColor = clBlack;
  int FWidth = 1;
  TPenStyle FStyle = psSolid;
  TPenMode FMode = pmCopy;
  TPenEndCap FEndCap = pecRound;
};

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class TBitmap;

class TBrush : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TColor Color READ GetColor WRITE SetColor)
  Q_CLASSINFO("idents:Color", "TColor")
  Q_CLASSINFO("default:Color", "clWhite")
  Q_PROPERTY(TBrushStyle Style READ GetStyle WRITE SetStyle)
  Q_CLASSINFO("default:Style", "bsSolid")
public:
  TBrush();
  ~TBrush() override;
  void Assign(TPersistent* source) override;
  TColor GetColor() const { return FColor; }
  void SetColor(TColor value);
  TBrushStyle GetStyle() const { return FStyle; }
  void SetStyle(TBrushStyle value);
  /// A pattern bitmap (8x8 in practice); the brush does not own it.
  TBitmap* GetBitmap() const { return FBitmap; }
  void SetBitmap(TBitmap* value);
  TNotifyEvent OnChange;

private:
  void Changed();
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
  TBitmap* FBitmap = nullptr;
};

// ---- regions and text metrics ----

/// A clip region in device coordinates (the original's HRGN).
class TRegion {
public:
  TRegion();
  explicit TRegion(const TRect& r);
  TRegion(const TRegion& other);
  TRegion& operator=(const TRegion& other);
  ~TRegion();
  static TRegion FromPolygon(const TPoint* points, int count, bool winding);
  bool IsEmpty() const;
  TRect BoundingRect() const;
  bool Contains(const TPoint& p) const;
  bool RectVisible(const TRect& r) const;
  void Offset(int dx, int dy);
  const QRegion& Qt() const;
  QRegion& Qt();

private:
  std::unique_ptr<QRegion> FR;
};

struct TTextMetric {
  int tmHeight = 0;
  int tmAscent = 0;
  int tmDescent = 0;
  int tmInternalLeading = 0;
  int tmExternalLeading = 0;
  int tmAveCharWidth = 0;
  int tmMaxCharWidth = 0;
  int tmWeight = 400;
  int tmOverhang = 0;
  int tmDigitizedAspectX = 96;
  int tmDigitizedAspectY = 96;
  wchar_t tmFirstChar = 0x20;
  wchar_t tmLastChar = 0xFFFC;
  wchar_t tmDefaultChar = 0x1F;
  wchar_t tmBreakChar = 0x20;
  BYTE tmItalic = 0;
  BYTE tmUnderlined = 0;
  BYTE tmStruckOut = 0;
  BYTE tmPitchAndFamily = 0;
  BYTE tmCharSet = 0;
};
using TEXTMETRIC = TTextMetric;

/// The parts of the outline metrics the library reads.
struct TOutlineTextMetric {
  unsigned otmSize = sizeof(TOutlineTextMetric);
  TTextMetric otmTextMetrics;
  int otmAscent = 0;
  int otmDescent = 0;
  int otmLineGap = 0;
  unsigned otmEMSquare = 2048;
  int otmsUnderscoreSize = 1;
  int otmsUnderscorePosition = -1;
  int otmsStrikeoutSize = 1;
  int otmsStrikeoutPosition = 3;
  /// The slope of the font's caret (the font's own figures): 1 and 0 for an upright font; an
  /// italic one leans `otmsCharSlopeRun` to the right over `otmsCharSlopeRise` upwards.
  int otmsCharSlopeRise = 1;
  int otmsCharSlopeRun = 0;
};

struct TDrawTextParams {
  unsigned cbSize = sizeof(TDrawTextParams);
  int iTabLength = 8;
  int iLeftMargin = 0;
  int iRightMargin = 0;
  unsigned uiLengthDrawn = 0;
};
using DRAWTEXTPARAMS = TDrawTextParams;

// ---- the call recorder ----

/// Collects the canvas's drawing calls as text lines, one per primitive, e.g.
///   FillRect 0,0,10,10 color=#FFFFFF
///   Text 2,3 "abc" font="Liberation Sans" -11 color=#000000
/// Coordinates are device coordinates (after mapping), so mirrored painting can be checked.
class TCanvasRecorder {
public:
  std::vector<String> Calls;
  void Clear() { Calls.clear(); }
  /// Lines that start with `op` followed by a blank.
  std::vector<String> Filter(const String& op) const;
  String Joined() const;
};

// ---- the canvas ----

enum TCanvasState { csHandleValid, csFontValid, csPenValid, csBrushValid };
enum TFillStyle { fsSurface, fsBorder };
using TCopyMode = int;

class TCanvas : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
public:
  TCanvas();
  ~TCanvas() override;

  // Backends. A canvas draws on at most one painter; with a recorder attached every
  // primitive is also written to it. With neither, drawing only updates the state.
  /// Draws with `painter` (owned by the caller) until ReleasePainter.
  void AttachPainter(QPainter* painter);
  void ReleasePainter();
  QPainter* Painter() const { return FPainter; }
  void SetRecorder(TCanvasRecorder* recorder) { FRecorder = recorder; }
  TCanvasRecorder* Recorder() const { return FRecorder; }
  /// True when some backend takes the drawing (the original's HandleAllocated).
  bool HandleAllocated() const;
  /// Width and height of the drawing surface (used by mirrored mapping).
  virtual TSize DeviceSize() const;

  TFont* GetFont() const { return FFont.get(); }
  void SetFont(TFont* value) { FFont->Assign(value); }
  TPen* GetPen() const { return FPen.get(); }
  void SetPen(TPen* value) { FPen->Assign(value); }
  TBrush* GetBrush() const { return FBrush.get(); }
  void SetBrush(TBrush* value) { FBrush->Assign(value); }
  TPoint GetPenPos() const { return FPenPos; }
  void SetPenPos(const TPoint& p) { FPenPos = p; }
  TCopyMode GetCopyMode() const { return FCopyMode; }
  void SetCopyMode(TCopyMode m) { FCopyMode = m; }

  // Lines and shapes.
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Polyline(const TPoint* points, int count);
  void Polyline(const std::vector<TPoint>& points) { Polyline(points.data(), int(points.size())); }
  void PolyPolyline(const TPoint* points, const int* counts, int polylines);
  void Polygon(const TPoint* points, int count);
  void Polygon(const std::vector<TPoint>& points) { Polygon(points.data(), int(points.size())); }
  void Rectangle(int x1, int y1, int x2, int y2);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  void RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
  void Ellipse(int x1, int y1, int x2, int y2);
  void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
  /// Fills with the brush, no outline; right and bottom edges excluded.
  void FillRect(const TRect& r);
  /// Fills with a given colour, leaving the brush alone (the original's FillRect with a brush handle).
  void FillRectColor(const TRect& r, TColor color);
  /// A one-pixel frame in the brush colour.
  void FrameRect(const TRect& r);
  /// The dotted focus rectangle, drawn with XOR so a second call removes it.
  void DrawFocusRect(const TRect& r);
  TColor GetPixel(int x, int y) const;
  void SetPixel(int x, int y, TColor color);

  // Text. Positions are the top-left of the text cell unless SetTextAlign says otherwise.
  void TextOut(int x, int y, const String& text);
  void TextRect(const TRect& r, int x, int y, const String& text);
  /// Text turned counter-clockwise by `escapement` tenths of a degree about (x, y), the top-left
  /// corner of its unturned text cell: the original's text in a font with an escapement (900
  /// reads from bottom to top and extends right of x and above y). Clipped to `clip` when given;
  /// with a non-clear brush the turned text cell is filled first.
  void RotatedTextOut(int x, int y, int escapement, const String& text, const TRect* clip = nullptr);
  int TextWidth(const String& text) const;
  /// TextWidth of `text` in `font`, the text kept shaped for the canvas: drawing it right after
  /// (a run placed from its right edge) shapes it no second time.
  int ShapedTextWidth(const String& text, const TFont& font);
  int TextHeight(const String& text) const;
  TSize TextExtent(const String& text) const;
  TTextMetric GetTextMetrics() const;
  TOutlineTextMetric GetOutlineTextMetrics() const;
  /// Text drawing with the original's format flags (DT_*); returns the text height and,
  /// with DT_CALCRECT, sets `r` to the measured rectangle without drawing.
  int DrawText(const String& text, TRect& r, UINT format);
  int DrawTextEx(const String& text, TRect& r, UINT format, TDrawTextParams* params);
  /// Text at (x, y) with ETO_OPAQUE (fill `r` with the background colour first) and
  /// ETO_CLIPPED (clip the text to `r`); `r` may be null.
  bool ExtTextOut(int x, int y, UINT options, const TRect* r, const String& text);
  UINT GetTextAlign() const { return FTextAlign; }
  void SetTextAlign(UINT align) { FTextAlign = align; }
  /// Background of text and dashed lines: the brush colour unless set here (SetBkColor).
  TColor GetBkColor() const;
  void SetBkColor(TColor color);
  /// OPAQUE (2) or TRANSPARENT (1); follows the brush style unless set here.
  int GetBkMode() const;
  void SetBkMode(int mode);
  TColor GetTextColor() const { return FFont->GetColor(); }
  void SetTextColor(TColor c) { FFont->SetColor(c); }

  // Edges and frame controls of the original's look.
  bool DrawEdge(TRect& r, UINT edge, UINT flags);
  bool DrawFrameControl(TRect& r, UINT type, UINT state);

  // Images.
  void Draw(int x, int y, TBitmap* bitmap);
  void StretchDraw(const TRect& r, TBitmap* bitmap);
  /// Copies `source` of another canvas (or bitmap canvas) into `dest` with the copy mode.
  void CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source);
  bool BitBlt(int x, int y, int w, int h, TCanvas* source, int sx, int sy, DWORD rop);
  bool StretchBlt(int x, int y, int w, int h, TCanvas* source, int sx, int sy, int sw, int sh, DWORD rop);
  /// Blends `source` over this canvas with a constant alpha (0..255).
  bool AlphaBlend(int x, int y, int w, int h, TCanvas* source, int sx, int sy, int sw, int sh, BYTE alpha);
  /// The pixels behind this canvas when it has any (bitmap canvases); null otherwise.
  virtual QImage* Image() { return nullptr; }

  // Clip region, in device coordinates like the original's.
  /// ERROR 0, NULLREGION 1, SIMPLEREGION 2, COMPLEXREGION 3.
  int IntersectClipRect(const TRect& r);
  int ExcludeClipRect(const TRect& r);
  /// Replaces the clip with a copy of `region` (device coordinates); null removes the clip.
  int SelectClipRgn(const TRegion* region);
  /// RGN_AND 1, RGN_OR 2, RGN_XOR 3, RGN_DIFF 4, RGN_COPY 5.
  int ExtSelectClipRgn(const TRegion* region, int mode);
  /// 1 and a copy of the clip when there is one, 0 when none.
  int GetClipRgn(TRegion& out) const;
  bool HasClip() const;
  /// Bounding box of the visible area in logical coordinates.
  TRect GetClipRect() const;
  bool RectVisible(const TRect& r) const;
  /// Whether drawing now would reach every pixel of `r`, not only some.
  bool RectWhollyVisible(const TRect& r) const;
  /// Saves pen, brush, font, clip and mapping; returns a positive id (SaveDC).
  int SaveDC();
  /// Restores a saved state; a negative id counts back from the last save (RestoreDC).
  bool RestoreDC(int id);

  // Mapping between logical and device coordinates (MM_TEXT or MM_ANISOTROPIC).
  int SetMapMode(int mode);
  int GetMapMode() const { return FMapMode; }
  void SetWindowOrg(int x, int y, TPoint* old = nullptr);
  void SetWindowExt(int x, int y, TSize* old = nullptr);
  void SetViewportOrg(int x, int y, TPoint* old = nullptr);
  void SetViewportExt(int x, int y, TSize* old = nullptr);
  TPoint GetWindowOrg() const { return FWindowOrg; }
  TSize GetWindowExt() const { return FWindowExt; }
  TPoint GetViewportOrg() const { return FViewportOrg; }
  TSize GetViewportExt() const { return FViewportExt; }
  /// Mirrored mapping for right-to-left painting over a surface `width` wide (or back).
  void SetMirrored(bool mirrored, int width, int height);
  bool IsMirrored() const;
  TPoint LPtoDP(const TPoint& p) const;
  TPoint DPtoLP(const TPoint& p) const;
  TRect LPtoDP(const TRect& r) const;

  void Lock() {}
  void Unlock() {}
  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

protected:
  /// The QPainter ready for a primitive (state applied), or null.
  QPainter* Prepare();
  /// Gives a backend the chance to open its painter on demand (bitmap canvases do).
  virtual void RequirePainter() {}
  void Record(const String& line);
  bool Recording() const { return FRecorder != nullptr; }
  void Changing();
  void Changed();

private:
  struct SavedState;
  struct TextLine;
  void ApplyPen(QPainter& p) const;
  void ApplyBrush(QPainter& p) const;
  void DrawTextLines(const std::vector<TextLine>& lines, const TRect& clip, bool clipped);
  void DrawTextRun(int x, int y, const String& text, int underlineIndex, const TRect* clip, bool opaque,
                   const TRect* opaqueRect, int knownWidth = -1, const QTextLayout* shaped = nullptr);
  TShapedTextCache& ShapedTexts();
  /// Whether all that drawing reaches now lies inside `r` short of its `border` pixels.
  bool ClipInside(const TRect& r, int border) const;
  void StrokePolyline(const TPoint* points, int count, bool closed);
  /// Whether the pen's thin lines are plain one-pixel spans (solid, copied, no square cap).
  bool CanFillThinLines() const;
  /// Fills the one-pixel spans of thin solid straight lines; false (nothing drawn) otherwise.
  bool FillThinLines(QPainter& p, const std::vector<QLine>& lines) const;
  void RecordPolyline(const TPoint* dev, int count, bool closed);
  QLine DeviceSegment(TPoint a, TPoint b) const;
  TRect MapRect(const TRect& r) const;
  String DeviceRectText(const TRect& r) const;
  void UpdateTransform();
  void CopyFromCanvas(const TRect& dest, TCanvas* source, const TRect& src, int opacity, DWORD rop);
  /// Notes a plain colour fill just made through `p`.
  void NoteFill(const QPainter* p, const QRect& r, unsigned rgb);
  /// Whether the last plain fill already gave every pixel of `r` the colour `rgb`: nothing was
  /// drawn on any canvas since and the painter's clip is the one it was filled under.
  bool FilledAlready(const QRect& r, unsigned rgb) const;

  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TPen> FPen;
  std::unique_ptr<TBrush> FBrush;
  TPoint FPenPos{0, 0};
  TCopyMode FCopyMode = 0x00CC0020;  // SRCCOPY
  UINT FTextAlign = 0;
  TColor FBkColor = clNone;
  int FBkMode = 0;
  QPainter* FPainter = nullptr;
  TCanvasRecorder* FRecorder = nullptr;
  std::unique_ptr<TRegion> FClip;
  std::unique_ptr<TRegion> FBaseClip;
  int FMapMode = 1;
  TPoint FWindowOrg{0, 0}, FViewportOrg{0, 0};
  TSize FWindowExt{1, 1}, FViewportExt{1, 1};
  std::unique_ptr<QTransform> FXf;
  std::vector<std::unique_ptr<SavedState>> FSaved;
  bool FPainterStateDirty = true;
  // The last plain fill, for a text box over a cell's background that the cell has just filled.
  struct TLastFill {
    const QPainter* Painter = nullptr;
    QRect Rect;
    unsigned Rgb = 0;
    unsigned Generation = 0;
  } FLastFill;
  std::unique_ptr<TShapedTextCache> FShapedTexts;  // made on the first text drawn on a screen surface
};

// ---- bitmaps ----

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TTransparentMode { tmAuto, tmFixed };

class TGraphic : public TPersistent {
  Q_GADGET PUBLISHED_CLASS
public:
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  virtual bool GetEmpty() const = 0;
  virtual void Draw(TCanvas* canvas, const TRect& r) = 0;
  TNotifyEvent OnChange;
};

class TBitmapCanvas;

/// A bitmap with its own canvas; the pixels live in a 32-bit image.
class TBitmap : public TGraphic {
  Q_GADGET PUBLISHED_CLASS
public:
  TBitmap();
  TBitmap(int width, int height);
  ~TBitmap() override;
  void Assign(TPersistent* source) override;

  int GetWidth() const override;
  int GetHeight() const override;
  void SetWidth(int value);
  void SetHeight(int value);
  void SetSize(int width, int height);
  bool GetEmpty() const override;
  void Draw(TCanvas* canvas, const TRect& r) override;
  TCanvas* GetCanvas();
  TPixelFormat GetPixelFormat() const { return FPixelFormat; }
  void SetPixelFormat(TPixelFormat value) { FPixelFormat = value; }
  bool GetTransparent() const { return FTransparent; }
  void SetTransparent(bool value) { FTransparent = value; }
  /// tmAuto: the colour of the bottom-left pixel; tmFixed: the colour set.
  TColor GetTransparentColor() const;
  void SetTransparentColor(TColor value);
  TTransparentMode GetTransparentMode() const { return FTransparentMode; }
  void SetTransparentMode(TTransparentMode value) { FTransparentMode = value; }
  bool GetMonochrome() const { return FMonochrome; }
  void SetMonochrome(bool value) { FMonochrome = value; }

  /// Loads BMP/PNG data; raises EInvalidGraphic when the data is not an image.
  void LoadFromFile(const String& fileName);
  void LoadFromStream(TStream* stream);
  void LoadFromBytes(const QByteArray& data);
  /// A bitmap resource by name: the file "<name>.bmp" (or ".png") among the registered
  /// resource folders (":/bitmaps/" in the program's Qt resources by default).
  void LoadFromResourceName(const String& name);
  void SaveToFile(const String& fileName) const;
  void SaveToStream(TStream* stream) const;
  void Dormant() {}
  void FreeImage() {}

  /// The pixels, with any drawing in progress finished first.
  QImage& Image();
  const QImage& Image() const;
  /// The pixels as they should be drawn: the transparent colour made transparent when set.
  QImage DrawableImage() const;

private:
  void EnsureCanvasReleased() const;
  std::unique_ptr<QImage> FImage;
  std::unique_ptr<TBitmapCanvas> FCanvas;
  TPixelFormat FPixelFormat = pfDevice;
  bool FTransparent = false;
  bool FMonochrome = false;
  TTransparentMode FTransparentMode = tmAuto;
  TColor FTransparentColor = clDefault;
};

/// A picture read from stored bytes (a BLOB field): BMP, PNG, JPEG or GIF, kept as a bitmap.
class TPicture {
public:
  TPicture();
  ~TPicture();
  /// False (and an empty picture) when the bytes hold no picture the platform can decode.
  bool LoadFromBytes(const QByteArray& data);
  bool Empty() const;
  int GetWidth() const;
  int GetHeight() const;
  TBitmap* GetBitmap() const { return FBitmap.get(); }

private:
  std::unique_ptr<TBitmap> FBitmap;
};

/// The canvas of a bitmap: paints on the bitmap's image with a painter opened on demand.
class TBitmapCanvas : public TCanvas {
public:
  explicit TBitmapCanvas(TBitmap* owner);
  ~TBitmapCanvas() override;
  TSize DeviceSize() const override;
  QImage* Image() override;
  /// Opens the painter on the image if none is open.
  void Begin();
  /// Ends the painter so that the image can be read or resized.
  void End();

protected:
  void RequirePainter() override { Begin(); }

private:
  TBitmap* FOwner;
  std::unique_ptr<QPainter> FOwn;
};

/// Folders searched by TBitmap::LoadFromResourceName and cursor loading, in order.
void AddGraphicResourceFolder(const String& folder);

/// Converts a colour (system colours resolved) to a Qt colour.
class QColor;
QColor ColorToQColor(TColor color);
/// The same rectangle as Qt gives it (left, top, width, height).
QRect ToQRect(const TRect& r);
TColor QColorToColor(const QColor& color);
/// "#RRGGBB" of a colour (system colours resolved), as the call recorder writes colours.
String ColorHexText(TColor color);
