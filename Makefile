# Entry points for people and CI. Everything builds with CMake into build/.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test demo clean format win32-deps win32 test-win32 demo-win32

all: build

deps:
	scripts/install-deps

configure:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The main job: see README.
demo: build
	scripts/demo

# The 32-bit Windows programs, cross-built with MinGW-w64 into build-win32/ (see README).
WIN32_BUILD ?= build-win32
WIN32_CMAKE_FLAGS ?=

win32-deps:
	scripts/install-win32-deps

# KOVA-Setup.exe for Windows is written by the Linux setup-tool, so that comes first.
win32: win32-deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target setup-tool
	cmake -S . -B $(WIN32_BUILD) -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw32.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DKOVA_HOST_SETUP_TOOL=$(abspath $(BUILD))/bin/setup-tool \
	  $(WIN32_CMAKE_FLAGS)
	cmake --build $(WIN32_BUILD) -j $(JOBS)

# The foundation's and the core's unit tests on the Win32 backend and the demo setup end to
# end, under Wine.
test-win32: win32
	WIN32_BUILD=$(WIN32_BUILD) BUILD=$(BUILD) scripts/test-win32

# The Windows demo setup's wizard under Wine on a virtual X display, walked by clicks and keys;
# a screenshot of every page into $(WIN32_BUILD)/demo-screens/.
demo-win32: win32
	tests/win32/wizard-wine --build $(WIN32_BUILD) --host-build $(BUILD) \
	  --shots $(WIN32_BUILD)/demo-screens install russian

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD)
