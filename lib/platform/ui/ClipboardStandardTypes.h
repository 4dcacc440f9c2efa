// The standard MIME types under which the clipboard also offers some of its formats, so that
// other programs on the desktop paste them: the registered "Rich Text Format" as text/rtf and
// "Csv" as text/csv (UTF-8), and 8-bit text as text/plain when no UTF-16 text is given.
#pragma once

#include "ui/Clipboard.h"

#include <QByteArray>

class QMimeData;

/// Adds the standard types for one format written to a clipboard content (nothing for formats
/// that have none).
void AddStandardClipboardTypes(QMimeData* content, TClipboardFormat format, const QByteArray& data);
