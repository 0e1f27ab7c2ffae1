// The machine's local IPv4 address.
#include "platform/network.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <set>
#include <string>

namespace {

TEST(LocalIP, IsAnAddressOfAnInterfaceThatIsUpAndNotTheLoopback) {
    const std::string ip = platform::LocalIP();
    in_addr parsed{};
    ASSERT_EQ(::inet_pton(AF_INET, ip.c_str(), &parsed), 1) << ip;

    // The addresses the kernel lists, apart from the loopback's.
    std::set<std::string> candidates;
    ifaddrs* list = nullptr;
    ASSERT_EQ(::getifaddrs(&list), 0);
    for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
        // Entries without an address, or with a family other than IPv4, are skipped, so the set
        // holds only dotted IPv4 text comparable with LocalIP's answer.
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET)
            continue;
        if ((i->ifa_flags & IFF_UP) == 0 || (i->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        char text[INET_ADDRSTRLEN];
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr, text,
                    sizeof text);
        candidates.insert(text);
    }
    ::freeifaddrs(list);
    if (candidates.empty()) {
        EXPECT_EQ(ip, "127.0.0.1");
    } else {
        EXPECT_TRUE(candidates.count(ip)) << ip;
    }
}

}  // namespace
