// The export routines and the Copy action: one exporter per format over the same selection,
// placed on the clipboard together (text, Unicode text, CSV, RTF, then the interchange format);
// a dragged selection carries the same blocks.
#include "VAZideRuImpExp.h"

#include "db/DataSet.h"
#include "system/ScopeGuard.h"

namespace {

struct TRegisteredFormats {
  // Registered in this order, as other programs reading the clipboard have seen them.
  TClipboardFormat VCLDBIF = RegisterClipboardFormat(QStringLiteral("VCLDBIF"));
  TClipboardFormat Csv = RegisterClipboardFormat(QStringLiteral("Csv"));
  TClipboardFormat Rtf = RegisterClipboardFormat(QStringLiteral("Rich Text Format"));
};

const TRegisteredFormats& Formats() {
  static const TRegisteredFormats kFormats;
  return kFormats;
}

// Registration at start-up, so that the format numbers do not depend on which is used first.
[[maybe_unused]] const TRegisteredFormats& kStartupRegistration = Formats();

}  // namespace

TClipboardFormatEh CF_VCLDBIF() { return Formats().VCLDBIF; }
TClipboardFormatEh CF_CSV() { return Formats().Csv; }
TClipboardFormatEh CF_RTF() { return Formats().Rtf; }

void WriteVAZideRuToExportStream(TVAZideRuExportClass exportClass, TCustomVAZideRu* vaZideRu, TStream* stream,
                                 bool isExportAll) {
  std::unique_ptr<TVAZideRuExport> exporter = exportClass();
  exporter->SetVAZideRu(vaZideRu);
  exporter->ExportToStream(stream, isExportAll);
}

void SaveVAZideRuToExportFile(TVAZideRuExportClass exportClass, TCustomVAZideRu* vaZideRu, const String& fileName,
                              bool isExportAll) {
  std::unique_ptr<TVAZideRuExport> exporter = exportClass();
  exporter->SetVAZideRu(vaZideRu);
  exporter->ExportToFile(fileName, isExportAll);
}

void WriteVAZideRuExportFormats(TCustomVAZideRu* vaZideRu, bool isExportAll,
                                const std::function<void(TClipboardFormat, const QByteArray&)>& put) {
  TDataSet* dataSet = vaZideRu->GetDataSet();
  if (dataSet) dataSet->DisableControls();
  auto enable = Finally([&] {
    if (dataSet) dataSet->EnableControls();
  });
  const auto place = [&](TVAZideRuExportClass exportClass, TClipboardFormat format, int terminatorBytes) {
    TMemoryStream stream;
    WriteVAZideRuToExportStream(exportClass, vaZideRu, &stream, isExportAll);
    QByteArray bytes(static_cast<const char*>(stream.Memory()), int(stream.GetSize()));
    bytes.append(QByteArray(terminatorBytes, '\0'));
    put(format, bytes);
  };
  place(&VAZideRuExportClass<TVAZideRuExportAsText>, CF_TEXT, 1);
  place(&VAZideRuExportClass<TVAZideRuExportAsUnicodeText>, CF_UNICODETEXT, 2);
  place(&VAZideRuExportClass<TVAZideRuExportAsCSV>, CF_CSV(), 1);
  place(&VAZideRuExportClass<TVAZideRuExportAsRTF>, CF_RTF(), 1);
  place(&VAZideRuExportClass<TVAZideRuExportAsVCLDBIF>, CF_VCLDBIF(), 0);
}

void VAZideRu_DoCopyAction(TCustomVAZideRu* vaZideRu, bool isExportAll) {
  TClipboard* clipboard = Clipboard();
  clipboard->Open();
  auto close = Finally([&] { clipboard->Close(); });
  WriteVAZideRuExportFormats(vaZideRu, isExportAll,
                             [&](TClipboardFormat format, const QByteArray& bytes) { clipboard->SetBuffer(format, bytes); });
}
