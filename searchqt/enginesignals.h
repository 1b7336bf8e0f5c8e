#pragma once

#include "search/searchengine.h"
#include "search/searchlistener.h"

#include <QObject>

namespace velkan::searchqt {

// An engine's news as Qt signals, for hosts that connect to them; it listens from its making
// until it goes, which must be before the engine does.
class EngineSignals : public QObject, private search::SearchListener {
    Q_OBJECT

public:
    explicit EngineSignals(search::SearchEngine& engine, QObject* parent = nullptr);
    ~EngineSignals() override;
    EngineSignals(const EngineSignals&) = delete;
    EngineSignals& operator=(const EngineSignals&) = delete;

signals:
    void serverListFetched(bool ok);
    void searchIdle();
    void outcomeSettled(const velkan::search::ServerOutcome& outcome);
    void fetchSettled();

private:
    void ServerListFetched(bool ok) override { emit serverListFetched(ok); }
    void SearchIdle() override { emit searchIdle(); }
    void OutcomeSettled(const search::ServerOutcome& outcome) override { emit outcomeSettled(outcome); }
    void FetchSettled() override { emit fetchSettled(); }

    search::SearchEngine& m_engine;
};

} // namespace velkan::searchqt
