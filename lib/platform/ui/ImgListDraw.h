// The extended draw of image lists: an image drawn on a background colour, blended with a
// foreground colour for the selected and focused looks, or drawn as its mask. Colours are
// plain RGB values (TColorRef) or the two special values below.
#pragma once

#include "system/Colors.h"
#include "ui/ImgList.h"
#include "ui/WinApi.h"

/// No colour: no background fill (the image's transparent pixels stay untouched) or no blend.
constexpr TColorRef CLR_NONE = 0xFFFFFFFFu;
/// The default colour: the list's background colour, or the system highlight for blending.
constexpr TColorRef CLR_DEFAULT = 0xFF000000u;

/// A colour for ImageList_DrawEx: clNone gives CLR_NONE, clDefault CLR_DEFAULT, any other
/// colour (system colours included) its RGB value.
TColorRef ImageListColorToRGB(TColor color);

/// Draws image Index of List at (X, Y) of DC. DX and DY limit the part drawn from the image's
/// top-left corner (0: the whole width or height). Bk fills the image's transparent pixels
/// (CLR_NONE: left alone, CLR_DEFAULT: the list's BkColor). With ILD_BLEND50 or ILD_BLEND25 the
/// opaque pixels are mixed 50 % or 25 % with Fg (CLR_NONE: not at all, CLR_DEFAULT: the
/// highlight colour). ILD_MASK draws the mask instead: black where the image is opaque, white
/// elsewhere. False for a missing list or an index out of range.
bool ImageList_DrawEx(TCustomImageList* list, int index, HDC dc, int x, int y, int dx, int dy, TColorRef bk,
                      TColorRef fg, UINT style);
