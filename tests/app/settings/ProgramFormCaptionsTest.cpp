// The program's windows read the captions of their form resources into controls that publish
// them (labels, buttons, boxes, the windows themselves) and show them as written; no other
// control of theirs writes a caption.
#include "SettingsTestSupport.h"
#include "app/mSelCOM.h"
#include "classes/FormResource.h"

#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

/// The Caption lines of a form text, trimmed and sorted.
QList<QByteArray> CaptionLines(const QByteArray& text) {
  QList<QByteArray> lines;
  for (const QByteArray& line : text.split('\n'))
    if (line.trimmed().startsWith("Caption = ")) lines << line.trimmed();
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST(ProgramFormCaptions, EveryWindowWritesBackTheCaptionLinesItsResourceHolds) {
  TSettingsWindows windows;
  auto main = std::make_unique<TFMain>(nullptr);
  auto port = std::make_unique<TFSelCOM>(nullptr);
  const std::pair<const char*, TComponent*> cases[] = {
      {":/forms/FMain.dfm", main.get()},          {":/forms/FSelCOM.dfm", port.get()},
      {":/forms/FFlash.dfm", windows.Flash.get()}, {":/forms/FDatT.dfm", windows.DatT.get()},
      {":/forms/FRest.dfm", windows.Rest.get()},   {":/forms/FNumDT.dfm", windows.NumDT.get()},
  };
  for (const auto& [resource, form] : cases) {
    SCOPED_TRACE(resource);
    QFile file(QString::fromLatin1(resource));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Through the binary form, so that both texts quote alike.
    const String name = QString::fromLatin1(resource);
    const QList<QByteArray> held = CaptionLines(ObjectBinaryToText(ObjectTextToBinary(file.readAll(), name), name));
    ASSERT_FALSE(held.isEmpty());
    EXPECT_EQ(CaptionLines(WriteComponentText(form)), held);
  }
}

}  // namespace
