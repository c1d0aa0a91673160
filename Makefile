# `make run` and `make test` are all a fresh machine needs: each installs what is missing first.
BUILD := build
ORIGIN_PORT := 18471
# ccache, where it is installed, serves every build: the sanitizer build compiles everything a
# second time, and rebuilds after a branch switch are mostly hits.
CCACHE := $(if $(shell command -v ccache),-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CMAKE_GEN := cmake -G Ninja -Wno-dev -DLARKPOST_WERROR=ON $(CCACHE)

# The release build carries line tables only (-g1): enough for a backtrace with files and lines,
# and a fifth less to compile than full debug information, which packages strip anyway. The test
# build keeps full debug information: the update tests find the build's public key there.
LINE_TABLES := "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
# The Makefile's builds are unity builds: each compiles a target's files in batches of eight,
# parsing shared headers and compiling shared templates once per batch, which nearly halves a
# whole build (a changed file recompiles its batch). HACKING.md says how to build file by file.
UNITY := -DCMAKE_UNITY_BUILD=ON
RELEASE_FLAGS := -DCMAKE_BUILD_TYPE=RelWithDebInfo $(LINE_TABLES) $(UNITY) \
  -DLARKPOST_BUILD_TESTS=OFF
# The release program the test build's tests of the release build read (tools/mutants points its
# scratch copy's test build at the copy's own).
RELEASE_BINARY ?= $(CURDIR)/$(BUILD)/release/larkpost-desktop
TEST_FLAGS := -DCMAKE_BUILD_TYPE=RelWithDebInfo $(UNITY) \
  -DLARKPOST_SERVICE_ORIGIN=http://127.0.0.1:$(ORIGIN_PORT) \
  -DLARKPOST_UPDATER_INSECURE_TRANSPORT=ON -DLARKPOST_TEST_HOOKS=ON \
  -DLARKPOST_RELEASE_BINARY=$(RELEASE_BINARY)

FUZZ_SECONDS ?= 60
FUZZ_FLAGS := -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLARKPOST_BUILD_TESTS=OFF -DLARKPOST_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19

# The sanitizer build: GCC's AddressSanitizer (LeakSanitizer included) and UndefinedBehaviorSanitizer,
# every finding fatal. It is compiled at -O1 with line tables only (-g1), which keeps file and line
# in every report and costs a third less CPU than full debug information.
SANITIZE_CFLAGS := -fsanitize=address,undefined -fno-sanitize-recover=undefined \
  -fno-omit-frame-pointer
SANITIZE_FLAGS := $(TEST_FLAGS) -DCMAKE_BUILD_TYPE=Debug \
  "-DCMAKE_C_FLAGS=$(SANITIZE_CFLAGS)" "-DCMAKE_CXX_FLAGS=$(SANITIZE_CFLAGS)" \
  "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1"
# GCC 12's LeakSanitizer misreads the dynamic TLS that glibc 2.36 hands a thread for a library
# opened at run time (GIO's TLS module, on GLib's worker threads) and crashes while it looks for
# leaks; without the __tls_get_addr interception it reaches those blocks through the thread's
# vector of them, as it does any other heap block.
SANITIZE_ENV := ASAN_OPTIONS=detect_stack_use_after_return=1:intercept_tls_get_addr=0 \
  UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitize/lsan.supp:print_suppressions=0

UNIT_JOBS ?= $(shell nproc)

.PHONY: all deps release test-configure test-build unit test-sanitize fuzz-check run test bench \
  fuzz package clean mutants

all: release

deps:
	@scripts/install-deps

release: deps
	@$(CMAKE_GEN) -S . -B $(BUILD)/release $(RELEASE_FLAGS) >/dev/null
	@cmake --build $(BUILD)/release

# The test build trusts a throw-away update key of its own, so that tests can sign updates.
test-configure: deps
	@key=$$(scripts/test-update-key $(BUILD)/test/update-key) && \
	  $(CMAKE_GEN) -S . -B $(BUILD)/test $(TEST_FLAGS) -DLARKPOST_UPDATE_PUBKEY=$$key >/dev/null

test-build: test-configure
	@cmake --build $(BUILD)/test

# The fast loop: the unit tests alone, built and run in the test build (no program, no release
# build, no end-to-end tests), UNIT_JOBS at a time.
unit: test-configure
	@cmake --build $(BUILD)/test --target unit-tests
	scripts/with-desktop ctest --test-dir $(BUILD)/test -L unit --output-on-failure -j$(UNIT_JOBS)

# The unit tests alone (no end-to-end tests, benchmarks, fuzz replayers or program) under the
# sanitizers.
test-sanitize: deps
	@key=$$(scripts/test-update-key $(BUILD)/sanitize/update-key) && \
	  $(CMAKE_GEN) -S . -B $(BUILD)/sanitize $(SANITIZE_FLAGS) -DLARKPOST_UPDATE_PUBKEY=$$key >/dev/null
	@cmake --build $(BUILD)/sanitize --target unit-tests
	$(SANITIZE_ENV) scripts/with-desktop ctest --test-dir $(BUILD)/sanitize -L unit --output-on-failure -j2

run: release
	$(BUILD)/release/larkpost-desktop

# One small fuzz target built with clang, libFuzzer and the sanitizer runtimes, and run over its
# seeds: a toolchain piece that is missing shows here in seconds, without the whole fuzz build.
# The asset lookup's target also builds and runs the asset tool beside the instrumented code.
fuzz-check: deps
	@$(CMAKE_GEN) -S . -B $(BUILD)/fuzz $(FUZZ_FLAGS) >/dev/null
	@cmake --build $(BUILD)/fuzz --target fuzz-asset_path
	@$(BUILD)/fuzz/fuzz/fuzz-asset_path fuzz/corpus/asset_path/* >$(BUILD)/fuzz/check.log 2>&1 || \
	  { cat $(BUILD)/fuzz/check.log; exit 1; }
	@echo "fuzz-check: fuzz-asset_path ran its $$(ls fuzz/corpus/asset_path | wc -l) seeds"

# The fuzz toolchain, every test of the test build, then the unit tests again under the
# sanitizers.
test: fuzz-check release test-build
	scripts/with-desktop ctest --test-dir $(BUILD)/test --output-on-failure -j2
	@$(MAKE) --no-print-directory test-sanitize

bench: release test-build
	scripts/with-desktop bench/run-all $(BUILD)

# Every fuzz target (fuzz/) for FUZZ_SECONDS each, one after the other.
fuzz: deps
	@$(CMAKE_GEN) -S . -B $(BUILD)/fuzz $(FUZZ_FLAGS) >/dev/null
	@cmake --build $(BUILD)/fuzz --target larkpost-fuzzers
	fuzz/run-fuzzers $(BUILD)/fuzz $(FUZZ_SECONDS)

# Faults planted one at a time in a scratch copy of the tree (tools/mutants.json), each to be
# caught by the test build's suite; by hand, not part of `make test`. The copy has release and
# test builds of its own, in build/mutants.
mutants: deps
	tools/mutants

# The .deb and .rpm from the release build, each proven to install into a scratch root; the .deb
# must also pass lintian without an error or a warning.
package: release
	@rm -rf $(BUILD)/packages
	packaging/build-packages --build-dir $(BUILD)/release --out $(BUILD)/packages
	packaging/check-packages $(BUILD)/packages/*.deb $(BUILD)/packages/*.rpm
	lintian --fail-on error,warning $(BUILD)/packages/*.deb

clean:
	rm -rf $(BUILD)
