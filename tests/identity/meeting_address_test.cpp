// The door that every meeting address has to pass: scheme, authority, host.
#include "identity/meeting_address.h"

#include <gtest/gtest.h>

#include "identity/meeting_identity.h"
#include "support/meeting_key.h"

namespace callmonitor {
namespace {

TEST(MeetingAddress, HostsOfTeamsStandInOrder) {
  ASSERT_EQ(TeamsHostList.size(), 3U);
  EXPECT_EQ(TeamsHostList[0], TeamsWorkHost);
  EXPECT_EQ(TeamsHostList[1], TeamsLiveHost);
  EXPECT_EQ(TeamsHostList[2], TeamsCloudHost);
}

struct HostCase {
  std::string_view host;
  std::optional<std::string> provider;
};

TEST(MeetingAddress, ProvidersAreKnownByHost) {
  const HostCase cases[] = {
      {"meet.google.com", "meet"},
      {"zoom.us", "zoom"},
      {"us02web.zoom.us", "zoom"},
      {"a.b.zoom.us", "zoom"},
      {"zoom.com", "zoom"},
      {"app.zoom.com", "zoom"},
      {"teams.microsoft.com", "teams"},
      {"teams.live.com", "teams"},
      {"teams.cloud.microsoft", "teams"},
      {"", std::nullopt},
      {"google.com", std::nullopt},
      {"www.google.com", std::nullopt},
      {"www.meet.google.com", std::nullopt},
      {"meet.google.com.example.org", std::nullopt},
      {"meet.google.com.", std::nullopt},
      {"xmeet.google.com", std::nullopt},
      {"meet.google.co", std::nullopt},
      {"evilzoom.us", std::nullopt},
      {"evil-zoom.com", std::nullopt},
      {"zoom.us.example.org", std::nullopt},
      {"zoom.us.", std::nullopt},
      {"us02web.zoom.us.", std::nullopt},
      {"zoom.uk", std::nullopt},
      {"us.teams.microsoft.com", std::nullopt},
      {"dod.teams.microsoft.us", std::nullopt},
      {"eu.teams.live.com", std::nullopt},
      {"x.teams.cloud.microsoft", std::nullopt},
      {"teams.live.com.example.org", std::nullopt},
      {"teams.microsoft.com.", std::nullopt},
  };
  for (const HostCase& row : cases) {
    SCOPED_TRACE(row.host);
    EXPECT_EQ(providerOfHost(row.host), row.provider);
  }
}

struct AddressCase {
  std::string_view sentence;
  std::string_view raw;
};

constexpr AddressCase open[] = {
    {"an absent port", "https://meet.google.com/abc-defg-hij"},
    {"an empty port is no port", "https://meet.google.com:/abc-defg-hij"},
    {"port 443", "https://meet.google.com:443/abc-defg-hij"},
    {"port 0443 is 443", "https://meet.google.com:0443/abc-defg-hij"},
    {"port 000443 is 443", "https://meet.google.com:000443/abc-defg-hij"},
    {"a scheme in capitals", "HTTPS://meet.google.com/abc-defg-hij"},
    {"a scheme in both cases", "hTTpS://meet.google.com/abc-defg-hij"},
    {"a host in capitals", "https://MEET.GOOGLE.COM/abc-defg-hij"},
    {"a host in both cases", "https://Meet.Google.com/abc-defg-hij"},
};

constexpr AddressCase shut[] = {
    {"http", "http://meet.google.com/abc-defg-hij"},
    {"http on port 443", "http://meet.google.com:443/abc-defg-hij"},
    {"another scheme", "wss://meet.google.com/abc-defg-hij"},
    {"a scheme that begins with https", "httpss://meet.google.com/abc-defg-hij"},
    {"no scheme", "//meet.google.com/abc-defg-hij"},
    {"no scheme and no slashes", "meet.google.com/abc-defg-hij"},
    {"no authority", "https:/meet.google.com/abc-defg-hij"},
    {"a user", "https://user@meet.google.com/abc-defg-hij"},
    {"a user and a password", "https://user:pw@meet.google.com/abc-defg-hij"},
    {"a password alone", "https://:pw@meet.google.com/abc-defg-hij"},
    {"an empty user", "https://@meet.google.com/abc-defg-hij"},
    {"an empty user and an empty password", "https://:@meet.google.com/abc-defg-hij"},
    {"port 444", "https://meet.google.com:444/abc-defg-hij"},
    {"port 80", "https://meet.google.com:80/abc-defg-hij"},
    {"port 0", "https://meet.google.com:0/abc-defg-hij"},
    {"port 4430", "https://meet.google.com:4430/abc-defg-hij"},
    {"a port that overflows 16 bits to 443", "https://meet.google.com:65979/abc-defg-hij"},
    {"a port that overflows 32 bits to 443", "https://meet.google.com:4294967739/abc-defg-hij"},
    {"a port that overflows 64 bits to 443",
     "https://meet.google.com:18446744073709552059/abc-defg-hij"},
    {"a port with letters", "https://meet.google.com:443x/abc-defg-hij"},
    {"a host with a further domain", "https://meet.google.com.example.org/abc-defg-hij"},
    {"the host as the user of a foreign host", "https://meet.google.com@example.org/abc-defg-hij"},
    {"the host and port as user and password of a foreign host",
     "https://meet.google.com:443@example.org/abc-defg-hij"},
    {"a sub-domain", "https://www.meet.google.com/abc-defg-hij"},
    {"a foreign prefix", "https://notmeet.google.com/abc-defg-hij"},
    {"a trailing dot", "https://meet.google.com./abc-defg-hij"},
    {"a host with an escape", "https://meet%2Egoogle.com/abc-defg-hij"},
    {"a host with an escaped letter", "https://%6Deet.google.com/abc-defg-hij"},
    {"an empty host", "https:///abc-defg-hij"},
    {"an empty host with a port", "https://:443/abc-defg-hij"},
    {"the host in the path of a foreign one", "https://example.org/meet.google.com/abc-defg-hij"},
    {"the host in the fragment of a foreign one",
     "https://example.org#meet.google.com/abc-defg-hij"},
    {"a backslash before a foreign host", R"(https://meet.google.com\@example.org/abc-defg-hij)"},
    {"leading white space", " https://meet.google.com/abc-defg-hij"},
    {"a line break at the end", "https://meet.google.com/abc-defg-hij\n"},
    {"nothing", ""},
};

TEST(MeetingAddress, IsOpenToPlainSecureAddresses) {
  for (const AddressCase& row : open) {
    SCOPED_TRACE(row.sentence);
    EXPECT_EQ(test::meetingKey(row.raw), "meet:abc-defg-hij");
  }
}

TEST(MeetingAddress, IsShutToEveryOther) {
  for (const AddressCase& row : shut) {
    SCOPED_TRACE(row.sentence);
    EXPECT_EQ(test::meetingKey(row.raw), std::nullopt);
    EXPECT_EQ(test::keyOf(clientHost(row.raw)), std::nullopt);
  }
}

// An address literal is no sub-domain, whatever letters it holds.
TEST(MeetingAddress, IsShutToAddressLiterals) {
  const AddressCase cases[] = {
      {"a loopback address", "https://[::1]/j/123456789"},
      {"a future address that ends like a domain", "https://[v1.zoom.us]/j/123456789"},
      {"the same under the other domain", "https://[vF.a.zoom.com]/j/123456789"},
  };
  for (const AddressCase& row : cases) {
    SCOPED_TRACE(row.sentence);
    EXPECT_EQ(test::meetingKey(row.raw), std::nullopt);
    EXPECT_EQ(test::keyOf(clientHost(row.raw)), std::nullopt);
  }
}

struct SecureHostCase {
  std::string_view sentence;
  std::string_view raw;
  std::optional<std::string> host;
};

TEST(MeetingAddress, GivesTheLowerCasedHostOfASecureAddress) {
  const SecureHostCase cases[] = {
      {"any host will do", "https://Example.ORG/path", "example.org"},
      {"port 443 spelled out", "HTTPS://Example.org:443", "example.org"},
      {"a trailing dot stays", "https://example.org./", "example.org."},
      {"an escape is not decoded", "https://ex%2Dmple.org/", "ex%2dmple.org"},
      {"http has none", "http://example.org/", std::nullopt},
      {"a user has none", "https://u@example.org/", std::nullopt},
      {"port 444 has none", "https://example.org:444/", std::nullopt},
      {"no authority has none", "https:path", std::nullopt},
      {"no scheme has none", "//example.org/", std::nullopt},
  };
  for (const SecureHostCase& row : cases) {
    SCOPED_TRACE(row.sentence);
    const std::optional<UrlComponents> url = urlComponents(row.raw);
    ASSERT_TRUE(url);
    EXPECT_EQ(secureHost(*url), row.host);
  }
}

}  // namespace
}  // namespace callmonitor
