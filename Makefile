# The two set-up commands are `make run` and `make test`; see README.md.
.PHONY: all deps build run test bench bench-build fuzz fuzz-build package format clean

BUILD      ?= build
TEST_BUILD ?= build-test
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
PACKAGE_BUILD ?= build-package
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)

all: build

deps:
	@scripts/setup-deps

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DMD4_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-sample $(BUILD)

test: deps
	cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMD4_SANITIZE=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: bench-build
	@scripts/run-benchmarks $(BENCH_BUILD)
	@scripts/bench-vs-mtools $(BENCH_BUILD)

bench-build: deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DMD4_TESTS=OFF -DMD4_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)

fuzz: fuzz-build
	@scripts/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

fuzz-build: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DMD4_TESTS=OFF -DMD4_WITH_QT=OFF -DMD4_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

package: deps
	@scripts/build-package $(PACKAGE_BUILD) $(JOBS)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD) $(PACKAGE_BUILD)
