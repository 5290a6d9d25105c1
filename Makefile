# Dorvex: every command installs what is missing (scripts/bootstrap), configures and builds.
#   make run         build and run the phone
#   make test        build and run every test (release build)
#   make test-asan   unit, net and peer tests under AddressSanitizer + UndefinedBehaviorSanitizer
#   make test-tsan   threads tests under ThreadSanitizer
#   make bench       benchmarks (headless build)
#   make fuzz-smoke  each fuzz target for a short time; make fuzz for longer runs
#   make format      clang-format every source file

JOBS  ?= $(shell nproc)
CMAKE ?= cmake
CTEST_ARGS ?=
FUZZ_SECONDS ?= 20
FUZZ_LONG_SECONDS ?= 600

BUILD_RELEASE := build/release
BUILD_ASAN    := build/asan
BUILD_TSAN    := build/tsan
BUILD_BENCH   := build/bench
BUILD_FUZZ    := build/fuzz

.PHONY: all bootstrap build run test test-asan test-tsan bench fuzz-smoke fuzz format clean

all: build

bootstrap:
	@scripts/bootstrap

# configure <dir> <cmake args...>: always re-run, so module and test folders added since the last
# build are picked up.
define configure
	@$(CMAKE) -S . -B $(1) -G Ninja $(2) >/dev/null
endef

build: bootstrap
	$(call configure,$(BUILD_RELEASE),-DCMAKE_BUILD_TYPE=RelWithDebInfo)
	$(CMAKE) --build $(BUILD_RELEASE) -j $(JOBS)

# The phone has no window yet: it runs headless, driven from the terminal (type help).
run: build
	$(BUILD_RELEASE)/app/dorvex --headless $(ARGS)

test: build
	cd $(BUILD_RELEASE) && ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

test-asan: bootstrap
	$(call configure,$(BUILD_ASAN),-DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DDORVEX_SANITIZE=address$(comma)undefined)
	$(CMAKE) --build $(BUILD_ASAN) -j $(JOBS)
	cd $(BUILD_ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	    ctest --output-on-failure -j $(JOBS) -L '^(unit|net|peer|audio)$$' -LE '^timing$$' $(CTEST_ARGS)

test-tsan: bootstrap
	$(call configure,$(BUILD_TSAN),-DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DDORVEX_SANITIZE=thread)
	$(CMAKE) --build $(BUILD_TSAN) -j $(JOBS)
	cd $(BUILD_TSAN) && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	    ctest --output-on-failure -j $(JOBS) -L '^threads$$' -LE '^timing$$' $(CTEST_ARGS)

bench:
	@scripts/bootstrap bench
	$(call configure,$(BUILD_BENCH),-DCMAKE_BUILD_TYPE=Release -DDORVEX_GUI=OFF -DDORVEX_TESTS=OFF -DDORVEX_BENCH=ON)
	$(CMAKE) --build $(BUILD_BENCH) -j $(JOBS)
	@scripts/run-benches $(BUILD_BENCH)/bench-list.txt

fuzz-smoke: bootstrap
	$(call configure,$(BUILD_FUZZ),-DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DDORVEX_TESTS=OFF -DDORVEX_FUZZ=ON)
	$(CMAKE) --build $(BUILD_FUZZ) -j $(JOBS)
	@scripts/run-fuzzers $(BUILD_FUZZ)/fuzz-list.txt $(FUZZ_SECONDS)

fuzz: bootstrap
	$(call configure,$(BUILD_FUZZ),-DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DDORVEX_TESTS=OFF -DDORVEX_FUZZ=ON)
	$(CMAKE) --build $(BUILD_FUZZ) -j $(JOBS)
	@scripts/run-fuzzers $(BUILD_FUZZ)/fuzz-list.txt $(FUZZ_LONG_SECONDS)

format:
	@git ls-files '*.cpp' '*.h' | xargs -r clang-format -i

clean:
	rm -rf build

comma := ,
