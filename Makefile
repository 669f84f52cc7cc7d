# People type make; CMake and Ninja do the real work.
BUILD      := build
ASAN_BUILD := build-asan
FUZZ_BUILD := build-fuzz
WIN_BUILD  := build-windows
ARM_BUILD  := build-arm64
DIST_BUILD := build-dist
DIST       := dist
CMAKE_GEN  := -G Ninja
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
# Every release artifact carries one time, so that two builds of one commit give the same bytes:
# cmake/release.cmake decides it at each configure (SOURCE_DATE_EPOCH, else the last commit's).
CONFIGURE  = cmake -S . $(CMAKE_GEN)

.PHONY: all hov check test test-host test-asan test-fuzz test-windows fuzz demo bench windows deps clean
.PHONY: linux-arm64 test-arm64 install dist repo reproducible test-programs

all: hov

# The program, with its manual pages and completion scripts; no test program.
hov:
	@scripts/deps.sh build
	$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

# The test programs of the release build, built by the targets that run them.
test-programs: hov
	cmake --build $(BUILD) -j $(JOBS) --target test_programs

# The layout of the C++ sources (.clang-format), then the unit tables of the build tree (CTest
# label unit), built afresh and run alone: the loop while working. `make test` remains the whole
# gate. `scripts/check_format.sh --fix` lays the sources out.
check:
	@scripts/deps.sh format
	scripts/check_format.sh
	@test -f $(BUILD)/CMakeCache.txt || $(MAKE) hov
	cmake --build $(BUILD) -j $(JOBS) --target unit_tests
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -L '^unit$$' --no-tests=error

# The packages of every test (scripts/deps.sh, by group), installed where they are missing, all
# at once: what make test installs in two steps.
deps:
	@scripts/deps.sh build format test field shells fuzz windows arm64 release repo

# Every test: every test of the release build but Wine's, then the unit and end-to-end tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target's corpus and
# a fixed-seed run, then the Windows program under Wine and the arm64 program under QEMU.
#
# Only the packages that build the program and its tests are installed first; the others (the
# real servers, the shells, the cross compilers, the release tools) are installed while the
# program and its tests build: downloading and unpacking overlap well with compiling.
test:
	@scripts/deps.sh build format test
	@mkdir -p $(BUILD)
	@scripts/deps.sh field shells fuzz windows arm64 release repo >$(BUILD)/deps.log 2>&1 & \
	  installing=$$!; \
	  $(MAKE) test-programs; built=$$?; \
	  wait $$installing; installed=$$?; \
	  cat $(BUILD)/deps.log; \
	  [ $$built -eq 0 ] && [ $$installed -eq 0 ]
	$(MAKE) test-host test-asan test-fuzz test-windows test-arm64

# Every test of the release build of this machine's program (unit, end-to-end, shells, field,
# install, provisioning, manual pages, documentation, the kit) but those of hov.exe under Wine,
# which test-windows runs.
test-host: test-programs
	@scripts/deps.sh release repo
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -LE wine

test-asan:
	$(CONFIGURE) -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DHOV_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target test_programs
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -LE 'shell|wine|manpages|install|provisioning|docs|kit'

# hov.exe under Wine: its own behaviour (label wine), and the other suites' tables run again
# against it. The test programs come from the Linux build.
test-windows: test-programs windows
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

# Only what the demo runs: the program and the development controller.
demo:
	@scripts/deps.sh build
	$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS) --target hov devcontroller
	@bash tools/devcontroller/demo.sh $(BUILD)

bench: hov
	@scripts/deps.sh bench
	cmake --build $(BUILD) -j $(JOBS) --target devcontroller make_test_certificate silent_listeners \
	  serve_worst_replies
	@bash bench/run.sh $(BUILD)

# The 64-bit Windows console program, cross-built with mingw-w64 and linked statically. -O2
# as on Linux: -O3 gains nothing for a program that waits on the network, and makes GCC 12 warn
# falsely (-Wrestrict) inside std::string.
windows:
	@scripts/deps.sh build windows
	$(CONFIGURE) -B $(WIN_BUILD) -DCMAKE_BUILD_TYPE=Release -DHOV_TESTS=OFF \
	  "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchain-mingw64.cmake
	cmake --build $(WIN_BUILD) -j $(JOBS) --target hov

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WIN_BUILD) $(FUZZ_BUILD) $(ARM_BUILD) $(DIST_BUILD) dist

# The program, its manual pages and completion scripts under PREFIX (DESTDIR honoured), stripped
# as in the packages.
install: hov
	cmake --install $(BUILD) --prefix $(PREFIX) --strip


# The Linux program for 64-bit ARM, cross-built with Debian's aarch64 compiler against Debian's
# arm64 libraries, static-pie like the x86-64 program.
linux-arm64:
	@scripts/deps.sh build arm64
	$(CONFIGURE) -B $(ARM_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchain-aarch64.cmake
	cmake --build $(ARM_BUILD) -j $(JOBS) --target hov

# The arm64 program under QEMU: its unit tables, cross-built, and the host build's front-end,
# completion, registration and hostile tables run again against it. The cross build holds only
# the program and its unit tests.
test-arm64: test-programs linux-arm64
	cmake --build $(ARM_BUILD) -j $(JOBS) --target test_programs
	tests/arm64/run.sh $(BUILD) $(ARM_BUILD)

# The release artifacts in dist/: for each target the packages of the packaging unit (packaging/),
# with an SPDX bill of materials beside each, the winget and Scoop manifests of the Windows
# installer and zip (for HOV_RELEASE_URL, the address the files are published at), then
# SHA256SUMS. The manual pages and completion scripts of every package come from the host build.
# Signed when the settings name the keys (none is built in): hov.exe and the installer with
# Authenticode (HOV_AUTHENTICODE_CERT, HOV_AUTHENTICODE_KEY, HOV_AUTHENTICODE_PASSWORD_FILE,
# HOV_AUTHENTICODE_TIMESTAMP_URL: packaging/windows/authenticode.cmake), SHA256SUMS with the
# release's OpenPGP key as SHA256SUMS.asc (HOV_SIGNING_KEY, as for make repo).
#   package BUILD_DIR LAYOUT: the packages of one build in one layout (deb, rpm, tree, zip, msi),
#   made by packaging/package.sh as the install tests make them.
package = packaging/package.sh $(1) $(2) $(DIST) --share $(BUILD)/share \
	  --work $(DIST_BUILD)/$(2)-$(notdir $(1))

dist: hov linux-arm64 windows
	@scripts/deps.sh release
	rm -rf $(DIST)
	$(call package,$(BUILD),deb)
	$(call package,$(BUILD),rpm)
	$(call package,$(BUILD),tree)
	$(call package,$(ARM_BUILD),deb)
	$(call package,$(ARM_BUILD),rpm)
	$(call package,$(ARM_BUILD),tree)
	$(call package,$(WIN_BUILD),zip)
	$(call package,$(WIN_BUILD),msi)
	cmake -DDIST=$(CURDIR)/$(DIST) "-DRELEASE_URL=$$HOV_RELEASE_URL" \
	  -P packaging/windows/manifests.cmake
	packaging/windows/check_manifests.py $(DIST)
	cmake -DDIST=$(CURDIR)/$(DIST) -P packaging/checksums.cmake
	@if [ -n "$$HOV_SIGNING_KEY" ]; then packaging/sign_checksums.sh $(DIST) $(BUILD); fi
	@unsigned=; \
	[ -n "$$HOV_AUTHENTICODE_KEY" ] || unsigned="hov.exe and the MSI (no HOV_AUTHENTICODE_KEY)"; \
	[ -n "$$HOV_SIGNING_KEY" ] || \
	  unsigned="$${unsigned:+$$unsigned, }SHA256SUMS (no HOV_SIGNING_KEY)"; \
	[ -z "$$unsigned" ] || echo "make dist: unsigned: $$unsigned"
	@ls -lR $(DIST)

# The signed APT and RPM repositories of the packages in dist/, written to REPO (packaging/repo.sh
# says what goes where), signed with the release maintainer's key: HOV_SIGNING_KEY names it (a
# full fingerprint in the keyring of GNUPGHOME). Packages published there before
# stay beside the new ones. Run after make dist.
REPO ?= repo
repo:
	@scripts/deps.sh release repo
	HOV_SIGNING_KEY="$(HOV_SIGNING_KEY)" packaging/repo.sh $(DIST) $(REPO)

# Two make dist runs of the last commit, in two folders and at different times, compared byte
# for byte.
reproducible:
	packaging/reproducible.sh
