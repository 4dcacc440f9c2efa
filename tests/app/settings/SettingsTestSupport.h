// Helpers of the settings windows' tests: the four windows created from their form resources
// (and set as the program's global instances while they live).
#pragma once

#include "app/Main1.h"
#include "app/settings/mNumDT.h"
#include "app/settings/mRest.h"
#include "app/settings/mdatt.h"
#include "app/settings/mflash.h"
#include "db/DBRegister.h"
#include "db/DataSource.h"
#include "grid/datagrid/VAZideRu.h"
#include "grid/edits/DBCtrlsEh.h"
#include "grid/memtable/MemTableEh.h"
#include "ui/Forms.h"

#include <gtest/gtest.h>

#include <memory>

// A component of a window by its name, of the expected class (null when there is none).
template <class T>
T* Find(TComponent* form, const char* name) {
  return dynamic_cast<T*>(form->FindComponent(QString::fromUtf8(name)));
}
inline TMemTableEh* TableOf(TComponent* form, const char* name) { return Find<TMemTableEh>(form, name); }
inline TVAZideRu* GridOf(TComponent* form, const char* name) { return Find<TVAZideRu>(form, name); }

inline void RegisterSettingsTestClasses() {
  RegisterMainClasses();
  RegisterUiClasses();
  RegisterDBCtrlsEhClasses();
  RegisterFFlashClass();
  RegisterFDatTClass();
  RegisterFRestClass();
  RegisterFNumDTClass();
}

// The settings window and the three service windows, as the start-up creates them.
struct TSettingsWindows {
  // owner: the application when the data module is to find them by name.
  explicit TSettingsWindows(TComponent* owner = nullptr) {
    RegisterSettingsTestClasses();
    Flash = std::make_unique<TFFlash>(owner);
    FFlash = Flash.get();
    DatT = std::make_unique<TFDatT>(owner);
    FDatT = DatT.get();
    Rest = std::make_unique<TFRest>(owner);
    FRest = Rest.get();
    NumDT = std::make_unique<TFNumDT>(owner);
    FNumDT = NumDT.get();
  }
  ~TSettingsWindows() {
    FNumDT = nullptr;
    FRest = nullptr;
    FDatT = nullptr;
    FFlash = nullptr;
  }
  std::unique_ptr<TFFlash> Flash;
  std::unique_ptr<TFDatT> DatT;
  std::unique_ptr<TFRest> Rest;
  std::unique_ptr<TFNumDT> NumDT;
};
