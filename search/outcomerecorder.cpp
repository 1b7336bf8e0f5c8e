/*
 * Keeps one ServerOutcome per contacted server in a vector, addressed by the index Open returns.
 * FindLine and OtherLine add to a record while its connection lives, and Settle fills in the
 * connection's figures, decides the outcome and adds it to the settled counts. Begin clears the
 * records, so indexes from an earlier search are no longer valid after it.
 */
#include "search/outcomerecorder.h"

#include "platform/ipv4address.h"
#include "search/peerconnection.h"

namespace velkan::search {

namespace {

// Whole milliseconds, cut toward zero: a span of 1999 microseconds gives 1.
std::int32_t MillisecondsBetween(std::chrono::steady_clock::time_point from,
                                 std::chrono::steady_clock::time_point to)
{
    return static_cast<std::int32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
}

} // namespace

void OutcomeRecorder::Begin()
{
    m_outcomes.clear();
    m_settled = {};
}

int OutcomeRecorder::Open(const channel::ServerEntry& server)
{
    ServerOutcome& outcome = m_outcomes.emplace_back();
    outcome.nick = server.nick;
    outcome.host = server.host;
    outcome.port = server.port;
    // The index is the record's position in m_outcomes and stays valid until the next Begin.
    return static_cast<int>(m_outcomes.size() - 1);
}

void OutcomeRecorder::TakeFigures(ServerOutcome& outcome, const PeerConnection& connection)
{
    if (connection.Address()) {
        outcome.address = platform::AddressText(*connection.Address());
    }
    outcome.bytesSent = static_cast<std::uint32_t>(connection.BytesSent());
    outcome.bytesReceived = static_cast<std::uint32_t>(connection.BytesReceived());
    // The epoch means no byte has arrived, so firstByteMs keeps the value it had when the record
    // was opened.
    if (connection.FirstInputAt() != std::chrono::steady_clock::time_point{}) {
        outcome.firstByteMs = MillisecondsBetween(connection.OpenedAt(), connection.FirstInputAt());
    }
}

const ServerOutcome& OutcomeRecorder::Settle(int index, ConnectionEnd end, const PeerConnection& connection,
                                             std::chrono::steady_clock::time_point closedAt)
{
    ServerOutcome& outcome = m_outcomes[static_cast<std::size_t>(index)];
    TakeFigures(outcome, connection);
    outcome.closeMs = MillisecondsBetween(connection.OpenedAt(), closedAt);
    outcome.end = end;
    outcome.error = connection.LastError();
    // The decision rests on the line counts gathered by FindLine and OtherLine up to this call.
    outcome.outcome = DecideOutcome(end, outcome.findLines, outcome.otherLines);
    ++m_settled[static_cast<std::size_t>(outcome.outcome)];
    // The description is only built when a sink exists and asks for info lines.
    if (m_log && m_log->WantsInfo()) {
        m_log->Info(DescribeOutcome(outcome));
    }
    return outcome;
}

void OutcomeRecorder::FetchEnded(bool ok, ConnectionEnd end, const FetchFigures& figures)
{
    m_fetch.state = ok ? FetchOutcome::State::Listed : FetchOutcome::State::Failed;
    m_fetch.end = end;
    m_fetch.figures = figures;
    if (m_log && m_log->WantsInfo()) {
        m_log->Info(DescribeFetch(m_fetch));
    }
}

} // namespace velkan::search
