/*
 * Looks up each host name of a search once and shares the answer. Find answers dotted addresses
 * and already-answered names at once. Otherwise it files the caller's waiter under a new ticket
 * and, unless a lookup is already under way, starts one whose reply is posted back to this loop.
 * OnAnswer stores the answer, drops the lookup and calls each waiter still filed for that host.
 */
#include "search/addressbook.h"

#include "platform/ipv4address.h"

#include <vector>

namespace velkan::search {

AddressBook::AddressBook(EventLoop& loop, HostResolver& resolver) : m_resolver(resolver), m_poster(loop.MakePoster())
{
}

AddressBook::~AddressBook()
{
    // Before the poster goes, so that no answer is posted to it afterwards; those already
    // posted go with it.
    m_names.clear();
}

std::optional<LookupAnswer> AddressBook::Find(const std::string& host, int& ticket, Waiter waiter)
{
    if (const std::optional<in_addr> dotted = platform::DottedIPv4(host)) {
        return LookupAnswer{.address = *dotted};
    }
    // Creates the entry on first sight, so a lookup starts only while the entry has neither an
    // answer nor a lookup.
    Name& name = m_names[host];
    if (name.answer) {
        return name.answer;
    }
    // ticket is written only on this path; an immediate answer leaves it as it was.
    ticket = m_nextTicket++;
    m_waits.emplace(ticket, Wait{host, std::move(waiter)});
    if (!name.lookup) {
        name.lookup = std::make_unique<HostLookup>(
            [this, generation = m_generation, host](const LookupAnswer& answer) {
                m_poster->Post([this, generation, host, answer] { OnAnswer(generation, host, answer); });
            });
        m_resolver.Lookup(host, name.lookup->Reply());
    }
    return std::nullopt;
}

void AddressBook::Withdraw(int ticket)
{
    m_waits.erase(ticket);
}

void AddressBook::Forget()
{
    m_names.clear();
    m_waits.clear();
    ++m_generation;
}

int AddressBook::LookupsUnderWay() const
{
    int count = 0;
    for (const auto& [host, name] : m_names) {
        count += name.lookup ? 1 : 0;
    }
    return count;
}

void AddressBook::OnAnswer(std::uint64_t generation, const std::string& host, const LookupAnswer& answer)
{
    const auto found = m_names.find(host);
    // An answer from before Forget, or for a name no longer kept, is dropped.
    if (generation != m_generation || found == m_names.end()) {
        return;
    }
    found->second.answer = answer;
    found->second.lookup.reset();
    // Collected first: a waiter may open or close connections, and so withdraw or add waits.
    std::vector<int> tickets;
    for (const auto& [ticket, wait] : m_waits) {
        if (wait.host == host) {
            tickets.push_back(ticket);
        }
    }
    // Each ticket is looked up again, because an earlier waiter may have withdrawn it.
    for (const int ticket : tickets) {
        const auto wait = m_waits.find(ticket);
        if (wait != m_waits.end()) {
            Waiter waiter = std::move(wait->second.waiter);
            m_waits.erase(wait);
            waiter(answer);
        }
    }
}

} // namespace velkan::search
