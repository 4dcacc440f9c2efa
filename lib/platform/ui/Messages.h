// Window messages of the platform layer: the message record every control receives, the
// numeric ids of the window (WM_), control (CM_) and notification (CN_) messages the
// component library handles, and small helpers to pack and unpack message parameters.
// Ids keep the values the library was written against so that code comparing or storing
// them (and the private messages 1124 and 1125) behaves the same.
#pragma once

#include <cstdint>

using UINT = unsigned int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using BYTE = std::uint8_t;
using BOOL = int;

// Returns an unsigned half: HIWORD(0x12345678) is 0x1234 and LOWORD is 0x5678.
inline WORD LOWORD(std::uintptr_t v) { return WORD(v & 0xFFFF); }
inline WORD HIWORD(std::uintptr_t v) { return WORD((v >> 16) & 0xFFFF); }
// Sign-extended, so a low word of 0xFFFF reads as -1 and points left of or above the origin
// survive.
inline std::int16_t GET_X_LPARAM(LPARAM v) { return std::int16_t(v & 0xFFFF); }
inline std::int16_t GET_Y_LPARAM(LPARAM v) { return std::int16_t((v >> 16) & 0xFFFF); }
// The low part is masked to 16 bits and the high part shifted above it, so MAKELPARAM(-1, 2) is
// 0x0002FFFF. Passing through int32 sign-extends, so a high half of 0x8000 gives a negative
// LPARAM.
inline LPARAM MAKELPARAM(int lo, int hi) {
  return LPARAM(std::int32_t((std::uint32_t(hi) << 16) | (std::uint32_t(lo) & 0xFFFF)));
}
// Passes through uint32, so unlike MAKELPARAM a high half of 0x8000 yields the positive
// 0x80000000.
inline WPARAM MAKEWPARAM(int lo, int hi) { return WPARAM(std::uint32_t(MAKELPARAM(lo, hi))); }

// The message record. The typed views of the original (TWMMouse, TWMKey ...) are the same
// record here; the accessors below read their fields out of WParam and LParam.
struct TMessage {
  // One of the message ids declared below.
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  // The answer returned to the sender, such as a DLGC_, MA_ or hit-test value.
  LRESULT Result = 0;

  TMessage() = default;
  // Not explicit, so a bare message id converts to a TMessage with zero parameters.
  TMessage(UINT msg, WPARAM w = 0, LPARAM l = 0) : Msg(msg), WParam(w), LParam(l) {}

  // Mouse messages: key flags in WParam, client position packed in LParam.
  int XPos() const { return GET_X_LPARAM(LParam); }
  int YPos() const { return GET_Y_LPARAM(LParam); }
  WPARAM Keys() const { return WParam; }
  // Key messages: virtual-key code in WParam (writable so handlers can swallow a key).
  WORD& CharCode() { return *reinterpret_cast<WORD*>(&WParam); }
  // Returns only the low 16 bits of WParam.
  WORD CharCode() const { return WORD(WParam); }
  LPARAM KeyData() const { return LParam; }
  // WM_TIMER: the timer id.
  WPARAM TimerID() const { return WParam; }
  // Scroll messages: code in the low word, position in the high word.
  int ScrollCode() const { return std::int16_t(LOWORD(WParam)); }
  int ScrollPos() const { return std::int16_t(HIWORD(WParam)); }
  // WM_SIZE: size type and new client size.
  int SizeType() const { return int(WParam); }
  // Unsigned, so a low word of 0xFFFF is a width of 65535, not -1.
  int Width() const { return LOWORD(LParam); }
  int Height() const { return HIWORD(LParam); }
  // WM_MOUSEWHEEL / CM_MOUSEWHEEL: shift keys low word, delta high word, screen point in LParam.
  int WheelDelta() const { return std::int16_t(HIWORD(WParam)); }
  WPARAM WheelKeys() const { return LOWORD(WParam); }
  // WM_SETCURSOR: hit-test code in the low word of LParam.
  int HitTest() const { return std::int16_t(LOWORD(std::uintptr_t(LParam))); }
};

using TWMMouse = TMessage;
using TWMLButtonDown = TMessage;
using TWMLButtonUp = TMessage;
using TWMLButtonDblClk = TMessage;
using TWMRButtonDown = TMessage;
using TWMRButtonUp = TMessage;
using TWMMouseMove = TMessage;
using TWMMouseWheel = TMessage;
using TCMMouseWheel = TMessage;
using TWMKey = TMessage;
using TWMKeyDown = TMessage;
using TWMKeyUp = TMessage;
using TWMChar = TMessage;
using TWMSysKeyDown = TMessage;
using TWMTimer = TMessage;
using TWMSize = TMessage;
using TWMScroll = TMessage;
using TWMVScroll = TMessage;
using TWMHScroll = TMessage;
using TWMSetCursor = TMessage;
using TWMSetFocus = TMessage;
using TWMKillFocus = TMessage;
using TWMPaint = TMessage;
using TWMEraseBkgnd = TMessage;
using TWMNCHitTest = TMessage;
using TWMNCCalcSize = TMessage;
using TWMNCPaint = TMessage;
using TWMGetDlgCode = TMessage;
using TWMCommand = TMessage;
using TWMCancelMode = TMessage;
using TWMMouseActivate = TMessage;
using TWMWindowPosChanging = TMessage;
using TWMWindowPosChanged = TMessage;
using TWMContextMenu = TMessage;
using TWMPaste = TMessage;
using TWMCut = TMessage;
using TWMCopy = TMessage;
using TWMClear = TMessage;
using TWMUndo = TMessage;
using TCMWantSpecialKey = TMessage;
using TCMDialogChar = TMessage;
using TCMDialogKey = TMessage;
using TCMHintShow = TMessage;
using TCMHintShowPause = TMessage;
using TCMDesignHitTest = TMessage;
using TCMCancelMode = TMessage;
using TCMEnter = TMessage;
using TCMExit = TMessage;
using TCMChanged = TMessage;

// Window messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_GETDLGCODE = 0x0087;
// The CN_ block below adds these key ids to CN_BASE.
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_IME_STARTCOMPOSITION = 0x010D;
constexpr UINT WM_IME_ENDCOMPOSITION = 0x010E;
constexpr UINT WM_IME_COMPOSITION = 0x010F;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_IME_CHAR = 0x0286;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
// TCustomMaskEdit handles cut, paste and clear itself while masked; its cut sends WM_COPY and then
// WM_CLEAR through Perform.
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_UNDO = 0x0304;
// Ids from here up are for private use. The two drop-down messages below sit at offsets 100 and
// 101.
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// Private messages of the component library's drop-downs.
constexpr UINT WM_USER_SIZEGRIP = WM_USER + 100;   // 1124: size-grip corner / deferred relayout
constexpr UINT WM_USER_CLOSEUP = WM_USER + 101;    // 1125: close the popup calendar

// Edit-control messages.
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_GETRECT = 0x00B2;
constexpr UINT EM_SETRECT = 0x00B3;
constexpr UINT EM_SETRECTNP = 0x00B4;
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_GETLINE = 0x00C4;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_CANUNDO = 0x00C6;
constexpr UINT EM_UNDO = 0x00C7;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_GETMARGINS = 0x00D4;

// Control messages of the class library (CM_BASE = 0xB000).
constexpr UINT CM_BASE = 0xB000;
// Each CM_ id is CM_BASE plus a fixed offset, so CM_TEXTCHANGED is 0xB000 + 18 = 0xB012. Inserting
// an entry mid-list would shift every later id and change stored values.
constexpr UINT CM_ACTIVATE = CM_BASE + 0;
constexpr UINT CM_DEACTIVATE = CM_BASE + 1;
constexpr UINT CM_GOTFOCUS = CM_BASE + 2;
constexpr UINT CM_LOSTFOCUS = CM_BASE + 3;
constexpr UINT CM_CANCELMODE = CM_BASE + 4;
constexpr UINT CM_DIALOGKEY = CM_BASE + 5;
constexpr UINT CM_DIALOGCHAR = CM_BASE + 6;
constexpr UINT CM_FOCUSCHANGED = CM_BASE + 7;
constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 8;
constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 9;
constexpr UINT CM_HITTEST = CM_BASE + 10;
constexpr UINT CM_VISIBLECHANGED = CM_BASE + 11;
constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 12;
constexpr UINT CM_COLORCHANGED = CM_BASE + 13;
constexpr UINT CM_FONTCHANGED = CM_BASE + 14;
constexpr UINT CM_CURSORCHANGED = CM_BASE + 15;
constexpr UINT CM_CTL3DCHANGED = CM_BASE + 16;
constexpr UINT CM_PARENTCTL3DCHANGED = CM_BASE + 17;
constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;
constexpr UINT CM_MOUSEENTER = CM_BASE + 19;
constexpr UINT CM_MOUSELEAVE = CM_BASE + 20;
constexpr UINT CM_MENUCHANGED = CM_BASE + 21;
constexpr UINT CM_APPKEYDOWN = CM_BASE + 22;
constexpr UINT CM_APPSYSCOMMAND = CM_BASE + 23;
constexpr UINT CM_BUTTONPRESSED = CM_BASE + 24;
constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 25;
constexpr UINT CM_ENTER = CM_BASE + 26;
constexpr UINT CM_EXIT = CM_BASE + 27;
constexpr UINT CM_DESIGNHITTEST = CM_BASE + 28;
constexpr UINT CM_ICONCHANGED = CM_BASE + 29;
constexpr UINT CM_WANTSPECIALKEY = CM_BASE + 30;
constexpr UINT CM_INVOKEHELP = CM_BASE + 31;
constexpr UINT CM_WINDOWHOOK = CM_BASE + 32;
constexpr UINT CM_RELEASE = CM_BASE + 33;
constexpr UINT CM_SHOWHINTCHANGED = CM_BASE + 34;
constexpr UINT CM_PARENTSHOWHINTCHANGED = CM_BASE + 35;
constexpr UINT CM_SYSCOLORCHANGE = CM_BASE + 36;
constexpr UINT CM_WININICHANGE = CM_BASE + 37;
constexpr UINT CM_FONTCHANGE = CM_BASE + 38;
constexpr UINT CM_TIMECHANGE = CM_BASE + 39;
constexpr UINT CM_TABSTOPCHANGED = CM_BASE + 40;
constexpr UINT CM_UIACTIVATE = CM_BASE + 41;
constexpr UINT CM_UIDEACTIVATE = CM_BASE + 42;
constexpr UINT CM_DOCWINDOWACTIVATE = CM_BASE + 43;
constexpr UINT CM_CONTROLLISTCHANGE = CM_BASE + 44;
constexpr UINT CM_GETDATALINK = CM_BASE + 45;
constexpr UINT CM_CHILDKEY = CM_BASE + 46;
constexpr UINT CM_DRAG = CM_BASE + 47;
constexpr UINT CM_HINTSHOW = CM_BASE + 48;
constexpr UINT CM_DIALOGHANDLE = CM_BASE + 49;
constexpr UINT CM_ISTOOLCONTROL = CM_BASE + 50;
constexpr UINT CM_RECREATEWND = CM_BASE + 51;
constexpr UINT CM_INVALIDATE = CM_BASE + 52;
constexpr UINT CM_SYSFONTCHANGED = CM_BASE + 53;
constexpr UINT CM_CONTROLCHANGE = CM_BASE + 54;
constexpr UINT CM_CHANGED = CM_BASE + 55;
constexpr UINT CM_DOCKCLIENT = CM_BASE + 56;
constexpr UINT CM_UNDOCKCLIENT = CM_BASE + 57;
constexpr UINT CM_FLOAT = CM_BASE + 58;
constexpr UINT CM_BORDERCHANGED = CM_BASE + 59;
constexpr UINT CM_BIDIMODECHANGED = CM_BASE + 60;
constexpr UINT CM_PARENTBIDIMODECHANGED = CM_BASE + 61;
constexpr UINT CM_ALLCHILDRENFLIPPED = CM_BASE + 62;
constexpr UINT CM_ACTIONUPDATE = CM_BASE + 63;
constexpr UINT CM_ACTIONEXECUTE = CM_BASE + 64;
constexpr UINT CM_HINTSHOWPAUSE = CM_BASE + 65;
constexpr UINT CM_DOCKNOTIFICATION = CM_BASE + 66;
constexpr UINT CM_MOUSEWHEEL = CM_BASE + 67;
// The highest CM_ id, 0xB044, stays below CN_BASE, so the two ranges never overlap.
constexpr UINT CM_ISSHORTCUT = CM_BASE + 68;

// Notifications reflected back to the control that caused them (CN_BASE = 0xBC00).
constexpr UINT CN_BASE = 0xBC00;
// Each CN_ id is CN_BASE plus the WM_ id it reflects: CN_KEYDOWN is 0xBC00 + 0x0100 = 0xBD00.
// Subtracting CN_BASE gives the plain message back.
constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
constexpr UINT CN_NOTIFY = CN_BASE + WM_NOTIFY;
constexpr UINT CN_KEYDOWN = CN_BASE + WM_KEYDOWN;
constexpr UINT CN_KEYUP = CN_BASE + WM_KEYUP;
constexpr UINT CN_CHAR = CN_BASE + WM_CHAR;
constexpr UINT CN_SYSKEYDOWN = CN_BASE + WM_SYSKEYDOWN;
constexpr UINT CN_SYSCHAR = CN_BASE + WM_SYSCHAR;
constexpr UINT CN_HSCROLL = CN_BASE + WM_HSCROLL;
constexpr UINT CN_VSCROLL = CN_BASE + WM_VSCROLL;

// Mouse key flags in WParam of mouse messages.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

// WM_GETDLGCODE answers.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
// Has the same value as DLGC_WANTALLKEYS, so a Result cannot tell the two apart.
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
// WM_IME_COMPOSITION's LParam: which strings of the composition changed.
constexpr LPARAM GCS_COMPSTR = 0x0008;
constexpr LPARAM GCS_RESULTSTR = 0x0800;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// WM_MOUSEACTIVATE answers.
constexpr LRESULT MA_ACTIVATE = 1;
constexpr LRESULT MA_ACTIVATEANDEAT = 2;
constexpr LRESULT MA_NOACTIVATE = 3;
constexpr LRESULT MA_NOACTIVATEANDEAT = 4;

// Hit-test codes.
constexpr int HTERROR = -2;
constexpr int HTTRANSPARENT = -1;
constexpr int HTNOWHERE = 0;
constexpr int HTCLIENT = 1;
constexpr int HTCAPTION = 2;
constexpr int HTHSCROLL = 6;
constexpr int HTVSCROLL = 7;
constexpr int HTBOTTOMRIGHT = 17;

// Scroll-bar codes (WM_HSCROLL / WM_VSCROLL low word) and bar ids.
constexpr int SB_LINEUP = 0;
constexpr int SB_LINELEFT = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_LINERIGHT = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGELEFT = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_PAGERIGHT = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_LEFT = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_RIGHT = 7;
constexpr int SB_ENDSCROLL = 8;
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;

// WM_SIZE kinds.
constexpr int SIZE_RESTORED = 0;
constexpr int SIZE_MINIMIZED = 1;
constexpr int SIZE_MAXIMIZED = 2;

// WM_COMMAND notification codes of buttons and edits.
constexpr int BN_CLICKED = 0;
constexpr int EN_CHANGE = 0x0300;
