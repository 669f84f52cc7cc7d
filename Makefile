# People type make; CMake and Ninja do the real work.
BUILD      := build
ASAN_BUILD := build-asan
CMAKE_GEN  := -G Ninja
JOBS       ?= $(shell nproc)

.PHONY: all hov test test-unit test-asan demo bench windows deps clean

all: hov

hov:
	@scripts/deps.sh build
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

# Every test: unit, end-to-end and shell tests on the release build, then the unit and
# end-to-end tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
test:
	@scripts/deps.sh build test shells
	$(MAKE) test-unit test-asan

test-unit: hov
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan:
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DHOV_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -LE shell

demo: hov
	@bash tools/devcontroller/demo.sh $(BUILD)

bench: hov
	@scripts/deps.sh bench
	@bash bench/run.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-windows
