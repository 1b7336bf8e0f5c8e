#pragma once

#include "search/logsink.h"

namespace velkan::searchqt {

// The engine's log lines under the logging category "velkan.search", whose info level is off
// unless the host's logging rules switch it on.
class QtLogSink final : public search::LogSink {
public:
    [[nodiscard]] bool WantsInfo() const override;
    void Info(std::string_view line) override;
};

} // namespace velkan::searchqt
