#!/usr/bin/env bash
# A cross-built program under user-mode QEMU, standing in for the hov binary of the end-to-end
# suites (HOV_BINARY points here). tests/qemu/run.sh sets HOV_QEMU, the emulator of the program's
# architecture, named outright (a machine need not have registered it with binfmt_misc), and
# HOV_QEMU_PROGRAM, the cross-built program.
exec "$HOV_QEMU" "$HOV_QEMU_PROGRAM" "$@"
