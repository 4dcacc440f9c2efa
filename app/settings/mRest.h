// The restore window: which stored-settings blocks failed their checksum (one check box per
// BadBlockMask bit), the prototype to restore them from, and the switch of the block check.
// The monitoring cycle shows it when a block is damaged; the main window's and the settings
// window's buttons show it too.
#pragma once

#include "system/String.h"
#include "ui/Forms.h"

#include <array>
#include <cstdint>

class TBitBtn;
class TButton;
class TCheckBox;
class TDataSource;
class TPanel;
class TVAZideRu;

// What the restore window is shown for. Its opener says so: the settings window, always on the
// screen, cannot be told from its visibility.
enum class TRestMode {
  Restore,         // the restore, the factory writes and the code tables (main window, monitoring cycle)
  PrototypeEntry,  // only a prototype loaded into the settings window (the settings window)
};

class TFRest : public TForm {
  Q_GADGET PUBLISHED_CLASS
public:
  explicit TFRest(TComponent* aOwner);
  ~TFRest() override;

  // ---- components of the form resource ----
  TVAZideRu* gTyp = nullptr;      // prototypes of the data module's prototype table
  TDataSource* dsProt = nullptr;
  TCheckBox* cbEn = nullptr;      // "Разрешение режима восстановления"
  TPanel* Panel1 = nullptr;
  TBitBtn* BitBtn19 = nullptr;  // "Восстановить поврежденные блоки"
  TBitBtn* BitBtn1 = nullptr;   // "Записать заводские ТУ для выбранного типа"
  TBitBtn* BitBtn2 = nullptr;   // "Считать прототип заводских ТУ"
  TBitBtn* BitBtn3 = nullptr;   // "Записать заводские коды датчиков температуры"
  TButton* Button1 = nullptr;   // "Выход"

  // Shows the window with the buttons of that mode; they are laid out on each activation.
  void ShowIn(TRestMode mode);

  Q_INVOKABLE void FormActivate(TObject* sender = nullptr);
  Q_INVOKABLE void FormHide(TObject* sender = nullptr);
  Q_INVOKABLE void cbEnClick(TObject* sender = nullptr);
  Q_INVOKABLE void BitBtn19Click(TObject* sender = nullptr);  // restore the damaged blocks
  Q_INVOKABLE void BitBtn1Click(TObject* sender = nullptr);   // factory write for the chosen type
  Q_INVOKABLE void BitBtn2Click(TObject* sender = nullptr);   // prototype entry
  Q_INVOKABLE void BitBtn3Click(TObject* sender = nullptr);   // factory code tables
  Q_INVOKABLE void Button1Click(TObject* sender = nullptr);   // hide

  // The check box of a BadBlockMask bit (0x0001 .. 0x8000), named "cb<bit>" in the form resource.
  TCheckBox* BlockBox(uint32_t bit) const;

  // The captions of the blocks whose bits are set in mask, one a line.
  String BlockNames(uint32_t mask) const;

private:
  // The buttons of the window's mode shown, the others hidden.
  void ShowModeButtons();
  // Prepares the station-information window's edits and shows it.
  void ShowStationInformation();

  std::array<TCheckBox*, 16> FBlockBoxes{};  // by bit number
  TRestMode FMode = TRestMode::Restore;
};

extern TFRest* FRest;

void RegisterFRestClass();
