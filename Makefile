# Halyard: build, test and run. Every target installs what is missing first.
JOBS ?= $(shell nproc)
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: deps configure build test test-core test-asan test-tsan bench run demo fuzz format-check clean

deps:
	@scripts/install-deps --with-browser

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Every test of the normal build, then the core and end-to-end tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer.
test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 600
	@$(MAKE) --no-print-directory test-asan

test-asan: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DHALYARD_GUI=OFF -DHALYARD_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 600 -L 'core|e2e'

test-tsan: deps
	@cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DHALYARD_GUI=OFF -DHALYARD_TSAN=ON >/dev/null
	@cmake --build build-tsan -j $(JOBS)
	@cd build-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 600 -L 'core|e2e'

bench: build
	@for b in $(BUILD)/bin/bench-*; do [ -x "$$b" ] && { echo "== $$b"; "$$b"; }; done; true

run: build
	@if [ -x $(BUILD)/bin/halyard ]; then $(BUILD)/bin/halyard; else $(BUILD)/bin/halyard-cli --help; fi

# Halyard against the simulated gateway, in a throw-away settings folder.
demo: build
	@scripts/demo $(BUILD)

format-check:
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clean:
	rm -rf build build-asan build-tsan build-fuzz
