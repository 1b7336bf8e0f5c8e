/*
 * Checks which host strings parse as dotted IPv4 addresses and what text they print back as, the
 * port's byte order in a built socket address, and that resolving "localhost" gives the loopback
 * address.
 */
#include "platform/ipv4address.h"
#include "platform/namelookup.h"

#include <gtest/gtest.h>

namespace velkan {
namespace {

TEST(IPv4Address, DottedFormsAreReadAndHostNamesAreNot)
{
    const struct {
        const char* host;
        const char* address; // null: a name to look up
    } cases[] = {
        {"127.0.0.1", "127.0.0.1"},
        {"10.1.2.3", "10.1.2.3"},
        {"0x7f.1", "127.0.0.1"}, // the short and hexadecimal forms inet_addr reads
        {"localhost", nullptr},
        {"256.1.1.1", nullptr},
        {"", nullptr},
    };
    for (const auto& [host, address] : cases) {
        SCOPED_TRACE(host);
        const std::optional<in_addr> dotted = platform::DottedIPv4(host);
        ASSERT_EQ(dotted.has_value(), address != nullptr);
        if (dotted) {
            EXPECT_EQ(platform::AddressText(*dotted), address);
        }
    }
}

TEST(IPv4Address, MakeAddressPutsThePortInNetworkOrder)
{
    const sockaddr_in made = platform::MakeAddress(*platform::DottedIPv4("127.0.0.1"), 8081);
    EXPECT_EQ(made.sin_family, AF_INET);
    const auto* port = reinterpret_cast<const unsigned char*>(&made.sin_port);
    // Network order puts the high byte first: 8081 splits into 31 (8081 / 256) and 145 (8081 %
    // 256), whatever the host's own order.
    EXPECT_EQ(port[0], 8081 / 256);
    EXPECT_EQ(port[1], 8081 % 256);
}

TEST(NameLookup, LocalhostIsTheLoopbackAddress)
{
    const platform::NameLookup found = platform::LookUpIPv4("localhost");
    ASSERT_EQ(found.systemError, 0);
    ASSERT_EQ(found.resolverCode, 0);
    EXPECT_EQ(platform::AddressText(found.address), "127.0.0.1");
}

} // namespace
} // namespace velkan
