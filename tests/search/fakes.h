/*
 * Test doubles for the search engine's host interfaces: an image-index provider, a view that
 * records every call, a clock and a timer that move only when a test moves them, a log, and a
 * listener for engine events. The view, log and listener keep what they receive in public fields
 * for tests to assert on. Tests drive ManualTicks and ManualTimer by hand in place of wall time.
 * EngineEvents registers itself with an engine for its own lifetime and runs the test loop until a
 * chosen event arrives or a time-out passes.
 */
#pragma once

#include "search/extensionkey.h"
#include "search/eventloop.h"
#include "search/imageindexprovider.h"
#include "search/logsink.h"
#include "search/searchengine.h"
#include "search/searchlistener.h"
#include "search/searchview.h"
#include "search/ticksource.h"
#include "tests/search/testloop.h"

#include <map>
#include <string>
#include <vector>

namespace velkan::test {

// The image list's growth rule: eight folder pictures, then one new index per new extension.
class FakeImages final : public search::ImageIndexProvider {
public:
    int ImageIndexFor(std::string_view path) override
    {
        // try_emplace stores a key only on its first sight, numbered 8 plus the keys already held:
        // the first extension seen gets 8, the second 9, and a repeat returns its stored index.
        const auto [it, added] = m_keys.try_emplace(std::string(search::ExtensionKey(path)),
                                                    8 + static_cast<int>(m_keys.size()));
        return it->second;
    }
    // Returns the picture number unchanged, so tests see built-in pictures by their own numbers.
    int BuiltInImageIndex(int picture) override { return picture; }

private:
    std::map<std::string, int> m_keys;
};

// Records everything the engine shows.
class RecordingView final : public search::SearchView {
public:
    struct ButtonState {
        bool enabled = false;
        bool visible = true;
    };

    void SetButtonEnabled(search::PanelButton button, bool enabled) override
    {
        // operator[] adds a default state (disabled, visible) for a button not in the starting
        // map.
        buttons[button].enabled = enabled;
    }
    void SetButtonVisible(search::PanelButton button, bool visible) override
    {
        buttons[button].visible = visible;
    }
    void SetProgressPosition(int percent) override { positions.push_back(percent); }
    void ShowProgressTexts(const std::string& progress, const std::string& found) override
    {
        progressTexts.push_back(progress);
        foundTexts.push_back(found);
    }
    void SetIdentityLabel(const std::string& text) override { identityLabel = text; }
    int SelectedRow() const override { return selectedRow; }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void FireConnect(const std::string& nick, const std::string& folder) override
    {
        connects.emplace_back(nick, folder);
    }

    // The template's starting states.
    std::map<search::PanelButton, ButtonState> buttons = {
        {search::PanelButton::Download, {false, true}},
        {search::PanelButton::Stop, {false, true}},
        {search::PanelButton::Connect, {true, false}},
        {search::PanelButton::ServerInfo, {false, false}},
    };
    std::vector<int> positions;
    std::vector<std::string> progressTexts;
    std::vector<std::string> foundTexts;
    std::string identityLabel = "VELKAN";
    int selectedRow = -1;
    std::vector<std::string> messages;
    std::vector<std::pair<std::string, std::string>> connects;
};

class ManualTicks final : public search::TickSource {
public:
    std::uint32_t Now() const override { return now; }
    // Tests move time by assigning to this field.
    std::uint32_t now = 1000000;
};

// A fan-out timer that ticks only when the test says so.
class ManualTimer final : public search::LoopTimer {
public:
    void SetCallback(std::function<void()> onTick) override { m_onTick = std::move(onTick); }
    void StartOnce(std::chrono::milliseconds delay) override { Start(delay, false); }
    void StartRepeating(std::chrono::milliseconds every) override { Start(every, true); }
    void Stop() override { m_active = false; }
    bool IsActive() const override { return m_active; }
    // Fires while active, at most count times; returns the ticks fired.
    int Tick(int count = 1)
    {
        int fired = 0;
        for (; fired < count && m_active; ++fired) {
            // A one-shot is cleared before its callback runs, so the callback sees it inactive and
            // may start it again. A repeating timer keeps ticking until its callback calls Stop or
            // count ticks have fired. A one-shot thus returns 1 from its first Tick(5) and 0 from
            // the next.
            m_active = m_repeating;
            m_onTick();
        }
        return fired;
    }
    // The delay in milliseconds from the last start, for tests to check.
    int interval = 0;

private:
    void Start(std::chrono::milliseconds delay, bool repeating)
    {
        interval = static_cast<int>(delay.count());
        m_repeating = repeating;
        m_active = true;
    }

    std::function<void()> m_onTick;
    bool m_active = false;
    bool m_repeating = false;
};

// Keeps the engine's log lines once switched on; off, as a host's log is by default.
class RecordingLog final : public search::LogSink {
public:
    [[nodiscard]] bool WantsInfo() const override { return on; }
    // Appends whatever it is given; the on switch keeps lines out only through WantsInfo, which
    // the engine has to ask first.
    void Info(std::string_view line) override { lines.emplace_back(line); }

    bool on = false;
    std::vector<std::string> lines;
};

// What an engine told its hosts while this was listening.
class EngineEvents final : public search::SearchListener {
public:
    // Registers here and unregisters in the destructor, so it must not outlive the engine it
    // refers to; copying is deleted so no second object removes the same registration.
    explicit EngineEvents(search::SearchEngine& engine) : m_engine(engine) { m_engine.AddListener(*this); }
    ~EngineEvents() { m_engine.RemoveListener(*this); }
    EngineEvents(const EngineEvents&) = delete;
    EngineEvents& operator=(const EngineEvents&) = delete;

    void ServerListFetched(bool ok) override { fetched.push_back(ok); }
    void SearchIdle() override { ++idle; }
    void OutcomeSettled(const search::ServerOutcome& outcome) override { settled.push_back(outcome.nick); }
    void FetchSettled() override { ++fetchesSettled; }

    // Each runs the loop until the engine tells it once more than before the wait, or
    // timeoutMs pass; false on the time-out.
    bool WaitForIdle(int timeoutMs)
    {
        // Counting from the value at the call means an event delivered before the wait does not
        // satisfy it.
        const int before = idle;
        return RunEventLoopUntil([&] { return idle > before; }, timeoutMs);
    }
    bool WaitForFetch(int timeoutMs)
    {
        const std::size_t before = fetched.size();
        return RunEventLoopUntil([&] { return fetched.size() > before; }, timeoutMs);
    }
    bool WaitForFetchSettled(int timeoutMs)
    {
        const int before = fetchesSettled;
        return RunEventLoopUntil([&] { return fetchesSettled > before; }, timeoutMs);
    }

    std::vector<bool> fetched;
    int idle = 0;
    std::vector<std::string> settled; // the nicknames
    int fetchesSettled = 0;

private:
    search::SearchEngine& m_engine;
};

} // namespace velkan::test
