# make run   build, start the local server with a demo account and start Yarvo.
# make test  install what is missing, build with sanitizers and optimised, run every test in both and a short fuzz run.
# make bench build optimised and run the benchmarks.

SHELL := /bin/bash
JOBS ?= $(shell nproc)
TEST_BUILD ?= build/test
RUN_BUILD ?= build/run
OPT_BUILD ?= build/opt
FUZZ_BUILD ?= build/fuzz
FUZZ_SECONDS ?= 5

.PHONY: all deps test test-build opt-build fuzz devserver-test ctest opt-ctest run run-build bench clean

all: run-build

deps:
	@scripts/install-deps

$(TEST_BUILD)/build.ninja: | deps
	cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_C_FLAGS="-O1 -g" -DCMAKE_CXX_FLAGS="-O1 -g" -DYARVO_SANITIZE=ON

test-build: deps $(TEST_BUILD)/build.ninja
	cmake --build $(TEST_BUILD) -j $(JOBS)

$(FUZZ_BUILD)/build.ninja: | deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_C_FLAGS="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" -DYARVO_FUZZ=ON -DYARVO_TESTS=OFF

# Each fuzz target runs for a few seconds from its seed corpus (fuzz/corpus/<name>/, if any), JOBS
# of them side by side: each is one process on one core.
fuzz: deps $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	@ls $(FUZZ_BUILD)/fuzzers/fuzz_* | xargs -P $(JOBS) -I{} bash -c '\
	  f={}; name=$${f##*/fuzz_}; work=$(FUZZ_BUILD)/corpus/$$name; mkdir -p $$work; \
	  seeds=""; [ -d fuzz/corpus/$$name ] && seeds=fuzz/corpus/$$name; \
	  echo "fuzz: $$name for $(FUZZ_SECONDS)s"; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -print_final_stats=0 $$work $$seeds > $(FUZZ_BUILD)/$$name.log 2>&1 \
	    || { tail -n 60 $(FUZZ_BUILD)/$$name.log; echo "fuzz: $$name failed"; exit 255; }'

devserver-test: deps
	@if [ -d tools/devserver/tests ]; then python3 -m unittest discover -s tools/devserver/tests -t tools/devserver -v; fi

ctest: test-build
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

# The tests run in the optimised build too: it is the build users run, and a fault that the
# sanitizers' memory layout hides shows there. That build compiles everything `make run` and
# `make bench` do, with the same flags, so they never rot.
opt-ctest: opt-build
	cd $(OPT_BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

test: test-build opt-build fuzz devserver-test ctest opt-ctest

$(RUN_BUILD)/build.ninja: | deps
	cmake -S . -B $(RUN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DYARVO_TESTS=OFF

$(OPT_BUILD)/build.ninja: | deps
	cmake -S . -B $(OPT_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DYARVO_TESTS=ON

opt-build: deps $(OPT_BUILD)/build.ninja
	cmake --build $(OPT_BUILD) -j $(JOBS)

run-build: deps $(RUN_BUILD)/build.ninja
	cmake --build $(RUN_BUILD) -j $(JOBS)

run: run-build
	@if [ -x scripts/run-demo ]; then scripts/run-demo $(RUN_BUILD); else echo "built into $(RUN_BUILD)/device"; fi

bench: deps $(RUN_BUILD)/build.ninja
	cmake --build $(RUN_BUILD) -j $(JOBS)
	@failed=; for b in $(RUN_BUILD)/bench/bench_*; do [ -f "$$b" ] && [ -x "$$b" ] || continue; \
	  echo "== $${b##*/}"; $$b || failed="$$failed $${b##*/}"; done; \
	  if [ -n "$$failed" ]; then echo "failed or over budget:$$failed"; exit 1; fi

clean:
	rm -rf build
