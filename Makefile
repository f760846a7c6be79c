# The two commands: `make run` and `make test`. Everything else is CMake's.
# `make test` also builds and runs the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every fuzz target briefly; `make fuzz` runs the
# fuzz targets for FUZZ_SECONDS each (see docs/RELIABILITY.md).
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60
SMOKE_SECONDS ?= 10
SANITIZE_CXX ?= $(shell command -v clang++ || command -v g++)

export ASAN_OPTIONS ?= detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1
export UBSAN_OPTIONS ?= print_stacktrace=1:halt_on_error=1

.PHONY: all deps build run test bench sanitize fuzz-build fuzz-smoke fuzz clean

all: build

deps:
	@sh scripts/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# A scratch copy of the bundled samples, so the editor never touches anything else.
run: build
	rm -rf scratch && mkdir -p scratch
	$(BUILD)/make-samples scratch
	cd scratch && ../$(BUILD)/vantor

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory sanitize
	$(MAKE) --no-print-directory fuzz-smoke

# The whole suite again under the sanitizers, but for the journeys of the real binary in
# tmux, which the normal build has run.
$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=$(SANITIZE_CXX) -DVANTOR_SANITIZE=ON

sanitize: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -LE e2e

$(FUZZ_BUILD)/build.ninja:
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DVANTOR_FUZZ=ON -DVANTOR_TESTS=OFF \
	  -DVANTOR_SMOKE_SECONDS=$(SMOKE_SECONDS)

fuzz-build: deps $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers

fuzz-smoke: fuzz-build
	ctest --test-dir $(FUZZ_BUILD) --output-on-failure -j $(JOBS) -L fuzz-smoke

fuzz: fuzz-build
	bash scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Bytes sent to the terminal per key, the title screen's cost, start-up and memory.
bench: build
	python3 bench/run_bench.py --vantor $(BUILD)/vantor --samples $(BUILD)/make-samples \
	  --minimal $(BUILD)/bench/minimal-curses $(BENCH_ARGS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) scratch
