// The main window: start-up, the link to the station and the blocks it reads for itself, the
// monitoring tables and grids, and the buttons that open the other windows.
//
// TFMain owns the one serial link of the program; every other window reaches the station
// through TStationAccess (MainServices.h), which TFMain implements: its request operations and
// block readers and the link state kept here (scale factors, synchronisation mode, meter
// constant, damaged-block mask, access level).
// Failures are return codes: requests 0 / 0xFFFF, block readers 0 / 1 / 2, writers 0 / 4 / 8.
#pragma once

#include "app/MainServices.h"
#include "app/StationLink.h"
#include "app/TableChangeWatch.h"
#include "db/DataSource.h"
#include "grid/datagrid/VAZideRu.h"
#include "grid/memtable/MemTableEh.h"
#include "serial/ComPorts.h"
#include "system/Variant.h"
#include "ui/Buttons.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

struct TMonitorDecode;

// Where the main window stands on a screen of that size: centred when the screen holds it,
// else at the top or left edge. X is the left, Y the top.
TPoint MainWindowPosition(int screenWidth, int screenHeight);

// Makes sure the file exists: opens it for reading, else creates it as a regular file of its
// folder (a dangling link under its name is never followed); when neither works shows "Не могу
// создать файл <path>" (with what stands there, for a link) and ends the process with exit code 1.
void EnsureFileExists(const String& path);
// A file the program reads or writes that exists and is no regular file (a FIFO, a folder, a
// device) is refused before anything opens it: a box naming it and its kind, exit code 1.
void RefuseSpecialFile(const String& path);

class TFMain : public TForm, public ILinkHost, public TStationAccess {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TFMain(TComponent* aOwner);
  ~TFMain() override;

  // ---- components of the form resource ----
  TStatusBar* StatusBar1 = nullptr;
  TVAZideRu* gMon = nullptr;
  TVAZideRu* dbDT = nullptr;
  TVAZideRu* dbErr = nullptr;
  TVAZideRu* gDop = nullptr;
  TVAZideRu* gACP = nullptr;
  TVAZideRu* gReg = nullptr;
  TMemTableEh* tMon = nullptr;
  TMemTableEh* mtDT = nullptr;
  TMemTableEh* mtErr = nullptr;
  TMemTableEh* tDop = nullptr;
  TMemTableEh* tACP = nullptr;
  TMemTableEh* tReg = nullptr;
  TDataSource* dMon = nullptr;
  TDataSource* dsDT = nullptr;
  TDataSource* dsErr = nullptr;
  TDataSource* dsDop = nullptr;
  TDataSource* dsACP = nullptr;
  TDataSource* dsReg = nullptr;
  TLabel* lTyp = nullptr;
  TStaticText* lInfSt = nullptr;
  TStaticText* lInfMod1 = nullptr;
  TStaticText* lInfMod2 = nullptr;
  TMemo* mInfP = nullptr;
  TBitBtn* BitBtn1 = nullptr;  // "Изменить режим"
  TBitBtn* BitBtn2 = nullptr;  // "Записать режим"
  TBitBtn* BitBtn3 = nullptr;  // "Конфигурация ТУ во FLASH памяти"
  TBitBtn* BitBtn4 = nullptr;  // "Параметры датчиков температур"
  TBitBtn* BitBtn5 = nullptr;  // "АВАРИЙНЫЙ СТОП"
  TBitBtn* BitBtn6 = nullptr;  // "Запись прототипов ТУ"
  TTimer* Timer1 = nullptr;

  // ---- start-up ----
  // COM port discovery, "Config.txt", access level, port open, first block reads, captions,
  // Timer1 on. Runs once.
  void StartUp();
  // Fixed row captions of the six tables.
  void FillTableCaptions();
  // Where StartUp lists the COM ports and the link finds their devices, and what opens them
  // (a TSerialPort when empty); tests point it at a fixture. Set it before StartUp.
  void SetComPortSources(const TComPortSources& sources, TSerialPortFactory portFactory = {});
  // The six tables in the order the window puts them into edit state.
  std::array<TMemTableEh*, 6> MonitorTables() const;
  // Puts the six tables into edit state / posts them (in the orders the handlers use).
  void EditMonitorTables();
  void PostMonitorTables();

  // ---- link state (the rest is TStationAccess's) ----
  TStationLink& Link() override { return *FLink; }
  int AccessLevel = 2;  // 0 unrestricted, 1 restricted, 2 view only
  bool Allows(TWriteScope scope) const override;
  bool MayWrite(TWriteScope scope) override;
  int CycleCount = 0;
  // The station's type designation without its blank padding (what the type is looked up by).
  String StationType() const;

  // ---- requests (0 done, 0xFFFF failed), delegating to the link ----
  uint32_t ReadRam(uint32_t address, int words, uint8_t* buffer, int tries);
  uint32_t ReadEeprom(uint32_t address, int bytes, uint8_t* buffer, int tries);
  uint32_t WriteEeprom(uint32_t address, int bytes, const uint8_t* data, int tries);
  uint32_t ReadFlash(uint32_t address, int words, uint8_t* buffer, int tries) override;
  uint32_t WriteFlash(uint32_t address, int bytes, const uint8_t* data, int tries) override;
  uint32_t EraseFlash(uint32_t address, int tries) override;

  // ---- the blocks the main window reads and writes (see TStationAccess) ----
  int CheckBlock(uint32_t readResult, const uint8_t* record, int count, uint32_t bit) override;
  int WriteBlockImage(uint32_t address, const std::vector<uint32_t>& pages, const uint8_t* image, int size) override;
  int ReadKfVU(int offset) override;
  int ReadSyncMode(int offset) override;
  int ReadMeterConstant(int offset) override;
  int ReadStationInfo(int n) override;
  int WriteStationInfo(int n) override;
  int ReadUserInfo() override;
  int ReadTerminalInfo() override;
  int WriteUserInfo(const String& text) override;
  int WriteTerminalInfo(const String& text) override;

  // ---- the parts of the window the other windows reach (TStationAccess) ----
  void SetMonitoringTimer(bool enabled) override;
  TMemTableEh* MonitorTable(TMonitorTable table) const override;
  String TypeCaption() const override;

  // ---- ILinkHost ----
  void SetStatusText(int panel, const String& text) override;
  void ShowErrorBox(const String& caption, const String& text) override;
  void SetHourglass(bool on) override;
  bool IsMainWindowActive() const override;
  // The line is waited for on a worker thread: the windows repaint and move meanwhile, and
  // input, timer ticks and posted messages wait until the request is over.
  void RunLineTraffic(const std::function<void()>& traffic) override;

  // ---- handlers ----
  Q_INVOKABLE void FormActivate(TObject* sender);
  Q_INVOKABLE void BitBtn3Click(TObject* sender);
  Q_INVOKABLE void BitBtn4Click(TObject* sender);
  Q_INVOKABLE void BitBtn6Click(TObject* sender);

  // Monitoring cycle and setpoints
  // One tick: the setpoint block and three RAM areas read, decoded and written into the six
  // tables (ticks 1 and 2 also do their one-time work; damaged blocks divert to the restore
  // window). A tick never runs inside another: a box or a nested event loop skips the timer.
  Q_INVOKABLE void Timer1Timer(TObject* sender);
  Q_INVOKABLE void bEditClick(TObject* sender);   // BitBtn1 "Изменить режим"
  Q_INVOKABLE void bWriteClick(TObject* sender);  // BitBtn2 "Записать режим"
  Q_INVOKABLE void BitBtn5Click(TObject* sender);  // "АВАРИЙНЫЙ СТОП"
  // Whether the operator is editing the setpoints (bEditClick until a successful write).
  bool IsEditingSetpoints() const { return FSetpointEditing; }
  // The field of a monitoring table that FieldByName finds for `name`: every tick writes the
  // same fields by name, so each is looked up once and then taken from here.
  TField* MonitoredField(TDataSet* table, const char* name);

private:
  void RunTick();
  // Writes the decoded values into the tables (see Main1Cycle.cpp).
  void ApplyDecode(const TMonitorDecode& decode);
  void RunFirstTickWork();
  void RunSecondTickWork();
  void DivertToRestore();
  bool ReadSetpointBlock();
  bool ReadMonitorRam();
  void StopCycleOnError(const String& reason);
  // The status bar's hint: the messages of panels 1 to 4 whole, the cycle counter left out.
  void ShowStatusMessagesInHint();
  bool WriteSetpoints(bool emergencyStop);
  void SetSetpointColumnsColor(TColor color);

  bool FInTick = false;
  // The last tick could not read the station: its failure text stays in the status bar through
  // the next ticks' waits until a read succeeds again.
  bool FLinkLost = false;
  bool FSetpointEditing = false;
  // The setpoint codes last read from the station and the values the cycle showed for them in
  // ZadI, ZadU, ZadP: a setpoint the operator left as shown is written back with its own code.
  bool FSetpointsRead = false;
  std::array<uint16_t, 3> FReadSetpointCodes{};
  std::array<double, 3> FShownSetpoints{};
  // A table's field by its name as the decode spells it, letter case aside (as FieldByName finds
  // it): one key, one field.
  struct TFieldKey {
    const TDataSet* Table;
    const char* Name;
    bool operator==(const TFieldKey& other) const;
  };
  struct TFieldKeyHash {
    size_t operator()(const TFieldKey& k) const;
  };
  // A field found by name, where it stood in its table's fields when it was found, and the value
  // the cycle last gave it (or found it holding) while its table's change stamp was Stamp.
  struct TKeptField {
    TField* Field = nullptr;
    int Index = -1;
    TTableChangeWatch* Watch = nullptr;
    unsigned Stamp = 0;  // 0: no value kept
    Variant Applied;
    unsigned Pass = 0;  // the last ApplyDecode that took a value for this field
  };
  std::unordered_map<TFieldKey, TKeptField, TFieldKeyHash> FMonitoredFields;
  std::vector<std::unique_ptr<TTableChangeWatch>> FTableWatches;
  // Reused by each ApplyDecode: the field of each value it writes, null for a superseded value.
  std::vector<TKeptField*> FApplying;
  unsigned FApplyPass = 0;
  TKeptField& KeptField(TDataSet* table, const char* name);
  // The field a kept entry stands for, found again when its table's fields changed.
  TField* FieldOf(TKeptField& kept, TDataSet* table, const char* name);

private:
  void BindComponents();
  void PrepareTables();
  void ApplyAccessLevel(int pas);
  void ApplyAccessControls();
  void RestrictSettingsWindow();

  std::unique_ptr<TStationLink> FLink;
  TComPortSources FComPortSources;
  String FLev0;  // access codes from "Config.txt"; never logged or shown
  String FLev1;
};

extern TFMain* FMain;

// Registers TFMain and TFSelCOM with the class registry (and the library classes their forms use).
void RegisterMainClasses();
