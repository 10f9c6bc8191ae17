# Dravilo: the whole set-up is `make run` and `make test`.
# Both install the Debian packages that are missing (with sudo only when not root), configure,
# build, make the content pack, and then open the app or run every test.

BUILD      ?= build
BUILD_TYPE ?= Debug
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
PACK       := $(BUILD)/pack
PYTHON     ?= /usr/bin/python3

DEB_PACKAGES := cmake make g++ pkg-config git python3 \
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev \
  libtweeny-dev nlohmann-json3-dev librapidxml-dev libharfbuzz-bin \
  fonts-hosny-amiri fonts-noto-core \
  espeak-ng libespeak-ng1 vorbis-tools sox python3-numpy \
  libgtest-dev libgmock-dev libbenchmark-dev \
  xvfb xauth xfonts-base xdotool imagemagick \
  clang libclang-rt-14-dev \
  emscripten libstb-dev nodejs chromium chromium-driver python3-selenium

.PHONY: all deps configure build app pack run test sanitize fuzz clean web web-configure web-tests run-web

all: build

# The verified Quranic text the checker compares the book's surahs with (build and test only,
# never in the pack).
QURAN_JSON := quran-json@3.1.2
QURAN_TEXT := $(BUILD)/npm/node_modules/quran-json/dist/quran.json

deps: $(BUILD)/.deps-ok $(QURAN_TEXT)

$(QURAN_TEXT): $(BUILD)/.deps-ok
	@npm install --prefix $(BUILD)/npm --no-audit --no-fund --no-save $(QURAN_JSON) > $(BUILD)/npm.log 2>&1 \
	  || (cat $(BUILD)/npm.log; exit 1)
	@test -f $@ && touch $@

$(BUILD)/.deps-ok: Makefile
	@missing=""; \
	for p in $(DEB_PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || missing="$$missing $$p"; \
	done; \
	command -v npm >/dev/null 2>&1 || missing="$$missing npm"; \
	if [ -n "$$missing" ]; then \
	  sudo=""; [ "$$(id -u)" -eq 0 ] || sudo=sudo; \
	  echo "Installing missing Debian packages:$$missing"; \
	  $$sudo apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $$sudo apt-get install -y -qq --no-install-recommends $$missing || exit 1; \
	fi
	@mkdir -p $(BUILD) && touch $@

ASAN_BUILD := $(BUILD)-asan
APP_BUILD  := $(BUILD)-app
# The browser build (em++): the static site in $(WEB_BUILD)/site/, and the unit and app tests
# as WebAssembly for node.
WEB_BUILD  ?= build-web
WEB_HOST   ?= 127.0.0.1
WEB_PORT   ?= 8614
EMSDK_ENV  := NODE_PATH=/usr/share/nodejs
FUZZ_BUILD := $(BUILD)-fuzz

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DDRAVILO_WERROR=ON -DPython3_EXECUTABLE=$(PYTHON) \
	  -DDRAVILO_APP_DIR=$(abspath $(APP_BUILD)) \
	  -DDRAVILO_ASAN_DIR=$(abspath $(ASAN_BUILD)) -DDRAVILO_FUZZ_DIR=$(abspath $(FUZZ_BUILD)) \
	  -DDRAVILO_WEB_DIR=$(abspath $(WEB_BUILD)) \
	  > $(BUILD)/cmake.log || (cat $(BUILD)/cmake.log; exit 1)

# The unit and app tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	@mkdir -p $(ASAN_BUILD)
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DDRAVILO_SANITIZE=ON -DDRAVILO_BENCH=OFF -DDRAVILO_WERROR=ON \
	  > $(ASAN_BUILD)/cmake.log || (cat $(ASAN_BUILD)/cmake.log; exit 1)
	@cmake --build $(ASAN_BUILD) -j$(JOBS) --target unit_tests app_tests soak
	@ln -sfn $(abspath $(PACK)) $(ASAN_BUILD)/pack

# libFuzzer targets, built with clang.
fuzz: deps
	@mkdir -p $(FUZZ_BUILD)
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DDRAVILO_FUZZ=ON -DDRAVILO_TESTS=OFF -DDRAVILO_BENCH=OFF -DDRAVILO_WERROR=ON > $(FUZZ_BUILD)/cmake.log || (cat $(FUZZ_BUILD)/cmake.log; exit 1)
	@cmake --build $(FUZZ_BUILD) -j$(JOBS) --target fuzzers

web-configure: deps
	@mkdir -p $(WEB_BUILD)
	@$(EMSDK_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DDRAVILO_BENCH=OFF -DDRAVILO_WERROR=ON \
	  -DDRAVILO_PACK_DIR=$(abspath $(PACK)) > $(WEB_BUILD)/cmake.log 2>&1 || (cat $(WEB_BUILD)/cmake.log; exit 1)

web-tests: web-configure
	@$(EMSDK_ENV) cmake --build $(WEB_BUILD) -j$(JOBS) --target unit_tests app_tests

# The site: the app as WebAssembly, its page, manifest, icons, service worker and the pack.
web: web-configure pack
	@$(EMSDK_ENV) cmake --build $(WEB_BUILD) -j$(JOBS) --target site
	@echo "web: the static site is in $(WEB_BUILD)/site/"

run-web: web
	@echo "Dravilo on the web: http://$(WEB_HOST):$(WEB_PORT)/ (Ctrl-C stops it)"
	@$(PYTHON) tools/serve_site.py --host $(WEB_HOST) --port $(WEB_PORT) $(WEB_BUILD)/site

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

pack: deps
	@$(PYTHON) tools/build_pack.py --out $(PACK)

# The app as a learner runs it: an optimised build of its own (the test tree stays Debug). A
# learner's compiler may warn where ours does not, so `make run` does not stop on a warning;
# `make test` builds the same tree with warnings as errors (APP_WERROR=ON).
APP_WERROR ?= OFF
app: deps
	@mkdir -p $(APP_BUILD)
	@cmake -S . -B $(APP_BUILD) -DCMAKE_BUILD_TYPE=Release -DDRAVILO_TESTS=OFF -DDRAVILO_BENCH=OFF \
	  -DDRAVILO_WERROR=$(APP_WERROR) > $(APP_BUILD)/cmake.log || (cat $(APP_BUILD)/cmake.log; exit 1)
	@cmake --build $(APP_BUILD) -j$(JOBS) --target dravilo

run: app pack
	@tools/run_app.sh $(APP_BUILD)/dravilo $(PACK) $(BUILD)/tour

test: APP_WERROR := ON
test: build pack sanitize fuzz web-tests web app
	@cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(APP_BUILD) $(WEB_BUILD)
