# People type make; CMake and Ninja do the real work.
BUILD      := build
ASAN_BUILD := build-asan
FUZZ_BUILD := build-fuzz
WIN_BUILD  := build-windows
DIST_BUILD := build-dist
DIST       := dist
CMAKE_GEN  := -G Ninja
# The other Linux architectures (cmake/linux_architectures.list: every row but the first, this
# machine's), each cross-built in build-NAME and tested under QEMU.
CROSS      := $(shell awk '/^[[:space:]]*[a-z]/ && ++row > 1 { print $$1 }' \
                cmake/linux_architectures.list)
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
# Every release artifact carries one time, so that two builds of one commit give the same bytes:
# cmake/release.cmake decides it at each configure (SOURCE_DATE_EPOCH, else the last commit's).
CONFIGURE  = cmake -S . $(CMAKE_GEN)

.PHONY: all hov check test test-host test-asan test-fuzz test-windows fuzz demo bench windows deps clean
.PHONY: install dist repo reproducible test-programs cross-programs test-cross
.PHONY: $(CROSS:%=linux-%) $(CROSS:%=cross-%) $(CROSS:%=test-%)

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
	@scripts/deps.sh build format test field shells fuzz windows $(CROSS) release repo

# Every test: every test of the release build but Wine's, then the unit and end-to-end tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target's corpus and
# a fixed-seed run, then the Windows program under Wine and the other Linux programs under QEMU.
#
# Only the packages that build the program and its tests are installed first; the others (the
# real servers, the shells, the cross compilers, the release tools) are installed while the
# program and its tests build: downloading and unpacking overlap well with compiling.
#
# The other Linux programs and their unit tests (cross-programs) are built while this machine's
# tests run, at the lowest priority: those tests leave a core idle much of the time (waiting on
# timeouts, servers, Wine), and a build at that priority takes only what they leave. Their runs
# under QEMU come last.
test:
	@scripts/deps.sh build format test
	@mkdir -p $(BUILD)
	@scripts/deps.sh field shells fuzz windows $(CROSS) release repo >$(BUILD)/deps.log 2>&1 & \
	  installing=$$!; \
	  $(MAKE) test-programs; built=$$?; \
	  wait $$installing; installed=$$?; \
	  cat $(BUILD)/deps.log; \
	  [ $$built -eq 0 ] && [ $$installed -eq 0 ]
	@echo "Building $(CROSS:%=build-%) meanwhile, at the lowest priority (log: $(BUILD)/cross.log)"
	@nice -n 19 $(MAKE) cross-programs >$(BUILD)/cross.log 2>&1 & \
	  building=$$!; \
	  $(MAKE) test-host test-asan test-fuzz test-windows; tested=$$?; \
	  wait $$building; built=$$?; \
	  cat $(BUILD)/cross.log; \
	  [ $$tested -eq 0 ] && [ $$built -eq 0 ]
	$(MAKE) test-cross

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
	rm -rf $(BUILD) $(ASAN_BUILD) $(WIN_BUILD) $(FUZZ_BUILD) $(CROSS:%=build-%) $(DIST_BUILD) dist

# The program, its manual pages and completion scripts under PREFIX (DESTDIR honoured), stripped
# as in the packages.
install: hov
	cmake --install $(BUILD) --prefix $(PREFIX) --strip


# The Linux program for each other architecture (linux-arm64, linux-ppc64le, linux-s390x),
# cross-built with Debian's cross compiler against Debian's libraries of that architecture,
# static-pie like the x86-64 program.
$(CROSS:%=linux-%): linux-%:
	@scripts/deps.sh build $*
	$(CONFIGURE) -B build-$* -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHOV_LINUX_ARCH=$* \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchain-linux.cmake
	cmake --build build-$* -j $(JOBS) --target hov

# Each of them with its unit tests (cross-arm64, cross-ppc64le, cross-s390x; all of them:
# cross-programs): the cross build holds only the program and its unit tests.
$(CROSS:%=cross-%): cross-%: linux-%
	cmake --build build-$* -j $(JOBS) --target test_programs

cross-programs: $(CROSS:%=cross-%)

# Each of them under QEMU (test-arm64, test-ppc64le, test-s390x; all of them: test-cross): its
# unit tables, cross-built, the hardening of the program, its packages linted, and the host
# build's front-end, completion, registration and hostile tables run again against it.
$(CROSS:%=test-%): test-%: test-programs cross-%
	tests/qemu/run.sh $(BUILD) build-$*

test-cross: $(CROSS:%=test-%)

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
#   newline: ends each command that a $(foreach) writes into a recipe.
define newline


endef
package = packaging/package.sh $(1) $(2) $(DIST) --share $(BUILD)/share \
	  --work $(DIST_BUILD)/$(2)-$(notdir $(1))

dist: hov $(CROSS:%=linux-%) windows
	@scripts/deps.sh release
	rm -rf $(DIST)
	$(call package,$(BUILD),deb)
	$(call package,$(BUILD),rpm)
	$(call package,$(BUILD),tree)
	$(foreach arch,$(CROSS),$(foreach layout,deb rpm tree,\
	  $(call package,build-$(arch),$(layout))$(newline)))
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
