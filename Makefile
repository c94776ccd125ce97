# The project's commands. `make demo` and `make test` install what is
# missing, build, and then draw an example or run every test; the demo
# builds and installs only what its program needs.
BUILD ?= build
JOBS ?= $(shell nproc)
DEMO_PATTERN ?= examples/dipole_free_space.pat
FUZZ_SECONDS ?= 60
BENCH_ROUNDS ?= 15
FUZZERS := $(basename $(notdir $(wildcard fuzz/*_fuzz.cpp)))

.PHONY: all deps test-deps build demo test test-sanitize bench fuzz clean

all: build

# What building the programs needs; the tests need more (test-deps).
deps:
	tools/install-deps.sh

test-deps:
	tools/install-deps.sh --for-tests

build: test-deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKALMUR_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)

# Only the program the demo runs, without the tests and what they need (a
# build folder that has the tests keeps them).
demo: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DKALMUR_TESTS=OFF)
	cmake --build $(BUILD) -j $(JOBS) --target kalmur
	printf '%s\n' "$(DEMO_PATTERN)" | KALMUR_DISPLAY=none KALMUR_SCREEN=demo.png $(BUILD)/kalmur
	@echo "The picture is in demo.png"

test: build
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)

# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: test-deps
	cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALMUR_SANITIZE=ON -DKALMUR_TESTS=ON
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure --no-tests=error -j $(JOBS)

# The phases one at a time, then whole runs side by side with the peer
# plotter (which draws with gnuplot).
bench: build
	tools/install-deps.sh gnuplot-nox
	$(BUILD)/kalmur_bench
	bench/compare_with_peer.sh $(BUILD) $(BENCH_ROUNDS)

# Each fuzzer for FUZZ_SECONDS, seeded from the examples and the reader's fixtures.
fuzz:
	tools/install-deps.sh clang libclang-rt-14-dev
	CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALMUR_SANITIZE=ON -DKALMUR_FUZZ=ON -DKALMUR_WITH_SDL=OFF \
	  -DKALMUR_TESTS=OFF
	cmake --build build-fuzz -j $(JOBS) --target $(FUZZERS)
	tools/run-fuzzers.sh build-fuzz $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) build-sanitize build-fuzz
