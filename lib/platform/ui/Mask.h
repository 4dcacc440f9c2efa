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

#include <vector>

#include "system/Exceptions.h"
#include "ui/StdCtrls.h"

using TEditMask = String;

/// A parsed edit mask and the text operations of masked editing.
class TMaskParser {
public:
  enum Kind { Literal, Digit, DigitOpt, DigitSign, Letter, LetterOpt, AlphaNum, AlphaNumOpt, AnyChar, AnyCharOpt };
  enum CaseMode { CaseAsIs, CaseUpper, CaseLower };
  struct Slot {
    Kind kind = Literal;
    QChar literal;
    CaseMode caseMode = CaseAsIs;
  };

  TMaskParser() = default;
  explicit TMaskParser(const String& Mask);
  bool Empty() const { return slots_.empty(); }
  int Length() const { return int(slots_.size()); }
  const Slot& At(int i) const { return slots_.at(i); }
  bool SaveLiterals() const { return saveLiterals_; }
  QChar BlankChar() const { return blank_; }
  bool LeadingBlanks() const { return leadingBlanks_; }
  bool IsLiteral(int i) const { return slots_.at(i).kind == Literal; }
  bool IsRequired(int i) const;
  /// Whether `c` may stand at slot i; returns the character to store (case applied).
  bool Accepts(int i, QChar c, QChar* Stored) const;
  /// The text shown for an empty edit: literals and blanks.
  String EmptyText() const;
  /// Shown text (one character per slot) from an unmasked/saved value.
  String Format(const String& Value) const;
  /// The saved value of a shown text (literals dropped unless saved, blanks to spaces,
  /// trimmed as the mask says).
  String Unformat(const String& Shown) const;
  /// True when every required slot of the shown text holds a character.
  bool IsComplete(const String& Shown) const;
  /// The first slot at or after i that takes input (Length when none).
  int NextEditable(int i) const;
  int PrevEditable(int i) const;

private:
  std::vector<Slot> slots_;
  bool saveLiterals_ = true;
  QChar blank_ = '_';
  bool leadingBlanks_ = false;
};

/// Raised when a masked text is incomplete on exit ("Invalid input value. Use escape key to
/// abandon changes").
STATION_DECLARE_EXCEPTION(EDBEditError, Exception, "Invalid input value.  Use escape key to abandon changes")

class TCustomMaskEdit : public TCustomEdit {
  Q_GADGET PUBLISHED_CLASS
  Q_PROPERTY(String EditMask READ GetEditMask WRITE SetEditMask)
public:
  explicit TCustomMaskEdit(TComponent* AOwner);
  ~TCustomMaskEdit() override;
  String GetEditMask() const { return editMask_; }
  void SetEditMask(const String& v);
  bool IsMasked() const { return !mask_.Empty(); }
  /// Text as shown, with literals and blank characters.
  String GetEditText() const;
  void SetEditText(const String& v);
  /// Raises EDBEditError when a required position is blank.
  virtual void ValidateEdit();
  const TMaskParser& Mask() const { return mask_; }
  void SetMaxLength(int v) override;
  /// Reverts the text to what it was when the edit got focus or was last set.
  void Reset();

protected:
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  void CMEnter(TCMEnter& Message) override;
  void CMExit(TCMExit& Message) override;
  void WMPaste(TWMPaste& Message) override;
  void WMCut(TWMCut& Message) override;
  void WMClear(TWMClear& Message) override;
  void WidgetCreated() override;
  /// Text from code or the field goes through the mask.
  void CMTextChanged(TMessage& Message) override;
  virtual bool EditCanModify() { return true; }
  /// Puts `c` at the caret as masked typing does; false (and a beep) when refused.
  bool InsertMaskedChar(QChar c);
  void DeleteMasked(bool Forward);

private:
  void ApplyMaskToWidget();
  String editMask_;
  TMaskParser mask_;
  String savedText_;
  bool applying_ = false;
};

class TMaskEdit : public TCustomMaskEdit {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TMaskEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {}
};

/// The saved text of Value under Mask (FormatMaskText of the original).
String FormatMaskText(const String& EditMask, const String& Value);
