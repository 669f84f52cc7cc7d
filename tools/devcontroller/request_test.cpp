/*
 * Checks request parsing, form decoding, the replies and the keep-alive rule without a socket. The
 * parser gets wire text as a client would send it, while the route and keep-alive tests fill in a
 * Request by hand. Most tests walk a table and print the failing input, so a new case is usually
 * one more row. Replies are compared byte for byte, so a change to a text or to the order of
 * header fields shows up here.
 */
#include <gtest/gtest.h>

#include "request.h"
#include "routes.h"

namespace devcontroller {
namespace {

TEST(ParseRequest, FramesBodiesAndReportsIncompleteOrBadInput) {
  struct Case {
    std::string wire;
    ParseStatus status;
    std::string body;
    std::size_t leftover;  // bytes after the request
  } cases[] = {
      {"POST /instance/?hostname=a HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\nNEXT",
       ParseStatus::Complete, "", 4},
      {"POST /policy/ HTTP/1.1\r\nContent-Length: 3\r\n\r\nabcd", ParseStatus::Complete, "abc", 1},
      {"POST /policy/ HTTP/1.1\r\nContent-Length: 3\r\n\r\nab", ParseStatus::NeedMore, "", 0},
      {"POST /policy/ HTTP/1.1\r\nHost: x\r\n", ParseStatus::NeedMore, "", 0},
      {"POST /p HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n1;x\r\nd\r\n0\r\n\r\n",
       ParseStatus::Complete, "abcd", 0},
      {"POST /p HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n", ParseStatus::NeedMore,
       "", 0},
      {"POST /p HTTP/1.1\r\nContent-Length: x\r\n\r\n", ParseStatus::Malformed, "", 0},
      {"GARBAGE\r\n\r\n", ParseStatus::Malformed, "", 0},
      {"GET / HTTP/2\r\n\r\n", ParseStatus::Malformed, "", 0},
  };
  for (const Case& c : cases) {
    ParseResult result = parseRequest(c.wire);
    EXPECT_EQ(result.status, c.status) << c.wire;
    // The other results carry an empty request and consume nothing, so just their status is
    // compared.
    if (c.status == ParseStatus::Complete) {
      EXPECT_EQ(result.request.body, c.body) << c.wire;
      // In the first case the four bytes of NEXT must stay outside consumed, or the connection
      // would lose the start of its next request.
      EXPECT_EQ(result.consumed, c.wire.size() - c.leftover) << c.wire;
    }
  }
}

TEST(DecodeForm, DecodesPlusPercentAndKeepsFirstRepeat) {
  // The second copies must not replace the first, %C3%A9 becomes two bytes, and %zz has no hex
  // digits and stays.
  auto fields = decodeForm("copies=3&freq=0+2+%2A+%2A+%2A&hostname=%C3%A9&tool=&copies=9&bad=%zz");
  EXPECT_EQ(fields["copies"], "3");
  EXPECT_EQ(fields["freq"], "0 2 * * *");
  EXPECT_EQ(fields["hostname"], "\xC3\xA9");
  EXPECT_EQ(fields["tool"], "");
  EXPECT_EQ(fields["bad"], "%zz");
}

TEST(Answer, RepliesToBothEndpointsAndRefusesTheRest) {
  // Leaves the headers empty, since answer reads the method, the target and the body.
  auto request = [](std::string method, std::string target, std::string body) {
    Request r;
    r.method = std::move(method);
    r.target = std::move(target);
    r.version = "HTTP/1.1";
    r.body = std::move(body);
    return r;
  };
  // An instance request carries its form in the query, a policy request in the body. "copies=3"
  // reports freq because that is the next key looked for. The GET has a known path and so gets
  // 405, not 404.
  struct Case {
    Request request;
    int status;
    std::string body;
  } cases[] = {
      {request("POST", "/instance/?hostname=web+1", ""), 200, "registered instance web 1\n"},
      {request("POST", "/policy/", "copies=3&freq=0+2+%2A+%2A+%2A&hostname=web1&tool=tar"), 200,
       "policy set for web1: tar, 3 copies, 0 2 * * *\n"},
      {request("POST", "/policy/", "copies=3"), 400, "missing freq\n"},
      {request("POST", "/instance/", ""), 400, "missing hostname\n"},
      {request("GET", "/instance/?hostname=a", ""), 405, "use POST\n"},
      {request("POST", "/other", ""), 404, "not found\n"},
  };
  for (const Case& c : cases) {
    Reply reply = answer(c.request);
    EXPECT_EQ(reply.status, c.status) << c.request.target;
    EXPECT_EQ(reply.body, c.body) << c.request.target;
  }
  EXPECT_EQ(serialize(Reply{200, "OK", "hi\n"}, false),
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 3\r\n"
            "Connection: close\r\n\r\nhi\n");
}

TEST(Shedding, GatesOnlyInstanceRequestsAndSaysWhenToComeBack) {
  auto request = [](std::string method, std::string target) {
    Request r;
    r.method = std::move(method);
    r.target = std::move(target);
    return r;
  };
  // An empty hostname still counts as a registration, so the second case expects an empty string
  // and not nullopt.
  struct Case {
    Request request;
    std::optional<std::string> host;
  } cases[] = {
      {request("POST", "/instance/?hostname=web+1"), "web 1"},
      {request("POST", "/instance/?tool=tar&hostname="), ""},
      {request("POST", "/instance/"), std::nullopt},  // answered 400, never shed
      {request("GET", "/instance/?hostname=a"), std::nullopt},
      {request("POST", "/policy/?hostname=a"), std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(registeringHost(c.request), c.host) << c.request.method << " " << c.request.target;
  // The body is 40 bytes with its newline. Retry-After comes after Content-Length, and a
  // connection kept alive gets no Connection field.
  EXPECT_EQ(serialize(shed(3), true),
            "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\n"
            "Content-Length: 40\r\nRetry-After: 3\r\n\r\n"
            "too many registrations; retry after 3 s\n");
}

TEST(KeepAlive, FollowsConnectionFieldAndVersion) {
  Request r;
  r.version = "HTTP/1.1";
  EXPECT_TRUE(r.keepAlive());
  // The key must be lower case, as the parser stores it, because header() looks it up exactly; the
  // value may have any case.
  r.headers["connection"] = "Close";
  EXPECT_FALSE(r.keepAlive());
  // From here the default is turned round: with no Connection field, HTTP/1.0 closes and has to
  // ask to stay open.
  r.version = "HTTP/1.0";
  r.headers.clear();
  EXPECT_FALSE(r.keepAlive());
  r.headers["connection"] = "keep-alive";
  EXPECT_TRUE(r.keepAlive());
}

}  // namespace
}  // namespace devcontroller
