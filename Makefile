# The two commands: `make run` and `make test`. Everything else is CMake's.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps build run test clean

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

clean:
	rm -rf $(BUILD) scratch
