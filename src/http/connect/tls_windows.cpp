// TLS through the system's own provider (SChannel, by way of SSPI): the transport, its
// handshake and its records. The server's certificate is checked by certificate_check_windows.
#include <winsock2.h>
#include <windows.h>
#include <wincrypt.h>
#define SECURITY_WIN32
#include <schannel.h>
#include <security.h>

#include <boost/asio/error.hpp>
#include <boost/asio/write.hpp>
#include <cstring>
#include <optional>

#include "http/connect/certificate_check_windows.h"
#include "http/connect/deadline.h"
#include "http/connect/socket_errors.h"
#include "http/connect/system_message_windows.h"
#include "http/connect/tcp_transport.h"
#include "http/connect/tls.h"
#include "platform/utf16_windows.h"

namespace http {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

constexpr DWORD kContextFlags = ISC_REQ_SEQUENCE_DETECT | ISC_REQ_REPLAY_DETECT |
                                ISC_REQ_CONFIDENTIALITY | ISC_REQ_EXTENDED_ERROR |
                                ISC_REQ_ALLOCATE_MEMORY | ISC_REQ_STREAM;

// Protocol versions the connection may not end up with, whatever the system still allows.
constexpr DWORD kTooOld =
    SP_PROT_SSL2_CLIENT | SP_PROT_SSL3_CLIENT | SP_PROT_TLS1_0_CLIENT | SP_PROT_TLS1_1_CLIENT;

// An upper bound on handshake rounds, so a peer that keeps the exchange going cannot hold the
// program in a loop (the time limit covers only the waiting).
constexpr int kMaxRounds = 64;

boost::system::error_code securityError(SECURITY_STATUS status) {
  return {static_cast<int>(status), boost::system::system_category()};
}

std::string handshakeFailure(const std::string& why) { return "TLS handshake failed: " + why; }

class SchannelTransport : public Transport {
 public:
  /// After the handshake, reads and writes end by `runDeadline`, when there is one.
  SchannelTransport(asio::io_context& io, tcp::socket socket,
                    std::optional<Clock::time_point> runDeadline)
      : io_(io), socket_(std::move(socket)), runDeadline_(runDeadline) {}

  ~SchannelTransport() override {
    if (haveContext_) ::DeleteSecurityContext(&context_);
    if (haveCredentials_) ::FreeCredentialsHandle(&credentials_);
  }

  SchannelTransport(const SchannelTransport&) = delete;
  SchannelTransport& operator=(const SchannelTransport&) = delete;

  /// Runs the handshake and checks the server's certificate; the cause when it fails.
  std::optional<std::string> handshake(const Host& host, Clock::duration limit);

  std::size_t readSome(char* into, std::size_t size, boost::system::error_code& ec) override;
  std::size_t writeAll(std::string_view bytes, boost::system::error_code& ec) override;

  bool idleConnectionBroken() override {
    return closed_ || plainOffset_ < plaintext_.size() || !incoming_.empty() ||
           idleSocketBroken(socket_);
  }

 private:
  std::optional<std::string> acquireCredentials();
  std::optional<std::string> checkPeer(const Host& host);
  std::optional<std::string> negotiate(bool fromStart);
  bool decryptRecord(boost::system::error_code& ec);
  bool decryptBuffered(boost::system::error_code& ec, bool& decrypted);
  std::optional<std::string> receiveMore();
  std::optional<std::string> send(const std::string& token);

  asio::io_context& io_;
  tcp::socket socket_;
  CredHandle credentials_{};
  CtxtHandle context_{};
  bool haveCredentials_ = false;
  bool haveContext_ = false;
  std::wstring serverName_;
  std::optional<Clock::time_point> deadline_;
  std::optional<Clock::time_point> runDeadline_;
  SecPkgContext_StreamSizes sizes_{};
  std::string incoming_;   // received, not yet decrypted
  std::string plaintext_;  // decrypted, not yet read from plainOffset_ on
  std::size_t plainOffset_ = 0;
  bool closed_ = false;
};

std::optional<std::string> SchannelTransport::handshake(const Host& host, Clock::duration limit) {
  deadline_ = Clock::now() + limit;
  if (auto failure = acquireCredentials()) return failure;
  // Server name indication carries names only, never addresses, and no final dot.
  if (!host.address) serverName_ = platform::widen(host.certificateName());
  if (auto failure = negotiate(true)) return failure;
  deadline_.reset();
  if (auto failure = checkPeer(host)) return failure;
  const SECURITY_STATUS status =
      ::QueryContextAttributesW(&context_, SECPKG_ATTR_STREAM_SIZES, &sizes_);
  if (status != SEC_E_OK) return handshakeFailure(systemMessage(status));
  return std::nullopt;
}

std::optional<std::string> SchannelTransport::acquireCredentials() {
  SCHANNEL_CRED settings{};
  settings.dwVersion = SCHANNEL_CRED_VERSION;
  // The certificate is checked after the handshake, with the reason kept for the error text;
  // no client certificate is ever offered.
  settings.dwFlags =
      SCH_CRED_MANUAL_CRED_VALIDATION | SCH_CRED_NO_DEFAULT_CREDS | SCH_USE_STRONG_CRYPTO;
  const SECURITY_STATUS status =
      ::AcquireCredentialsHandleW(nullptr, const_cast<wchar_t*>(UNISP_NAME_W), SECPKG_CRED_OUTBOUND,
                                  nullptr, &settings, nullptr, nullptr, &credentials_, nullptr);
  if (status != SEC_E_OK) return handshakeFailure(systemMessage(status));
  haveCredentials_ = true;
  return std::nullopt;
}

// The protocol version the handshake ended with, and the server's certificate.
std::optional<std::string> SchannelTransport::checkPeer(const Host& host) {
  SecPkgContext_ConnectionInfo connection{};
  if (::QueryContextAttributesW(&context_, SECPKG_ATTR_CONNECTION_INFO, &connection) == SEC_E_OK &&
      (connection.dwProtocol & kTooOld))
    return handshakeFailure("protocol version older than TLS 1.2");

  const CERT_CONTEXT* certificate = nullptr;
  const SECURITY_STATUS status =
      ::QueryContextAttributesW(&context_, SECPKG_ATTR_REMOTE_CERT_CONTEXT, &certificate);
  if (status != SEC_E_OK || certificate == nullptr)
    return handshakeFailure("no server certificate");
  std::optional<std::string> untrusted = untrustedBecause(certificate, host);
  ::CertFreeCertificateContext(certificate);
  if (untrusted) return handshakeFailure("certificate verify failed (" + *untrusted + ")");
  return std::nullopt;
}

std::size_t SchannelTransport::readSome(char* into, std::size_t size,
                                        boost::system::error_code& ec) {
  while (plainOffset_ == plaintext_.size()) {
    plaintext_.clear();
    plainOffset_ = 0;
    if (!decryptRecord(ec)) return 0;
  }
  const std::size_t n = std::min(size, plaintext_.size() - plainOffset_);
  std::memcpy(into, plaintext_.data() + plainOffset_, n);
  plainOffset_ += n;
  ec = {};
  return n;
}

std::size_t SchannelTransport::writeAll(std::string_view bytes, boost::system::error_code& ec) {
  std::size_t written = 0;
  std::string record;
  while (written < bytes.size()) {
    const std::size_t chunk =
        std::min<std::size_t>(bytes.size() - written, sizes_.cbMaximumMessage);
    record.assign(sizes_.cbHeader + chunk + sizes_.cbTrailer, '\0');
    char* header = record.data();
    char* data = header + sizes_.cbHeader;
    std::memcpy(data, bytes.data() + written, chunk);
    SecBuffer buffers[4] = {{sizes_.cbHeader, SECBUFFER_STREAM_HEADER, header},
                            {static_cast<ULONG>(chunk), SECBUFFER_DATA, data},
                            {sizes_.cbTrailer, SECBUFFER_STREAM_TRAILER, data + chunk},
                            {0, SECBUFFER_EMPTY, nullptr}};
    SecBufferDesc message{SECBUFFER_VERSION, 4, buffers};
    const SECURITY_STATUS status = ::EncryptMessage(&context_, 0, &message, 0);
    if (status != SEC_E_OK) {
      ec = securityError(status);
      return written;
    }
    // The trailer may come out shorter than its maximum; the three parts stay adjacent.
    const std::size_t length = buffers[0].cbBuffer + buffers[1].cbBuffer + buffers[2].cbBuffer;
    writeAllBefore(io_, socket_, socket_, runDeadline_, asio::buffer(record.data(), length), ec);
    if (ec) return written;
    written += chunk;
  }
  return written;
}

// Handshake messages until the context is complete: from the start, or again when the server
// sends handshake messages on an established connection. The cause when it fails.
std::optional<std::string> SchannelTransport::negotiate(bool fromStart) {
  bool first = fromStart;
  bool needInput = false;
  for (int round = 0; round < kMaxRounds; ++round) {
    if (needInput) {
      if (auto failure = receiveMore()) return failure;
    }
    SecBuffer input[2] = {{static_cast<ULONG>(incoming_.size()), SECBUFFER_TOKEN, incoming_.data()},
                          {0, SECBUFFER_EMPTY, nullptr}};
    SecBufferDesc inputDesc{SECBUFFER_VERSION, 2, input};
    SecBuffer output[1] = {{0, SECBUFFER_TOKEN, nullptr}};
    SecBufferDesc outputDesc{SECBUFFER_VERSION, 1, output};
    ULONG attributes = 0;
    const SECURITY_STATUS status = ::InitializeSecurityContextW(
        &credentials_, first ? nullptr : &context_,
        serverName_.empty() ? nullptr : serverName_.data(), kContextFlags, 0, 0,
        first ? nullptr : &inputDesc, 0, first ? &context_ : nullptr, &outputDesc, &attributes,
        nullptr);
    if (first && !FAILED(status)) haveContext_ = true;
    first = false;

    if (status == SEC_E_INCOMPLETE_MESSAGE) {
      needInput = true;
      continue;
    }
    // A token goes out even with a failure: it is the alert that tells the server why.
    if (output[0].pvBuffer != nullptr) {
      const std::string token(static_cast<char*>(output[0].pvBuffer), output[0].cbBuffer);
      ::FreeContextBuffer(output[0].pvBuffer);
      if (auto failure = send(token)) return failure;
    }
    if (status == SEC_I_INCOMPLETE_CREDENTIALS) continue;  // asked for a client certificate
    if (FAILED(status)) return handshakeFailure(systemMessage(status));
    // Bytes after the handshake message are the start of the next one, or of the data.
    if (input[1].BufferType == SECBUFFER_EXTRA)
      incoming_.erase(0, incoming_.size() - input[1].cbBuffer);
    else incoming_.clear();
    if (status == SEC_E_OK) return std::nullopt;
    if (status != SEC_I_CONTINUE_NEEDED) return handshakeFailure(systemMessage(status));
    needInput = incoming_.empty();
  }
  return handshakeFailure("too many handshake messages");
}

// Decrypts the next record into the plaintext, reading as needed. False with `ec` at the end
// of the stream (eof, also after the peer's close message) or on failure.
bool SchannelTransport::decryptRecord(boost::system::error_code& ec) {
  while (!closed_) {
    if (!incoming_.empty()) {
      bool decrypted = false;
      if (!decryptBuffered(ec, decrypted)) return false;
      if (decrypted) {
        if (!plaintext_.empty()) return true;
        continue;
      }
    }
    char buffer[16 * 1024];
    const std::size_t n =
        readSomeBefore(io_, socket_, socket_, runDeadline_, asio::buffer(buffer), ec);
    if (ec) return false;
    incoming_.append(buffer, n);
  }
  ec = asio::error::eof;
  return false;
}

// Decrypts the record at the start of what was received, when it is whole (`decrypted`). False
// with `ec` on failure.
bool SchannelTransport::decryptBuffered(boost::system::error_code& ec, bool& decrypted) {
  SecBuffer buffers[4] = {{static_cast<ULONG>(incoming_.size()), SECBUFFER_DATA, incoming_.data()},
                          {0, SECBUFFER_EMPTY, nullptr},
                          {0, SECBUFFER_EMPTY, nullptr},
                          {0, SECBUFFER_EMPTY, nullptr}};
  SecBufferDesc message{SECBUFFER_VERSION, 4, buffers};
  const SECURITY_STATUS status = ::DecryptMessage(&context_, &message, 0, nullptr);
  if (status == SEC_E_INCOMPLETE_MESSAGE) return true;
  if (status != SEC_E_OK && status != SEC_I_RENEGOTIATE && status != SEC_I_CONTEXT_EXPIRED) {
    ec = securityError(status);
    return false;
  }
  decrypted = true;
  // The record is decrypted in place; what follows it stays for the next call.
  std::string rest;
  for (const SecBuffer& buffer : buffers) {
    if (buffer.BufferType == SECBUFFER_DATA)
      plaintext_.append(static_cast<const char*>(buffer.pvBuffer), buffer.cbBuffer);
    if (buffer.BufferType == SECBUFFER_EXTRA)
      rest.assign(static_cast<const char*>(buffer.pvBuffer), buffer.cbBuffer);
  }
  incoming_ = std::move(rest);
  if (status == SEC_I_CONTEXT_EXPIRED) closed_ = true;  // the peer's close message
  // Handshake messages on an established connection (TLS 1.3 session tickets, key updates) go
  // back through the handshake.
  if (status == SEC_I_RENEGOTIATE && negotiate(false).has_value()) {
    ec = securityError(status);
    return false;
  }
  return true;
}

// Reads more bytes of the handshake, before the deadline while one is set.
std::optional<std::string> SchannelTransport::receiveMore() {
  char buffer[16 * 1024];
  boost::system::error_code ec;
  std::size_t n = 0;
  if (deadline_) {
    const DeadlineOutcome outcome = runBefore(io_, socket_, *deadline_, [&](auto handler) {
      socket_.async_read_some(asio::buffer(buffer), handler);
    });
    if (outcome.timedOut) return "TLS handshake timeout";
    ec = outcome.error;
    n = outcome.bytes;
  } else {
    n = socket_.read_some(asio::buffer(buffer), ec);
  }
  if (ec == asio::error::eof) return handshakeFailure("unexpected EOF");
  if (ec) return handshakeFailure(readFailure(ec));
  incoming_.append(buffer, n);
  return std::nullopt;
}

// Sends a handshake token, before the deadline while one is set.
std::optional<std::string> SchannelTransport::send(const std::string& token) {
  boost::system::error_code ec;
  if (deadline_) {
    const DeadlineOutcome outcome = runBefore(io_, socket_, *deadline_, [&](auto handler) {
      asio::async_write(socket_, asio::buffer(token), handler);
    });
    if (outcome.timedOut) return "TLS handshake timeout";
    ec = outcome.error;
  } else {
    asio::write(socket_, asio::buffer(token), ec);
  }
  if (ec) return handshakeFailure(writeFailure(ec));
  return std::nullopt;
}

}  // namespace

// Extra trusted certificates serve the unit tests of the Linux build; the Windows program
// trusts exactly what the system trusts.
struct TlsConnector::Impl {
  std::optional<Clock::time_point> runDeadline;
};

TlsConnector::TlsConnector(const TlsSettings& settings) : impl_(std::make_unique<Impl>()) {
  impl_->runDeadline = settings.runDeadline;
}

TlsConnector::~TlsConnector() = default;

std::unique_ptr<Transport> TlsConnector::handshake(asio::io_context& io, tcp::socket socket,
                                                   const Host& host, Clock::duration limit,
                                                   std::string& cause) {
  auto transport = std::make_unique<SchannelTransport>(io, std::move(socket), impl_->runDeadline);
  if (std::optional<std::string> failure = transport->handshake(host, limit)) {
    cause = *failure;
    return nullptr;
  }
  return transport;
}

}  // namespace http
