# The two commands: `make run` and `make test`. Everything else is CMake's.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build run test bench clean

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

# Bytes sent to the terminal per key, the title screen's cost, start-up and memory.
bench: build
	python3 bench/run_bench.py --vantor $(BUILD)/vantor --samples $(BUILD)/make-samples \
	  --minimal $(BUILD)/bench/minimal-curses $(BENCH_ARGS)

clean:
	rm -rf $(BUILD) scratch
