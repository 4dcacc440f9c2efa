// The clipboard: the original's formats kept as MIME types of one Qt clipboard content.
// CF_TEXT is stored as code page 1251 bytes and CF_UNICODETEXT as text/plain; a named
// format is "application/x-station-format;name=<Name>".
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <map>

#include "system/Exceptions.h"
#include "system/Codec1251.h"
#include "ui/Clipboard.h"

namespace {
const char* kCfTextMime = "application/x-station-cf-text";

std::map<String, TClipboardFormat>& NamedFormats() {
  static std::map<String, TClipboardFormat> m;
  return m;
}

String MimeOf(TClipboardFormat f) {
  if (f == CF_TEXT || f == CF_OEMTEXT) return kCfTextMime;
  if (f == CF_UNICODETEXT) return "text/plain";
  String name = GetClipboardFormatName(f);
  if (name.isEmpty()) return QString("application/x-station-format;id=%1").arg(f);
  return "application/x-station-format;name=" + name;
}
}  // namespace

TClipboardFormat RegisterClipboardFormat(const String& Name) {
  auto& m = NamedFormats();
  for (auto& [k, v] : m)
    if (k.compare(Name, Qt::CaseInsensitive) == 0) return v;
  TClipboardFormat id = TClipboardFormat(0xC000 + m.size());
  m[Name] = id;
  return id;
}

String GetClipboardFormatName(TClipboardFormat Format) {
  for (auto& [k, v] : NamedFormats())
    if (v == Format) return k;
  return String();
}

struct TClipboard::Private {
  int openCount = 0;
  QMimeData* pending = nullptr;
  std::vector<TClipboardFormat> order;
};

TClipboard::TClipboard() : d_(new Private) {}
TClipboard::~TClipboard() {
  delete d_->pending;
  delete d_;
}

void TClipboard::Open() {
  if (d_->openCount++ == 0) {
    delete d_->pending;
    d_->pending = nullptr;
  }
}

void TClipboard::Close() {
  if (d_->openCount == 0) return;
  if (--d_->openCount > 0) return;
  if (d_->pending) {
    QGuiApplication::clipboard()->setMimeData(d_->pending);  // the clipboard takes ownership
    d_->pending = nullptr;
  }
}

void TClipboard::Clear() {
  if (d_->openCount > 0) {
    delete d_->pending;
    d_->pending = new QMimeData;
    d_->order.clear();
    return;
  }
  QGuiApplication::clipboard()->clear();
  d_->order.clear();
}

bool TClipboard::HasFormat(TClipboardFormat Format) const {
  const QMimeData* m = QGuiApplication::clipboard()->mimeData();
  if (!m) return false;
  if (Format == CF_TEXT || Format == CF_UNICODETEXT || Format == CF_OEMTEXT)
    return m->hasFormat(kCfTextMime) || m->hasText();
  return m->hasFormat(MimeOf(Format));
}

String TClipboard::GetAsText() const {
  const QMimeData* m = QGuiApplication::clipboard()->mimeData();
  if (!m) return String();
  if (m->hasText()) return m->text();
  if (m->hasFormat(kCfTextMime)) {
    QByteArray b = m->data(kCfTextMime);
    int z = b.indexOf('\0');
    if (z >= 0) b.truncate(z);
    return Cp1251ToString(b);
  }
  return String();
}

void TClipboard::SetAsText(const String& Text) {
  Open();
  SetBuffer(CF_UNICODETEXT, QByteArray(reinterpret_cast<const char*>(Text.utf16()), Text.size() * 2) + QByteArray(2, '\0'));
  SetBuffer(CF_TEXT, StringToCp1251(Text) + QByteArray(1, '\0'));
  Close();
}

QByteArray TClipboard::GetBuffer(TClipboardFormat Format) const {
  const QMimeData* m = QGuiApplication::clipboard()->mimeData();
  if (!m) return QByteArray();
  if (Format == CF_UNICODETEXT) {
    if (!m->hasText() && !m->hasFormat(kCfTextMime)) return QByteArray();
    String t = GetAsText();
    return QByteArray(reinterpret_cast<const char*>(t.utf16()), t.size() * 2) + QByteArray(2, '\0');
  }
  if (Format == CF_TEXT || Format == CF_OEMTEXT) {
    if (m->hasFormat(kCfTextMime)) return m->data(kCfTextMime);
    if (m->hasText()) return StringToCp1251(m->text()) + QByteArray(1, '\0');
    return QByteArray();
  }
  return m->data(MimeOf(Format));
}

void TClipboard::SetBuffer(TClipboardFormat Format, const QByteArray& Data) {
  const bool single = d_->openCount == 0;
  if (single) Open();
  if (!d_->pending) {
    // The first write after Open empties the clipboard, as the original does.
    d_->pending = new QMimeData;
    d_->order.clear();
  }
  if (Format == CF_UNICODETEXT) {
    QByteArray b = Data;
    if (b.size() % 2) b.chop(1);
    String t = QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData()), b.size() / 2);
    int z = t.indexOf(QChar(0));
    if (z >= 0) t.truncate(z);
    d_->pending->setText(t);
  } else {
    d_->pending->setData(MimeOf(Format), Data);
  }
  d_->order.erase(std::remove(d_->order.begin(), d_->order.end(), Format), d_->order.end());
  d_->order.push_back(Format);
  if (single) Close();
}

std::vector<TClipboardFormat> TClipboard::Formats() const {
  std::vector<TClipboardFormat> out;
  const QMimeData* m = QGuiApplication::clipboard()->mimeData();
  if (!m) return out;
  if (m->hasFormat(kCfTextMime) || m->hasText()) out.push_back(CF_TEXT);
  if (m->hasText() || m->hasFormat(kCfTextMime)) out.push_back(CF_UNICODETEXT);
  for (auto& [name, id] : NamedFormats())
    if (m->hasFormat(MimeOf(id))) out.push_back(id);
  return out;
}

TClipboard* Clipboard() {
  static TClipboard c;
  return &c;
}
