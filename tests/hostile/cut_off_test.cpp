// A controller that stops in the middle of a reply, with an orderly close or a reset, at every
// place of the reply. Before the head is complete the exchange fails with the fatal log line
// and status 1; once the head is in, the bytes read so far are the body, and the run goes on.
// Either way nothing is sent twice, and what was already written stays written.
#include <gtest/gtest.h>

#include "gzip_data.h"
#include "registration.h"

namespace hostile {
namespace {

using namespace testsupport;

enum class Ending { Close, Reset };
enum class Exchange { Instance, Policy };

// Answers normally until the request of `which`, answers that one with `bytes` and then ends
// the connection as `ending` says.
Routine misbehaveOn(Exchange which, std::string bytes, Ending ending) {
  const std::string victim = which == Exchange::Instance ? "/instance/" : "/policy/";
  return [=](Peer& peer) {
    while (const std::optional<Request> request = peer.readRequest()) {
      if (pathOf(*request) != victim) {
        if (!peer.send(reply(200, "OK", pathOf(*request) + " ok\n"))) return;
        continue;
      }
      peer.send(bytes);
      if (ending == Ending::Close) peer.close();
      else peer.reset();
      return;
    }
  };
}

// A body that compresses, but not to nothing, so half the compressed bytes carry some text.
std::string policyText() {
  std::string text;
  for (int i = 0; i < 400; ++i)
    text += "record " + std::to_string(i * 7919 % 1009) + " of the policy store\n";
  return text;
}

struct Place {
  const char* name;
  std::string bytes;
  bool headComplete;  // false: the exchange fails; true: the bytes so far are the body
  std::string body;   // the body kept (a prefix of it for gzip, where inflate may lag)
  enum class Kind { Plain, Gzip, DamagedGzip } kind = Kind::Plain;
};

std::vector<Place> places() {
  const std::string plain = policyText();
  const std::string zipped = gzipped(plain);
  std::string damaged = zipped;
  damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x55);
  const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::string gzipHead = "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
                               std::to_string(zipped.size()) + "\r\n\r\n";
  return {
      {"before the reply", "", false, ""},
      {"in the status line", "HTTP/1.1 20", false, ""},
      {"in a header field", "HTTP/1.1 200 OK\r\nContent-Len", false, ""},
      {"before the empty line", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n", false, ""},
      {"in a body of known length", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort", true,
       "short"},
      {"in a chunk size", chunked + "5\r\nhello\r\n3", true, "hello"},
      {"in a chunk", chunked + "5\r\nhel", true, "hel"},
      {"before the last chunk's end", chunked + "5\r\nhello\r\n0\r\n", true, "hello"},
      {"a chunk size that is not hexadecimal", chunked + "5\r\nhello\r\nzz\r\n", true, "hello"},
      {"in a gzip stream", gzipHead + zipped.substr(0, zipped.size() / 2), true, plain,
       Place::Kind::Gzip},
      {"after a damaged gzip stream", gzipHead + damaged, true, plain, Place::Kind::DamagedGzip},
  };
}

void expectBodyKept(const std::string& written, const Place& place) {
  switch (place.kind) {
    case Place::Kind::Plain: EXPECT_EQ(written, place.body); break;
    case Place::Kind::Gzip:
      EXPECT_FALSE(written.empty()) << "nothing of the gzip stream was decoded";
      EXPECT_LT(written.size(), place.body.size());
      EXPECT_EQ(written, place.body.substr(0, written.size()));
      break;
    case Place::Kind::DamagedGzip:
      // What inflate made of the bytes before it saw the damage: right up to the damage, and
      // possibly wrong just before it was noticed.
      ASSERT_GE(written.size(), 100u);
      EXPECT_EQ(written.substr(0, 100), place.body.substr(0, 100));
      break;
  }
}

TEST(CutOff, PolicyReplyEndsEarly) {
  const std::string a = loopback(201);
  for (const Ending ending : {Ending::Close, Ending::Reset}) {
    for (const Place& place : places()) {
      SCOPED_TRACE(std::string(place.name) + (ending == Ending::Close ? ", closed" : ", reset"));
      const Outcome got =
          runAgainst(a, misbehaveOn(Exchange::Policy, place.bytes, ending), registerArgs(a));
      EXPECT_EQ(countRequests(got.requests, "/instance/"), 1);
      EXPECT_EQ(countRequests(got.requests, "/policy/"), 1);
      ASSERT_EQ(got.run.out.substr(0, 14), "/instance/ ok\n");
      const std::string policyOutput = got.run.out.substr(14);
      if (!place.headComplete) {
        EXPECT_EQ(got.run.status, 1);
        EXPECT_EQ(policyOutput, "");
        EXPECT_TRUE(isFatalLineStartingWith(got.run.err, "Post \"" + policyUrl(a) + "\": "));
        if (ending == Ending::Reset) {
          EXPECT_NE(fatalMessage(got.run.err).find("reset"), std::string::npos) << got.run.err;
        }
      } else {
        EXPECT_EQ(got.run.status, 0) << got.run.err;
        EXPECT_EQ(got.run.err, "");
        expectBodyKept(policyOutput, place);
      }
    }
  }
}

// When the instance reply breaks off, no policy request follows a failure; a body cut short
// is written as far as it came and the policy request goes out once, on a new connection.
TEST(CutOff, InstanceReplyEndsEarly) {
  const std::string a = loopback(202);
  const std::vector<Place> all = places();
  for (const Ending ending : {Ending::Close, Ending::Reset}) {
    for (const Place& place : {all[1], all[3], all[4], all[5], all[6], all[9]}) {
      SCOPED_TRACE(std::string(place.name) + (ending == Ending::Close ? ", closed" : ", reset"));
      const Outcome got =
          runAgainst(a, misbehaveOn(Exchange::Instance, place.bytes, ending), registerArgs(a));
      EXPECT_EQ(countRequests(got.requests, "/instance/"), 1);
      if (!place.headComplete) {
        EXPECT_EQ(got.run.status, 1);
        EXPECT_EQ(got.run.out, "");
        EXPECT_TRUE(isFatalLineStartingWith(got.run.err, "Post \"" + instanceUrl(a) + "\": "));
        EXPECT_EQ(countRequests(got.requests, "/policy/"), 0);
        continue;
      }
      EXPECT_EQ(got.run.status, 0) << got.run.err;
      ASSERT_EQ(countRequests(got.requests, "/policy/"), 1);
      EXPECT_EQ(got.requests.back().connection, 1) << "the broken connection was used again";
      const std::string suffix = "/policy/ ok\n";
      ASSERT_GE(got.run.out.size(), suffix.size());
      EXPECT_EQ(got.run.out.substr(got.run.out.size() - suffix.size()), suffix);
      expectBodyKept(got.run.out.substr(0, got.run.out.size() - suffix.size()), place);
    }
  }
}

}  // namespace
}  // namespace hostile
