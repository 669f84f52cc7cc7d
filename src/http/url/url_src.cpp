// The compiled part of the header-only URL library, built once for the whole program.
//
// One of its sources includes <iostream> without using it. With our compiler that include adds
// a static initialiser which builds the standard streams and their locales at every start of
// the program, long before anything is printed; start-up runs on every Tab press, so the
// include is kept out. <ostream> and <istream> stay available for what the library does use.
#include <istream>
#include <ostream>
#ifndef _GLIBCXX_IOSTREAM
#define _GLIBCXX_IOSTREAM 1
#endif
#include <boost/url/src.hpp>
