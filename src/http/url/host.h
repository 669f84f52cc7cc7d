// What the host of a URL names: an IP address, a DNS name, or nothing that can be looked up.
// A host is read once, when its URL is split; the proxy choice, the dialler and the TLS check
// all take what they need from that reading, so that a text is never an address to one part of
// the program and a name to another.
#pragma once

#include <boost/asio/ip/address.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace http {

enum class HostKind {
  Address,  ///< an IPv4 or IPv6 address as text::readIp reads it
  Name,     ///< a DNS name, looked up before dialling (unless it is a loopback name)
  NoName,   ///< neither ("<nil>", "ex!ample"): no lookup can find it
};

/// Reads a host text (an IPv6 address without brackets). An address is what text::readIp
/// accepts: IPv4 only as four decimal numbers without leading zeros. A name is labels of
/// letters, digits, '-' and '_', each 1 to 63 bytes, at most 253 bytes in all, with an
/// optional final dot, whose last label is not a number.
///
/// Two kinds of text are refused, with the cause filled in:
/// - a text whose last label is a number (digits, or "0x" and hex digits) but that is not an
///   address: other readers take "127.1", "127.0.0.010", "0x7f.0.0.1" or "1.2.3.4.5" for
///   addresses of their own making, or for names ("neither an IP address nor a DNS name");
/// - a text with an empty label (".test", "a..b", "a..", "."): what a TLS library would take
///   ".test" to mean is a pattern for any name under test ("a DNS name with an empty label").
std::optional<HostKind> readHostKind(std::string_view host, std::string& cause);

/// A host as read once.
struct Host {
  /// As the URL writes it, without brackets: "192.0.2.10", "2001:db8::1", "www.example.test.".
  /// The name dialled and the name of the CONNECT request.
  std::string text;
  HostKind kind = HostKind::NoName;
  /// For an address: the address in the family it is written in (IPv6 text stays IPv6, also
  /// for an IPv4-mapped address). None for a name.
  std::optional<boost::asio::ip::address> address;
  /// "localhost" and names under ".localhost", in any letter case, with or without the final
  /// dot: loopback by their name, reached without asking a name server.
  bool loopbackName = false;

  /// A loopback name, or an address in 127.0.0.0/8 (also IPv4-mapped) or ::1.
  bool loopback() const;
  /// The name without its final dot, which only ends the name: what a certificate must name
  /// and what the server name indication carries. The text itself for an address.
  std::string_view certificateName() const;
};

/// Reads a host text once, as readHostKind reads it; nullopt with the cause when it refuses it.
/// A URL's host may be neither an address nor a name ("<nil>"): its exchange fails at the
/// lookup, which asks no name server.
std::optional<Host> readHost(std::string_view text, std::string& cause);

/// readHost for the host of a setting that names where to connect (a proxy): a text that is
/// neither an address nor a name is refused too ("neither an IP address nor a DNS name"), before
/// anything is dialled.
std::optional<Host> readSettingHost(std::string_view text, std::string& cause);

}  // namespace http
