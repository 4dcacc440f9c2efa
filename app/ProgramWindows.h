// The program's windows and data module, created as the start-up routine creates them: one
// place for the program itself and for whatever runs its real windows (the program benchmark).
#pragma once

/// Registers the window classes, initialises the application object and creates the windows and
/// the data module, each once, in the order the others rely on (the data module fills the tables
/// of FMain and FFlash, so those come first). The main window's start-up is the caller's.
void CreateProgramWindows();
