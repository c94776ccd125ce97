# The project's commands. `make demo` and `make test` install what is
# missing, build, and then draw an example or run every test.
BUILD ?= build
JOBS ?= $(shell nproc)
DEMO_PATTERN ?= examples/dipole_free_space.pat

.PHONY: all deps build demo test test-sanitize bench fuzz clean

all: build

deps:
	tools/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	printf '%s\n' "$(DEMO_PATTERN)" | KALMUR_DISPLAY=none KALMUR_SCREEN=demo.png $(BUILD)/kalmur
	@echo "The picture is in demo.png"

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) build-sanitize build-fuzz
