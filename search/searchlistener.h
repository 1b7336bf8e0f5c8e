#pragma once

#include "search/serveroutcome.h"

namespace velkan::search {

// What a search tells its hosts as it goes, on the engine's thread. Every call does nothing
// unless overridden, so a host overrides what it waits for.
class SearchListener {
public:
    // A fetch ended; ok is false when it failed. For hosts that wait for a search to finish.
    virtual void ServerListFetched(bool /*ok*/) {}
    // Nothing is left to wait for: the fetch failed, the list is used up and its last
    // connection closed, or the user stopped a search that was not fetching; and every reply
    // received is listed.
    virtual void SearchIdle() {}
    // The outcome of one server the search contacted was settled.
    virtual void OutcomeSettled(const ServerOutcome& /*outcome*/) {}
    // A fetch of the server list ended, well or not; the engine's Fetch() tells how.
    virtual void FetchSettled() {}

protected:
    ~SearchListener() = default;
};

} // namespace velkan::search
