// Standard MIME types for clipboard formats that other programs know by another name.
#include "ui/ClipboardStandardTypes.h"

#include "system/Codec1251.h"

#include <QMimeData>

namespace {

/// The data without the terminating zero the original's global blocks carry.
QByteArray WithoutTerminator(const QByteArray& data) {
  const qsizetype zero = data.indexOf('\0');
  return zero < 0 ? data : data.left(zero);
}

}  // namespace

void AddStandardClipboardTypes(QMimeData* content, TClipboardFormat format, const QByteArray& data) {
  if (format == CF_TEXT || format == CF_OEMTEXT) {
    if (!content->hasText()) content->setText(Cp1251ToString(WithoutTerminator(data)));
    return;
  }
  const String name = GetClipboardFormatName(format);
  if (name.compare(QLatin1String("Rich Text Format"), Qt::CaseInsensitive) == 0) {
    content->setData(QStringLiteral("text/rtf"), WithoutTerminator(data));
    content->setData(QStringLiteral("application/rtf"), WithoutTerminator(data));
    return;
  }
  if (name.compare(QLatin1String("Csv"), Qt::CaseInsensitive) == 0)
    content->setData(QStringLiteral("text/csv"), Cp1251ToString(WithoutTerminator(data)).toUtf8());
}
