# People type make; CMake and Ninja do the real work.
BUILD      := build
ASAN_BUILD := build-asan
FUZZ_BUILD := build-fuzz
WIN_BUILD  := build-windows
ARM_BUILD  := build-arm64
CMAKE_GEN  := -G Ninja
JOBS       ?= $(shell nproc)

.PHONY: all hov test test-unit test-asan test-fuzz test-windows fuzz demo bench windows deps clean
.PHONY: linux-arm64 test-arm64

all: hov

hov:
	@scripts/deps.sh build
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

# Every test: unit, end-to-end and shell tests on the release build, then the unit and
# end-to-end tests again under AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz
# target's corpus and a fixed-seed run, then the Windows program under Wine and the arm64
# program under QEMU.
test:
	@scripts/deps.sh build test field shells fuzz windows arm64
	$(MAKE) test-unit test-asan test-fuzz test-windows test-arm64

test-unit: hov
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -LE wine

test-asan:
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DHOV_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -LE 'shell|wine'

# hov.exe under Wine: its own behaviour (label wine), and the other suites' tables run again
# against it. The test programs come from the Linux build.
test-windows: hov windows
	tests/windows/run.sh $(BUILD) $(WIN_BUILD)

# The libFuzzer targets (clang, ASan+UBSan). `make fuzz` explores with fresh seeds for
# FUZZ_SECONDS per target; `make test` replays the committed corpora (past findings included)
# and runs each target with a fixed seed for a fixed number of runs, the same every time.
FUZZ_SECONDS ?= 180
fuzz:
	@scripts/deps.sh build fuzz
	FUZZ_SECONDS=$(FUZZ_SECONDS) fuzz/run.sh explore $(FUZZ_BUILD)

test-fuzz:
	fuzz/run.sh gate $(FUZZ_BUILD)

demo: hov
	@bash tools/devcontroller/demo.sh $(BUILD)

bench: hov
	@scripts/deps.sh bench
	@bash bench/run.sh $(BUILD)

# The 64-bit Windows console program, cross-built with mingw-w64 and linked statically. -O2
# as on Linux: -O3 gains nothing for a program that waits on the network, and makes GCC 12 warn
# falsely (-Wrestrict) inside std::string.
windows:
	@scripts/deps.sh build windows
	cmake -S . -B $(WIN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DHOV_TESTS=OFF \
	  "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchain-mingw64.cmake
	cmake --build $(WIN_BUILD) -j $(JOBS) --target hov

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WIN_BUILD) $(FUZZ_BUILD) $(ARM_BUILD)

# The Linux program for 64-bit ARM, cross-built with Debian's aarch64 compiler against Debian's
# arm64 libraries, static-pie like the x86-64 program.
linux-arm64:
	@scripts/deps.sh build arm64
	cmake -S . -B $(ARM_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchain-aarch64.cmake
	cmake --build $(ARM_BUILD) -j $(JOBS) --target hov

# The arm64 program under QEMU: its unit tables, cross-built, and the host build's front-end,
# completion, registration and hostile tables run again against it. The cross build holds only
# the program and its unit tests.
test-arm64: hov linux-arm64
	cmake --build $(ARM_BUILD) -j $(JOBS)
	tests/arm64/run.sh $(BUILD) $(ARM_BUILD)
