# The front door. Every target installs the Debian packages that it lacks and builds what it needs.
#
#   make build         the importable package, in build/python/
#   make demo          the example host on a simulated station (FAULT=name: on a defective one)
#   make test          the tests (ARGS="-k name" hands options to pytest)
#   make sanitize      the tests again, under AddressSanitizer and UndefinedBehaviorSanitizer
#   make bench         the benchmarks (BENCHMARKS="full_run kernels" chooses some)
#   make windows       a check of portability: every module cross-compiled and linked as a .pyd
#   make lint          clang-tidy over every source
#   make format        formats the sources; `make check-format` only checks them

.PHONY: build demo test sanitize bench windows lint format check-format clean
.NOTPARALLEL:

# Without sudo, the first target that lacks packages stops with one line for root, which installs what the goals named
# need (the group of check-format is format) and what demo and test need, so that one trip to root is enough.
INSTALL := tools/install_packages.sh --also="$(MAKECMDGOALS:check-%=%) build test"
PYTHON = $$(tools/find_python.sh)
PYTEST = $$(tools/find_python.sh pytest xdist hypothesis) -m pytest --numprocesses=auto $(ARGS)
BENCHMARKS = full_run kernels imports stations memory
CXX_SOURCES = $(shell find model src tools -name '*.cpp' -o -name '*.h')

# $(call cmake_build,<directory>,<options>). Warnings are errors in CI.
define cmake_build
	@cmake -S . -B $1 -G Ninja --no-warn-unused-cli -DCMAKE_COMPILE_WARNING_AS_ERROR=$(if $(CI),ON,OFF) $2 >/dev/null
	@cmake --build $1
endef

build:
	@$(INSTALL) build
	$(call cmake_build,build,-DCMAKE_BUILD_TYPE=Release -DPython_EXECUTABLE=$(PYTHON))

demo: build
	@PYTHONPATH=build/python $(PYTHON) examples/demo.py $(FAULT)

test: build
	@$(INSTALL) test
	PYTHONPATH=build/python $(PYTEST)

# The interpreter is not instrumented, so the runtimes are preloaded; it frees little at exit, so leaks are not sought.
sanitize:
	@$(INSTALL) build test
	$(call cmake_build,build/sanitize,-DKESTO_SANITIZE=ON -DPython_EXECUTABLE=$(PYTHON))
	LD_PRELOAD="$$(g++ -print-file-name=libasan.so) $$(g++ -print-file-name=libstdc++.so)" \
	  ASAN_OPTIONS=detect_leaks=0 PYTHONMALLOC=malloc PYTHONPATH=build/sanitize/python $(PYTEST) --capture=sys

bench: build
	@for name in $(BENCHMARKS); do echo; PYTHONPATH=build/python:examples:tests $(PYTHON) bench/$$name.py || exit; done

windows:
	@$(INSTALL) build windows
	@tools/windows/make_sysroot.sh build/windows/sysroot
	$(call cmake_build,build/windows,-DCMAKE_BUILD_TYPE=Release --toolchain cmake/mingw.cmake)
	@tools/windows/check_modules.sh build/windows/python/model/kesto_model

lint: build
	@$(INSTALL) lint
	@tools/lint.sh $(filter %.cpp,$(CXX_SOURCES))

format:
	@$(INSTALL) format
	@clang-format -i $(CXX_SOURCES)
	@black --quiet .

check-format:
	@$(INSTALL) format
	@clang-format --dry-run --Werror $(CXX_SOURCES)
	@black --quiet --check --diff .

clean:
	rm -rf build
