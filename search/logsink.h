#pragma once

#include <string_view>

namespace velkan::search {

// Where the engine's log lines go: the host routes them to its own logging. A line is only
// built when the sink wants it, as a search settles thousands of outcomes.
class LogSink {
public:
    virtual ~LogSink() = default;
    [[nodiscard]] virtual bool WantsInfo() const = 0;
    virtual void Info(std::string_view line) = 0;
};

} // namespace velkan::search
