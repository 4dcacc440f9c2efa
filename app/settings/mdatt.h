// The temperature-sensor window: each temperature channel's 1024-byte code table (the
// temperature for every ADC code) computed from the sensor characteristics in the reference
// database, written into the station's FLASH, read back and compared byte by byte.
//
// Channel n (0..3) keeps its table at 0x6180 + 0x440 n: 1024 table bytes (byte k is the
// temperature for ADC code k plus 56), the block checksum, then filler up to 17 pages of 64 bytes.
#pragma once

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
inline constexpr int kSensorCodeCount = 1024;
inline constexpr int kSensorCodePages = 17;

class TFDatT : public TForm {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TFDatT(TComponent* aOwner);
  ~TFDatT() override;

  // Reads channel n's table and marks every row that differs: 0 done, 1 read failed,
  // 2 checksum bad (nothing marked).
  int ReadSensorCodes(int channel);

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
  // The channel table behind gParamDat (the data module's), or null.
  TDataSet* Channels() const;
  // Reads the channel of the current channel row and shows the result in panels 3 and 4.
  void ReadCurrentChannel();
};

extern TFDatT* FDatT;

void RegisterFDatTClass();
