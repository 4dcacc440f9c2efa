// A wait of the GUI thread that watches one descriptor beside the event loop's own sources, in one
// poll(), without a pass of the loop while only the descriptor has come: a request on the line
// then costs its wait and no more, and the windows are served as soon as anything comes for them.
//
// Used by the waits of waiting work (BlockingWork.cpp) where the GUI thread's event loop runs on
// GLib's main context, Qt's dispatcher on Linux desktops and on the offscreen platform.
#pragma once

#include <chrono>

struct pollfd;

enum class TLoopPoll {
  DescriptorReady,  // the descriptor is ready; its revents are set as poll() sets them
  LoopReady,        // the event loop has something to deliver: a pass is due
  Nothing,          // the time is up (or a signal came): neither is ready
};

// Whether the GUI thread's event loop can be watched so (its dispatcher is GLib's).
bool CanPollBesideLoop();

// Blocks the GUI thread until the descriptor is ready, the event loop has something to deliver
// (a posted event, a timer due, the window system's events) or `until`. events 0 watches the
// loop alone.
TLoopPoll PollBesideLoop(pollfd& descriptor, std::chrono::steady_clock::time_point until);
