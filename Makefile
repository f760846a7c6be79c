# The two commands: `make run` and `make test`. Everything else is CMake's.
# `make test` also builds everything again with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, runs the tests there and runs every fuzz target briefly;
# `make fuzz` runs the fuzz targets for FUZZ_SECONDS each (see docs/RELIABILITY.md).
BUILD ?= build
SAN_BUILD ?= build-sanitize
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60
SMOKE_SECONDS ?= 10

export ASAN_OPTIONS ?= detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1
export UBSAN_OPTIONS ?= print_stacktrace=1:halt_on_error=1

.PHONY: all deps build run test bench san-build sanitize fuzz-smoke fuzz clean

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

# One clang build serves the sanitizer run of the tests and the fuzz targets.
$(SAN_BUILD)/build.ninja:
	cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DVANTOR_FUZZ=ON -DVANTOR_SMOKE_SECONDS=$(SMOKE_SECONDS)

san-build: deps $(SAN_BUILD)/build.ninja
	cmake --build $(SAN_BUILD) -j $(JOBS)

# The whole suite again, the tmux journeys of the real binary included, under the
# sanitizers.
sanitize: san-build
	ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS) -LE fuzz-smoke

fuzz-smoke: san-build
	ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS) -L fuzz-smoke

fuzz: san-build
	bash scripts/fuzz.sh $(SAN_BUILD) $(FUZZ_SECONDS)

# Bytes sent to the terminal per key, the title screen's cost, start-up and memory.
bench: build
	python3 bench/run_bench.py --vantor $(BUILD)/vantor --samples $(BUILD)/make-samples \
	  --minimal $(BUILD)/bench/minimal-curses $(BENCH_ARGS)

clean:
	rm -rf $(BUILD) $(SAN_BUILD) scratch
