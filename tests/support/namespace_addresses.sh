#!/usr/bin/env bash
# The addresses of a test's own network namespace, run inside it: loopback up, 192.0.2.10-12/24
# (destinations that are not loopback, so proxies apply) and 2001:db8::1/64 on the loopback
# device. Used by the C++ suites (tests/support/network_namespace.cpp) and the field tests
# (tests/field/lib.sh). Ends with status 1 and the failing command's message when an address
# cannot be set up.
set -euo pipefail
PATH=$PATH:/usr/sbin:/sbin

ip link set lo up
for address in 192.0.2.10/24 192.0.2.11/24 192.0.2.12/24; do
  ip addr add "$address" dev lo
done
# Without nodad the address would stay tentative while duplicate detection runs, and binding or
# connecting to it would fail in the meantime.
ip -6 addr add 2001:db8::1/64 dev lo nodad
