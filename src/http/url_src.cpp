// The compiled part of the header-only URL library, built once for the whole program.
#include <boost/url/src.hpp>
