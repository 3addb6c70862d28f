# Shortcuts for the scripts: `make run`, `make test`, `make test-asan`, `make bench`,
# `make package`, `make bench-tftp`, `make bench-fleet`, `make windows`.
.PHONY: run test test-asan bench bench-tftp bench-fleet package windows format clean

run:
	bash scripts/run.sh

test:
	bash scripts/test.sh dev

test-asan:
	bash scripts/test.sh asan

bench:
	bash scripts/build.sh release
	bash bench/run.sh build-release

package:
	bash scripts/build.sh release
	cmake --build --preset release --target package

# The updater's transfer benchmark (about a quarter of an hour: the stock clients with 1 % loss
# run until their time limit).
bench-tftp:
	bash scripts/build.sh release
	./build-release/bin/tessaron-tftp-bench

# The fleet benchmark: simulated gateways from 127.0.1.1 on, with a device's round trip and flash
# writes (about five minutes).
bench-fleet:
	bash scripts/build.sh release
	./build-release/bin/tessaron-fleet-bench

# The Windows build in build-windows/ (docs/windows.md): tessaron-cli.exe, Ethernet_Update.exe,
# the core tests and the zip package.
windows:
	bash scripts/windows.sh build

format:
	find src cli updater tests bench fuzz tools \( -name '*.cpp' -o -name '*.h' \) | xargs clang-format -i

clean:
	rm -rf build build-asan build-release build-fuzz build-windows
