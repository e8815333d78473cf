# The README's commands. Each one installs what it needs first.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: deps build run test bench asan clean

deps:
	@scripts/deps

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/nuvra

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@python3 ../shared/checks/headless-contract

# The suite under AddressSanitizer and UndefinedBehaviorSanitizer.
asan:
	@$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Debug -DNUVRA_SANITIZE=ON"

bench: build
	@python3 bench/run.py

# Fuzzing under the sanitizers for SECONDS seconds: make fuzz SECONDS=600
SECONDS ?= 600
.PHONY: fuzz
fuzz:
	@$(MAKE) build BUILD=build-asan CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Debug -DNUVRA_SANITIZE=ON"
	@python3 tests/fuzz_screens.py --seconds $(SECONDS) --exe build-asan/nuvra --jobs $(JOBS) --out build-asan/fuzz-failures

clean:
	rm -rf build build-asan
