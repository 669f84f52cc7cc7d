/*
 * Answers DNS questions over UDP on loopback from a fixed table. The constructor binds the socket
 * and starts one thread, which receives a datagram, parses its question, looks up the name and
 * builds the reply on a copy of the question's own bytes. The table is not changed once the thread
 * runs, so it needs no lock; the stop flag and the question counter are atomic because other
 * threads use them.
 */
#include "fake_dns.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <optional>

namespace testsupport {

namespace {

constexpr std::uint16_t kTypeA = 1;
constexpr std::uint16_t kTypeAaaa = 28;
constexpr int kNoSuchName = 3;
constexpr int kServerFailure = 2;

struct Question {
  std::string name;  // lower case, without the final dot
  std::uint16_t type = 0;
  std::size_t end = 0;  // where the question ends in the message
};

std::uint16_t read16(const unsigned char* at) {
  return static_cast<std::uint16_t>((at[0] << 8) | at[1]);
}

void append16(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value & 0xFF);
}

// Takes messages with exactly one question after the 12-byte header. The name is a run of labels,
// each led by its length and ended by a zero byte. For "a.b" the position goes 12, 14, 16; the
// type is then at 17 and the question ends at 21.
std::optional<Question> readQuestion(const unsigned char* message, std::size_t size) {
  if (size < 12 || read16(message + 4) != 1) return std::nullopt;
  Question question;
  std::size_t at = 12;
  while (at < size && message[at] != 0) {
    const std::size_t length = message[at];
    // A length above 63 is no plain label, which also rules out compression pointers. The second
    // test keeps the label and the byte after it inside the message.
    if (length > 63 || at + 1 + length >= size) return std::nullopt;
    if (!question.name.empty()) question.name += '.';
    for (std::size_t i = 0; i < length; ++i)
      question.name += static_cast<char>(std::tolower(message[at + 1 + i]));
    at += 1 + length;
  }
  // Five bytes must remain: the closing zero, two of type and two of class.
  if (at + 5 > size) return std::nullopt;
  question.type = read16(message + at + 1);
  question.end = at + 5;
  return question;
}

}  // namespace

FakeDns::FakeDns(std::map<std::string, Record> records, bool silent)
    : records_(std::move(records)), silent_(silent) {
  fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (fd_ < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return;
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

FakeDns::~FakeDns() {
  // The thread polls the socket, so it is stopped and joined before the descriptor is closed.
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  if (fd_ >= 0) ::close(fd_);
}

std::string FakeDns::address() const { return port_ ? "127.0.0.1:" + std::to_string(port_) : ""; }

void FakeDns::serve() {
  unsigned char message[512];
  while (!stopping_) {
    pollfd ready{fd_, POLLIN, 0};
    // The short wait lets the loop see the stop flag while no questions come.
    if (::poll(&ready, 1, 50) <= 0) continue;
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t size = ::recvfrom(fd_, message, sizeof message, 0,
                                    reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (size <= 0) continue;
    // Counted before the silent check and the parsing, so unanswered and malformed datagrams count
    // too.
    ++questions_;
    if (silent_) continue;
    const std::optional<Question> question = readQuestion(message, static_cast<std::size_t>(size));
    if (!question) continue;

    int code = 0;
    std::vector<std::string> answers;
    const auto found = records_.find(question->name);
    // A known name without addresses of the asked type keeps code 0 and gets an empty answer,
    // which differs from "no such name".
    if (found == records_.end()) code = kNoSuchName;
    else if (found->second.serverFailure) code = kServerFailure;
    else if (question->type == kTypeA) answers = found->second.ipv4;
    else if (question->type == kTypeAaaa) answers = found->second.ipv6;

    // The header with the question's id, "response" and "recursion available" set, the
    // question as asked, then one record per address, named by a pointer to the question.
    std::string reply(reinterpret_cast<const char*>(message), question->end);
    // Keeps the "recursion desired" bit as the client sent it.
    reply[2] = static_cast<char>(0x80 | (message[2] & 0x01));
    reply[3] = static_cast<char>(0x80 | code);
    // Clears the answer, authority and additional counts. Records after the question, such as an
    // EDNS one, were not copied, so their count must not stay.
    reply[6] = reply[7] = reply[8] = reply[9] = reply[10] = reply[11] = 0;
    reply[7] = static_cast<char>(answers.size());
    for (const std::string& text : answers) {
      unsigned char bytes[16];
      const bool v6 = question->type == kTypeAaaa;
      if (::inet_pton(v6 ? AF_INET6 : AF_INET, text.c_str(), bytes) != 1) continue;
      // The top two bits mark a pointer; the rest is offset 12, where the question's name starts.
      append16(reply, 0xC00C);
      append16(reply, question->type);
      append16(reply, 1);  // class IN
      // The upper half of the 32-bit time to live.
      append16(reply, 0);
      append16(reply, 60);  // time to live
      append16(reply, v6 ? 16 : 4);
      reply.append(reinterpret_cast<const char*>(bytes), v6 ? 16 : 4);
    }
    ::sendto(fd_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
  }
}

}  // namespace testsupport
