// station-monitor: the program's start-up routine. Works in the current folder ("BD.mdb",
// "Config.txt", "Connect.udl", "Temp.txt", "SerialComm.txt"); reads no command line.
//
// Order: hourglass; the windows and the data module, each created once, in the order the
// others rely on (the data module fills the tables of FMain and FFlash, so those come first);
// the main window's start-up; the message loop. An exception that escapes is shown in the
// exception box (and written to standard error like every box of the program).
#include "app/Main1.h"
#include "app/MainServices.h"
#include "app/ProgramWindows.h"
#include "system/Exceptions.h"

namespace {

// The exception box, written to standard error like every box of the program.
void ShowEscapedException(const std::exception& e) { Application->ShowException(e); }

}  // namespace

int main(int argc, char** argv) {
  const TApplicationHost host(argc, argv, QStringLiteral("station-monitor"));
  InitializeForms();
  LogEveryMessageBox();
  Screen->SetCursor(crHourGlass);
  try {
    CreateProgramWindows();
    FMain->StartUp();
    Application->Run();
  } catch (const EProgramExit& e) {
    return e.Code;
  } catch (const std::exception& e) {
    ShowEscapedException(e);
  } catch (...) {
    ShowEscapedException(Exception(String()));
  }
  return 0;
}
