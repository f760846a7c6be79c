# The two commands: `make run` and `make test`. Everything else is CMake's.
# `make run` needs only the packages that build the editor; `make test` installs the
# rest, builds everything again with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, runs the tests there and runs every fuzz target briefly,
# runs the browser edition's tests in headless Chromium (the web block at the end) and
# the Windows build's under Wine, and ends with one line that counts the tests of every
# stage.
# `make fuzz` runs the fuzz targets for FUZZ_SECONDS each and a storm of STORM_KEYS keys
# on the real binary (see docs/RELIABILITY.md);
# `make deb` builds the Debian package vantor_VERSION_ARCH.deb here and checks it.
# `make windows` cross-builds vantor.exe alone into dist/vantor-VERSION-windows-x86_64.zip.
# `make release` builds every edition a player downloads into dist/, with SHA256SUMS
# (scripts/release.sh); `make release-check` makes it twice, from two clones of the
# commit in two folders, and fails unless the bytes are the same (run by .ci/run).
BUILD ?= build
SAN_BUILD ?= build-sanitize
DEB_BUILD ?= build-deb
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60
SMOKE_SECONDS ?= 10
STORM_KEYS ?= 10000

export ASAN_OPTIONS ?= detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1
export UBSAN_OPTIONS ?= print_stacktrace=1:halt_on_error=1

.PHONY: all deps test-deps build test-build run test bench san-build sanitize fuzz-smoke \
        fuzz storm deb clean \
        windows-deps windows-build windows windows-test release release-check

all: build

deps:
	@sh scripts/install-deps.sh build

test-deps:
	@sh scripts/install-deps.sh test

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# A scratch copy of the bundled samples, so the editor never touches anything else. Only
# the two programs it runs are built, not the tests a configured build may also hold.
run: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target vantor make-samples
	rm -rf scratch && mkdir -p scratch
	$(BUILD)/make-samples scratch
	cd scratch && ../$(BUILD)/vantor

# A build first configured without the test packages has its tests switched on here.
test-build: test-deps $(BUILD)/build.ninja
	@grep -q '^VANTOR_TESTS:BOOL=ON$$' $(BUILD)/CMakeCache.txt || \
	  cmake -S . -B $(BUILD) -DVANTOR_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)

# Every stage runs even when one before it failed, so that the total counts them all.
RESULTS = $(abspath $(BUILD))/results-tests.xml $(abspath $(SAN_BUILD))/results-sanitize.xml \
          $(abspath $(SAN_BUILD))/results-fuzz-smoke.xml
# --- Windows stage ---
RESULTS += $(abspath $(WIN_BUILD))/results-windows.xml
# --- end of the Windows stage ---
test: test-build
	@rm -f $(RESULTS)
	@status=0; \
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) \
	  --output-junit $(abspath $(BUILD))/results-tests.xml || status=1; \
	$(MAKE) --no-print-directory sanitize || status=1; \
	$(MAKE) --no-print-directory fuzz-smoke || status=1; \
	$(MAKE) --no-print-directory web-test || status=1; \
	$(MAKE) --no-print-directory windows-test || status=1; \
	python3 scripts/test_total.py $(RESULTS) || status=1; \
	exit $$status

# One clang build serves the sanitizer run of the tests and the fuzz targets.
$(SAN_BUILD)/build.ninja:
	cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DVANTOR_FUZZ=ON -DVANTOR_SMOKE_SECONDS=$(SMOKE_SECONDS)

san-build: test-deps $(SAN_BUILD)/build.ninja
	cmake --build $(SAN_BUILD) -j $(JOBS)

# The whole suite again, the tmux journeys of the real binary included, under the
# sanitizers.
sanitize: san-build
	ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS) -LE fuzz-smoke \
	  --output-junit $(abspath $(SAN_BUILD))/results-sanitize.xml

fuzz-smoke: san-build
	ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS) -L fuzz-smoke \
	  --output-junit $(abspath $(SAN_BUILD))/results-fuzz-smoke.xml

# Then the key storm on the sanitizer-built binary in tmux (scripts/storm.py); a new seed
# each time unless STORM_SEED gives one.
fuzz: san-build
	@status=0; \
	bash scripts/fuzz.sh $(SAN_BUILD) $(FUZZ_SECONDS) || status=1; \
	$(MAKE) --no-print-directory storm || status=1; \
	exit $$status

storm: san-build
	python3 scripts/storm.py --binary $(SAN_BUILD)/vantor --make-samples $(SAN_BUILD)/make-samples \
	  --keys $(STORM_KEYS) $(if $(STORM_SEED),--seed $(STORM_SEED))

# Bytes sent to the terminal per key beside the least and curses' (which draws the same
# screens), the title screen's cost, a burst of keys, start-up and memory; the tables go
# into docs/PERFORMANCE.md. Then the browser edition's page. Only the bench's programs
# are built, not the tests a configured build may also hold.
BENCH_PROGRAMS = vantor make-samples minimal-curses curses-screens fixed-reply
bench: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target $(BENCH_PROGRAMS)
	python3 bench/run_bench.py --vantor $(BUILD)/vantor --samples $(BUILD)/make-samples \
	  --minimal $(BUILD)/bench/minimal-curses --fixed-reply $(BUILD)/bench/fixed-reply \
	  --curses $(BUILD)/bench/curses-screens --doc docs/PERFORMANCE.md $(BENCH_ARGS)
	$(MAKE) --no-print-directory web-bench

# Configured afresh without a build type, so optimised, with Debian's hardening flags,
# without the tests, and with the shared libraries that Debian keeps up to date. lintian
# shows every tag down to the pedantic ones, and fails the target on an error.
deb:
	@sh scripts/install-deps.sh deb
	rm -rf $(DEB_BUILD)
	eval "$$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)" && \
	  CXXFLAGS="$$CPPFLAGS $$CXXFLAGS" cmake -S . -B $(DEB_BUILD) -G Ninja \
	    -DVANTOR_TESTS=OFF -DVANTOR_STATIC_LINK=OFF
	cmake --build $(DEB_BUILD) -j $(JOBS)
	rm -f $(DEB_BUILD)/vantor_*.deb
	cd $(DEB_BUILD) && cpack -G DEB && lintian --fail-on error --display-info --pedantic --info vantor_*.deb
	cp $(DEB_BUILD)/vantor_*.deb .

# --- Windows: vantor.exe cross-built with MinGW-w64, its tests run under Wine ---
# The Linux build lends its make-samples (the zip's examples, the tests' samples) and its
# vantor (the smoke run's yardstick: the same keys must write the same bytes).
WIN_BUILD ?= build-windows

windows-deps:
	@sh scripts/install-deps.sh windows

$(WIN_BUILD)/build.ninja:
	cmake -S . -B $(WIN_BUILD) -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_TESTS=ON \
	  -DVANTOR_LINUX_BUILD=$(abspath $(BUILD)) -DVANTOR_HOST_MAKE_SAMPLES=$(abspath $(BUILD))/make-samples

windows-build: windows-deps build $(WIN_BUILD)/build.ninja
	cmake --build $(WIN_BUILD) -j $(JOBS)

# The zip needs the program and the Linux build's make-samples, nothing else.
windows: deps windows-deps $(BUILD)/build.ninja $(WIN_BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target make-samples
	cmake --build $(WIN_BUILD) -j $(JOBS) --target windows_zip

# The unit and scenario tests that mean something on Windows, and vantor.exe in tmux.
windows-test: windows-build
	sh scripts/wine_tests.sh $(WIN_BUILD) $(abspath $(WIN_BUILD))/results-windows.xml -j $(JOBS)
# --- end of Windows ---

# --- Releases: every edition, built afresh in build-release/, into dist/ ---
release:
	JOBS=$(JOBS) sh scripts/release.sh

release-check:
	JOBS=$(JOBS) sh scripts/release_check.sh
# --- end of releases ---

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(DEB_BUILD) $(WEB_BUILD) $(WIN_BUILD) build-release dist scratch

# ---- The browser edition (src/platform/web/, web/, docs/WEB.md) ----------------------
# `make web` builds the static site in dist/web/ with Debian's emscripten and the page's
# npm packages (web/package-lock.json), and the same page as one file, dist/vantor.html,
# to open from disk; `make web-run` serves the site on 127.0.0.1; `make web-test` runs
# the browser tests in Debian's Chromium, headless and under Xvfb (part of `make test`);
# `make web-bench` measures the page beside a bare xterm.js page (part of `make bench`).
WEB_BUILD ?= build-web
WEB_DIST ?= dist/web
WEB_ONE_FILE ?= dist/vantor.html
WEB_PORT ?= 8024
WEB_NODE = NODE_PATH=/usr/share/nodejs
WEB_XTERM = web/node_modules/@xterm/xterm
# Copied as they are, and minified (web/minify.js: the scripts by terser, the styles).
WEB_SITE_FILES = web/index.html web/vantor.webmanifest web/vantor-icon.svg $(WEB_BUILD)/vantor.wasm $(WEB_XTERM)/lib/xterm.js
WEB_MINIFIED = web/vantor-page.js web/vantor.css $(WEB_BUILD)/vantor.js $(WEB_XTERM)/css/xterm.css

.PHONY: web-deps web-test-deps web web-run web-test web-bench web-firefox
RESULTS += $(abspath $(WEB_BUILD))/results-browser.xml

web-deps:
	@sh scripts/install-deps.sh web
	@test -d web/node_modules/@xterm/xterm -a web/node_modules/.package-lock.json -nt web/package-lock.json || \
	  (cd web && npm ci --no-audit --no-fund)

web-test-deps: web-deps
	@sh scripts/install-deps.sh web-test

# The wasm is built for size: -Os makes it a quarter smaller than -O3, no slower to its
# first frame.
$(WEB_BUILD)/build.ninja:
	$(WEB_NODE) emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DVANTOR_PLATFORM=web

# The service worker's build line names the site's files by their hash, so that a new
# build is a new worker, which the browser installs and which fetches the new files.
web: web-deps $(WEB_BUILD)/build.ninja
	@grep -q '^CMAKE_BUILD_TYPE:STRING=MinSizeRel$$' $(WEB_BUILD)/CMakeCache.txt || \
	  $(WEB_NODE) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=MinSizeRel
	$(WEB_NODE) cmake --build $(WEB_BUILD) -j $(JOBS)
	rm -rf $(WEB_DIST) && mkdir -p $(WEB_DIST)/examples
	cp $(WEB_SITE_FILES) $(WEB_DIST)/
	node web/minify.js $(WEB_DIST) $(WEB_MINIFIED)
	cp web/README.txt $(WEB_DIST)/README.txt && cp LICENSE $(WEB_DIST)/LICENSE.txt
	node $(WEB_BUILD)/make-samples.js $(WEB_DIST)/examples
	node web/make-icons.js $(WEB_DIST)
	sed "s/^const build = .*/const build = \"$$(cd $(WEB_DIST) && find . -type f | LC_ALL=C sort | xargs cat | sha256sum | cut -c1-16)\";/" \
	  web/vantor-sw.js > $(WEB_DIST)/vantor-sw.js
	node web/make-one-file.js $(WEB_DIST) $(WEB_ONE_FILE)

web-run: web
	@echo "vantor in the browser: http://127.0.0.1:$(WEB_PORT)/  (Ctrl-C ends)"
	cd $(WEB_DIST) && /usr/bin/python3 -m http.server $(WEB_PORT) --bind 127.0.0.1

# The native build's binary is what the page's screens and saves are compared with.
web-test: web web-test-deps build
	$(WEB_NODE) node web/tests/browser_test.js --dist $(WEB_DIST) --one-file $(WEB_ONE_FILE) \
	  --vantor $(BUILD)/vantor --samples $(BUILD)/make-samples \
	  --shots $(WEB_BUILD)/screenshots --junit $(abspath $(WEB_BUILD))/results-browser.xml

web-bench: web web-test-deps
	node web/tests/page_bench.js --dist $(WEB_DIST)

# The files route in Debian's Firefox ESR, headed under Xvfb (not part of `make test`:
# Firefox is a large install that only this check needs).
web-firefox: web
	@sh scripts/install-deps.sh web-firefox
	$(WEB_NODE) node web/tests/firefox_check.js --dist $(WEB_DIST) --shots $(WEB_BUILD)/screenshots
