// The compiled part of the networking library (its schedulers, reactors, sockets' system calls,
// error categories, TLS streams over OpenSSL), built once for the whole program. The library's
// headers leave it out of every other source (BOOST_ASIO_SEPARATE_COMPILATION, set for
// everything that uses this layer on Linux), which would otherwise each compile it again: most
// of their build time. (On Windows the part would need a system library that the program does
// not otherwise load, so every source there compiles what it uses, as the library does by
// default.)
#include <boost/asio/impl/src.hpp>
#include <boost/asio/ssl/impl/src.hpp>
