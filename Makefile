# The two everyday commands: `make run` and `make test`.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)

.PHONY: all configure build run test asan-build asan-test fuzz soak bench install uninstall package packaging-rules clean

all: build

configure:
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The program alone: the tests are built by `make test`.
run: configure
	cmake --build $(BUILD) --target noimd -j $(JOBS)
	./$(BUILD)/noimd

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The emulator suites test the terminal emulators' side, not the program's
# memory use: the sanitizer pass leaves them out.
asan-test: asan-build
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) -LE emulator

asan-build:
	@test -f $(ASAN_BUILD)/CMakeCache.txt || cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DNOIMD_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# 100,000 random keys piped into the sanitizer build.
soak: asan-build
	bash tools/soak.sh $(ASAN_BUILD)/noimd 100000

# The libFuzzer targets, built with clang in build-fuzz, a minute each.
fuzz:
	bash fuzz/run.sh 60

# Figures for responsiveness and output economy (not part of `make test`).
bench: build
	cmake --build $(BUILD) --target noimd_bench -j $(JOBS)
	./$(BUILD)/bench/noimd_bench ./$(BUILD)/noimd 5

# Install under PREFIX (DESTDIR is honoured for staged installs); uninstall
# removes exactly what the last install wrote, as listed in the manifest
# (which holds the paths without DESTDIR: give uninstall the same DESTDIR).
PREFIX ?= /usr/local

# A build directory configured before the install rules existed has none.
packaging-rules: build
	@test -f $(BUILD)/CPackConfig.cmake || cmake -S . -B $(BUILD)

install: packaging-rules
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

uninstall:
	@test -f $(BUILD)/install_manifest.txt || { echo "nothing installed from $(BUILD)"; exit 1; }
	while IFS= read -r file || [ -n "$$file" ]; do rm -f -- "$(DESTDIR)$$file"; done < $(BUILD)/install_manifest.txt

# The Debian package, $(BUILD)/noimd_<version>_<arch>.deb. The outer archive
# takes its members' modes from the files cpack writes, so cpack runs under
# umask 022: the same bytes whatever the caller's umask.
package: packaging-rules
	cd $(BUILD) && umask 022 && cpack -G DEB

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
