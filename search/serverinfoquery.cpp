/*
 * Runs the server-information conversation and names its failures. Start arms a one-shot timer
 * whose callback, Connect, opens the connection; the connection's callbacks send the request once
 * connected, pass each line to OnLine, and send a failed connect or a close to End. OnLine marks
 * the query answered at the first reply that parses and hands UTF-8 figures to the answered
 * handler. End records a failure only when no answer came, then tells the ended handler.
 */
#include "search/serverinfoquery.h"

#include "channel/cp949convert.h"
#include "channel/decimal.h"
#include "channel/peerprotocol.h"
#include "search/resulttexts.h"

#include <cmath>

namespace velkan::search {

std::string_view ServerInfoFailureName(ServerInfoFailure failure)
{
    switch (failure) {
    case ServerInfoFailure::NoSuchRow:
        return "no-such-row";
    case ServerInfoFailure::Refused:
        return "refused";
    case ServerInfoFailure::Closed:
        return "closed";
    case ServerInfoFailure::Malformed:
        return "malformed";
    case ServerInfoFailure::Timeout:
        return "timeout";
    }
    // Reached only for a value outside the listed enumerators; it then reads as "closed".
    return "closed";
}

ServerInfoFailure ServerInfoFailureOf(ConnectionEnd why, bool heardSomething)
{
    switch (why) {
    case ConnectionEnd::NoSocket:
    case ConnectionEnd::Refused:
        return ServerInfoFailure::Refused;
    case ConnectionEnd::ConnectTimeOut:
    case ConnectionEnd::Idle:
    case ConnectionEnd::Lifetime:
        return ServerInfoFailure::Timeout;
    case ConnectionEnd::PendingCap:
        return ServerInfoFailure::Malformed; // one line longer than any answer can be
    case ConnectionEnd::OverBudget:
    case ConnectionEnd::Reset:
    case ConnectionEnd::ClosedByPeer:
    case ConnectionEnd::ClosedByUs:
        break;
    }
    // Over budget, reset or an ordinary close: if any bytes arrived the server spoke but gave no
    // valid answer (Malformed), otherwise it said nothing (Closed).
    return heardSomething ? ServerInfoFailure::Malformed : ServerInfoFailure::Closed;
}

// The entry built here has no nickname, so Server() reports an empty one.
ServerInfoQuery::ServerInfoQuery(channel::BlowFish& cipher, std::string host, int port,
                                 ServerInfoQuerySettings settings)
    : ServerInfoQuery(cipher, channel::ServerEntry{.host = std::move(host), .port = port}, std::move(settings))
{
}

ServerInfoQuery::ServerInfoQuery(channel::BlowFish& cipher, channel::ServerEntry server,
                                 ServerInfoQuerySettings settings)
    : m_cipher(cipher), m_server(std::move(server)), m_loop(std::move(settings.loop)),
      m_connectTimer(m_loop->MakeTimer()),
      m_addresses(*m_loop, settings.resolver ? *settings.resolver : m_systemResolver),
      m_connection(
          *m_loop,
          PeerConnection::Callbacks{
              .connected =
                  [this] { m_connection.SendRequest(m_cipher, channel::kServerInfoRequest); },
              .connectFailed = [this](ConnectionEnd why) { End(why); },
              .lineReceived = [this](const std::string& line) { OnLine(line); },
              .closed = [this](ConnectionEnd why) { End(why); },
          },
          std::move(settings.budget),
          {.connect = settings.connectTimeout, .lookup = settings.lookupTimeout}, &m_addresses)
{
    // The callback is set once here, so Start only has to arm the timer.
    m_connectTimer->SetCallback([this] { Connect(); });
}

void ServerInfoQuery::Start()
{
    m_connectTimer->StartOnce(std::chrono::milliseconds{kConnectDelayMs});
}

void ServerInfoQuery::Connect()
{
    // Clears the counters before opening, so that End's BytesReceived check reflects this
    // connection.
    m_connection.ResetCounters();
    switch (m_connection.Open(m_server.host, m_server.port, true)) {
    case PeerConnection::OpenResult::Connecting:
        break;
    // A connect that fails at once becomes Refused through ServerInfoFailureOf; running out of
    // descriptors or sockets maps to NoSocket, which also gives Refused.
    case PeerConnection::OpenResult::ConnectFailed:
        End(ConnectionEnd::Refused);
        break;
    case PeerConnection::OpenResult::NoDescriptors:
    case PeerConnection::OpenResult::SocketFailed:
        End(ConnectionEnd::NoSocket);
        break;
    }
}

void ServerInfoQuery::End(ConnectionEnd why)
{
    // Once an answer has come, Failure() stays empty, yet the ended handler is still told of the
    // close.
    if (!m_answered) {
        m_failure = ServerInfoFailureOf(why, m_connection.BytesReceived() > 0);
    }
    if (m_handlers.ended) {
        m_handlers.ended(why);
    }
}

void ServerInfoQuery::OnLine(const std::string& line)
{
    const std::optional<channel::ServerInfo> info = channel::ParseServerInfoReply(line);
    // A line that does not parse is skipped and the connection stays open; if it then ends with no
    // valid line, the received bytes make the failure Malformed.
    if (!info) {
        return;
    }
    // Set before the handler check, so an answer counts even when no answered handler was given.
    m_answered = true;
    if (!m_handlers.answered) {
        return;
    }
    m_handlers.answered({
        .download = cp949::ToUtf8(info->download),
        .upload = cp949::ToUtf8(info->upload),
        .count = decimal::GroupDigits(info->fileCount),
        .size = InfoSizeText(info->totalSize),
    });
}

std::string ServerInfoTitle(std::string_view nick)
{
    // The nickname arrives in CP949 and is converted before the suffix is appended.
    return cp949::ToUtf8(nick) + " 서버 정보";
}

} // namespace velkan::search
