// The clipboard's formats in a MIME content of their own: what the clipboard writes and reads,
// also used for the data a drag carries, so that a drop takes it as a paste would.
#pragma once

#include "ui/Clipboard.h"

#include <QByteArray>

#include <vector>

class QMimeData;

bool MimeHasClipboardFormat(const QMimeData* content, TClipboardFormat format);
/// Bytes of a format as the clipboard gives them (text zero-terminated), empty when absent.
QByteArray ReadClipboardFormat(const QMimeData* content, TClipboardFormat format);
/// Writes a format (and the standard types other programs read for it) into the content.
void WriteClipboardFormat(QMimeData* content, TClipboardFormat format, const QByteArray& data);
/// The content's text: the Unicode text when present, else the 8-bit text decoded.
String ReadClipboardText(const QMimeData* content);
/// The formats the content holds.
std::vector<TClipboardFormat> ClipboardFormatsOf(const QMimeData* content);
