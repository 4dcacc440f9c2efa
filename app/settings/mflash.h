// The settings window: the station's stored settings ("ТУ") shown block by block in one-record
// in-memory tables, read from FLASH, checked and decoded; each block has its grid and its pair
// of read and write buttons. The window reaches the station only through the main window's
// link requests and link state (scale factors, BadBlockMask, BlockCheckEnabled, NumRp).
//
// Readers return 0 (done), 1 (read failed) or 2 (checksum bad); writers return 0 (done),
// 4 (erase failed) or 8 (write failed). A reader that fails changes nothing; a bad checksum
// changes only BlockCheckEnabled and the block's BadBlockMask bits.
#pragma once

#include "app/MainServices.h"
#include "grid/base/GridsEh.h"
#include "grid/datagrid/VAZideRu.h"
#include "grid/memtable/MemTableEh.h"
#include "ui/Buttons.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

class TCustomVAZideRu;
class TColumnEh;
struct TVAZideRuDataHintParams;

// Offset of the factory copy of the measurer correction from the working one.
inline constexpr uint32_t kFactoryCopyOffset = 0x1280;
// The background of values a damaged block left on screen, which the station does not hold.
inline constexpr TColor kUnreadValueColor = 0xC0C0FF;

// Number of floating-point values and flags of a prototype (a row of the prototype table).
inline constexpr int kPrototypeValueCount = 46;
inline constexpr int kPrototypeFlagCount = 10;

// One complete set of stored settings for a station type and synchronisation mode, in the order
// of the prototype table's columns. Values are kept as the station computes them: 32-bit floats.
struct TFlashPrototype {
  String Typ, TypM1, TypM2;
  int NumM = 0;
  String IP, IPM1, IPM2;
  std::array<float, kPrototypeValueCount> Values{};
  std::array<bool, kPrototypeFlagCount> Flags{};  // EnD, EnD1..EnD4, EnZ, EnZ1..EnZ4
  int Kod = 0, Kod1 = 0, Kod2 = 0;
};

class TFFlash : public TForm {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TFFlash(TComponent* aOwner);
  ~TFFlash() override;

  // ---- block readers and writers (offset: added to the block's base address) ----
  int ReadKorIzm(uint32_t offset);
  int WriteKorIzm(uint32_t offset);
  int ReadParReg(uint32_t offset);
  int WriteParReg(uint32_t offset);
  // Protections and temperature sensors (one block; also run by the main window's first tick).
  int ReadParZT(uint32_t offset);
  int WriteParZT(uint32_t offset);
  int ReadPrr(uint32_t offset);
  int WritePrr(uint32_t offset);
  // The meter and synchronisation blocks are read by the main window's readers.
  int ReadCEE();
  int WriteCEE(uint32_t offset);
  int ReadRegS();
  int WriteRegS(uint32_t offset);
  int WriteKfVU(uint32_t offset);
  // The user text as the memo mInfP holds it (its lines joined without separators), written
  // through the main window; erase and write failures go to panels 1 and 2. 0, 4 or 8.
  int WriteUserText();

  // ---- prototypes (the current row of the data module's prototype table) ----
  // Fills every table from the current row, then both text templates. A row lacking a value is
  // refused with a message naming its columns and nothing is loaded: false.
  Q_INVOKABLE bool LoadPrototype();
  // Overwrites the row of the tables' type and synchronisation mode. False, with a message, when
  // no row matches or a table lacks a value; the row is then unchanged.
  Q_INVOKABLE bool SavePrototype();
  void PrototypeToTables();
  // False, with a message naming the parameter, when a table lacks a value.
  bool PrototypeFromTables();
  const TFlashPrototype& Prototype() const { return FPrototype; }

  // ---- buttons; handlers called from code get no sender ----
  // Working blocks: write / read pairs.
  Q_INVOKABLE void BitBtn1Click(TObject* sender = nullptr);   // measurer correction, write
  Q_INVOKABLE void BitBtn10Click(TObject* sender = nullptr);  // measurer correction, read
  Q_INVOKABLE void BitBtn2Click(TObject* sender = nullptr);   // regulators, write
  Q_INVOKABLE void BitBtn15Click(TObject* sender = nullptr);  // regulators, read
  Q_INVOKABLE void BitBtn3Click(TObject* sender = nullptr);   // temperature sensors, write
  Q_INVOKABLE void BitBtn4Click(TObject* sender = nullptr);   // protections, write
  Q_INVOKABLE void BitBtn13Click(TObject* sender = nullptr);  // sensors and protections, read (also BitBtn14)
  Q_INVOKABLE void BitBtn5Click(TObject* sender = nullptr);   // intermittent mode, write
  Q_INVOKABLE void BitBtn17Click(TObject* sender = nullptr);  // intermittent mode, read
  Q_INVOKABLE void BitBtn6Click(TObject* sender = nullptr);   // synchronisation mode, write
  Q_INVOKABLE void BitBtn18Click(TObject* sender = nullptr);  // synchronisation mode, read
  Q_INVOKABLE void BitBtn7Click(TObject* sender = nullptr);   // electricity meter, write
  Q_INVOKABLE void BitBtn16Click(TObject* sender = nullptr);  // electricity meter, read
  Q_INVOKABLE void BitBtn9Click(TObject* sender = nullptr);   // read every block
  Q_INVOKABLE void BitBtn8Click(TObject* sender = nullptr);   // write every working block
  // Factory, identity and text blocks.
  Q_INVOKABLE void BitBtn19Click(TObject* sender = nullptr);  // factory measurer correction, write
  Q_INVOKABLE void BitBtn22Click(TObject* sender = nullptr);  // factory measurer correction, read
  Q_INVOKABLE void BitBtn20Click(TObject* sender = nullptr);  // upper-level coefficients, write
  Q_INVOKABLE void BitBtn21Click(TObject* sender = nullptr);  // upper-level coefficients, read
  Q_INVOKABLE void BitBtn25Click(TObject* sender = nullptr);  // station and module information, write
  Q_INVOKABLE void BitBtn26Click(TObject* sender = nullptr);  // station and module information, read
  Q_INVOKABLE void BitBtn28Click(TObject* sender = nullptr);  // user text, write
  Q_INVOKABLE void BitBtn27Click(TObject* sender = nullptr);  // user text, read
  Q_INVOKABLE void BitBtn30Click(TObject* sender = nullptr);  // terminal text, write
  Q_INVOKABLE void BitBtn29Click(TObject* sender = nullptr);  // terminal text, read
  Q_INVOKABLE void BitBtn32Click(TObject* sender = nullptr);  // user text template
  Q_INVOKABLE void BitBtn31Click(TObject* sender = nullptr);  // terminal text template
  Q_INVOKABLE void BitBtn24Click(TObject* sender = nullptr);  // factory settings, write
  // The factory write of BitBtn24 with its boxes; true only when every block was written.
  bool WriteFactorySettings();
  // Window.
  Q_INVOKABLE void BitBtn11Click(TObject* sender = nullptr);  // prototype from the database
  Q_INVOKABLE void BitBtn12Click(TObject* sender = nullptr);  // tables as the prototype
  Q_INVOKABLE void BitBtn23Click(TObject* sender = nullptr);  // hide
  Q_INVOKABLE void FormHide(TObject* sender = nullptr);

  // ---- data hints of the six working grids ----
  void gKorIzmDataHintShow(TCustomVAZideRu* sender, TPoint cursorPos, TGridCoord cell, TPoint inCellCursorPos,
                           TColumnEh* column, TVAZideRuDataHintParams& params, bool& processed);
  void gParRegDataHintShow(TCustomVAZideRu* sender, TPoint cursorPos, TGridCoord cell, TPoint inCellCursorPos,
                           TColumnEh* column, TVAZideRuDataHintParams& params, bool& processed);
  void gParZDataHintShow(TCustomVAZideRu* sender, TPoint cursorPos, TGridCoord cell, TPoint inCellCursorPos,
                         TColumnEh* column, TVAZideRuDataHintParams& params, bool& processed);
  void gCEEDataHintShow(TCustomVAZideRu* sender, TPoint cursorPos, TGridCoord cell, TPoint inCellCursorPos,
                        TColumnEh* column, TVAZideRuDataHintParams& params, bool& processed);
  void gParTDataHintShow(TCustomVAZideRu* sender, TPoint cursorPos, TGridCoord cell, TPoint inCellCursorPos,
                         TColumnEh* column, TVAZideRuDataHintParams& params, bool& processed);
  void gPrrDataHintShow(TCustomVAZideRu* sender, TPoint cursorPos, TGridCoord cell, TPoint inCellCursorPos,
                        TColumnEh* column, TVAZideRuDataHintParams& params, bool& processed);

  // ---- components of the form resource ----
  TMemTableEh* mtKorIzm = nullptr;   // working measurer correction
  TMemTableEh* mtKorIzm2 = nullptr;  // factory measurer correction
  TMemTableEh* mtParReg = nullptr;   // regulators
  TMemTableEh* mtParZ = nullptr;     // protections
  TMemTableEh* mtCEE = nullptr;      // electricity meter
  TMemTableEh* mtPrr = nullptr;      // intermittent mode and other settings
  TMemTableEh* mtKfVU = nullptr;     // upper-level coefficients
  TMemTableEh* mtParT = nullptr;     // temperature sensors
  TMemTableEh* mtInf = nullptr;      // station and module information
  TVAZideRu* gKorIzm = nullptr;
  TVAZideRu* gKorIzm2 = nullptr;
  TVAZideRu* gParReg = nullptr;
  TVAZideRu* gParZ = nullptr;
  TVAZideRu* gCEE = nullptr;
  TVAZideRu* gPrr = nullptr;
  TVAZideRu* VAZideRu1 = nullptr;  // mtKfVU
  TVAZideRu* gParT = nullptr;
  TVAZideRu* VAZideRu3 = nullptr;  // mtInf
  TRadioGroup* gRegS = nullptr;    // synchronisation mode: items for the codes 0, 53, 202
  TMemo* mInfP = nullptr;          // user text
  TMemo* mInfT = nullptr;          // terminal text
  TStatusBar* StatusBar1 = nullptr;
  TBitBtn* BitBtn1 = nullptr;
  TBitBtn* BitBtn2 = nullptr;
  TBitBtn* BitBtn3 = nullptr;
  TBitBtn* BitBtn4 = nullptr;
  TBitBtn* BitBtn5 = nullptr;
  TBitBtn* BitBtn6 = nullptr;
  TBitBtn* BitBtn7 = nullptr;
  TBitBtn* BitBtn8 = nullptr;
  TBitBtn* BitBtn9 = nullptr;
  TBitBtn* BitBtn10 = nullptr;
  TBitBtn* BitBtn11 = nullptr;
  TBitBtn* BitBtn12 = nullptr;
  TBitBtn* BitBtn13 = nullptr;
  TBitBtn* BitBtn14 = nullptr;
  TBitBtn* BitBtn15 = nullptr;
  TBitBtn* BitBtn16 = nullptr;
  TBitBtn* BitBtn17 = nullptr;
  TBitBtn* BitBtn18 = nullptr;
  TBitBtn* BitBtn19 = nullptr;
  TBitBtn* BitBtn20 = nullptr;
  TBitBtn* BitBtn21 = nullptr;
  TBitBtn* BitBtn22 = nullptr;
  TBitBtn* BitBtn23 = nullptr;
  TBitBtn* BitBtn24 = nullptr;
  TBitBtn* BitBtn25 = nullptr;
  TBitBtn* BitBtn26 = nullptr;
  TBitBtn* BitBtn27 = nullptr;
  TBitBtn* BitBtn28 = nullptr;
  TBitBtn* BitBtn29 = nullptr;
  TBitBtn* BitBtn30 = nullptr;
  TBitBtn* BitBtn31 = nullptr;
  TBitBtn* BitBtn32 = nullptr;

  // Text of status panel 0..4.
  String PanelText(int panel) const;
  // What the window needs and the reference database did not give (one text a value): panel 0
  // names the first and counts the others, the status bar's hint lists them all.
  void ShowMissingReferenceValues(const QStringList& values);
  // Sets the window's width for an access level: the factory side only at level 0.
  void ApplyAccessWidth(int accessLevel);

private:
  // The panel's text; fullText (the text itself when empty) is what the bar's hint shows of it.
  void SetPanel(int panel, const String& text, const String& fullText = String());
  void ReportRead(int result);
  void ReportWrite(int result);
  // A block's write button: the write, then (unless a value was refused) the block's read
  // button as the read-back; panel 4 says done only when both succeeded, else what failed.
  // Nothing at all when the access level does not allow writes of the block's scope.
  void WriteButton(const std::function<int()>& write, const std::function<int()>& read, const String& readDone,
                   const String& writeDone, const String& block,
                   TWriteScope scope = TWriteScope::WorkingSettings);
  // One block of a write of several: its write, the read that can mark it damaged, its name.
  struct TWriteStep {
    std::function<int()> Write;
    std::function<int()> ReadBack;
    String Block;
  };
  // The working blocks in the order every write of several writes them.
  std::vector<TWriteStep> WorkingBlockSteps();
  // A block's read button; returns the reader's result. Panel 4 says done only for a good read,
  // else what failed.
  int ReadButton(const std::function<int()>& read, const String& done);
  // After a read of the block shown by these grids: a damaged block leaves values in them that
  // the station does not hold (typed for a write that failed, say), so their value columns are
  // marked until a good read shows the station's values again. Other results change nothing.
  void MarkReadValues(std::initializer_list<TVAZideRu*> grids, int result);
  // Panel 4 after a write of the block that did not succeed (write: the writer's result,
  // readBack: the read-back's).
  void ReportWriteFailure(const String& block, int write, int readBack);
  void FillInfoDefaults();
  // mtKfVU := the main window's scale factors.
  void ShowScaleFactors();
  void BindComponents();
  void ShowParamHint(TMemTableEh* table, int firstColumn, int lastColumn, TColumnEh* column,
                     TVAZideRuDataHintParams& params, bool& processed);

  // ---- factory, identity and text writes (each true when every request succeeded) ----
  // Whether the coefficients / the identity can be written; else a box names the parameter.
  bool CheckKfVU();
  bool CheckIdentity();
  // The read buttons of the coefficients, the identity and the terminal text, with the first
  // failed result.
  int ReadCoefficients();
  int ReadIdentity();
  int ReadTerminalText();
  bool RunIdentityWrite();
  bool RunUserTextWrite();
  bool RunTerminalTextWrite();
  bool ReadPrototypeRow(TFlashPrototype& prototype);
  // Whether every block of the factory settings can be encoded; else the first refused value's
  // box has named it. Nothing is erased or written.
  bool CheckFactoryBlocks();

  // While set, the working blocks' writers only encode their records (refusing values as
  // always) and write nothing.
  bool FCheckOnly = false;

  TFlashPrototype FPrototype;
  // What the status bar's hint shows of each panel.
  std::array<String, 5> FPanelHints;
};

extern TFFlash* FFlash;

// Registers TFFlash with the class registry.
void RegisterFFlashClass();
