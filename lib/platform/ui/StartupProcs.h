// Work that needs the window system (screen fonts, metrics) but belongs to a unit's static
// setup: a unit registers a procedure while the program loads, and it runs once the program's
// window-system application object exists. A console program never starts the window system
// and never runs them, so such a unit keeps its built-in defaults there.
#pragma once

using TScreenStartupProc = void (*)();

/// Runs Proc when a window-system application object is created, each time one is (now, if one
/// exists already). Procedures run in the order they were registered. Returns true so that a
/// unit can register from a static initializer:
///   static const bool kMeasured = RegisterScreenStartupProc(MeasureDefaults);
bool RegisterScreenStartupProc(TScreenStartupProc proc);
