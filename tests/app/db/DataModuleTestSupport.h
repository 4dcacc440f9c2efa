// Helpers of the data module's tests: a run folder holding a copy of the reference database (the
// tests run with it as the current folder, as the program does), windows named FMain and FFlash
// with the tables and the radio group the module loads into, the fatal-exit hook turned into an
// exception, and SQL run on the copy before the module opens it.
#pragma once

#include "app/Main1.h"
#include "app/db/mdb.h"
#include "grid/memtable/MemTableEh.h"
#include "ui/Dialogs.h"
#include "ui/ExtCtrls.h"

#include <QTemporaryDir>

#include <memory>

/// The windows the module loads into, with the tables as the main and settings windows declare
/// them (names, types and sizes of the columns the module writes). Owned by the application, so
/// that the module finds them by name.
class TParamWindows {
public:
  TParamWindows();
  ~TParamWindows();
  TParamWindows(const TParamWindows&) = delete;
  TParamWindows& operator=(const TParamWindows&) = delete;

  TComponent* GetMainForm() const { return FMainForm; }
  TComponent* GetSettingsForm() const { return FSettingsForm; }
  TMemTableEh* Table(const char* name) const;
  TRadioGroup* GetSyncModes() const { return FSyncModes; }

private:
  TComponent* FMainForm = nullptr;
  TComponent* FSettingsForm = nullptr;
  TRadioGroup* FSyncModes = nullptr;
};

/// A run folder: a temporary folder (optionally a sub-folder of a given name) made the current
/// folder for the test's lifetime, with the reference database copied in as "BD.mdb" unless told
/// otherwise. Installs a dialog hook that answers every box with OK and records it, and an exit
/// handler, so that a fatal failure raises EProgramExit instead of ending the test.
class TRunFolder {
public:
  explicit TRunFolder(bool withDatabase = true, const String& subFolder = String());
  ~TRunFolder();
  TRunFolder(const TRunFolder&) = delete;
  TRunFolder& operator=(const TRunFolder&) = delete;

  /// The folder with its trailing '/'.
  String GetPath() const { return FPath; }
  String FilePath(const char* name) const { return FPath + String::fromUtf8(name); }
  /// Runs statements on the folder's "BD.mdb" through a connection of its own.
  void ExecSql(const String& sql) const;
  /// The boxes shown so far.
  const std::vector<TDialogRequest>& Boxes() const { return FDialogs->Requests; }

private:
  QTemporaryDir FRoot;
  String FPath;
  String FPreviousFolder;
  std::unique_ptr<TDialogAnswerQueue> FDialogs;
};

/// Creates the data module (owned by the test); on a fatal failure returns the exit code the
/// process would have ended with, else -1.
int CreateDataModule(std::unique_ptr<TDM>& module);

/// The bytes of a file, empty when it cannot be read.
QByteArray FileContents(const String& path);
/// Writes bytes into a file (replacing it).
void WriteFileContents(const String& path, const QByteArray& bytes);
/// UTF-16LE with the byte-order mark, lines ended by CR LF, as the data-link file is written.
QByteArray LinkFileBytes(const QStringList& lines);
/// The init string the program writes for a folder (line 3 of its data-link file).
String ExpectedInitString(const String& folder);
