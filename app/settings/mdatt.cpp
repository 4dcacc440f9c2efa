// The temperature-sensor window: its creation, the read-back of a channel's code table with
// the marking of every byte that differs from the computed table, the read buttons, and its
// hiding. Computing the tables and writing them are in mdattCodes.cpp.
#include "app/settings/mdatt.h"

#include "app/AppConsts.h"
#include "app/MainServices.h"
#include "app/settings/ServiceForms.h"
#include "app/settings/SettingsConsts.h"
#include "classes/ClassRegistry.h"
#include "db/DataSource.h"
#include "grid/datagrid/VAZideRu.h"
#include "sql/ADODB.h"
#include "system/Exceptions.h"
#include "system/ScopeGuard.h"
#include "system/ShownText.h"
#include "ui/Buttons.h"
#include "ui/ComCtrls.h"
#include "ui/Dialogs.h"

#include <array>
#include <cassert>
#include <cmath>
#include <optional>

TFDatT* FDatT = nullptr;

namespace {

constexpr int kPageBytes = 64;
constexpr int kPageWords = kPageBytes / 2;
// Each request brings a whole 128-byte reply, the last one from the final page's start, and
// the link copies the reply's checksum byte too.
constexpr size_t kTableBufferSize = kSensorCodePages * kPageBytes + 2 * kPageBytes + 1;

// The temperature byte a code-table row holds; none for a value no byte holds (empty, a text, a
// fraction, out of 0..255 or past any number's range).
std::optional<unsigned> StoredCodeByte(TField* temperature) {
  if (temperature->IsNull())
    return std::nullopt;
  double value = 0;
  try {
    value = temperature->GetAsFloat();
  } catch (const Exception&) {
    return std::nullopt;
  }
  if (!(std::isfinite(value) && value >= 0 && value <= 255 && std::floor(value) == value))
    return std::nullopt;
  return static_cast<unsigned>(value);
}

// The stored value as a message shows it.
String StoredText(TField* temperature) {
  if (temperature->IsNull())
    return SEmptyValue;
  // A text or blob in the number column reads as NaN: the database says what it holds.
  auto* table = dynamic_cast<TCustomADODataSet*>(temperature->GetDataSet());
  if (table != nullptr && std::isnan(temperature->GetAsFloat()))
    return table->StoredText(temperature);
  try {
    return temperature->GetAsString();
  } catch (const Exception&) {
    return temperature->GetAsVariant().ToString();
  }
}

}  // namespace

TFDatT::TFDatT(TComponent* aOwner) : TForm(aOwner) {
  LoadFromResource(QStringLiteral(":/forms/FDatT.dfm"));
  BindComponent(this, gParamDat, "gParamDat");
  BindComponent(this, gDatchik, "gDatchik");
  BindComponent(this, gKodDatTem, "gKodDatTem");
  BindComponent(this, BitBtn31, "BitBtn31");
  BindComponent(this, BitBtn11, "BitBtn11");
  BindComponent(this, BitBtn20, "BitBtn20");
  BindComponent(this, BitBtn13, "BitBtn13");
  BindComponent(this, BitBtn2, "BitBtn2");
  BindComponent(this, BitBtn3, "BitBtn3");
  BindComponent(this, BitBtn23, "BitBtn23");
  BindComponent(this, StatusBar1, "StatusBar1");
}

TFDatT::~TFDatT() {
  if (FDatT == this)
    FDatT = nullptr;
}

String TFDatT::PanelText(int panel) const { return StatusBar1->GetPanels()->GetItem(panel)->GetText(); }

// The window is narrower than its panels' failure texts: the bar's hint shows them whole.
void TFDatT::SetPanel(int panel, const String& text) {
  StatusBar1->GetPanels()->GetItem(panel)->SetText(text);
  ShowPanelTextsInHint(StatusBar1);
}

int TFDatT::ReadSensorCodes(int channel) {
  assert(channel >= 0 && channel < 4);
  SetPanel(0, String());
  FDifferences = 0;
  THourglass hourglass;
  const uint32_t address = SensorCodesAddress(channel);
  std::array<uint8_t, kTableBufferSize> image{};
  TStationAccess& station = StationAccess();
  // A request of 64 words brings 128 bytes: the page asked for and the first half of the next,
  // which the next request brings again.
  for (int p = 0; p < kSensorCodePages; ++p)
    if (station.ReadFlash(address + kPageBytes * p, 2 * kPageWords, image.data() + kPageBytes * p,
                          station.Link().NumRp) != 0)
      return 1;
  const int checked =
      station.CheckBlock(TStationLink::kDone, image.data(), kSensorCodeCount, SensorCodesMaskBit(channel));
  if (checked != kBlockDone)
    return checked;
  // The box about values no byte holds comes once the marks are committed and the table is
  // shown again: while it waits, the database is not locked.
  const String badValues = MarkCodeDifferences(channel, image.data());
  if (!badValues.isEmpty())
    ShowBox(badValues, String::fromUtf8(SCapError), MB_OK | MB_ICONWARNING);
  return 0;
}

String TFDatT::MarkCodeDifferences(int channel, const uint8_t* image) {
  TDataSet* codes = Codes();
  if (codes == nullptr)
    return String();  // no code table to compare with
  int differences = 0;
  // The grid follows the walk only once it is over.
  codes->DisableControls();
  auto enableControls = Finally([codes] { codes->EnableControls(); });
  // The marks of one read are posted in one transaction: all of them or, when the walk fails,
  // none (and a database file is not synchronised once per marked row).
  TADOConnection* connection = nullptr;
  if (auto* ado = dynamic_cast<TCustomADODataSet*>(codes); ado != nullptr && ado->GetConnection() != nullptr &&
                                                         !ado->GetConnection()->GetInTransaction())
    connection = ado->GetConnection();
  if (connection != nullptr)
    connection->BeginTrans();
  auto rollback = Finally([connection] {
    if (connection != nullptr && connection->GetInTransaction())
      connection->RollbackTrans();
  });
  // A mark the database refused is not left pending in the row, where the next post or close of
  // the table would try it again.
  auto dropRefused = Finally([codes] {
    if (codes->GetState() == dsEdit || codes->GetState() == dsInsert)
      codes->Cancel();
  });
  TField* sensorField = codes->FindField(QStringLiteral("Датчик"));
  int badValues = 0;
  String firstBadValue;
  codes->First();
  for (int k = 0; k < kSensorCodeCount; ++k) {
    // A table with fewer rows than codes (never computed, or cut short) counts each byte
    // without a row as a difference; there is no row to mark it in.
    if (codes->GetEOF()) {
      ++differences;
      continue;
    }
    // A row of another channel's table is no row of this one: it is counted, never marked
    // with this channel's byte.
    if (sensorField != nullptr && sensorField->GetAsInteger() != channel + 1) {
      ++differences;
      codes->Next();
      continue;
    }
    TField* temperature = codes->FieldByName(QStringLiteral("Температура"));
    TField* mark = codes->FieldByName(QStringLiteral("Flash"));
    const std::optional<unsigned> stored = StoredCodeByte(temperature);
    // A value no byte holds is named, counted and marked like any differing byte: it neither
    // stops the walk nor the monitoring that runs it.
    if (!stored) {
      if (badValues++ == 0)
        firstBadValue = SBadCodeTableValue.arg(codes->FieldByName(QStringLiteral("Код"))->GetAsString(),
                                               QString::number(channel + 1), ShownText(StoredText(temperature)));
    }
    if (stored != image[k]) {
      ++differences;
      codes->Edit();
      mark->SetAsInteger(image[k]);
      codes->Post();
    } else if (!mark->IsNull()) {
      // The station holds the row's byte now: a mark of an earlier read no longer applies.
      codes->Edit();
      mark->Clear();
      codes->Post();
    }
    codes->Next();
  }
  if (connection != nullptr)
    connection->CommitTrans();
  FDifferences = differences;
  if (differences > 0)
    SetPanel(0, SCodeDifferences.arg(differences));
  codes->Close();
  codes->Open();
  if (badValues == 0)
    return String();
  return badValues == 1 ? firstBadValue : firstBadValue + SBadCodeTableValuesMore.arg(badValues - 1);
}

// The channel of the current row of the channel table (its "Датчик" minus 1), or -1 when
// there is no valid one.
static int ChannelOfRow(TDataSet* channels) {
  if (channels == nullptr || !channels->GetActive() || channels->IsEmpty())
    return -1;
  const int channel = channels->FieldByName(QStringLiteral("Датчик"))->GetAsInteger() - 1;
  return channel >= 0 && channel < 4 ? channel : -1;
}

static TDataSet* DataSetOf(TVAZideRu* grid) {
  TDataSource* source = grid->GetDataSource();
  return source != nullptr ? source->GetDataSet() : nullptr;
}

TDataSet* TFDatT::Channels() const { return DataSetOf(gParamDat); }
TDataSet* TFDatT::Points() const { return DataSetOf(gDatchik); }
TDataSet* TFDatT::Codes() const { return DataSetOf(gKodDatTem); }

int TFDatT::CurrentChannel() const { return ChannelOfRow(Channels()); }

void TFDatT::ClearResultPanels() {
  for (int panel = 1; panel <= 4; ++panel)
    SetPanel(panel, String());
}

void TFDatT::ReadCurrentChannel() {
  const int channel = CurrentChannel();
  if (channel < 0)
    return;
  const int result = ReadSensorCodes(channel);
  if (result == kBlockReadFailed)
    SetPanel(3, String::fromUtf8(SFlashReadError));
  else if (result == kBlockChecksumBad)
    SetPanel(4, String::fromUtf8(SBlockChecksumError));
}

void TFDatT::BitBtn13Click(TObject*) {
  SetPanel(3, String());
  SetPanel(4, String());
  ReadCurrentChannel();
}

void TFDatT::BitBtn3Click(TObject*) {
  TDataSet* channels = Channels();
  if (channels == nullptr || !channels->GetActive())
    return;
  SetPanel(3, String());
  SetPanel(4, String());
  // The four channel rows in their order. A failure of any channel stays in its panel (a later
  // good channel does not hide it) and panel 0 counts the differences of all four.
  int differences = 0;
  channels->First();
  for (int i = 0; i < 4; ++i) {
    ReadCurrentChannel();
    differences += FDifferences;
    channels->Next();
  }
  SetPanel(0, differences > 0 ? SCodeDifferences.arg(differences) : String());
}

void TFDatT::BitBtn23Click(TObject*) { Hide(); }

void TFDatT::FormHide(TObject*) { ResumeMonitoring(); }

void RegisterFDatTClass() { RegisterClass<TFDatT>(); }
