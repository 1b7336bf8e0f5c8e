#pragma once

#include "search/eventloop.h"
#include "search/logsink.h"

#include <functional>
#include <memory>

// The event loop these tests run the engine on: Qt's where the build has Qt, as its hosts run
// it, the window loop on Windows, and the poll(2) loop in the other builds without Qt.
namespace velkan::test {

[[nodiscard]] std::shared_ptr<search::EventLoop> TestLoop();
// Runs the loop until done() holds or timeoutMs pass; false on the time-out. It never sleeps
// between passes, so a connection reading a long line one chunk per pass is not slowed down.
bool RunEventLoopUntil(const std::function<bool()>& done, int timeoutMs);
// Runs the loop for about this long.
void RunEventLoopFor(int ms);
// One pass over what is ready, without waiting.
void ProcessEvents();

} // namespace velkan::test
