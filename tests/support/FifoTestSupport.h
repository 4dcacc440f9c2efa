// Reads that must not wait on a FIFO standing where a file was expected. The read runs on its
// own thread; one that blocks is released by a writer after a while and fails the test, so a
// regression shows as a failure, not as a test run that never ends.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

/// Makes a FIFO at Path (asserting it was made).
inline void MakeFifo(const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path; }

/// Runs Read, which opens the FIFO at Path, and returns what it returns (or passes on what it
/// raises). A read still waiting after some seconds is an error of the test.
template <class F>
auto ReadBesideFifo(const std::string& path, F&& read) {
  auto done = std::async(std::launch::async, std::forward<F>(read));
  if (done.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
    ADD_FAILURE() << "the read waited on the FIFO " << path;
    // A writer ends the wait: the open returns, and the read sees the end of the data.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  }
  return done.get();
}
