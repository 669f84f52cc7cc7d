// The compiled part of the networking library's TLS streams over OpenSSL, built once, as
// asio_src.cpp is for the rest of the library.
#include <boost/asio/ssl/impl/src.hpp>
