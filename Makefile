# Shortcuts for the scripts: `make run`, `make test`, `make test-asan`, `make bench`.
.PHONY: run test test-asan bench format clean

run:
	bash scripts/run.sh

test:
	bash scripts/test.sh dev

test-asan:
	bash scripts/test.sh asan

bench:
	bash scripts/build.sh release
	./build-release/bin/tessaron-bench

format:
	find src cli tests bench \( -name '*.cpp' -o -name '*.h' \) | xargs clang-format -i

clean:
	rm -rf build build-asan build-release
