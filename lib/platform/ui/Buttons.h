// Glyph buttons: TBitBtn (a push button with a glyph, a kind that presets caption and
// modal result, and a caption drawn in its font's colour) and TSpeedButton (a windowless
// flat or raised button with grouping). Both paint themselves so that captions keep the
// font colour on every platform style.
#pragma once

#include <memory>

#include "ui/StdCtrls.h"

enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };
enum TButtonStyle { bsAutoDetect, bsWin31, bsNew };
using TNumGlyphs = int;

/// Paints a button face of the original's classic look (raised, or pressed when Down) and
/// returns the content rectangle.
TRect DrawButtonFace(TCanvas* Canvas, const TRect& Client, int BevelWidth, bool IsDown, bool IsFocused,
                     bool Flat = false, bool Hot = false);

/// Lays out glyph and caption in a button and draws them (disabled look when not Enabled).
void DrawButtonGlyphAndCaption(TCanvas* Canvas, const TRect& Client, TBitmap* Glyph, int NumGlyphs,
                               const String& Caption, TButtonLayout Layout, int Margin, int Spacing,
                               bool Enabled, bool Down, bool RightToLeft);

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
  explicit TBitBtn(TComponent* AOwner);
  ~TBitBtn() override;
  TBitmap* GetGlyph() const { return glyph_.get(); }
  void SetGlyph(TBitmap* v);
  TBitBtnKind GetKind() const { return kind_; }
  /// Sets the kind's caption ("ОК", "Отмена" ...), modal result and default/cancel role.
  void SetKind(TBitBtnKind v);
  TButtonLayout GetLayout() const { return layout_; }
  void SetLayout(TButtonLayout v);
  int GetMargin() const { return margin_; }
  void SetMargin(int v);
  int GetNumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int v);
  int GetSpacing() const { return spacing_; }
  void SetSpacing(int v);
  TButtonStyle GetStyle() const { return style_; }
  void SetStyle(TButtonStyle v) { style_ = v; }
  void Click() override;

protected:
  QWidget* CreateWidget(QWidget* parent) override;
  void UpdateButtonLook() override;
  /// Paints face, glyph and caption (the caption in Font.Color).
  void PaintButton(TCanvas* Canvas, bool Down, bool Focused, bool Hot);
  friend class TBitBtnWidget;

private:
  std::unique_ptr<TBitmap> glyph_;
  TBitBtnKind kind_ = bkCustom;
  TButtonLayout layout_ = blGlyphLeft;
  int margin_ = -1;
  int numGlyphs_ = 1;
  int spacing_ = 4;
  TButtonStyle style_ = bsAutoDetect;
};

class TSpeedButton : public TGraphicControl {
  Q_GADGET PUBLISHED_CLASS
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
  explicit TSpeedButton(TComponent* AOwner);
  ~TSpeedButton() override;
  bool GetAllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool v);
  int GetGroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int v);
  bool GetDown() const { return down_; }
  void SetDown(bool v);
  bool GetFlat() const { return flat_; }
  void SetFlat(bool v);
  TBitmap* GetGlyph() const { return glyph_.get(); }
  void SetGlyph(TBitmap* v);
  TButtonLayout GetLayout() const { return layout_; }
  void SetLayout(TButtonLayout v);
  int GetMargin() const { return margin_; }
  void SetMargin(int v);
  int GetNumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int v);
  int GetSpacing() const { return spacing_; }
  void SetSpacing(int v);
  bool GetTransparent() const { return transparent_; }
  void SetTransparent(bool v);
  /// True while the mouse is over the button (flat buttons draw raised then).
  bool MouseInControl() const { return mouseInControl_; }
  void Click() override;

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void CMMouseEnter(TMessage& Message) override;
  void CMMouseLeave(TMessage& Message) override;
  void CMButtonPressed(TMessage& Message);
  void Dispatch(TMessage& Message) override;
  TButtonState state_ = bsUp;
  bool dragging_ = false;

private:
  void UpdateExclusive();
  bool allowAllUp_ = false;
  int groupIndex_ = 0;
  bool down_ = false;
  bool flat_ = false;
  std::unique_ptr<TBitmap> glyph_;
  TButtonLayout layout_ = blGlyphLeft;
  int margin_ = -1;
  int numGlyphs_ = 1;
  int spacing_ = 4;
  bool transparent_ = true;
  bool mouseInControl_ = false;
};
