# Shortcuts for the scripts: `make run`, `make test`, `make test-asan`, `make bench`,
# `make package`.
.PHONY: run test test-asan bench package format clean

run:
	bash scripts/run.sh

test:
	bash scripts/test.sh dev

test-asan:
	bash scripts/test.sh asan

bench:
	bash scripts/build.sh release
	./build-release/bin/tessaron-bench

package:
	bash scripts/build.sh release
	cmake --build --preset release --target package

format:
	find src cli tests bench \( -name '*.cpp' -o -name '*.h' \) | xargs clang-format -i

clean:
	rm -rf build build-asan build-release
