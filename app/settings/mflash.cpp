// The settings window itself: its creation from the form resource, the defaults of the
// information table, the access-level width, the status panels, the pattern every read and
// write button follows, and the data hints of the six working grids.
#include "app/settings/mflash.h"

#include "app/settings/ServiceForms.h"
#include "app/settings/SettingsConsts.h"
#include "classes/ClassRegistry.h"
#include "grid/datagrid/VAZideRu.h"
#include "grid/memtable/MemTableEh.h"
#include "system/DateTime.h"
#include "ui/Buttons.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/StdCtrls.h"

#include <cassert>

TFFlash* FFlash = nullptr;

namespace {

// Width that shows the factory side of the window, and the width that cuts it off just right
// of the divider.
constexpr int kFullWidth = 1015;
constexpr int kWorkingSideWidth = 757;
// Status panels as the form declares them, and the first four's width on the narrow window:
// there the last panel (the checksum failures and the completion texts) would start right of
// the window's edge, so the others give up room for it.
constexpr int kStatusPanelWidth = 200;
constexpr int kNarrowStatusPanelWidth = 133;

constexpr int kHintMaxWidth = 800;
constexpr int kHintHideTimeout = 20000;

}  // namespace

TFFlash::TFFlash(TComponent* aOwner) : TForm(aOwner) {
  LoadFromResource(QStringLiteral(":/forms/FFlash.dfm"));
  BindComponents();
  using namespace std::placeholders;
  gKorIzm->OnDataHintShow = std::bind(&TFFlash::gKorIzmDataHintShow, this, _1, _2, _3, _4, _5, _6, _7);
  gParReg->OnDataHintShow = std::bind(&TFFlash::gParRegDataHintShow, this, _1, _2, _3, _4, _5, _6, _7);
  gParZ->OnDataHintShow = std::bind(&TFFlash::gParZDataHintShow, this, _1, _2, _3, _4, _5, _6, _7);
  gCEE->OnDataHintShow = std::bind(&TFFlash::gCEEDataHintShow, this, _1, _2, _3, _4, _5, _6, _7);
  gParT->OnDataHintShow = std::bind(&TFFlash::gParTDataHintShow, this, _1, _2, _3, _4, _5, _6, _7);
  gPrr->OnDataHintShow = std::bind(&TFFlash::gPrrDataHintShow, this, _1, _2, _3, _4, _5, _6, _7);
  FillInfoDefaults();
  // At creation the access code has not been asked yet, so this is level 0; the start-up
  // sets the width again once the level is known.
  ApplyAccessWidth(0);
}

TFFlash::~TFFlash() {
  if (FFlash == this)
    FFlash = nullptr;
}

void TFFlash::BindComponents() {
  BindComponent(this, mtKorIzm, "mtKorIzm");
  BindComponent(this, mtKorIzm2, "mtKorIzm2");
  BindComponent(this, mtParReg, "mtParReg");
  BindComponent(this, mtParZ, "mtParZ");
  BindComponent(this, mtCEE, "mtCEE");
  BindComponent(this, mtPrr, "mtPrr");
  BindComponent(this, mtKfVU, "mtKfVU");
  BindComponent(this, mtParT, "mtParT");
  BindComponent(this, mtInf, "mtInf");
  BindComponent(this, gKorIzm, "gKorIzm");
  BindComponent(this, gKorIzm2, "gKorIzm2");
  BindComponent(this, gParReg, "gParReg");
  BindComponent(this, gParZ, "gParZ");
  BindComponent(this, gCEE, "gCEE");
  BindComponent(this, gPrr, "gPrr");
  BindComponent(this, VAZideRu1, "VAZideRu1");
  BindComponent(this, gParT, "gParT");
  BindComponent(this, VAZideRu3, "VAZideRu3");
  BindComponent(this, gRegS, "gRegS");
  BindComponent(this, mInfP, "mInfP");
  BindComponent(this, mInfT, "mInfT");
  BindComponent(this, StatusBar1, "StatusBar1");
  TBitBtn** buttons[] = {&BitBtn1,  &BitBtn2,  &BitBtn3,  &BitBtn4,  &BitBtn5,  &BitBtn6,  &BitBtn7,  &BitBtn8,
                         &BitBtn9,  &BitBtn10, &BitBtn11, &BitBtn12, &BitBtn13, &BitBtn14, &BitBtn15, &BitBtn16,
                         &BitBtn17, &BitBtn18, &BitBtn19, &BitBtn20, &BitBtn21, &BitBtn22, &BitBtn23, &BitBtn24,
                         &BitBtn25, &BitBtn26, &BitBtn27, &BitBtn28, &BitBtn29, &BitBtn30, &BitBtn31, &BitBtn32};
  for (int i = 0; i < 32; ++i)
    BindComponent(this, *buttons[i], QStringLiteral("BitBtn%1").arg(i + 1));
}

void TFFlash::FillInfoDefaults() {
  TMemTableEh* inf = mtInf;
  inf->Edit();
  const auto set = [inf](const char* field, const Variant& value) {
    inf->FieldByName(QString::fromLatin1(field))->SetValue(value);
  };
  set("N1", SInfoColStation);
  set("N2", SInfoColModule1);
  set("N3", SInfoColModule2);
  set("Typ", SInfoColType);
  set("DT", SInfoColDate);
  set("Num", SInfoColNumber);
  set("NumM", SInfoColModules);
  set("IP", SInfoColHousing);
  set("Kod", SInfoColCode);
  set("KodK", SInfoColHousingCode);
  set("F1", SDefaultStationType);
  set("Z1", 1234);
  set("S1", Variant(EncodeDate(2014, 3, 12)));
  set("IP1", SDefaultHousing);
  set("Kod1", 1);
  set("kodK1", 1);
  set("numM1", 1);
  inf->Post();
}

void TFFlash::ApplyAccessWidth(int accessLevel) {
  SetWidth(accessLevel == 0 ? kFullWidth : kWorkingSideWidth);
  TStatusPanels* panels = StatusBar1->GetPanels();
  for (int i = 0; i + 1 < panels->GetCount(); ++i)
    panels->GetItem(i)->SetWidth(accessLevel == 0 ? kStatusPanelWidth : kNarrowStatusPanelWidth);
}

String TFFlash::PanelText(int panel) const { return StatusBar1->GetPanels()->GetItem(panel)->GetText(); }

void TFFlash::SetPanel(int panel, const String& text, const String& fullText) {
  StatusBar1->GetPanels()->GetItem(panel)->SetText(text);
  FPanelHints.at(size_t(panel)) = fullText.isEmpty() ? text : fullText;
  // A failure text is longer than its panel (and the narrow form hides the last panels): the
  // bar's hint shows every panel's text whole, one a line.
  ShowPanelTextsInHint(StatusBar1, QStringList(FPanelHints.begin(), FPanelHints.end()));
}

void TFFlash::ShowMissingReferenceValues(const QStringList& values) {
  if (values.isEmpty())
    return;
  const String first = values.size() == 1 ? values.first() : values.first() + SMoreMissingValues.arg(values.size() - 1);
  SetPanel(0, first, values.join(QLatin1Char('\n')));
}

// ---- the read and write pattern ----

void TFFlash::ReportRead(int result) {
  if (result == kBlockReadFailed)
    SetPanel(3, String::fromUtf8(SFlashReadError));
  else if (result == kBlockChecksumBad)
    SetPanel(4, String::fromUtf8(SBlockChecksumError));
}

void TFFlash::ReportWrite(int result) {
  if (result == kBlockEraseFailed)
    SetPanel(1, SEraseFlashError);
  else if (result == kBlockWriteFailed)
    SetPanel(2, SWriteFlashError);
}

int TFFlash::ReadButton(const std::function<int()>& read, const String& done) {
  const int result = read();
  ReportRead(result);
  // A block that could not be read never says it was.
  if (result == kBlockDone)
    SetPanel(4, done);
  else
    SetPanel(4, String::fromUtf8(result == kBlockChecksumBad ? SBlockChecksumError : SFlashReadError));
  return result;
}

void TFFlash::WriteButton(const std::function<int()>& write, const std::function<int()>& read,
                          const String& readDone, const String& writeDone, const String& block,
                          TWriteScope scope) {
  if (!StationAccess().MayWrite(scope))
    return;
  THourglass hourglass;
  const int written = write();
  ReportWrite(written);
  // A refused value erased nothing: reading the block back would only replace what the
  // operator typed with what the station still holds.
  if (written == kBlockValueRefused) {
    ReportWriteFailure(block, written, kBlockDone);
    return;
  }
  // The block is read back whatever the write did: a block left erased or half written then
  // shows as damaged.
  const int readBack = ReadButton(read, readDone);
  if (written == kBlockDone && readBack == kBlockDone) {
    SetPanel(4, writeDone);
    return;
  }
  ReportWriteFailure(block, written, readBack);
}

void TFFlash::MarkReadValues(std::initializer_list<TVAZideRu*> grids, int result) {
  if (result != kBlockDone && result != kBlockChecksumBad)
    return;
  const TColor color = result == kBlockDone ? clWindow : kUnreadValueColor;
  for (TVAZideRu* grid : grids) {
    TDBGridColumnsEh* columns = grid->GetColumns();
    // Name and heading columns (fields N...) keep their colour.
    for (int i = 0; i < columns->GetCount(); ++i)
      if (!columns->GetColumn(i)->GetFieldName().startsWith(QLatin1Char('N')))
        columns->GetColumn(i)->SetColor(color);
  }
}

void TFFlash::ReportWriteFailure(const String& block, int write, int readBack) {
  String what;
  if (write == kBlockEraseFailed)
    what = SFailedErase;
  else if (write == kBlockWriteFailed)
    what = SFailedWrite;
  else if (write == kBlockValueRefused)
    what = SFailedRefused;
  else if (readBack == kBlockReadFailed)
    what = SFailedReadBack;
  else
    what = SFailedChecksum;
  SetPanel(4, SWriteBlockFailed.arg(block, what));
}

// ---- data hints ----

void TFFlash::ShowParamHint(TMemTableEh* table, int firstColumn, int lastColumn, TColumnEh* column,
                            TVAZideRuDataHintParams& params, bool& processed) {
  params.HintMaxWidth = kHintMaxWidth;
  params.HideTimeout = kHintHideTimeout;
  params.HintStr = String();
  const int index = column != nullptr ? column->GetIndex() : -1;
  if (index >= firstColumn && index <= lastColumn) {
    // Name columns come first in the grid's column collection, so column i names parameter
    // i - firstColumn + 1.
    const String hintField = QStringLiteral("H%1").arg(index - firstColumn + 1);
    params.HintStr = table->FieldByName(hintField)->GetAsString();
  }
  if (params.HintStr.isEmpty())
    processed = false;
}

void TFFlash::gKorIzmDataHintShow(TCustomVAZideRu*, TPoint, TGridCoord, TPoint, TColumnEh* column,
                                  TVAZideRuDataHintParams& params, bool& processed) {
  ShowParamHint(mtKorIzm, 0, 6, column, params, processed);
}

void TFFlash::gParRegDataHintShow(TCustomVAZideRu*, TPoint, TGridCoord, TPoint, TColumnEh* column,
                                  TVAZideRuDataHintParams& params, bool& processed) {
  ShowParamHint(mtParReg, 0, 10, column, params, processed);
}

void TFFlash::gParZDataHintShow(TCustomVAZideRu*, TPoint, TGridCoord, TPoint, TColumnEh* column,
                                TVAZideRuDataHintParams& params, bool& processed) {
  ShowParamHint(mtParZ, 0, 8, column, params, processed);
}

void TFFlash::gCEEDataHintShow(TCustomVAZideRu*, TPoint, TGridCoord, TPoint, TColumnEh* column,
                               TVAZideRuDataHintParams& params, bool& processed) {
  ShowParamHint(mtCEE, 0, 0, column, params, processed);
}

void TFFlash::gParTDataHintShow(TCustomVAZideRu*, TPoint, TGridCoord, TPoint, TColumnEh* column,
                                TVAZideRuDataHintParams& params, bool& processed) {
  // Column 0 is the heading line; columns 1-5 name sensors 0-4, whose hints are H1-H5.
  ShowParamHint(mtParT, 1, 5, column, params, processed);
}

void TFFlash::gPrrDataHintShow(TCustomVAZideRu*, TPoint, TGridCoord, TPoint, TColumnEh* column,
                               TVAZideRuDataHintParams& params, bool& processed) {
  ShowParamHint(mtPrr, 0, 2, column, params, processed);
}

void RegisterFFlashClass() { RegisterClass<TFFlash>(); }
