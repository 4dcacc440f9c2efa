// Registers the visual classes, their enumerations, sets, identifier maps and event types
// with the class and property registries, so that form resources can build them.
#include "classes/ClassRegistry.h"
#include "classes/PropertyRegistry.h"
#include "ui/ActnList.h"
#include "ui/Buttons.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/ImgList.h"
#include "ui/Mask.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"

namespace {

// Looks a cursor value up in a fixed table by linear search. On a hit the name is written to ident
// as Latin-1 and the result is true. On a miss ident is left untouched and the result is false.
// crSize has no entry in this table.
bool CursorToIdent(int v, String& ident) {
  static const std::pair<int, const char*> kNames[] = {
      {crDefault, "crDefault"}, {crNone, "crNone"}, {crArrow, "crArrow"}, {crCross, "crCross"}, {crIBeam, "crIBeam"},
      {crSizeNESW, "crSizeNESW"}, {crSizeNS, "crSizeNS"}, {crSizeNWSE, "crSizeNWSE"}, {crSizeWE, "crSizeWE"},
      {crUpArrow, "crUpArrow"}, {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"}, {crNoDrop, "crNoDrop"},
      {crHSplit, "crHSplit"}, {crVSplit, "crVSplit"}, {crMultiDrag, "crMultiDrag"}, {crSQLWait, "crSQLWait"},
      {crNo, "crNo"}, {crAppStart, "crAppStart"}, {crHelp, "crHelp"}, {crHandPoint, "crHandPoint"},
      {crSizeAll, "crSizeAll"}};
  for (auto& [id, name] : kNames)
    if (id == v) {
      ident = String::fromLatin1(name);
      return true;
    }
  return false;
}

// Works as the inverse of CursorToIdent by calling it. It tries the values 0, -1, … -22 in turn
// and compares each one's name with ident, ignoring case, so "CRARROW" matches crArrow. Only table
// constants whose value lies in that range can be found this way.
bool IdentToCursor(const String& ident, int& v) {
  for (int id = 0; id >= -22; --id) {
    String n;
    if (CursorToIdent(id, n) && n.compare(ident, Qt::CaseInsensitive) == 0) {
      v = id;
      return true;
    }
  }
  // crSize is absent from the table, so its name is checked on its own after the loop. An unknown
  // name leaves v unchanged and returns false.
  if (ident.compare("crSize", Qt::CaseInsensitive) == 0) {
    v = crSize;
    return true;
  }
  return false;
}

// The identifiers of colours, cursors and font charsets.
void RegisterGraphicsIdents() {
  // The colour goes through a TColor temporary, so v is written only when IdentToColor succeeds.
  // The reverse converter casts the stored int back to TColor.
  RegisterIntegerIdents(
      "TColor", [](const String& s, int& v) { TColor c; if (!IdentToColor(s, c)) return false; v = c; return true; },
      [](int v, String& s) { return ColorToIdent(TColor(v), s); });
  // The cursor functions already take (ident, int&) and (int, ident&), the same shapes as the
  // colour lambdas above, so they are passed directly.
  RegisterIntegerIdents("TCursor", IdentToCursor, CursorToIdent);
  // The table has static storage, so the captureless lambdas below can refer to it. It also stays
  // valid for as long as the registered converters are kept.
  static const std::pair<int, const char*> kCharsets[] = {
      {0, "ANSI_CHARSET"},       {1, "DEFAULT_CHARSET"},     {2, "SYMBOL_CHARSET"},    {77, "MAC_CHARSET"},
      {128, "SHIFTJIS_CHARSET"}, {129, "HANGEUL_CHARSET"},   {134, "GB2312_CHARSET"},  {136, "CHINESEBIG5_CHARSET"},
      {161, "GREEK_CHARSET"},    {162, "TURKISH_CHARSET"},   {177, "HEBREW_CHARSET"},  {178, "ARABIC_CHARSET"},
      {186, "BALTIC_CHARSET"},   {204, "RUSSIAN_CHARSET"},   {222, "THAI_CHARSET"},    {238, "EASTEUROPE_CHARSET"},
      {255, "OEM_CHARSET"}};
  RegisterIntegerIdents(
      "TFontCharset",
      [](const String& s, int& v) {
        // The first table name equal to s, ignoring case, gives the number. An unknown name leaves
        // v alone and fails.
        for (auto& [id, name] : kCharsets)
          if (s.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            v = id;
            return true;
          }
        return false;
      },
      [](int v, String& s) {
        // A number with no table entry, such as 3, has no name, so the converter fails instead of
        // writing an identifier.
        for (auto& [id, name] : kCharsets)
          if (id == v) {
            s = String::fromLatin1(name);
            return true;
          }
        return false;
      });
}

// Prefixes repeat across types here: bs is used for border, brush, button and bevel style and for
// bevel shape, and ps for pen and panel style. Each list is passed with its own type argument.
void RegisterUiEnumNames() {
  RegisterEnumNames<TAlign>({"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"});
  RegisterEnumNames<TAlignment>({"taLeftJustify", "taRightJustify", "taCenter"});
  RegisterEnumNames<TBiDiMode>({"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly"});
  RegisterEnumNames<TFormBorderStyle>({"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"});
  RegisterEnumNames<TBevelCut>({"bvNone", "bvLowered", "bvRaised", "bvSpace"});
  RegisterEnumNames<TTextLayout>({"tlTop", "tlCenter", "tlBottom"});
  RegisterEnumNames<TScrollStyle>({"ssNone", "ssHorizontal", "ssVertical", "ssBoth"});
  RegisterEnumNames<TImeMode>({"imDisable", "imClose", "imOpen", "imDontCare", "imSAlpha", "imAlpha", "imHira", "imSKata",
                               "imKata", "imChinese", "imSHanguel", "imHanguel"});
  RegisterEnumNames<TPosition>({"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
                                "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"});
  RegisterEnumNames<TFormStyle>({"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"});
  RegisterEnumNames<TWindowState>({"wsNormal", "wsMinimized", "wsMaximized"});
  RegisterEnumNames<TFontPitch>({"fpDefault", "fpVariable", "fpFixed"});
  RegisterEnumNames<TPenStyle>({"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame",
                                "psUserStyle", "psAlternate"});
  RegisterEnumNames<TPenMode>({"pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot",
                               "pmMaskPenNot", "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge", "pmMask",
                               "pmNotMask", "pmXor", "pmNotXor"});
  RegisterEnumNames<TBrushStyle>({"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal",
                                  "bsCross", "bsDiagCross"});
  RegisterEnumNames<TCheckBoxState>({"cbUnchecked", "cbChecked", "cbGrayed"});
  RegisterEnumNames<TEditCharCase>({"ecNormal", "ecUpperCase", "ecLowerCase"});
  RegisterEnumNames<TListBoxStyle>({"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable", "lbVirtual", "lbVirtualOwnerDraw"});
  RegisterEnumNames<TComboBoxStyle>({"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"});
  RegisterEnumNames<TScrollBarKind>({"sbHorizontal", "sbVertical"});
  RegisterEnumNames<TButtonLayout>({"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"});
  RegisterEnumNames<TBitBtnKind>({"bkCustom", "bkOK", "bkCancel", "bkHelp", "bkYes", "bkNo", "bkClose", "bkAbort",
                                  "bkRetry", "bkIgnore", "bkAll"});
  RegisterEnumNames<TButtonStyle>({"bsAutoDetect", "bsWin31", "bsNew"});
  RegisterEnumNames<TStaticBorderStyle>({"sbsNone", "sbsSingle", "sbsSunken"});
  RegisterEnumNames<TBevelStyle>({"bsLowered", "bsRaised"});
  RegisterEnumNames<TBevelShape>({"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine", "bsSpacer"});
  RegisterEnumNames<TShapeType>({"stRectangle", "stSquare", "stRoundRect", "stRoundSquare", "stEllipse", "stCircle"});
  RegisterEnumNames<TStatusPanelStyle>({"psText", "psOwnerDraw"});
  RegisterEnumNames<TStatusPanelBevel>({"pbNone", "pbLowered", "pbRaised"});
  RegisterEnumNames<TMouseButton>({"mbLeft", "mbRight", "mbMiddle"});
  RegisterEnumNames<TScrollCode>({"scLineUp", "scLineDown", "scPageUp", "scPageDown", "scPosition", "scTrack", "scTop",
                                  "scBottom", "scEndScroll"});
  RegisterEnumNames<TCloseAction>({"caNone", "caHide", "caFree", "caMinimize"});

  // RegisterSetNames takes the element enumeration rather than the set type. This matches how
  // TBevelEdge is registered for its TSet in the scrolling control's file.
  RegisterSetNames<TFontStyle>({"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
  RegisterSetNames<TAnchorKind>({"akLeft", "akTop", "akRight", "akBottom"});
  RegisterSetNames<TBorderIcon>({"biSystemMenu", "biMinimize", "biMaximize", "biHelp"});
}

// Registers one entry per distinct handler parameter list, not one per event. Reference parameters
// are the values a handler can write back, such as the close action, a key code or a measured
// height.
void RegisterUiEventTypes() {
  RegisterEventType<TObject*>();
  RegisterEventType<TObject*, TCloseAction&>();
  RegisterEventType<TObject*, bool&>();
  RegisterEventType<TObject*, WORD&, TShiftState>();
  RegisterEventType<TObject*, Char&>();
  RegisterEventType<TObject*, TMouseButton, TShiftState, int, int>();
  RegisterEventType<TObject*, TShiftState, int, int>();
  RegisterEventType<TWinControl*, int, TRect, TOwnerDrawState>();
  RegisterEventType<TWinControl*, int, int&>();
  RegisterEventType<TObject*, TScrollCode, int&>();
  RegisterEventType<TStatusBar*, TStatusPanel*, const TRect&>();
}

// Bases such as TControl, TWinControl, TCustomControl, TGraphicControl and TCustomForm are
// registered alongside the concrete controls.
void RegisterUiControlClasses() {
  RegisterClass<TControl>();
  RegisterClass<TWinControl>();
  RegisterClass<TCustomControl>();
  RegisterClass<TGraphicControl>();
  RegisterClass<TCustomForm>();
  RegisterClass<TForm>();
  RegisterClass<TDataModule>();
  RegisterClass<TLabel>();
  RegisterClass<TEdit>();
  RegisterClass<TMemo>();
  RegisterClass<TListBox>();
  RegisterClass<TComboBox>();
  RegisterClass<TButton>();
  RegisterClass<TCheckBox>();
  RegisterClass<TRadioButton>();
  RegisterClass<TGroupBox>();
  RegisterClass<TStaticText>();
  RegisterClass<TScrollBar>();
  RegisterClass<TTimer>();
  RegisterClass<TPanel>();
  RegisterClass<TBevel>();
  RegisterClass<TShape>();
  RegisterClass<TPaintBox>();
  RegisterClass<TImage>();
  RegisterClass<TRadioGroup>();
  RegisterClass<TStatusBar>();
  RegisterClass<TMonthCalendar>();
  RegisterClass<TBitBtn>();
  RegisterClass<TSpeedButton>();
  RegisterClass<TMaskEdit>();
  RegisterClass<TImageList>();
  RegisterClass<TMenuItem>();
  RegisterClass<TPopupMenu>();
  RegisterClass<TMainMenu>();
}

}  // namespace

// Runs the registrations at most once per process. The flag is set before any work, so a second
// call returns at once, even one made from inside a registration step.
void RegisterUiClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  // Actions live in their own file that nothing else may pull into a program that only reads
  // them from a form.
  RegisterActnListClasses();

  RegisterGraphicsIdents();
  RegisterUiEnumNames();
  RegisterUiEventTypes();
  RegisterUiControlClasses();
}
