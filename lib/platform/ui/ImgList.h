// Image lists: equally sized images kept in one strip, drawn by index (optionally
// disabled, masked by a colour, or blended for selection).
#pragma once

#include <memory>
#include <vector>

#include "classes/Component.h"
#include "ui/Graphics.h"

enum TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };
enum TImageType { itImage, itMask };

constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;
constexpr UINT ILD_MASK = 0x0010;
constexpr UINT ILD_BLEND25 = 0x0002;
constexpr UINT ILD_BLEND50 = 0x0004;
constexpr UINT ILD_SELECTED = ILD_BLEND50;
constexpr UINT ILD_FOCUS = ILD_BLEND25;

class TCustomImageList : public TComponent {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(int Height READ GetHeight WRITE SetHeight)
  Q_CLASSINFO("default:Height", "16")
  Q_PROPERTY(int Width READ GetWidth WRITE SetWidth)
  Q_CLASSINFO("default:Width", "16")
  Q_PROPERTY(TColor BkColor READ GetBkColor WRITE SetBkColor)
  Q_PROPERTY(TColor BlendColor READ GetBlendColor WRITE SetBlendColor)
  Q_PROPERTY(bool Masked READ GetMasked WRITE SetMasked)
  Q_CLASSINFO("default:Masked", "True")
  Q_PROPERTY(TImageType ImageType READ GetImageType WRITE SetImageType)
  Q_CLASSINFO("default:ImageType", "itImage")
public:
  explicit TCustomImageList(TComponent* AOwner);
  TCustomImageList(int Width, int Height, TComponent* AOwner = nullptr);
  ~TCustomImageList() override;
  int GetWidth() const { return width_; }
  void SetWidth(int v);
  int GetHeight() const { return height_; }
  void SetHeight(int v);
  TColor GetBkColor() const { return bkColor_; }
  void SetBkColor(TColor v) { bkColor_ = v; }
  TColor GetBlendColor() const { return blendColor_; }
  void SetBlendColor(TColor v) { blendColor_ = v; }
  bool GetMasked() const { return masked_; }
  void SetMasked(bool v) { masked_ = v; }
  /// itMask: the list's images are drawn as their masks (black where opaque, white elsewhere).
  TImageType GetImageType() const { return imageType_; }
  void SetImageType(TImageType v);
  int GetCount() const { return int(images_.size()); }
  int Count() const { return GetCount(); }

  /// Adds the images of a strip as wide as a multiple of Width; the mask (may be null)
  /// marks transparent pixels in white. Returns the index of the first image added.
  int Add(TBitmap* Image, TBitmap* Mask);
  /// Adds with a colour that stands for transparency.
  int AddMasked(TBitmap* Image, TColor MaskColor);
  void Replace(int Index, TBitmap* Image, TBitmap* Mask);
  void Delete(int Index);
  void Clear();
  void GetBitmap(int Index, TBitmap* Image) const;
  /// Loads a strip from a bitmap resource (see TBitmap::LoadFromResourceName).
  bool GetResource(const String& ResourceName, int Width, TColor MaskColor);
  /// Draws image Index in the list's own image type.
  void Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled = true);
  void Draw(TCanvas* Canvas, int X, int Y, int Index, TDrawingStyle Style, TImageType Type, bool Enabled);
  void DrawOverlay(TCanvas* Canvas, int X, int Y, int ImageIndex, int Overlay, bool Enabled = true);
  TNotifyEvent OnChange;

protected:
  void Change();

private:
  int width_ = 16, height_ = 16;
  TColor bkColor_ = clNone;
  TColor blendColor_ = clNone;
  bool masked_ = true;
  TImageType imageType_ = itImage;
  std::vector<std::unique_ptr<QImage>> images_;
};

class TImageList : public TCustomImageList {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TImageList(TComponent* AOwner) : TCustomImageList(AOwner) {}
  TImageList(int Width, int Height, TComponent* AOwner = nullptr) : TCustomImageList(Width, Height, AOwner) {}
};

/// ImageList_Draw of the original: draws image Index with ILD_* flags at (X, Y).
bool ImageList_Draw(TCustomImageList* List, int Index, TCanvas* Canvas, int X, int Y, UINT Style);
