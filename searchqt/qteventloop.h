#pragma once

#include "search/eventloop.h"

namespace velkan::searchqt {

// The engine's event loop on Qt's, in the thread that makes each socket watch, timer and poster:
// QSocketNotifier, precise QTimer, and events posted at normal or low priority, which Qt drops
// with their poster.
class QtEventLoop final : public search::EventLoop {
public:
    [[nodiscard]] std::unique_ptr<search::SocketWatch> MakeSocketWatch(search::SocketWatch::Kind kind,
                                                                       std::function<void()> onReady) override;
    [[nodiscard]] std::unique_ptr<search::LoopTimer> MakeTimer() override;
    [[nodiscard]] std::unique_ptr<search::TurnPoster> MakePoster() override;
};

} // namespace velkan::searchqt
