// The compiled part of the networking library (its schedulers, reactors, sockets' system calls,
// error categories), built once for the whole program. The library's headers leave it out of
// every other source (BOOST_ASIO_SEPARATE_COMPILATION, set for everything that uses this
// layer), which would otherwise each compile it again: most of their build time.
#include <boost/asio/impl/src.hpp>
