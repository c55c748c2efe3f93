# Front door: `make run` and `make test` do all the set-up on a fresh Debian 12.

BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
RELEASE_BUILD ?= build-release
FUZZ_TIME  ?= 30
BUILD_TYPE ?= RelWithDebInfo
PREFIX     ?= /usr/local
JOBS       ?= 2

# Every Debian package the build, the tests and the benchmarks need; the only list.
# (libkmod2 and libcap2: what Debian's udevadm loads in the VM test beyond libc;
# systemd: systemd-analyze, which checks the site map's unit; lintian: Debian's
# checks of the package.)
# (qt6-l10n-tools: lupdate and lrelease; qt6-tools-dev: their CMake package on
# Debian 12; qt6-translations-l10n: Qt's own texts in the window's languages;
# qt6-wayland: the window as a Wayland client; sway and wayvnc: the headless
# compositor and the pointer of the Wayland test; libx11-dev and libxdamage-dev:
# firstpaint, the timer of bench/startup_ratio.sh.)
PACKAGES := cmake ninja-build g++ pkg-config git \
            qt6-base-dev qt6-svg-dev qt6-wayland libgl-dev libhidapi-dev libudev-dev libfontconfig-dev libpng-dev \
            qt6-l10n-tools qt6-tools-dev qt6-translations-l10n \
            libgtest-dev libgmock-dev libbenchmark-dev \
            clang libclang-rt-14-dev \
            xvfb xauth xdotool libx11-dev libxdamage-dev fonts-dejavu-core fonts-noto-core poppler-utils \
            dbus at-spi2-core python3-pyatspi sway wayvnc \
            qemu-system-x86 busybox-static libkmod2 libcap2 \
            desktop-file-utils appstream groff-base man-db systemd \
            dpkg-dev debootstrap lintian

SUDO := $(shell [ "$$(id -u)" -eq 0 ] || echo sudo)

# The project's own builds treat warnings as errors; a bare cmake does not.
WERROR := -DQUILLO_WERROR=ON

.PHONY: deps configure build build-release run test test-sanitize fuzz install package clean

deps:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing missing packages:$$missing"; \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -q && \
	  $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $$missing; \
	fi

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(WERROR)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Everything once more with the optimiser's release settings, where GCC warns
# about other things than at -O2 -g.
build-release: deps
	cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(WERROR)
	cmake --build $(RELEASE_BUILD) -j $(JOBS)

run: build
	$(BUILD)/app/quillo

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer, in a build of its own.
# Where no session bus runs, D-Bus looks for one by forking a helper (autolaunch)
# while the window's other threads are allocating, and the sanitizer's allocator
# can be left locked in the forked child, which then never ends: a window test
# waits for a window that never comes. Under the sanitizers the tests name a bus
# that is not there instead (the tests that need one start their own).
test-sanitize: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLO_SANITIZE=ON -DQUILLO_BUILD_BENCH=OFF $(WERROR)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  DBUS_SESSION_BUS_ADDRESS=$${DBUS_SESSION_BUS_ADDRESS:-unix:path=/nonexistent/quillo-sanitizer-bus} \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -LE vm

# The key-map loader, the reader of the record of writes, the reader of the
# history of writes and the reader of HID report descriptors under libFuzzer
# (clang), FUZZ_TIME seconds each, from their seed corpora.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLO_FUZZ=ON $(WERROR) \
	  -DQUILLO_BUILD_GUI=OFF -DQUILLO_BUILD_TESTS=OFF -DQUILLO_BUILD_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_key_map fuzz_last_written fuzz_write_history fuzz_report_descriptor
	mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/corpus-last-written $(FUZZ_BUILD)/corpus-write-history \
	  $(FUZZ_BUILD)/corpus-report-descriptor
	$(FUZZ_BUILD)/tests/fuzz/fuzz_key_map -max_total_time=$(FUZZ_TIME) -max_len=70000 -timeout=10 \
	  -dict=tests/fuzz/key_map.dict $(FUZZ_BUILD)/corpus tests/fuzz/corpus
	$(FUZZ_BUILD)/tests/fuzz/fuzz_last_written -max_total_time=$(FUZZ_TIME) -max_len=8192 -timeout=10 \
	  -dict=tests/fuzz/last_written.dict $(FUZZ_BUILD)/corpus-last-written tests/fuzz/last_written_corpus
	$(FUZZ_BUILD)/tests/fuzz/fuzz_write_history -max_total_time=$(FUZZ_TIME) -max_len=8192 -timeout=10 \
	  -dict=tests/fuzz/write_history.dict $(FUZZ_BUILD)/corpus-write-history tests/fuzz/write_history_corpus
	$(FUZZ_BUILD)/tests/fuzz/fuzz_report_descriptor -max_total_time=$(FUZZ_TIME) -max_len=4097 -timeout=10 \
	  $(FUZZ_BUILD)/corpus-report-descriptor tests/fuzz/report_descriptor_corpus

# DESTDIR stages the files elsewhere: make install DESTDIR=/tmp/stage PREFIX=/usr
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD)

package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(RELEASE_BUILD)
