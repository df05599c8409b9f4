# Thin wrapper around CMake: `make`, `make demo`, `make test`.
BUILD      ?= build
CMAKE_ARGS ?=
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all configure demo test clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

configure:
	cmake -S . -B $(BUILD) $(CMAKE_ARGS)

demo: all
	@echo '--- examples/files.bbs, tagged /new:'
	@cd examples && ../$(BUILD)/folian files.bbs /new

test: all
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
