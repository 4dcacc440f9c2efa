// The temperature-sensor window's computations and writes: the ADC codes of a sensor type's
// characteristic points, a channel's 1024-row code table interpolated between them, and the
// write of that table into the station's FLASH followed by its read-back.
//
// The arithmetic itself is in SensorCodeArithmetic.h, shared with the database build tool.
#include "app/settings/mdatt.h"

#include "app/AppConsts.h"
#include "app/MainServices.h"
#include "app/db/mdb.h"
#include "app/settings/SensorCodeArithmetic.h"
#include "app/settings/ServiceForms.h"
#include "app/settings/SettingsConsts.h"
#include "db/DataSource.h"
#include "db/Params.h"
#include "grid/datagrid/VAZideRu.h"
#include "sql/ADODB.h"
#include "system/ScopeGuard.h"
#include "ui/ComCtrls.h"
#include "ui/Dialogs.h"

#include <array>
#include <cassert>
#include <cmath>

namespace {

constexpr int kPageBytes = 64;
constexpr int kWritePiece = 32;
constexpr int kImageSize = kSensorCodePages * kPageBytes;

void ShowRefusal(const String& text) { ShowBox(text, String::fromUtf8(SCapError), MB_OK | MB_ICONWARNING); }

// The characteristic point nearest to code i on one side, among the points of the sensor type
// between code i and the bound. The query is the scratch query of the data module; the code and
// the type are bound parameters, so any text (quotes included) is only ever a value, and the
// text changes only with the side: a table's 2,048 look-ups parse it twice, not at every code.
TSensorNeighbour FindNeighbour(TADOQuery* query, bool upper, int code, const String& type) {
  query->Close();
  const String sql =
      QString::fromUtf8("SELECT TOP 1 [Код АЦП], Температура FROM Датчик WHERE [Код АЦП]") +
      (upper ? QStringLiteral(">=:Code AND [Код АЦП]<=1023") : QStringLiteral("<=:Code AND [Код АЦП]>=0")) +
      QString::fromUtf8(" AND Тип=:Typ ORDER BY [Код АЦП]") + (upper ? QString() : QStringLiteral(" DESC"));
  if (query->GetSQL()->GetCount() != 1 || query->GetSQL()->Strings(0) != sql) {
    query->GetSQL()->Clear();
    query->GetSQL()->Add(sql);
  }
  query->GetParameters()->ParamByName(QStringLiteral("Code"))->SetValue(Variant(code));
  query->GetParameters()->ParamByName(QStringLiteral("Typ"))->SetValue(Variant(type));
  query->Open();
  TSensorNeighbour neighbour;
  if (!query->IsEmpty()) {
    neighbour.Found = true;
    neighbour.Code = static_cast<float>(query->GetFields()->Fields(0)->GetAsFloat());
    neighbour.Temperature = static_cast<float>(query->GetFields()->Fields(1)->GetAsFloat());
  }
  query->Close();
  return neighbour;
}

}  // namespace

void TFDatT::BitBtn4Click(TObject*) {
  if (!StationAccess().MayWrite(TWriteScope::FactorySettings))
    return;
  TDataSet* channels = Channels();
  TDataSet* points = Points();
  if (CurrentChannel() < 0 || points == nullptr || !points->GetActive())
    return;
  TField* resistorField = channels->FieldByName(QStringLiteral("Сопр"));
  if (resistorField->IsNull() || resistorField->GetAsFloat() <= 0) {
    // Every point would land on code 1023 (or divide zero by zero).
    ShowRefusal(SNoDividerResistor.arg(channels->FieldByName(QStringLiteral("Датчик"))->GetAsInteger()));
    return;
  }
  const String type = channels->FieldByName(QStringLiteral("Тип"))->GetAsString();
  const float resistor = static_cast<float>(resistorField->GetAsFloat());
  points->DisableControls();
  auto enableControls = Finally([points] {
    points->First();
    points->EnableControls();
  });
  for (points->First(); !points->GetEOF(); points->Next()) {
    if (points->FieldByName(QStringLiteral("Тип"))->GetAsString() != type)
      continue;
    const float rt = static_cast<float>(points->FieldByName(QStringLiteral("Rt, Ом"))->GetAsFloat());
    points->Edit();
    points->FieldByName(QStringLiteral("Код АЦП"))->SetAsFloat(SensorPointCode(rt, resistor));
    points->Post();
  }
}

bool TFDatT::CheckPointTemperatures(const String& type) {
  TADOQuery* query = DM->qTest;
  query->Close();
  query->GetSQL()->Clear();
  query->GetSQL()->Add(QString::fromUtf8("SELECT Температура FROM Датчик WHERE Тип=:Typ"));
  query->GetSQL()->Add(QString::fromUtf8(" AND (Температура<-55 OR Температура>199)"));
  query->GetParameters()->ParamByName(QStringLiteral("Typ"))->SetValue(Variant(type));
  query->Open();
  auto close = Finally([query] { query->Close(); });
  if (query->IsEmpty())
    return true;
  // A byte cannot hold it: it would wrap into some other temperature.
  ShowRefusal(SPointTemperatureOutOfRange.arg(query->GetFields()->Fields(0)->GetAsFloat()).arg(type));
  return false;
}

void TFDatT::BitBtn1Click(TObject*) {
  if (!StationAccess().MayWrite(TWriteScope::FactorySettings))
    return;
  TDataSet* channels = Channels();
  TDataSet* codes = Codes();
  if (DM == nullptr || CurrentChannel() < 0 || codes == nullptr)
    return;
  const String type = channels->FieldByName(QStringLiteral("Тип"))->GetAsString();
  const int sensor = channels->FieldByName(QStringLiteral("Датчик"))->GetAsInteger();
  THourglass hourglass;
  if (!CheckPointTemperatures(type))
    return;
  TADOQuery* query = DM->qTest;
  TADOConnection* connection = query->GetConnection();
  // The old table goes and the new one comes in one transaction: a failure half-way leaves
  // the channel's table as it was.
  connection->BeginTrans();
  bool committed = false;
  codes->DisableControls();
  auto settle = Finally([&] {
    // A row whose insert failed is dropped, not posted again by the close.
    if (codes->GetState() == dsInsert || codes->GetState() == dsEdit)
      codes->Cancel();
    if (!committed && connection->GetInTransaction())
      connection->RollbackTrans();
    // The rows as the database now holds them.
    codes->Close();
    codes->Open();
    codes->First();
    codes->EnableControls();
  });
  query->Close();
  query->GetSQL()->Clear();
  query->GetSQL()->Add(QString::fromUtf8("DELETE FROM КодДатТемп"));
  query->GetSQL()->Add(QString::fromUtf8(" WHERE Датчик=:Sensor"));
  query->GetParameters()->ParamByName(QStringLiteral("Sensor"))->SetValue(Variant(sensor));
  query->ExecSQL();
  query->Close();
  codes->Close();
  codes->Open();
  for (int i = 0; i < kSensorCodeCount; ++i) {
    const TSensorNeighbour upper = FindNeighbour(query, true, i, type);
    const TSensorNeighbour lower = FindNeighbour(query, false, i, type);
    codes->Append();
    codes->FieldByName(QStringLiteral("Код"))->SetAsInteger(i);
    codes->FieldByName(QStringLiteral("Температура"))->SetAsInteger(SensorCodeByte(i, lower, upper));
    codes->FieldByName(QStringLiteral("Датчик"))->SetAsInteger(sensor);
    codes->Post();
  }
  connection->CommitTrans();
  committed = true;
}

bool TFDatT::BuildCodeImage(int channel, uint8_t* image) {
  TDataSet* codes = Codes();
  std::array<bool, kSensorCodeCount> present{};
  int rows = 0;
  if (codes != nullptr && codes->GetActive()) {
    TField* sensorField = codes->FindField(QStringLiteral("Датчик"));
    codes->DisableControls();
    auto enableControls = Finally([codes] {
      codes->First();
      codes->EnableControls();
    });
    for (codes->First(); !codes->GetEOF(); codes->Next()) {
      // Rows of another channel are never written into this one.
      if (sensorField != nullptr && sensorField->GetAsInteger() != channel + 1)
        continue;
      const int code = codes->FieldByName(QStringLiteral("Код"))->GetAsInteger();
      TField* value = codes->FieldByName(QStringLiteral("Температура"));
      if (code < 0 || code >= kSensorCodeCount || value->IsNull())
        continue;
      const double byte = value->GetAsFloat();
      if (byte < 0 || byte > kSensorCodeByteMax || byte != std::floor(byte)) {
        ShowRefusal(SCodeByteOutOfRange.arg(channel + 1).arg(code).arg(byte));
        return false;
      }
      image[code] = static_cast<uint8_t>(byte);
      if (!present[static_cast<size_t>(code)])
        ++rows;
      present[static_cast<size_t>(code)] = true;
    }
  }
  if (rows < kSensorCodeCount) {
    ShowRefusal(SCodeTableIncomplete.arg(channel + 1).arg(rows));
    return false;
  }
  return true;
}

int TFDatT::WriteSensorCodes(int channel) {
  assert(channel >= 0 && channel < 4);
  THourglass hourglass;
  // Bytes after the checksum carry no data: zeros.
  std::array<uint8_t, kImageSize> image{};
  if (!BuildCodeImage(channel, image.data()))
    return kSensorCodesRefused;
  const uint16_t checksum = BlockChecksum(image.data(), kSensorCodeCount);
  image[kSensorCodeCount] = static_cast<uint8_t>(checksum & 0xFF);
  image[kSensorCodeCount + 1] = static_cast<uint8_t>(checksum >> 8);
  // Page by page: erase it, then its two halves. Pages already written stay written when a
  // request fails; the read-back then finds the table damaged.
  const uint32_t address = SensorCodesAddress(channel);
  const int tries = StationAccess().Link().NumRp;
  for (int p = 0; p < kSensorCodePages; ++p) {
    const uint32_t page = address + static_cast<uint32_t>(kPageBytes * p);
    const uint8_t* data = image.data() + kPageBytes * p;
    if (StationAccess().EraseFlash(page, tries) != TStationLink::kDone)
      return kBlockEraseFailed;
    if (StationAccess().WriteFlash(page, kWritePiece, data, tries) != TStationLink::kDone)
      return kBlockWriteFailed;
    if (StationAccess().WriteFlash(page + kWritePiece, kWritePiece, data + kWritePiece, tries) != TStationLink::kDone)
      return kBlockWriteFailed;
  }
  if (TDataSet* codes = Codes(); codes != nullptr) {
    codes->Close();
    codes->Open();
  }
  return kBlockDone;
}

void TFDatT::WriteCurrentChannel() {
  const int channel = CurrentChannel();
  if (channel < 0)
    return;
  const int written = WriteSensorCodes(channel);
  if (written == kSensorCodesRefused)
    return;  // nothing was sent; the box said why
  if (written == kBlockEraseFailed)
    SetPanel(1, SEraseFlashError);
  else if (written == kBlockWriteFailed)
    SetPanel(2, SWriteFlashError);
  // Also after a failed write: the read-back marks a half-written table damaged.
  ReadCurrentChannel();
}

void TFDatT::BitBtn20Click(TObject*) {
  if (!StationAccess().MayWrite(TWriteScope::FactorySettings))
    return;
  ClearResultPanels();
  WriteCurrentChannel();
}

void TFDatT::BitBtn2Click(TObject*) {
  if (!StationAccess().MayWrite(TWriteScope::FactorySettings))
    return;
  TDataSet* channels = Channels();
  if (channels == nullptr || !channels->GetActive())
    return;
  ClearResultPanels();
  // As with the reads: a failure of any channel stays in its panel, panel 0 counts the
  // differences of all four.
  int differences = 0;
  channels->First();
  for (int i = 0; i < 4; ++i) {
    FDifferences = 0;
    WriteCurrentChannel();
    differences += FDifferences;
    channels->Next();
  }
  SetPanel(0, differences > 0 ? SCodeDifferences.arg(differences) : String());
}
