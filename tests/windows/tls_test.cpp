// Redirects to https go over the system's own TLS (SChannel), which checks the server's
// certificate against the system's trusted roots and the host name. The tests' roots are put into
// the test prefix's store by trust_root.exe, and taken out again afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>

#include "dead_ports.h"
#include "registration.h"
#include "test_certificate.h"
#include "tls_server.h"
#include "wine.h"

namespace {

using testsupport::reply;
using testsupport::TestCertificate;
using testsupport::TlsServer;

// Ignores the request. Content-Length 6 is the length of "secure", which tells the client where
// the body ends.
std::string answerSecure(const std::string&) {
  return "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nsecure";
}

// Gives each test a temporary directory for its certificate files. files_ remembers what trust()
// wrote, so that TearDown can remove it.
class Tls : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/hov-wine-tls.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    directory_ = pattern;
  }

  void TearDown() override {
    // An empty list makes the tool remove the tests' roots and add none. The files go before the
    // directory, because rmdir takes only an empty one.
    trust({});
    for (const std::string& file : files_) ::unlink(file.c_str());
    ::rmdir(directory_.c_str());
  }

  // Makes exactly these certificates the tests' trusted roots.
  void trust(const std::vector<const TestCertificate*>& certificates) {
    std::vector<std::string> args;
    for (const TestCertificate* certificate : certificates) {
      // files_ keeps growing across calls, so names stay distinct within a test: root0.der,
      // root1.der and so on.
      const std::string file = directory_ + "/root" + std::to_string(files_.size()) + ".der";
      // The temporary stream is closed at the end of this statement, so the file is complete
      // before trust_root.exe reads it.
      std::ofstream(file, std::ios::binary) << certificate->der();
      files_.push_back(file);
      args.push_back(wine::windowsPath(file));
    }
    testsupport::ProgramResult run = wine::runWindowsProgram(wine::tool("trust_root.exe"), args);
    ASSERT_EQ(run.status, 0) << run.err;
  }

 private:
  std::string directory_;
  std::vector<std::string> files_;
};

TEST_F(Tls, RedirectToHttpsNeedsATrustedCertificateForTheHost) {
  HOV_REQUIRE_WINE();
  const TestCertificate forName = TestCertificate::selfSigned("DNS:localhost");
  const TestCertificate forOtherName = TestCertificate::selfSigned("DNS:other.invalid");
  const TestCertificate forAddress = TestCertificate::selfSigned("IP:127.0.0.1");
  const TestCertificate forOtherAddress = TestCertificate::selfSigned("IP:127.0.0.2");
  // Has the same name as forName but is left out of trust(), so only the missing root can explain
  // its refusal.
  const TestCertificate untrusted = TestCertificate::selfSigned("DNS:localhost");
  trust({&forName, &forOtherName, &forAddress, &forOtherAddress});
  struct Case {
    const char* name;
    const TestCertificate& certificate;
    const char* host;
    bool accepted;
  } cases[] = {
      {"trusted, for the host name", forName, "localhost", true},
      {"trusted, for the host name ended by a dot", forName, "localhost.", true},
      {"trusted, for another host name", forOtherName, "localhost", false},
      {"not trusted", untrusted, "localhost", false},
      {"trusted, for the address", forAddress, "127.0.0.1", true},
      {"trusted, for another address", forOtherAddress, "127.0.0.1", false},
      {"trusted for the name, reached by address", forName, "127.0.0.1", false},
  };
  const std::string a = "127.0.81.60";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own server, so requests() tells of this case alone.
    TlsServer server(c.certificate, answerSecure);
    const std::string location =
        "https://" + std::string(c.host) + ":" + std::to_string(server.port()) + "/secure";
    // The first request is redirected to the TLS server; the second gets "policy" directly, and is
    // reached only if the redirect succeeded.
    testsupport::Outcome got = testsupport::runAgainst(
        a, {{reply(302, "Found", "", {"Location: " + location})}, {reply(200, "OK", "policy")}},
        testsupport::registerArgs(a));
    if (c.accepted) {
      EXPECT_EQ(got.run.status, 0) << got.run.err;
      // "secure" came over TLS and "policy" from the plain server, in the order of the two
      // requests.
      EXPECT_EQ(got.run.out, "securepolicy");
      EXPECT_EQ(server.requests(), 1);
    } else {
      EXPECT_EQ(got.run.status, 1);
      EXPECT_EQ(got.run.out, "");
      // Only the start of the message is compared; the detail after the opening bracket is left
      // open.
      const std::string cause =
          "Post \"" + location + "\": TLS handshake failed: certificate verify failed (";
      EXPECT_TRUE(testsupport::isFatalLineStartingWith(got.run.err, cause));
      // The client gives up on the certificate before it sends a request, so no head is ever read
      // in full.
      EXPECT_EQ(server.requests(), 0);
    }
  }
}

TEST_F(Tls, SilentServerEndsTheHandshakeAfterTheLimit) {
  HOV_REQUIRE_WINE();
  // Takes the connection into its queue and never answers the TLS hello.
  testsupport::SilentListener silent;
  ASSERT_NE(silent.port(), 0);
  const std::string location = "https://127.0.0.1:" + std::to_string(silent.port()) + "/";
  const std::string a = "127.0.81.61";
  // One scripted reply is enough: the run fails while following the redirect, before any second
  // request.
  testsupport::Outcome got = testsupport::runAgainst(
      a, {{reply(302, "Found", "", {"Location: " + location})}}, testsupport::registerArgs(a));
  EXPECT_EQ(got.run.status, 1);
  EXPECT_TRUE(
      testsupport::isFatalLogLine(got.run.err, "Post \"" + location + "\": TLS handshake timeout"));
}

}  // namespace
