# Halyard: build, test and run. Every target installs what is missing first.
JOBS ?= $(shell nproc)
BUILD ?= build
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

.PHONY: deps test-deps configure build install package test test-core test-asan test-tsan test-fuzz fuzz fuzz-build bench run demo format-check tidy clean

deps:
	@scripts/install-deps

test-deps:
	@scripts/install-deps --for-tests

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The programs, desktop entry, icons, man pages and completions below PREFIX
# (DESTDIR is honoured for staging).
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX) --strip

# The .deb, in $(BUILD): halyard_<version>-1_<architecture>.deb.
package: build
	@cmake --build $(BUILD) --target package

# The format check, every test of the normal build, then the core and end-to-end tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer, then a short run of
# every fuzz target.
test: test-deps format-check build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 600
	@$(MAKE) --no-print-directory test-asan
	@$(MAKE) --no-print-directory test-fuzz

test-asan: test-deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DHALYARD_GUI=OFF -DHALYARD_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 600 -L 'core|e2e'

test-tsan: test-deps
	@cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DHALYARD_GUI=OFF -DHALYARD_TSAN=ON >/dev/null
	@cmake --build build-tsan -j $(JOBS)
	@cd build-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 600 -L 'core|e2e'

# libFuzzer targets (clang). Seeds: tests/fuzz/corpus/<target>/, kept in git;
# what a run finds goes to build-fuzz/corpus/<target>/, crashes to build-fuzz/crashes/.
FUZZ_SECONDS ?= 60
FUZZ_RUNS ?= 20000
FUZZ_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

fuzz-build: test-deps
	@cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALYARD_GUI=OFF -DHALYARD_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target halyard_fuzzers

# A fixed number of runs from the seeds: a few seconds per target.
test-fuzz: fuzz-build
	@set -e; mkdir -p build-fuzz/crashes; for f in build-fuzz/bin/fuzz-*; do \
	  t=$${f##*/fuzz-}; rm -rf build-fuzz/scratch/$$t; mkdir -p build-fuzz/scratch/$$t; \
	  echo "== $$t: $(FUZZ_RUNS) runs"; \
	  $(FUZZ_ENV) $$f -runs=$(FUZZ_RUNS) -max_len=65536 -print_final_stats=1 \
	    -artifact_prefix=build-fuzz/crashes/$$t- build-fuzz/scratch/$$t tests/fuzz/corpus/$$t \
	    >build-fuzz/scratch/$$t.log 2>&1 || { cat build-fuzz/scratch/$$t.log; exit 1; }; \
	  grep -E '^(Done|stat::(number_of_executed_units|peak_rss_mb))' build-fuzz/scratch/$$t.log; done

# FUZZ_SECONDS per target, keeping what it finds for the next run.
fuzz: fuzz-build
	@set -e; mkdir -p build-fuzz/crashes; for f in build-fuzz/bin/fuzz-*; do \
	  t=$${f##*/fuzz-}; mkdir -p build-fuzz/corpus/$$t; echo "== $$t: $(FUZZ_SECONDS) s"; \
	  $(FUZZ_ENV) $$f -max_total_time=$(FUZZ_SECONDS) -max_len=65536 -print_final_stats=1 \
	    -artifact_prefix=build-fuzz/crashes/$$t- build-fuzz/corpus/$$t tests/fuzz/corpus/$$t; done

bench: build
	@for b in $(BUILD)/bin/bench-*; do [ -x "$$b" ] && { echo "== $$b"; "$$b"; }; done; true

# Without a display the window program says so, and the terminal program's help follows.
run: build
	@if [ ! -x $(BUILD)/bin/halyard ]; then $(BUILD)/bin/halyard-cli --help; \
	else $(BUILD)/bin/halyard || { status=$$?; \
	  if [ -z "$$DISPLAY$$WAYLAND_DISPLAY$$QT_QPA_PLATFORM" ]; then echo; $(BUILD)/bin/halyard-cli --help; \
	  else exit $$status; fi; }; fi

# Halyard against the simulated gateway, in a throw-away settings folder.
demo: build
	@scripts/demo $(BUILD)

format-check:
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

# The names check of .clang-tidy over every source of the build.
tidy: build
	@git ls-files 'src/*.cpp' | xargs clang-tidy -p $(BUILD) --quiet --warnings-as-errors='*'

clean:
	rm -rf build build-asan build-tsan build-fuzz
