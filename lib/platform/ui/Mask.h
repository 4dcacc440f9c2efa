// Masked edits: an edit whose text follows an edit mask of the original's form
// "mask;save-literals;blank", e.g. "!99/99/0000;1;_".
//
// Mask characters: 0 digit required, 9 digit optional, # digit or sign optional,
// L letter required, l letter optional, A letter or digit required, a letter or digit
// optional, C any character required, c any character optional, > upper case from here,
// < lower case from here, <> case as typed, \ next character is a literal, ! blanks are
// trimmed on the left instead of the right (leading optional characters), anything else is
// a literal; '/' stands for the date separator of the program's locale ('.'). Field 2
// ("1"/"0") says whether literals are kept in the saved text (default 1); field 3 is the
// character shown for blanks (default '_').
#pragma once

#include "system/Exceptions.h"
#include "ui/StdCtrls.h"

#include <vector>

using TEditMask = String;

/// A parsed edit mask and the text operations of masked editing.
class TMaskParser {
public:
  enum TKind { Literal, Digit, DigitOpt, DigitSign, Letter, LetterOpt, AlphaNum, AlphaNumOpt, AnyChar, AnyCharOpt };
  enum TCaseMode { CaseAsIs, CaseUpper, CaseLower };
  struct TSlot {
    TKind Kind = Literal;
    QChar LiteralChar;
    TCaseMode CaseMode = CaseAsIs;
  };

  TMaskParser() = default;
  explicit TMaskParser(const String& mask);
  bool Empty() const { return FSlots.empty(); }
  int Length() const { return int(FSlots.size()); }
  const TSlot& At(int i) const { return FSlots.at(i); }
  bool SaveLiterals() const { return FSaveLiterals; }
  QChar BlankChar() const { return FBlank; }
  bool LeadingBlanks() const { return FLeadingBlanks; }
  bool IsLiteral(int i) const { return FSlots.at(i).Kind == Literal; }
  bool IsRequired(int i) const;
  /// Whether `c` may stand at slot i; returns the character to store (case applied).
  bool Accepts(int i, QChar c, QChar* stored) const;
  /// The text shown for an empty edit: literals and blanks.
  String EmptyText() const;
  /// Shown text (one character per slot) from an unmasked/saved value.
  String Format(const String& value) const;
  /// The saved value of a shown text (literals dropped unless saved, blanks to spaces,
  /// trimmed as the mask says).
  String Unformat(const String& shown) const;
  /// True when every required slot of the shown text holds a character.
  bool IsComplete(const String& shown) const;
  /// The first slot at or after i that takes input (Length when none).
  int NextEditable(int i) const;
  int PrevEditable(int i) const;

private:
  std::vector<TSlot> FSlots;
  bool FSaveLiterals = true;
  QChar FBlank = '_';
  bool FLeadingBlanks = false;
};

/// Raised when a masked text is incomplete on exit ("Invalid input value. Use escape key to
/// abandon changes").
STATION_DECLARE_EXCEPTION(EDBEditError, Exception, "Invalid input value.  Use escape key to abandon changes")

class TCustomMaskEdit : public TCustomEdit {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String EditMask READ GetEditMask WRITE SetEditMask)
public:
  explicit TCustomMaskEdit(TComponent* aOwner);
  ~TCustomMaskEdit() override;
  String GetEditMask() const { return FEditMask; }
  void SetEditMask(const String& v);
  bool IsMasked() const { return !FMask.Empty(); }
  /// Text as shown, with literals and blank characters.
  String GetEditText() const;
  void SetEditText(const String& v);
  /// Raises EDBEditError when a required position is blank.
  virtual void ValidateEdit();
  const TMaskParser& Mask() const { return FMask; }
  void SetMaxLength(int v) override;
  /// Reverts the text to what it was when the edit got focus or was last set.
  void Reset();

protected:
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyPress(Char& key) override;
  void CMEnter(TCMEnter& message) override;
  void CMExit(TCMExit& message) override;
  void WMPaste(TWMPaste& message) override;
  void WMCut(TWMCut& message) override;
  void WMClear(TWMClear& message) override;
  void WidgetCreated() override;
  /// The window shows a masked text with its literals and blanks.
  String ShownTextOf(const String& text) const override;
  String TextOfShown(const String& shown) const override;
  /// Text from code or the field goes through the mask.
  void CMTextChanged(TMessage& message) override;
  virtual bool EditCanModify() { return true; }
  /// Puts `c` at the caret as masked typing does; false (and a beep) when refused.
  bool InsertMaskedChar(QChar c);
  void DeleteMasked(bool forward);

private:
  void ApplyMaskToWidget();
  String FEditMask;
  TMaskParser FMask;
  String FSavedText;
  bool FApplying = false;
};

class TMaskEdit : public TCustomMaskEdit {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TMaskEdit(TComponent* aOwner) : TCustomMaskEdit(aOwner) {}
};

/// The saved text of Value under Mask (FormatMaskText of the original).
String FormatMaskText(const String& editMask, const String& value);
