// Image lists: equally sized images kept in one strip, drawn by index (optionally
// disabled, masked by a colour, or blended for selection).
#pragma once

#include "classes/Component.h"
#include "ui/Graphics.h"

#include <memory>
#include <vector>

enum TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };
enum TImageType { itImage, itMask };

constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;
constexpr UINT ILD_MASK = 0x0010;
constexpr UINT ILD_BLEND25 = 0x0002;
constexpr UINT ILD_BLEND50 = 0x0004;
constexpr UINT ILD_SELECTED = ILD_BLEND50;
constexpr UINT ILD_FOCUS = ILD_BLEND25;

class TCustomImageList;

/// A subscription to an image list's changes: the list calls OnChange whenever its images change
/// and clears Sender when it is destroyed.
class TChangeLink {
public:
  TChangeLink() = default;
  ~TChangeLink();
  TChangeLink(const TChangeLink&) = delete;
  TChangeLink& operator=(const TChangeLink&) = delete;
  TCustomImageList* GetSender() const { return FSender; }
  void SetSender(TCustomImageList* value) { FSender = value; }
  void Change();
  TNotifyEvent OnChange;

private:
  TCustomImageList* FSender = nullptr;
};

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
  explicit TCustomImageList(TComponent* aOwner);
  TCustomImageList(int width, int height, TComponent* aOwner = nullptr);
  ~TCustomImageList() override;
  int GetWidth() const { return FWidth; }
  void SetWidth(int v);
  int GetHeight() const { return FHeight; }
  void SetHeight(int v);
  TColor GetBkColor() const { return FBkColor; }
  void SetBkColor(TColor v) { FBkColor = v; }
  TColor GetBlendColor() const { return FBlendColor; }
  void SetBlendColor(TColor v) { FBlendColor = v; }
  bool GetMasked() const { return FMasked; }
  void SetMasked(bool v) { FMasked = v; }
  /// itMask: the list's images are drawn as their masks (black where opaque, white elsewhere).
  TImageType GetImageType() const { return FImageType; }
  void SetImageType(TImageType v);
  int GetCount() const { return int(FImages.size()); }

  /// Adds the images of a strip as wide as a multiple of Width; the mask (may be null)
  /// marks transparent pixels in white. Returns the index of the first image added.
  int Add(TBitmap* image, TBitmap* mask);
  /// Adds with a colour that stands for transparency.
  int AddMasked(TBitmap* image, TColor maskColor);
  void Replace(int index, TBitmap* image, TBitmap* mask);
  void Delete(int index);
  void Clear();
  void GetBitmap(int index, TBitmap* image) const;
  /// Loads a strip from a bitmap resource (see TBitmap::LoadFromResourceName).
  bool GetResource(const String& resourceName, int width, TColor maskColor);
  /// Draws image Index in the list's own image type.
  void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true);
  void Draw(TCanvas* canvas, int x, int y, int index, TDrawingStyle style, TImageType type, bool enabled);
  void DrawOverlay(TCanvas* canvas, int x, int y, int imageIndex, int overlay, bool enabled = true);
  TNotifyEvent OnChange;
  /// Links are told of every change; a link is registered once and cleared at destruction.
  void RegisterChanges(TChangeLink* value);
  void UnRegisterChanges(TChangeLink* value);

protected:
  void Change();

private:
  int FWidth = 16, FHeight = 16;
  TColor FBkColor = clNone;
  TColor FBlendColor = clNone;
  bool FMasked = true;
  TImageType FImageType = itImage;
  std::vector<std::unique_ptr<QImage>> FImages;
  std::vector<TChangeLink*> FChangeLinks;
};

class TImageList : public TCustomImageList {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TImageList(TComponent* aOwner) : TCustomImageList(aOwner) {}
  TImageList(int width, int height, TComponent* aOwner = nullptr) : TCustomImageList(width, height, aOwner) {}
};

/// ImageList_Draw of the original: draws image Index with ILD_* flags at (X, Y).
bool ImageList_Draw(TCustomImageList* list, int index, TCanvas* canvas, int x, int y, UINT style);
