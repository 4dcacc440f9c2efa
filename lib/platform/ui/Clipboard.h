// The clipboard over Qt's clipboard, with the original's formats: CF_TEXT (bytes in code
// page 1251, zero-terminated), CF_UNICODETEXT (UTF-16, zero-terminated) and formats
// registered by name. Writes between Open and Close go out together, as one clipboard
// content; a write outside Open/Close replaces the content at once.
#pragma once

#include "system/String.h"

#include <QByteArray>

using TClipboardFormat = unsigned int;
constexpr TClipboardFormat CF_TEXT = 1;
constexpr TClipboardFormat CF_BITMAP = 2;
constexpr TClipboardFormat CF_OEMTEXT = 7;
constexpr TClipboardFormat CF_UNICODETEXT = 13;

/// Registers a named format (the same name always gives the same id, 0xC000 and above).
TClipboardFormat RegisterClipboardFormat(const String& name);
/// The name of a registered format ("" for unknown ids and built-in formats).
String GetClipboardFormatName(TClipboardFormat format);

class TClipboard {
public:
  TClipboard();
  ~TClipboard();
  /// Starts collecting writes; calls nest.
  void Open();
  /// Publishes what was written since the outermost Open.
  void Close();
  /// Empties the clipboard (inside Open: the content being collected).
  void Clear();
  bool HasFormat(TClipboardFormat format) const;
  /// The text: CF_UNICODETEXT when present, else CF_TEXT decoded from code page 1251.
  String GetAsText() const;
  /// Writes the text as CF_UNICODETEXT and CF_TEXT (code page 1251).
  void SetAsText(const String& text);
  /// Raw bytes of a format, as the original's global memory block holds them
  /// (CF_TEXT with its terminating zero, CF_UNICODETEXT as UTF-16LE with a zero word).
  QByteArray GetBuffer(TClipboardFormat format) const;
  void SetBuffer(TClipboardFormat format, const QByteArray& data);
  /// Formats present now, in the order they were written.
  std::vector<TClipboardFormat> Formats() const;

private:
  struct Private;
  Private* FImpl;
};

/// The one clipboard object of the program.
TClipboard* Clipboard();
