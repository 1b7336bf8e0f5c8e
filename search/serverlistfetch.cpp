/*
 * Fetches the server list once, on a thread the constructor starts. Run opens a TCP socket.
 * Converse resolves and connects through Address and Connect, then sends the request. ReadReply
 * reads up to the first line with text, and Run parses that line into the result handed to the
 * completion. Every wait goes through m_wake, so Cancel, the destructor or the input budget taking
 * its share back each end a wait at once; WhyNotReady turns the way a wait ended into a
 * ConnectionEnd. The lookup answer crosses threads under m_answerMutex and is signalled through
 * m_answered.
 */
#include "search/serverlistfetch.h"

#include "platform/ipv4address.h"
#include "channel/linereceiver.h"
#include "search/peerconnection.h"
#include "channel/sendline.h"
#include "platform/socketcalls.h"

namespace velkan::search {

// Settings left empty are filled here with a budget of the fetch's own and the member system
// resolver, whose address stays valid because that member lives as long as the fetch.
ServerListFetch::ServerListFetch(AppServerEndpoint endpoint, std::string request,
                                 channel::BlowFish& cipher, std::int32_t options,
                                 Settings settings, Completion completion)
    : m_endpoint(std::move(endpoint)), m_request(std::move(request)), m_cipher(cipher),
      m_options(options),
      m_settings{settings.budget ? std::move(settings.budget) : std::make_shared<InputBudget>(),
                 settings.connectTimeout, settings.resolver ? settings.resolver : &m_systemResolver,
                 settings.lookupTimeout}
{
    // The thread starts only in the body, after every member is built, because Run reads them all;
    // the completion receives Run's result on that thread.
    m_thread = std::thread([this, completion = std::move(completion)] { completion(Run()); });
}

ServerListFetch::~ServerListFetch()
{
    // Cancelling first makes any wait in progress end as Woken, so Run finishes and calls the
    // completion, and the join returns without waiting out a timeout.
    Cancel();
    m_thread.join();
}

void ServerListFetch::Cancel()
{
    Wake();
}

void ServerListFetch::Wake()
{
    m_wake.Raise();
}

std::optional<ConnectionEnd> ServerListFetch::WhyNotReady(Wait wait, ConnectionEnd timedOut) const
{
    switch (wait) {
    case Wait::Ready:
        return std::nullopt;
    case Wait::TimedOut:
        return timedOut;
    case Wait::Woken:
        // Woken means either Cancel or the budget taking its share back; m_overBudget, set before
        // the wake, tells which.
        return m_overBudget ? ConnectionEnd::OverBudget : ConnectionEnd::ClosedByUs;
    case Wait::Failed:
        break;
    }
    // Failed, or any other wait result, ends as a reset.
    return ConnectionEnd::Reset;
}

ServerListFetch::Result ServerListFetch::Run()
{
    using Clock = std::chrono::steady_clock;
    // Timing starts before the socket opens, so elapsedMs covers the lookup, the connect and the
    // reading.
    const Clock::time_point start = Clock::now();
    Result result;
    const platform::OpenedSocket opened = platform::OpenTcpSocket();
    if (opened.socket == platform::kNoSocket) {
        result.end = ConnectionEnd::NoSocket;
        result.figures.error = opened.error;
        return result;
    }
    const platform::SocketHandle socket = opened.socket;
    platform::SetLinger(socket, 5);
    auto conversation = Converse(socket, result.figures);
    if (const std::string* line = std::get_if<std::string>(&conversation)) {
        result.servers = channel::ParseServerList(*line, m_options, &result.figures.entries);
        // ok is true once a line arrived, whatever ParseServerList makes of it; end then keeps its
        // default.
        result.ok = true;
    } else {
        result.end = std::get<ConnectionEnd>(conversation);
    }
    // The socket is closed on both paths before the elapsed time is taken.
    platform::CloseSocket(socket);
    result.figures.elapsedMs = static_cast<std::int32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    return result;
}

std::variant<std::string, ConnectionEnd> ServerListFetch::Converse(platform::SocketHandle socket, FetchFigures& figures)
{
    if (const std::optional<ConnectionEnd> failed = Connect(socket, figures.error)) {
        return *failed;
    }
    // Set before sending, so a failure while reading still shows that the connect succeeded.
    figures.connected = true;
    // An empty or overlong request is not sent, and the fetch goes straight to reading whatever
    // the server sends.
    if (!m_request.empty() && m_request.size() <= channel::kMaxListRequestLength) {
        std::int32_t bytesSent = 0;
        channel::SendLine(socket, m_cipher, m_request, bytesSent);
    }
    return ReadReply(socket, figures);
}

std::variant<in_addr, ConnectionEnd> ServerListFetch::Address(int& error)
{
    // A dotted address needs no lookup and no wait.
    if (const std::optional<in_addr> dotted = platform::DottedIPv4(m_endpoint.host)) {
        return *dotted;
    }
    // Without a usable answered signal there is nothing to wait on, and this is reported as
    // running out of descriptors.
    if (!m_answered.IsValid()) {
        error = platform::OutOfDescriptorsError();
        return ConnectionEnd::NoSocket;
    }
    // Abandoned when this returns, so the answer can never reach a fetch that is gone.
    const HostLookup lookup([this](const LookupAnswer& answer) {
        {
            // The answer is stored under the mutex before m_answered is raised, so the reader
            // below finds it once the wait ends Ready.
            const std::lock_guard lock(m_answerMutex);
            m_answer = answer;
        }
        m_answered.Raise();
    });
    m_settings.resolver->Lookup(m_endpoint.host, lookup.Reply());
    const auto timeout = m_settings.lookupTimeout.count();
    // A zero timeout becomes -1, which means no limit; with the default 10000 ms, a resolver
    // silent for that long ends the fetch as Refused with kHostLookupTimedOut.
    const Wait wait = m_wake.WaitFor(m_answered, timeout > 0 ? static_cast<int>(timeout) : -1);
    if (wait == Wait::TimedOut) {
        error = kHostLookupTimedOut;
        return ConnectionEnd::Refused;
    }
    if (const std::optional<ConnectionEnd> failed = WhyNotReady(wait, ConnectionEnd::Refused)) {
        return *failed;
    }
    // Ready means m_answered was raised, so m_answer is set by now.
    const std::lock_guard lock(m_answerMutex);
    if (m_answer->error != 0) {
        error = m_answer->error;
        return ConnectionEnd::Refused;
    }
    return m_answer->address;
}

std::optional<ConnectionEnd> ServerListFetch::Connect(platform::SocketHandle socket, int& error)
{
    const std::variant<in_addr, ConnectionEnd> address = Address(error);
    if (const ConnectionEnd* failed = std::get_if<ConnectionEnd>(&address)) {
        return *failed;
    }
    const sockaddr_in target = platform::MakeAddress(std::get<in_addr>(address), m_endpoint.port);
    const int started = platform::StartConnect(socket, target);
    // Zero means the connect finished at once, and no wait is needed.
    if (started == 0) {
        return std::nullopt;
    }
    // Any result other than in-progress is an immediate failure, and its value is kept as the
    // error.
    if (!platform::IsConnectInProgress(started)) {
        error = started;
        return ConnectionEnd::Refused;
    }
    const auto timeout = m_settings.connectTimeout.count();
    // Zero becomes -1, so the wait sets no limit and the system's own connect timeout applies.
    const int timeoutMs = timeout > 0 ? static_cast<int>(timeout) : -1;
    if (const std::optional<ConnectionEnd> failed =
            WhyNotReady(m_wake.WaitFor(socket, platform::WakeSignal::Direction::Write, timeoutMs),
                        ConnectionEnd::ConnectTimeOut)) {
        return failed;
    }
    // Being writable only says the connect finished; the socket's pending error tells whether it
    // succeeded.
    error = platform::ConnectError(socket);
    if (error != 0) {
        return ConnectionEnd::Refused;
    }
    return std::nullopt;
}

std::variant<std::string, ConnectionEnd> ServerListFetch::ReadReply(platform::SocketHandle socket, FetchFigures& figures)
{
    // The share of the panel's input budget, taken back through the wake-up when a connection
    // on the panel's thread needs the room.
    InputBudget::Account account(m_settings.budget, [this] {
        // Set before waking so that WhyNotReady reports OverBudget rather than ClosedByUs.
        m_overBudget = true;
        Wake();
    });
    // Read on past empty lines to the first line with text; whatever follows it is left.
    channel::LineReceiver receiver;
    char chunk[4096];
    for (;;) {
        // A timeout here means the server sent nothing for replyTimeoutMs, and the fetch ends as
        // Idle.
        const Wait wait = m_wake.WaitFor(socket, platform::WakeSignal::Direction::Read, m_endpoint.replyTimeoutMs);
        if (const std::optional<ConnectionEnd> failed = WhyNotReady(wait, ConnectionEnd::Idle)) {
            return *failed;
        }
        const platform::Transfer transfer = platform::Receive(socket, chunk, sizeof chunk);
        const std::ptrdiff_t received = transfer.bytes;
        // A would-block or interrupted receive is retried after a fresh wait.
        if (received < 0 && (platform::IsWouldBlock(transfer.error) || platform::IsInterrupted(transfer.error))) {
            continue;
        }
        if (received <= 0) {
            if (received < 0) {
                figures.error = transfer.error;
            }
            // Zero bytes is the peer's orderly close; a negative count with any other error is a
            // reset, and its code is kept in figures.
            return received == 0 ? ConnectionEnd::ClosedByPeer : ConnectionEnd::Reset;
        }
        figures.bytesReceived += received;
        // Room for the receiver's buffer with this chunk added is claimed before the chunk goes
        // in, so the budget never lags behind what is held.
        if (!account.Hold(receiver.CapacityAfter(static_cast<std::size_t>(received)))) {
            return ConnectionEnd::OverBudget;
        }
        std::string_view input(chunk, static_cast<std::size_t>(received));
        while (std::optional<std::string> line = receiver.ReceiveLine(input)) {
            ++figures.lines;
            if (!line->empty()) {
                return std::move(*line);
            }
            // After the first call the view is emptied, so later calls add nothing new and only
            // yield lines from what the receiver already holds.
            input = {};
        }
        // A partial line longer than PeerConnection's cap ends the fetch even when the budget
        // still has room.
        if (receiver.PendingSize() > PeerConnection::kMaxPendingBytes) {
            return ConnectionEnd::PendingCap;
        }
        // Brings the held share back to the receiver's current capacity after lines have been
        // taken out.
        if (!account.Hold(receiver.Capacity())) {
            return ConnectionEnd::OverBudget;
        }
    }
}

} // namespace velkan::search
