/*
 * Drives one non-blocking TCP exchange through its stages. Open makes the socket and asks the
 * address book, Connect starts the connect and watches for writability, OnWritable either
 * completes the connect or flushes the request, and OnReadable feeds chunks to the line receiver
 * under the input budget. One deadline timer, set by ArmDeadline and checked by OnDeadline,
 * enforces the lookup, connect, idle and lifetime limits. Every ending goes through Close, which
 * stops the watches and releases the budget; CloseForLimit and CloseFromPeer add the closed
 * callback, while failed connects report through connectFailed.
 */
#include "search/peerconnection.h"

#include "platform/ipv4address.h"
#include "channel/sendline.h"

#include "platform/socketcalls.h"

#include <algorithm>
#include <utility>

namespace velkan::search {

namespace {

// One read takes at most this many bytes; OnReadable reads once per notification.
constexpr std::size_t kChunkBytes = 4096;

// Adds in unsigned arithmetic so the counter wraps instead of overflowing: 2147483647 plus 1
// becomes -2147483648.
std::int32_t AddWrapping(std::int32_t counter, std::ptrdiff_t count)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) +
                                     static_cast<std::uint32_t>(count));
}

// A connection given no shared budget gets a fresh one, so the account always has a budget to draw
// on.
std::shared_ptr<InputBudget> OrOwnBudget(std::shared_ptr<InputBudget> budget)
{
    return budget ? std::move(budget) : std::make_shared<InputBudget>();
}

} // namespace

PeerConnection::PeerConnection(EventLoop& loop, Callbacks callbacks, std::shared_ptr<InputBudget> budget,
                               PeerTimeouts timeouts, AddressBook* addresses)
    : m_loop(loop), m_callbacks(std::move(callbacks)), m_timeouts(timeouts), m_addresses(addresses),
      m_readWatch(loop.MakeSocketWatch(SocketWatch::Kind::Read, [this] { OnReadable(); })),
      m_writeWatch(loop.MakeSocketWatch(SocketWatch::Kind::Write, [this] { OnWritable(); })),
      m_deadline(loop.MakeTimer()), m_poster(loop.MakePoster()),
      m_account(
          OrOwnBudget(std::move(budget)),
          // Room needed by the fetch's thread: close here, once the event loop comes round.
          [this] {
              // Only posts, as this may run on the fetch's thread; the check runs on the loop and
              // skips a connection already closed or no longer evicted.
              m_poster->Post([this] {
                  if (IsOpen() && m_account.Evicted()) {
                      CloseForLimit(ConnectionEnd::OverBudget);
                  }
              });
          },
          [this] { CloseForLimit(ConnectionEnd::OverBudget); })
{
    m_deadline->SetCallback([this] { OnDeadline(); });
}

PeerConnection::~PeerConnection()
{
    // Close gives no callback, so destruction never reaches the owner's handlers.
    Close();
}

AddressBook& PeerConnection::Addresses()
{
    // Built on first use, so a connection given a shared book never makes a resolver of its own.
    if (m_addresses == nullptr) {
        m_ownResolver = std::make_unique<SystemResolver>();
        m_ownAddresses = std::make_unique<AddressBook>(m_loop, *m_ownResolver);
        m_addresses = m_ownAddresses.get();
    }
    return *m_addresses;
}

PeerConnection::OpenResult PeerConnection::Open(const std::string& host, int port, bool linger)
{
    // A reopen first closes any earlier socket and withdraws its lookup, then clears the figures
    // of the last connection.
    Close();
    m_openedAt = Clock::now();
    m_firstInput = {};
    m_error = 0;
    m_address.reset();
    m_port = port;
    const platform::OpenedSocket opened = platform::OpenTcpSocket();
    if (opened.socket == platform::kNoSocket) {
        m_error = opened.error;
        // Running out of descriptors gets its own result, NoDescriptors; every other socket error
        // is SocketFailed.
        return platform::IsOutOfDescriptors(m_error) ? OpenResult::NoDescriptors : OpenResult::SocketFailed;
    }
    m_socket = opened.socket;
    if (linger) {
        platform::SetLinger(m_socket, 5);
    }
    // The socket is made first, so that a process short of descriptors takes no entry; it waits
    // unused while the address is looked up.
    int ticket = -1;
    // Answers at once from what the book already knows; otherwise it returns nothing, fills
    // ticket, and the answer comes later to OnAddress.
    const std::optional<LookupAnswer> known =
        Addresses().Find(host, ticket, [this](const LookupAnswer& answer) { OnAddress(answer); });
    if (!known) {
        m_lookupTicket = ticket;
        // Only the lookup limit applies while waiting, measured from the open.
        ArmDeadline(m_openedAt);
        return OpenResult::Connecting;
    }
    // A known answer may still carry an error, so Connect can fail here, leaving the socket
    // closed.
    return Connect(*known) ? OpenResult::Connecting : OpenResult::ConnectFailed;
}

bool PeerConnection::Connect(const LookupAnswer& answer)
{
    // A lookup error closes the socket and is kept in m_error for LastError.
    if (answer.error != 0) {
        m_error = answer.error;
        Close();
        return false;
    }
    m_address = answer.address;
    m_connectAt = Clock::now();
    const sockaddr_in target = platform::MakeAddress(answer.address, m_port);
    // A non-blocking connect usually reports that it is in progress; only other errors fail at
    // once.
    if (const int error = platform::StartConnect(m_socket, target);
        error != 0 && !platform::IsConnectInProgress(error)) {
        m_error = error;
        Close();
        return false;
    }
    // The first writability reports the connect's outcome.
    m_connecting = true;
    m_lastInput = m_connectAt;
    m_writeWatch->Watch(m_socket);
    ArmDeadline(m_connectAt);
    return true;
}

void PeerConnection::OnAddress(const LookupAnswer& answer)
{
    // The ticket is spent once the answer arrives, so Close must not withdraw it.
    m_lookupTicket = -1;
    if (!Connect(answer)) {
        // Any failure here, a lookup error or a refused connect, is reported as Refused; Connect
        // has already closed the socket.
        m_callbacks.connectFailed(ConnectionEnd::Refused);
    }
}

void PeerConnection::Close()
{
    // A closed connection is left alone, so Open and the destructor may call this freely.
    if (!IsOpen()) {
        return;
    }
    // Stop watching before the descriptor is released, so that no notification can reach the
    // next socket that reuses its number.
    m_readWatch->Stop();
    m_writeWatch->Stop();
    m_deadline->Stop();
    if (m_lookupTicket >= 0) {
        m_addresses->Withdraw(std::exchange(m_lookupTicket, -1));
    }
    platform::CloseSocket(m_socket);
    m_socket = platform::kNoSocket;
    m_connecting = false;
    m_paused = false;
    m_request.reset();
    // Partial input and the budget held for it go with the socket.
    m_receiver.Clear();
    m_account.Release();
}

void PeerConnection::SendRequest(channel::BlowFish& cipher, std::string_view text)
{
    SendRequest(std::make_shared<const std::string>(channel::RequestLine(cipher, text)));
}

void PeerConnection::SendRequest(std::shared_ptr<const std::string> line)
{
    // Ignored while closed, looking up or connecting, and for a missing or empty line: such a
    // request is dropped, not queued.
    if (!IsOpen() || m_connecting || m_lookupTicket >= 0 || !line || line->empty()) {
        return;
    }
    m_request = std::move(line);
    // A new request replaces any still going out and starts from its first byte.
    m_requestSent = 0;
    Flush();
}

void PeerConnection::Flush()
{
    while (m_request) {
        const std::string& line = *m_request;
        const platform::Transfer sent = platform::Send(m_socket, std::string_view(line).substr(m_requestSent));
        // An interrupted send is simply tried again.
        if (sent.bytes < 0 && platform::IsInterrupted(sent.error)) {
            continue;
        }
        if (sent.bytes < 0 && platform::IsWouldBlock(sent.error)) {
            m_writeWatch->Watch(m_socket); // the rest goes once the socket takes more
            return;
        }
        // Zero bytes, or a failure other than would-block.
        if (sent.bytes <= 0) {
            // The peer is gone; reading tells how, so the rest is simply dropped.
            m_request.reset();
            break;
        }
        m_bytesSent = AddWrapping(m_bytesSent, sent.bytes);
        m_requestSent += static_cast<std::size_t>(sent.bytes);
        // Partial sends move m_requestSent on: a 100-byte line sent as 60 and then 40 bytes is
        // done after the second send.
        if (m_requestSent == line.size()) {
            m_request.reset();
        }
    }
    // Nothing is left to send, so writability is no longer wanted.
    m_writeWatch->Stop();
}

void PeerConnection::ResetCounters()
{
    m_bytesSent = 0;
    m_bytesReceived = 0;
    m_receiver.Clear();
    m_account.Release();
}

void PeerConnection::OnWritable()
{
    // Writability is wanted only once at a time; Flush watches again when a send would block.
    m_writeWatch->Stop();
    if (!m_connecting) {
        Flush();
        return;
    }
    // The first writability after a connect means it has finished; the socket's pending error
    // tells whether it succeeded.
    if (const int error = platform::ConnectError(m_socket); error != 0) {
        m_error = error;
        Close();
        m_callbacks.connectFailed(ConnectionEnd::Refused);
        return;
    }
    m_connecting = false;
    m_lastInput = Clock::now();
    ArmDeadline(m_lastInput);
    // A pause asked for during the connect holds: reading then waits for ResumeReading.
    if (!m_paused) {
        m_readWatch->Watch(m_socket);
    }
    m_callbacks.connected();
}

void PeerConnection::PauseReading()
{
    // Pausing twice changes nothing, so m_pausedAt stays at the first pause.
    if (!IsOpen() || m_paused) {
        return;
    }
    m_paused = true;
    m_pausedAt = Clock::now();
    m_readWatch->Stop();
    // Set again because the idle limit no longer applies while paused.
    ArmDeadline(m_pausedAt);
}

void PeerConnection::ResumeReading()
{
    if (!m_paused) {
        return;
    }
    m_paused = false;
    const Clock::time_point now = Clock::now();
    // The silence before the pause still counts; a connect that came during it starts afresh.
    m_lastInput = now - std::max(m_pausedAt - m_lastInput, Clock::duration{});
    // While the lookup or connect is still under way reading waits; OnWritable starts it once
    // connected.
    if (!m_connecting && m_lookupTicket < 0) {
        m_readWatch->Watch(m_socket);
    }
    ArmDeadline(now);
}

void PeerConnection::OnReadable()
{
    char chunk[kChunkBytes];
    const platform::Transfer transfer = platform::Receive(m_socket, chunk, sizeof chunk);
    const std::ptrdiff_t received = transfer.bytes;
    // A would-block or interrupted read is no input; the next notification tries again.
    if (received < 0 && (platform::IsWouldBlock(transfer.error) || platform::IsInterrupted(transfer.error))) {
        return;
    }
    // Zero bytes is the peer's orderly close; a negative count with any other error counts as a
    // reset.
    if (received <= 0) {
        m_error = transfer.error;
        CloseFromPeer(received == 0 ? ConnectionEnd::ClosedByPeer : ConnectionEnd::Reset);
        return;
    }
    m_lastInput = Clock::now();
    if (m_firstInput == Clock::time_point{}) {
        m_firstInput = m_lastInput;
    }
    m_bytesReceived = AddWrapping(m_bytesReceived, received);
    // The room is asked for before the bytes are taken in, so the budget is never overdrawn.
    if (!m_account.Hold(m_receiver.CapacityAfter(static_cast<std::size_t>(received)))) {
        CloseForLimit(ConnectionEnd::OverBudget);
        return;
    }
    std::optional<std::string> line =
        m_receiver.ReceiveLine(std::string_view(chunk, static_cast<std::size_t>(received)));
    // A peer that holds more than 16 MiB unfinished is dropped with PendingCap.
    if (m_receiver.PendingSize() > kMaxPendingBytes) {
        CloseForLimit(ConnectionEnd::PendingCap);
        return;
    }
    // The hold is brought back to the capacity actually kept once the line has been taken out.
    if (!m_account.Hold(m_receiver.Capacity())) {
        CloseForLimit(ConnectionEnd::OverBudget);
        return;
    }
    // Empty lines are not passed on.
    if (line && !line->empty()) {
        m_callbacks.lineReceived(std::move(*line));
    }
}

void PeerConnection::ArmDeadline(Clock::time_point now)
{
    // Picks the limit of the current stage: during the lookup only the lookup limit, while
    // connecting the connect limit, once connected and not paused the idle limit, with the
    // lifetime capping the last two. Example: connect at 0 s, lifetime 60 s, idle 20 s, last input
    // at 50 s gives due = min(70, 60) = 60 s.
    Clock::time_point due = Clock::time_point::max();
    if (m_lookupTicket >= 0) {
        if (m_timeouts.lookup.count() > 0) {
            due = m_openedAt + m_timeouts.lookup;
        }
    } else {
        if (m_connecting && m_timeouts.connect.count() > 0) {
            due = m_connectAt + m_timeouts.connect;
        }
        if (!m_connecting && !m_paused && m_timeouts.idle.count() > 0) {
            due = m_lastInput + m_timeouts.idle;
        }
        if (m_timeouts.lifetime.count() > 0) {
            due = std::min(due, m_connectAt + m_timeouts.lifetime);
        }
    }
    // No limit applies, so the timer is stopped rather than set.
    if (due == Clock::time_point::max()) {
        m_deadline->Stop();
        return;
    }
    // A due time already past fires at once; the rest is rounded up so the timer never fires
    // before it is due.
    const Clock::duration left = std::max(due - now, Clock::duration{});
    m_deadline->StartOnce(std::chrono::ceil<std::chrono::milliseconds>(left));
}

void PeerConnection::OnDeadline()
{
    if (!IsOpen()) {
        return;
    }
    // Input keeps the idle time moving without touching the timer on every read; the timer is
    // only set again here, when it comes due early.
    const Clock::time_point now = Clock::now();
    // A zero limit never passes.
    const auto passed = [&](Clock::time_point since, std::chrono::milliseconds limit) {
        return limit.count() > 0 && now - since >= limit;
    };
    if (m_lookupTicket >= 0) {
        if (passed(m_openedAt, m_timeouts.lookup)) {
            // A lookup that times out is reported as Refused, like a failed one, with its own
            // error number.
            m_error = kHostLookupTimedOut;
            Close();
            m_callbacks.connectFailed(ConnectionEnd::Refused);
        } else {
            ArmDeadline(now);
        }
    } else if (m_connecting && passed(m_connectAt, m_timeouts.connect)) {
        Close();
        m_callbacks.connectFailed(ConnectionEnd::ConnectTimeOut);
    } else if (passed(m_connectAt, m_timeouts.lifetime)) {
        CloseForLimit(ConnectionEnd::Lifetime);
    } else if (!m_connecting && !m_paused && passed(m_lastInput, m_timeouts.idle)) {
        CloseForLimit(ConnectionEnd::Idle);
    } else {
        // Woken early, for example because input moved the idle start: the timer is set for the
        // new due time.
        ArmDeadline(now);
    }
}

void PeerConnection::CloseForLimit(ConnectionEnd why)
{
    // Close comes first, so the handler finds the connection already closed, as Callbacks states.
    Close();
    m_callbacks.closed(why);
}

void PeerConnection::CloseFromPeer(ConnectionEnd why)
{
    // Complete lines still held come out before the close; an unfinished one is dropped.
    std::vector<std::string> lines;
    // With no new bytes, ReceiveLine gives out the complete lines held, one per call, until none
    // is left.
    while (std::optional<std::string> line = m_receiver.ReceiveLine({})) {
        if (!line->empty()) {
            lines.push_back(std::move(*line));
        }
    }
    // Both directions are shut before Close releases the socket.
    platform::ShutdownBoth(m_socket);
    Close();
    // The held lines reach the handler after the close, followed by exactly one closed callback.
    for (std::string& line : lines) {
        m_callbacks.lineReceived(std::move(line));
    }
    m_callbacks.closed(why);
}

} // namespace velkan::search
