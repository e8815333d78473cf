# The README's commands. Each one installs what it needs first.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
PREFIX ?= /usr/local
# Progress and warnings only: no notes of the folders that make enters.
MAKEFLAGS += --no-print-directory

configure = cmake -S . -B $(BUILD) $(CMAKE_FLAGS) $(1) >/dev/null

.PHONY: build run test bench asan install uninstall deb clean

# Only the two programs: the test programs are built by `make test`.
build:
	@scripts/deps run
	@$(call configure)
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/nuvra

test:
	@scripts/deps test
	@$(call configure,-DNUVRA_TESTS=ON)
	@cmake --build $(BUILD) -j $(JOBS) --target nuvra_tests
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The suite under AddressSanitizer and UndefinedBehaviorSanitizer.
asan:
	@$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Debug -DNUVRA_SANITIZE=ON"

bench: build
	@scripts/deps bench
	@python3 bench/run.py

# Into $(DESTDIR)$(PREFIX); `make uninstall` takes away what was installed.
install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

uninstall:
	@scripts/uninstall $(BUILD)

# The Debian package, built into ./dist and checked by lintian.
deb:
	@scripts/deps deb
	@scripts/mkdeb dist $(JOBS)

# Fuzzing under the sanitizers for SECONDS seconds: the screens, then the
# terminal's key decoder. make fuzz SECONDS=600
SECONDS ?= 600
.PHONY: fuzz
fuzz:
	@$(MAKE) build BUILD=build-asan CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Debug -DNUVRA_SANITIZE=ON"
	@python3 tests/fuzz_screens.py --seconds $(SECONDS) --exe build-asan/nuvra --jobs $(JOBS) --out build-asan/fuzz-failures
	@scripts/deps test
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DNUVRA_SANITIZE=ON -DNUVRA_TESTS=ON >/dev/null
	@cmake --build build-asan -j $(JOBS) --target fuzz_keydecoder
	@build-asan/tests/fuzz_keydecoder --seconds $(SECONDS) --seed $$(date +%s)

clean:
	rm -rf build build-asan dist
