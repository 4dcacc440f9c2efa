// Every control kind the platform and the library register, read from form text at the largest
// width and height a window may have (and at each alone), at the form's corner and far above and
// left of it: shown, painted and painted again with no more memory than the screens' pixels take.
// A data-aware control stands over a table, so that a grid fills its rows and asks for its record
// buffers. The suite also runs under an address limit of 2 GB in the sanitizer build (CMakeLists).
#include "GridFormTestSupport.h"
#include "VAZideRuTestSupport.h"
#include "classes/ClassRegistry.h"
#include "classes/PropertyRegistry.h"
#include "grid/base/GridsEh.h"
#include "grid/edits/CalculatorEh.h"
#include "grid/services/DBLookupEh.h"
#include "system/ValueLimits.h"
#include "ui/Controls.h"
#include "ui/Graphics.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

void RegisterEveryClass() {
  RegisterDBLookupEhClasses();  // the edits, the data grid and their parts
  RegisterCalculatorEhClasses();
  RegisterGridsEhClasses();
  RegisterMemTableEhClasses();
}

/// The registered classes a form can hold as a control (forms themselves aside).
std::vector<std::string> ControlClasses() {
  InitializeForms();
  RegisterEveryClass();
  std::vector<std::string> names;
  for (const String& name : RegisteredClassNames()) {
    const TClassInfo* info = GetClass(name);
    if (info && info->Create && InheritsFrom(name, QStringLiteral("TControl")) &&
        !InheritsFrom(name, QStringLiteral("TCustomForm")))
      names.push_back(name.toStdString());
  }
  return names;
}

/// The process's resident memory at its peak since the last ResetPeak, in bytes.
long long PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
  return -1;
}
/// Starts a new peak at the present resident memory.
bool ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return bool(clear);
}

// What one control may take beyond the memory in use before it: some copies of the screens'
// pixels (the test screen is small) and the sanitizers' hold on freed memory; one image of a
// control at the limit takes gigabytes.
constexpr long long kMostBytes = 400LL * 1024 * 1024;

struct TPlacement {
  const char* Name;
  int Left, Top;
  const char* Width;
  const char* Height;
};
const TPlacement kPlacements[] = {
    {"both at the corner", 0, 0, "2147483647", "2147483647"},
    {"width", 0, 0, "2147483647", "30"},
    {"height", 0, 0, "60", "2147483647"},
    {"both, the middle showing", -kMaxControlExtent / 2, -kMaxControlExtent / 2, "2147483647", "2147483647"},
};

QByteArray FormText(const std::string& className, const TPlacement& p) {
  return QByteArray("object FTest: TForm\n  Left = 0\n  Top = 0\n  Width = 520\n  Height = 320\n"
                    "  object Subject: ") +
         QByteArray::fromStdString(className) + "\n    Left = " + QByteArray::number(p.Left) +
         "\n    Top = " + QByteArray::number(p.Top) + "\n    Width = " + p.Width + "\n    Height = " + p.Height +
         "\n  end\nend\n";
}

struct HostileControlExtentTest : ::testing::TestWithParam<std::string> {};

TEST_P(HostileControlExtentTest, ShowsAndPaintsWithinTheScreensMemory) {
  const std::string& className = GetParam();
  for (const TPlacement& p : kPlacements) {
    SCOPED_TRACE(p.Name);
    std::unique_ptr<TMemTableEh> table = MakeGridTable(30);
    TDataSource source(nullptr);
    source.SetDataSet(table.get());
    ASSERT_TRUE(ResetPeak());
    const long long before = PeakResidentBytes();
    {
      RegisterEveryClass();
      std::unique_ptr<TForm> form = ReadGridFormText(FormText(className, p));
      auto* subject = FindOnForm<TControl>(form.get(), "Subject");
      ASSERT_NE(subject, nullptr);
      EXPECT_LE(subject->GetWidth(), kMaxControlExtent);
      if (IsPublishedProp(subject, QStringLiteral("DataSource"))) SetObjectProp(subject, QStringLiteral("DataSource"), &source);
      if (IsPublishedProp(subject, QStringLiteral("ListSource"))) SetObjectProp(subject, QStringLiteral("ListSource"), &source);
      form->Show();
      QApplication::processEvents();
      form->Repaint();
      subject->Invalidate();
      QApplication::processEvents();
      // A grid painted again onto a picture of the form's size, as a print is.
      if (auto* grid = dynamic_cast<TCustomGridEh*>(subject)) {
        TBitmap picture;
        picture.SetSize(form->GetClientWidth(), form->GetClientHeight());
        grid->PaintTo(picture.GetCanvas());
      }
      if (IsPublishedProp(subject, QStringLiteral("DataSource"))) SetObjectProp(subject, QStringLiteral("DataSource"), nullptr);
      if (IsPublishedProp(subject, QStringLiteral("ListSource"))) SetObjectProp(subject, QStringLiteral("ListSource"), nullptr);
    }
    QApplication::processEvents();
    EXPECT_LT(PeakResidentBytes() - before, kMostBytes) << "peak memory of " << className;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryControl, HostileControlExtentTest, ::testing::ValuesIn(ControlClasses()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// Text over a colour a palette screen would dither is written off-screen: in a cell as wide and
// tall as a cell may be, only the part that shows.
TEST(HostileControlExtent, AHugeCellOverADitheredColourPaintsWithinTheScreensMemory) {
  std::unique_ptr<TForm> form = ReadGridFormText(
      "object FTest: TForm\n  Width = 520\n  Height = 320\n  object Subject: TVAZideRu\n    Left = 0\n"
      "    Top = 0\n    Width = 500\n    Height = 300\n    RowHeight = 32767\n    Columns = <\n      item\n"
      "        FieldName = 'Name'\n        Width = 32767\n        Color = 1193046\n      end>\n  end\nend\n");
  auto* grid = FindOnForm<TVAZideRu>(form.get(), "Subject");
  ASSERT_NE(grid, nullptr);
  std::unique_ptr<TMemTableEh> table = MakeGridTable(3);
  TDataSource source(nullptr);
  source.SetDataSet(table.get());
  TVAZideRuStyle::SetScreenColorCount(16);
  ASSERT_TRUE(ResetPeak());
  const long long before = PeakResidentBytes();
  grid->SetDataSource(&source);
  form->Show();
  QApplication::processEvents();
  grid->Repaint();
  QApplication::processEvents();
  TVAZideRuStyle::SetScreenColorCount(-1);
  grid->SetDataSource(nullptr);
  EXPECT_LT(PeakResidentBytes() - before, kMostBytes);
}

// A form scaled far past the range: a data grid keeps a window's largest size, not two edges at
// the limit and nothing between them, and every column a cell's largest width, not the first
// one alone.
TEST(HostileControlScale, AGridScaledPastTheRangeKeepsItsSizeAndEveryColumn) {
  InitializeForms();
  TForm form(nullptr);
  auto* grid = new TVAZideRu(&form);
  grid->SetParent(&form);
  grid->SetBounds(8, 8, 400, 260);
  for (const char* field : {"Id", "Name", "Price"}) {
    TColumnEh* c = grid->GetColumns()->Add();
    c->SetFieldName(QString::fromLatin1(field));
    c->SetWidth(60);
  }
  form.ScaleBy(INT_MAX, 1);
  EXPECT_EQ(grid->GetWidth(), kMaxControlExtent);
  EXPECT_EQ(grid->GetHeight(), kMaxControlExtent);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(grid->GetColumns()->GetColumn(i)->GetWidth(), kMaxCellExtent) << i;
}

}  // namespace
