// Helpers of the main window's tests: the window and the COM port box created as the program
// creates them, in a scratch folder that is the current directory, with the station simulator
// running in-process on a pseudo-terminal registered as COM9, boxes answered by a queue and
// the program's exits turned into exceptions.
#pragma once

#include "SimServer.h"
#include "app/Main1.h"
#include "app/mSelCOM.h"
#include "db/Fields.h"
#include "grid/memtable/MemTableEh.h"
#include "serial/SerialCommFile.h"
#include "ui/Dialogs.h"

#include <QFile>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <unistd.h>

// Records every box; answers input boxes from the queue (a missing answer fails the test) and
// every other box with its OK button.
struct TBoxes {
  TDialogAnswer Answer(const TDialogRequest& r) {
    Requests.push_back(r);
    if (r.Kind != "InputBox" && r.Kind != "InputQuery") return {r.Kind == "MessageBox" ? IDOK : int(mrOk), String()};
    if (Answers.empty()) {
      ADD_FAILURE() << "no answer for the input box " << r.Text.toStdString();
      return {int(mrCancel), String()};
    }
    TDialogAnswer a = Answers.front();
    Answers.pop_front();
    return a;
  }
  void Push(int result, const String& value = String()) { Answers.push_back({result, value}); }
  std::vector<TDialogRequest> Requests;
  std::deque<TDialogAnswer> Answers;
};

class TMainFixture : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/main-test-XXXXXX";
    FDir = ::mkdtemp(pattern);
    FPreviousDir = std::filesystem::current_path();
    std::filesystem::current_path(FDir);
    RegisterMainClasses();
    SetExitHandler([this](int code) { FExitCode = code; });
    FMain = new TFMain(nullptr);
    FSelCOM = new TFSelCOM(nullptr);
    FDialogs.emplace();
    SetDialogHook([this](const TDialogRequest& r) { return FDialogs->Answer(r); });
    UseSources();
  }

  void TearDown() override {
    if (FMain) FMain->Timer1->SetEnabled(false);
    SetDialogHook({});
    FDialogs.reset();
    delete FSelCOM;
    delete FMain;
    StopSim();
    SetExitHandler({});
    if (Screen) Screen->SetCursor(crDefault);
    std::filesystem::current_path(FPreviousDir);
    std::filesystem::remove_all(FDir);
  }

  std::string File(const std::string& name) const { return FDir + "/" + name; }

  // The ports the window lists and opens: only those of the scratch "SerialComm.txt". The
  // simulator's line is opened on a port through which it answers within the link's writes.
  void UseSources() {
    TComPortSources sources;
    sources.ScanSystem = false;
    sources.SerialCommPath = File("SerialComm.txt");
    FMain->SetComPortSources(sources, [this]() -> std::unique_ptr<ISerialPort> {
      if (FServer) return MakeSimLinePort(*FServer);
      return std::make_unique<TSerialPort>();
    });
    FMain->Link().WaitAfterFirstOpen = [] {};
  }

  void RegisterPort(int number, const std::string& path) {
    WriteSerialCommEntry(File("SerialComm.txt"), "COM" + std::to_string(number), path);
  }

  void StartSim(TSimOptions options = {}) {
    options.SerialCommPath = File("SerialComm.txt");
    options.ComNumber = 9;
    options.ServeOnCaller = true;
    FServer = std::make_unique<TSimServer>(options);
    std::string error;
    ASSERT_TRUE(FServer->Start(error)) << error;
    FThread = std::thread([this] { FServer->Run(); });
  }

  void StopSim() {
    if (!FServer) return;
    FServer->Stop();
    FThread.join();
    FServer.reset();
  }

  std::string Sim(const std::string& command) { return FServer->Command(command); }

  void WriteConfig(const std::string& text) { std::ofstream(File("Config.txt"), std::ios::binary) << text; }
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Runs the start-up; an exit of the program ends it early with FExitCode set.
  void RunStartUp() {
    try {
      FMain->StartUp();
    } catch (const EProgramExit&) {
    }
  }

  // The texts of the boxes asked so far, as "caption: text".
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const TDialogRequest& r : FDialogs->Requests)
      if (r.Kind != "InputBox") out.push_back((r.Caption + ": " + r.Text).toStdString());
    return out;
  }

  static String Field(TMemTableEh* table, const char* name) {
    return table->FieldByName(String::fromUtf8(name))->GetAsString();
  }

  static String U(const char* utf8) { return String::fromUtf8(utf8); }

  std::optional<int> FExitCode;
  std::optional<TBoxes> FDialogs;
  std::unique_ptr<TSimServer> FServer;

private:
  std::string FDir;
  std::filesystem::path FPreviousDir;
  std::thread FThread;
};
