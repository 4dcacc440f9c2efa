// The temperature-sensor window: each temperature channel's 1024-byte code table (the
// temperature for every ADC code) computed from the sensor characteristics in the reference
// database, written into the station's FLASH, read back and compared byte by byte.
//
// Channel n (0..3) keeps its table at 0x6180 + 0x440 n: 1024 table bytes (byte k is the
// temperature for ADC code k plus 56), the block checksum, then filler up to 17 pages of 64 bytes.
#pragma once

#include "app/settings/SensorCodeArithmetic.h"
#include "ui/Forms.h"

#include <cstdint>

class TBitBtn;
class TDataSet;
class TStatusBar;
class TVAZideRu;

// FLASH address of channel n's code table.
inline constexpr uint32_t SensorCodesAddress(int channel) { return 0x6180 + 0x440 * static_cast<uint32_t>(channel); }
// The channel's BadBlockMask bit.
inline constexpr uint32_t SensorCodesMaskBit(int channel) { return 0x1000u << channel; }
inline constexpr int kSensorCodePages = 17;
// What a code table row's byte may hold: the temperature plus 56, -56 (no data) to 199 degrees.
inline constexpr int kSensorCodeByteMax = 255;
// The temperatures a characteristic point may have (-56 is kept for codes without data).
inline constexpr double kSensorTemperatureMin = -55;
inline constexpr double kSensorTemperatureMax = 199;
// WriteSensorCodes' result when the table was refused before any request (a box said why).
inline constexpr int kSensorCodesRefused = 16;

class TFDatT : public TForm {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TFDatT(TComponent* aOwner);
  ~TFDatT() override;

  // Reads channel n's table and marks every row that differs: 0 done, 1 read failed,
  // 2 checksum bad (nothing marked).
  int ReadSensorCodes(int channel);
  // Writes the current channel's code table (the rows of gKodDatTem) as channel n's table: each
  // page erased and written in two pieces, page after page. 0 done, 4 an erase failed, 8 a write
  // failed (the table is left partly written), kSensorCodesRefused when the table does not hold
  // a valid byte for every one of the 1024 codes (nothing is sent).
  int WriteSensorCodes(int channel);

  // Handlers called from code get no sender.
  Q_INVOKABLE void BitBtn4Click(TObject* sender = nullptr);   // ADC codes of the characteristic points
  Q_INVOKABLE void BitBtn1Click(TObject* sender = nullptr);   // code table of the current channel
  Q_INVOKABLE void BitBtn20Click(TObject* sender = nullptr);  // write the current channel
  Q_INVOKABLE void BitBtn13Click(TObject* sender = nullptr);  // read the current channel
  Q_INVOKABLE void BitBtn2Click(TObject* sender = nullptr);   // write all channels
  Q_INVOKABLE void BitBtn3Click(TObject* sender = nullptr);   // read all channels
  Q_INVOKABLE void BitBtn23Click(TObject* sender = nullptr);  // hide
  Q_INVOKABLE void FormHide(TObject* sender = nullptr);

  // ---- components of the form resource ----
  TVAZideRu* gParamDat = nullptr;   // channels (the data module's channel table)
  TVAZideRu* gDatchik = nullptr;    // characteristic points of the channel's sensor type
  TVAZideRu* gKodDatTem = nullptr;  // the channel's code table
  TBitBtn* BitBtn31 = nullptr;      // "Рассчитать коды АЦП"
  TBitBtn* BitBtn11 = nullptr;      // "Рассчитать"
  TBitBtn* BitBtn20 = nullptr;      // "Записать текущий датчик"
  TBitBtn* BitBtn13 = nullptr;      // "Считать текущий датчик"
  TBitBtn* BitBtn2 = nullptr;       // "Записать все датчики"
  TBitBtn* BitBtn3 = nullptr;       // "Считать все датчики"
  TBitBtn* BitBtn23 = nullptr;      // "Выход"
  TStatusBar* StatusBar1 = nullptr;  // 0 differences, 1 erase, 2 write, 3 read, 4 checksum

  String PanelText(int panel) const;

private:
  void SetPanel(int panel, const String& text);
  // The datasets behind the grids (the data module's), or null.
  TDataSet* Channels() const;
  TDataSet* Points() const;
  TDataSet* Codes() const;
  // The channel of the current channel row ("Датчик" minus 1), -1 when there is none.
  int CurrentChannel() const;
  // Reads the channel of the current channel row and shows a failure in panel 3 or 4; panels
  // already showing a failure keep it.
  void ReadCurrentChannel();
  // Writes the channel of the current channel row, shows a failure in panel 1 or 2 and reads
  // the table back (panels 0, 3, 4).
  void WriteCurrentChannel();
  // Panels 1 to 4 emptied.
  void ClearResultPanels();
  // Marks every row of the code table that differs from image[0..1023] (channel n's bytes read
  // from the station) in one transaction, counts the differences in panel 0 and shows the rows
  // again; the text of the box about values no byte holds, empty when there are none.
  String MarkCodeDifferences(int channel, const uint8_t* image);
  // Fills image[0..1023] from the code table rows of channel n; false (with a box) when a code
  // has no row or a row's byte is out of range.
  bool BuildCodeImage(int channel, uint8_t* image);
  // Whether every characteristic point of the sensor type lies in the temperatures a table can
  // hold; else a box names the first that does not.
  bool CheckPointTemperatures(const String& type);

  int FDifferences = 0;  // differences counted by the last read
};

extern TFDatT* FDatT;

void RegisterFDatTClass();
