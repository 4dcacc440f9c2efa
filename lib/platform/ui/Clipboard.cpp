// The clipboard: the original's formats kept as MIME types of one Qt clipboard content.
// CF_TEXT is stored as code page 1251 bytes and CF_UNICODETEXT as text/plain; a named
// format is "application/x-station-format;name=<Name>".
#include "ui/Clipboard.h"

#include "system/Codec1251.h"
#include "system/Exceptions.h"
#include "ui/ClipboardMime.h"
#include "ui/ClipboardStandardTypes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <map>

namespace {
// CF_TEXT and CF_OEMTEXT both map to this type, so the two share one stored byte block.
const char* kCfTextMime = "application/x-station-cf-text";

// Registry of names to ids, filled only by RegisterClipboardFormat; the function-local static is
// built on first use.
std::map<String, TClipboardFormat>& NamedFormats() {
  static std::map<String, TClipboardFormat> m;
  return m;
}

// An id that is neither text nor registered gets an id-keyed type, e.g. CF_BITMAP (2) gives
// "application/x-station-format;id=2".
String MimeOf(TClipboardFormat f) {
  if (f == CF_TEXT || f == CF_OEMTEXT) return kCfTextMime;
  if (f == CF_UNICODETEXT) return "text/plain";
  String name = GetClipboardFormatName(f);
  if (name.isEmpty()) return QString("application/x-station-format;id=%1").arg(f);
  return "application/x-station-format;name=" + name;
}
}  // namespace

// The lookup ignores case, so "Csv" and then "CSV" return one id. A new name gets 0xC000 plus the
// count so far (0xC000, then 0xC001), and since entries are never removed the ids stay distinct.
TClipboardFormat RegisterClipboardFormat(const String& name) {
  auto& m = NamedFormats();
  for (auto& [k, v] : m)
    if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
  TClipboardFormat id = TClipboardFormat(0xC000 + m.size());
  m[name] = id;
  return id;
}

// Linear search by id; built-in and unknown ids give an empty string.
String GetClipboardFormatName(TClipboardFormat format) {
  for (auto& [k, v] : NamedFormats())
    if (v == format) return k;
  return String();
}

// OpenCount nests Open calls; Pending is the content collected until the outermost Close and is
// owned here until handed to the clipboard.
struct TClipboard::Private {
  int OpenCount = 0;
  QMimeData* Pending = nullptr;
  std::vector<TClipboardFormat> Order;
};

TClipboard::TClipboard() : FImpl(new Private) {}
// A Pending still held was never published, so it is deleted here.
TClipboard::~TClipboard() {
  delete FImpl->Pending;
  delete FImpl;
}

// Only the outermost Open drops unpublished content, so nested Opens keep what was collected.
void TClipboard::Open() {
  if (FImpl->OpenCount++ == 0) {
    delete FImpl->Pending;
    FImpl->Pending = nullptr;
  }
}

// A Close without Open is ignored; only the call that brings the count to zero publishes, and with
// nothing written the clipboard stays as it was.
void TClipboard::Close() {
  if (FImpl->OpenCount == 0) return;
  if (--FImpl->OpenCount > 0) return;
  if (FImpl->Pending) {
    QGuiApplication::clipboard()->setMimeData(FImpl->Pending);  // the clipboard takes ownership
    FImpl->Pending = nullptr;
  }
}

// Inside Open an empty content replaces Pending, so Close publishes an empty clipboard; outside
// Open the clipboard is emptied at once.
void TClipboard::Clear() {
  if (FImpl->OpenCount > 0) {
    delete FImpl->Pending;
    FImpl->Pending = new QMimeData;
    FImpl->Order.clear();
    return;
  }
  QGuiApplication::clipboard()->clear();
  FImpl->Order.clear();
}

bool MimeHasClipboardFormat(const QMimeData* m, TClipboardFormat format) {
  if (!m) return false;
  // Either text form counts for all three text formats, since each is converted into the other on
  // read.
  if (format == CF_TEXT || format == CF_UNICODETEXT || format == CF_OEMTEXT)
    return m->hasFormat(kCfTextMime) || m->hasText();
  return m->hasFormat(MimeOf(format));
}

// Unicode text wins; otherwise the 8-bit bytes are cut at the first zero and decoded from code
// page 1251.
String ReadClipboardText(const QMimeData* m) {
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

QByteArray ReadClipboardFormat(const QMimeData* m, TClipboardFormat format) {
  if (!m) return QByteArray();
  if (format == CF_UNICODETEXT) {
    if (!m->hasText() && !m->hasFormat(kCfTextMime)) return QByteArray();
    String t = ReadClipboardText(m);
    // UTF-16 units in memory order plus a zero word: "ab" gives 6 bytes.
    return QByteArray(reinterpret_cast<const char*>(t.utf16()), t.size() * 2) + QByteArray(2, '\0');
  }
  if (format == CF_TEXT || format == CF_OEMTEXT) {
    // Stored 8-bit bytes come back as written, terminator included.
    if (m->hasFormat(kCfTextMime)) return m->data(kCfTextMime);
    if (m->hasText()) return StringToCp1251(m->text()) + QByteArray(1, '\0');
    return QByteArray();
  }
  return m->data(MimeOf(format));
}

void WriteClipboardFormat(QMimeData* m, TClipboardFormat format, const QByteArray& data) {
  if (format == CF_UNICODETEXT) {
    QByteArray b = data;
    // An odd trailing byte is dropped, then the text is cut at its first zero unit.
    if (b.size() % 2) b.chop(1);
    String t = QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData()), b.size() / 2);
    int z = t.indexOf(QChar(0));
    if (z >= 0) t.truncate(z);
    m->setText(t);
  } else {
    m->setData(MimeOf(format), data);
    AddStandardClipboardTypes(m, format, data);
  }
}

// Both text formats are listed when either text form is present; registered formats follow in the
// registry's name order.
std::vector<TClipboardFormat> ClipboardFormatsOf(const QMimeData* m) {
  std::vector<TClipboardFormat> out;
  if (!m) return out;
  if (m->hasFormat(kCfTextMime) || m->hasText()) out.push_back(CF_TEXT);
  if (m->hasText() || m->hasFormat(kCfTextMime)) out.push_back(CF_UNICODETEXT);
  for (auto& [name, id] : NamedFormats())
    if (m->hasFormat(MimeOf(id))) out.push_back(id);
  return out;
}

bool TClipboard::HasFormat(TClipboardFormat format) const {
  return MimeHasClipboardFormat(QGuiApplication::clipboard()->mimeData(), format);
}

String TClipboard::GetAsText() const { return ReadClipboardText(QGuiApplication::clipboard()->mimeData()); }

// One Open/Close pair puts both writes into one content. Unicode is written first, so the
// standard-type step for CF_TEXT, which sets text only when absent, leaves it in place.
void TClipboard::SetAsText(const String& text) {
  Open();
  SetBuffer(CF_UNICODETEXT, QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2) + QByteArray(2, '\0'));
  SetBuffer(CF_TEXT, StringToCp1251(text) + QByteArray(1, '\0'));
  Close();
}

QByteArray TClipboard::GetBuffer(TClipboardFormat format) const {
  return ReadClipboardFormat(QGuiApplication::clipboard()->mimeData(), format);
}

void TClipboard::SetBuffer(TClipboardFormat format, const QByteArray& data) {
  // Outside Open the write opens and closes around itself, publishing a content with this format
  // alone.
  const bool single = FImpl->OpenCount == 0;
  if (single) Open();
  if (!FImpl->Pending) {
    // The first write after Open empties the clipboard, as the original does.
    FImpl->Pending = new QMimeData;
    FImpl->Order.clear();
  }
  WriteClipboardFormat(FImpl->Pending, format, data);
  // A format written twice stays listed once, at the end.
  FImpl->Order.erase(std::remove(FImpl->Order.begin(), FImpl->Order.end(), format), FImpl->Order.end());
  FImpl->Order.push_back(format);
  if (single) Close();
}

std::vector<TClipboardFormat> TClipboard::Formats() const {
  return ClipboardFormatsOf(QGuiApplication::clipboard()->mimeData());
}

// The single instance is created on first call.
TClipboard* Clipboard() {
  static TClipboard c;
  return &c;
}
