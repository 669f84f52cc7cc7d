#include "http/url/url_reading.h"

#include <gtest/gtest.h>

#include <boost/url/parse.hpp>

namespace http {
namespace {

TEST(ReadUrlReference, ReadsHostsThatBeginLikeAnIpv4AddressAsNames) {
  const struct {
    std::string_view text;
    std::string_view host;  // empty: refused
    std::string_view port;
    std::string_view path;
    std::string_view query;
  } cases[] = {
      {"http://192.0.2.10.example:8000/next", "192.0.2.10.example", "8000", "/next", ""},
      {"http://192.0.2.10.example", "192.0.2.10.example", "", "", ""},
      {"http://192.0.2.10.example.?q=1", "192.0.2.10.example.", "", "", "q=1"},
      {"//u:p@1.2.3.4-a.b:1/x#f", "1.2.3.4-a.b", "1", "/x", ""},
      {"http://1.2.3.4x:80/", "1.2.3.4x", "80", "/", ""},
      // Whole addresses and ordinary names are read as before.
      {"http://192.0.2.10:8000/next", "192.0.2.10", "8000", "/next", ""},
      {"http://name.example/a", "name.example", "", "/a", ""},
      // Neither a whole address nor a name: refused.
      {"http://192.0.2.10./next", "", "", "", ""},
      {"http://10.1.2.3.:3128", "", "", "", ""},
      {"//1.2.3.4.5/x", "", "", "", ""},
      {"http://1.2.3.4:80x/", "", "", "", ""},
      {"http://1.2.3.4.a:8000x/", "", "", "", ""},
      {"http://1.2.3.4.a%zz/", "", "", "", ""},
  };
  for (const auto& c : cases) {
    const std::optional<ReadUrl> read = readUrlReference(c.text);
    if (c.host.empty()) {
      EXPECT_FALSE(read) << c.text << " read as " << read->whole().buffer();
      continue;
    }
    ASSERT_TRUE(read) << c.text;
    const boost::urls::url url = read->whole();
    EXPECT_EQ(url.buffer(), c.text);
    EXPECT_EQ(url.host_type(), c.host.find_first_not_of("0123456789.") == std::string_view::npos
                                   ? boost::urls::host_type::ipv4
                                   : boost::urls::host_type::name)
        << c.text;
    EXPECT_EQ(url.encoded_host(), c.host) << c.text;
    EXPECT_EQ(url.port(), c.port) << c.text;
    EXPECT_EQ(url.encoded_path(), c.path) << c.text;
    EXPECT_EQ(url.encoded_query(), c.query) << c.text;
  }
}

TEST(ReadAbsoluteUrl, WantsAScheme) {
  EXPECT_TRUE(readAbsoluteUrl("http://10.1.2.3.example:3128"));
  EXPECT_FALSE(readAbsoluteUrl("//10.1.2.3.example:3128"));
  EXPECT_FALSE(readAbsoluteUrl("/path"));
}

// The mending above exists because the URL library misreads these hosts. When this test
// fails, the library reads them right, and the mending in url_reading.cpp can go.
TEST(UrlLibrary, StillMisreadsAHostThatBeginsLikeAnIpv4Address) {
  const auto parsed = boost::urls::parse_uri("http://192.0.2.10.example:8000/next");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->encoded_host(), "192.0.2.10");
  EXPECT_EQ(parsed->encoded_path(), ".example:8000/next");
}

}  // namespace
}  // namespace http
