// The mail server policy of the external accounts: ports, host texts and
// the address ranges refused unless the installation allows them.
#include "platform/mail/host_policy.h"

#include <gtest/gtest.h>

#include <string>

namespace lumora::mail {
namespace {

// Feeds tables of texts to parsePort, isPrivateAddress and checkMailServer and compares each
// result with the expected one. The first two are tried alone, then the whole check runs under a
// strict and an open policy. In this first table a port must consist of digits alone, so " 25" and
// "+25" are refused although common number parsers accept them, while "0995" is read as 995.
TEST(MailHostPolicy, PortsAreNumbersFromOneTo65535) {
  struct Case { std::string text; std::optional<int> port; };
  for (const Case& c : {Case{"25", 25}, Case{"1", 1}, Case{"65535", 65535}, Case{"0995", 995}, Case{"", {}},
                        Case{"0", {}}, Case{"65536", {}}, Case{"25a", {}}, Case{" 25", {}}, Case{"-1", {}},
                        Case{"+25", {}}, Case{"999999", {}}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parsePort(c.text), c.port);
  }
}

TEST(MailHostPolicy, PrivateRanges) {
  struct Case { const char* address; bool isPrivate; };
  for (const Case& c : {Case{"127.0.0.1", true},    Case{"10.1.2.3", true},        Case{"172.16.0.1", true},
                        Case{"172.31.255.255", true}, Case{"172.32.0.1", false},   Case{"192.168.1.1", true},
                        Case{"169.254.1.1", true},  Case{"100.64.0.1", true},      Case{"0.0.0.0", true},
                        Case{"224.0.0.1", true},    Case{"8.8.8.8", false},        Case{"193.168.1.1", false},
                        Case{"::1", true},          Case{"::", true},              Case{"fd00::1", true},
                        Case{"fe80::1", true},      Case{"::ffff:127.0.0.1", true}, Case{"::ffff:8.8.8.8", false},
                        Case{"2001:4860::8888", false}, Case{"localhost", false}}) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(isPrivateAddress(c.address), c.isPrivate);
  }
}

TEST(MailHostPolicy, ServersAgainstThePolicy) {
  const HostPolicy strict, open{.allowPrivate = true};
  struct Case { std::string host, port; HostCheck strict, open; };
  for (const Case& c : {Case{"127.0.0.1", "110", HostCheck::PrivateRefused, HostCheck::Allowed},
                        Case{"localhost", "25", HostCheck::PrivateRefused, HostCheck::Allowed},
                        Case{"192.168.0.10", "995", HostCheck::PrivateRefused, HostCheck::Allowed},
                        Case{"8.8.8.8", "25", HostCheck::Allowed, HostCheck::Allowed},
                        Case{"127.0.0.1", "0", HostCheck::BadPort, HostCheck::BadPort},
                        Case{"127.0.0.1", "", HostCheck::BadPort, HostCheck::BadPort},
                        Case{"", "25", HostCheck::BadHost, HostCheck::BadHost},
                        Case{"a b", "25", HostCheck::BadHost, HostCheck::BadHost},
                        Case{"mail\r\nRCPT TO:<x>", "25", HostCheck::BadHost, HostCheck::BadHost},
                        Case{"user@127.0.0.1", "25", HostCheck::BadHost, HostCheck::BadHost},
                        Case{"127.0.0.1/x", "25", HostCheck::BadHost, HostCheck::BadHost}}) {
    SCOPED_TRACE(c.host + ":" + c.port);
    EXPECT_EQ(checkMailServer(c.host, c.port, strict), c.strict);
    EXPECT_EQ(checkMailServer(c.host, c.port, open), c.open);
  }
}

}  // namespace
}  // namespace lumora::mail
