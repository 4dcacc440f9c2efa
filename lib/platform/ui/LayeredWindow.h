// Layered top-level windows: a window drawn with a constant opacity and/or with one colour
// turned see-through (the colour key), as the drag feedback windows of the grids use them.
// On Qt the opacity is the window opacity and the colour key becomes a window mask made of
// every pixel the window paints in another colour; the mask follows the window's size and
// contents through UpdateLayeredWindowMask.
#pragma once

#include "ui/Controls.h"

constexpr DWORD LWA_COLORKEY = 0x00000001;
constexpr DWORD LWA_ALPHA = 0x00000002;

/// Insert-after value that asks SetWindowPos for a window above all non-top-most ones. The
/// popup windows of this layer are top-most by their window type already.
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));

/// Makes a window layered or plain again. Turning it plain drops the opacity and the mask
/// and repaints the window with its children.
void SetWindowLayered(HWND wnd, bool layered);
bool IsWindowLayered(HWND wnd);

/// Opacity (Alpha, 255 = opaque, with LWA_ALPHA) and see-through colour (Key, with
/// LWA_COLORKEY) of a layered window; false when the window has no handle or is not layered.
bool SetLayeredWindowAttributes(HWND wnd, TColor key, BYTE alpha, DWORD flags);
bool GetLayeredWindowAttributes(HWND wnd, TColor* key, BYTE* alpha, DWORD* flags);

/// Recomputes the colour-key mask from what the window paints now (after a resize or a
/// change of its children). Nothing happens without a colour key.
void UpdateLayeredWindowMask(HWND wnd);
