#!/usr/bin/env bash
# The arm64 program under user-mode QEMU, standing in for the hov binary of the end-to-end suites
# (HOV_BINARY points here). tests/arm64/run.sh sets HOV_QEMU_PROGRAM, the cross-built program.
# The emulator is named outright: a machine need not have registered it with binfmt_misc.
exec qemu-aarch64-static "$HOV_QEMU_PROGRAM" "$@"
