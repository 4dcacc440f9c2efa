// Glyph buttons: TBitBtn (a push button with a glyph, a kind that presets caption and
// modal result, and a caption drawn in its font's colour) and TSpeedButton (a windowless
// flat or raised button with grouping). Both paint themselves so that captions keep the
// font colour on every platform style.
#pragma once

#include "ui/StdCtrls.h"

#include <memory>

enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };
enum TButtonStyle { bsAutoDetect, bsWin31, bsNew };
using TNumGlyphs = int;

/// Paints a button face of the original's classic look (raised, or pressed when Down) and
/// returns the content rectangle.
TRect DrawButtonFace(TCanvas* canvas, const TRect& client, int bevelWidth, bool isDown, bool isFocused,
                     bool flat = false, bool hot = false);

/// Draws a button's caption centred in TextBounds on a clear brush; a disabled caption is
/// embossed (highlight one pixel down and right, shadow on top).
void DrawButtonText(TCanvas* canvas, const String& caption, TRect textBounds, bool enabled);

/// Lays out glyph and caption in a button and draws them (disabled look when not Enabled).
void DrawButtonGlyphAndCaption(TCanvas* canvas, const TRect& client, TBitmap* glyph, int numGlyphs,
                               const String& caption, TButtonLayout layout, int margin, int spacing,
                               bool enabled, bool down, bool rightToLeft);

class TBitBtn : public TButton {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(TBitmap* Glyph READ GetGlyph WRITE SetGlyph)
  Q_PROPERTY(TBitBtnKind Kind READ GetKind WRITE SetKind)
  Q_CLASSINFO("default:Kind", "bkCustom")
  Q_PROPERTY(TButtonLayout Layout READ GetLayout WRITE SetLayout)
  Q_CLASSINFO("default:Layout", "blGlyphLeft")
  Q_PROPERTY(int Margin READ GetMargin WRITE SetMargin)
  Q_CLASSINFO("default:Margin", "-1")
  Q_PROPERTY(int NumGlyphs READ GetNumGlyphs WRITE SetNumGlyphs)
  Q_CLASSINFO("default:NumGlyphs", "1")
  Q_PROPERTY(int Spacing READ GetSpacing WRITE SetSpacing)
  Q_CLASSINFO("default:Spacing", "4")
  Q_PROPERTY(TButtonStyle Style READ GetStyle WRITE SetStyle)
  Q_CLASSINFO("default:Style", "bsAutoDetect")
public:
  explicit TBitBtn(TComponent* aOwner);
  ~TBitBtn() override;
  TBitmap* GetGlyph() const { return FGlyph.get(); }
  void SetGlyph(TBitmap* v);
  TBitBtnKind GetKind() const { return FKind; }
  /// Sets the kind's caption ("ОК", "Отмена" ...), modal result and default/cancel role.
  void SetKind(TBitBtnKind v);
  TButtonLayout GetLayout() const { return FLayout; }
  void SetLayout(TButtonLayout v);
  int GetMargin() const { return FMargin; }
  void SetMargin(int v);
  int GetNumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(int v);
  int GetSpacing() const { return FSpacing; }
  void SetSpacing(int v);
  TButtonStyle GetStyle() const { return FStyle; }
  void SetStyle(TButtonStyle v) { FStyle = v; }
  void Click() override;

protected:
  QWidget* CreateWidget(QWidget* parent) override;
  void UpdateButtonLook() override;
  /// Paints face, glyph and caption (the caption in Font.Color).
  void PaintButton(TCanvas* canvas, bool down, bool focused, bool hot);
  friend class TBitBtnWidget;

private:
  std::unique_ptr<TBitmap> FGlyph;
  TBitBtnKind FKind = bkCustom;
  TButtonLayout FLayout = blGlyphLeft;
  int FMargin = -1;
  int FNumGlyphs = 1;
  int FSpacing = 4;
  TButtonStyle FStyle = bsAutoDetect;
};

class TSpeedButton : public TGraphicControl {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String Caption READ GetCaption WRITE SetCaption)
  Q_PROPERTY(bool AllowAllUp READ GetAllowAllUp WRITE SetAllowAllUp)
  Q_CLASSINFO("default:AllowAllUp", "False")
  Q_PROPERTY(int GroupIndex READ GetGroupIndex WRITE SetGroupIndex)
  Q_CLASSINFO("default:GroupIndex", "0")
  Q_PROPERTY(bool Down READ GetDown WRITE SetDown)
  Q_CLASSINFO("default:Down", "False")
  Q_PROPERTY(bool Flat READ GetFlat WRITE SetFlat)
  Q_CLASSINFO("default:Flat", "False")
  Q_PROPERTY(TBitmap* Glyph READ GetGlyph WRITE SetGlyph)
  Q_PROPERTY(TButtonLayout Layout READ GetLayout WRITE SetLayout)
  Q_CLASSINFO("default:Layout", "blGlyphLeft")
  Q_PROPERTY(int Margin READ GetMargin WRITE SetMargin)
  Q_CLASSINFO("default:Margin", "-1")
  Q_PROPERTY(int NumGlyphs READ GetNumGlyphs WRITE SetNumGlyphs)
  Q_CLASSINFO("default:NumGlyphs", "1")
  Q_PROPERTY(int Spacing READ GetSpacing WRITE SetSpacing)
  Q_CLASSINFO("default:Spacing", "4")
  Q_PROPERTY(bool Transparent READ GetTransparent WRITE SetTransparent)
  Q_CLASSINFO("default:Transparent", "True")
public:
  explicit TSpeedButton(TComponent* aOwner);
  ~TSpeedButton() override;
  bool GetAllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool v);
  int GetGroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int v);
  bool GetDown() const { return FDown; }
  void SetDown(bool v);
  bool GetFlat() const { return FFlat; }
  void SetFlat(bool v);
  TBitmap* GetGlyph() const { return FGlyph.get(); }
  void SetGlyph(TBitmap* v);
  TButtonLayout GetLayout() const { return FLayout; }
  void SetLayout(TButtonLayout v);
  int GetMargin() const { return FMargin; }
  void SetMargin(int v);
  int GetNumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(int v);
  int GetSpacing() const { return FSpacing; }
  void SetSpacing(int v);
  bool GetTransparent() const { return FTransparent; }
  void SetTransparent(bool v);
  /// True while the mouse is over the button (flat buttons draw raised then).
  bool MouseInControl() const { return FMouseInControl; }
  void Click() override;

protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void CMMouseEnter(TMessage& message) override;
  void CMMouseLeave(TMessage& message) override;
  void CMButtonPressed(TMessage& message);
  void Dispatch(TMessage& message) override;
  /// A double click is reported only by a button held down in its group; on any other it is
  /// a second click.
  void WMLButtonDblClk(TWMLButtonDblClk& message) override;
  TButtonState FState = bsUp;
  bool FDragging = false;

private:
  void UpdateExclusive();
  bool FAllowAllUp = false;
  int FGroupIndex = 0;
  bool FDown = false;
  bool FFlat = false;
  std::unique_ptr<TBitmap> FGlyph;
  TButtonLayout FLayout = blGlyphLeft;
  int FMargin = -1;
  int FNumGlyphs = 1;
  int FSpacing = 4;
  bool FTransparent = true;
  bool FMouseInControl = false;
};
