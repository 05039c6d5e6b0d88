#!/usr/bin/env bash
# Builds the modules with AddressSanitizer and UndefinedBehaviorSanitizer into
# build/sanitize/ (apart from the ordinary builds) and runs the tests under it:
#
#     tools/sanitize.sh                           # every module, the whole test suite
#     tools/sanitize.sh tests/test_runtime.py -x  # pytest arguments as usual
#     tools/sanitize.sh --core                    # the runtime and geometry only, and their tests
#
# The interpreter itself is not instrumented: the sanitizer runtime is
# preloaded, Python allocates with plain malloc (so a freed object is caught
# at once), and leak detection is off (the interpreter keeps memory until
# exit by design). The first report stops the run.
set -euo pipefail
cd "$(dirname "$0")/.."

python=${PYTHON:-python}
build=build/sanitize
modules=()
if [[ "${1:-}" == "--core" ]]; then
    shift
    build=build/sanitize-core
    modules=(-Ccmake.define.BRIVET_MODULES="_runtime_test;geometry")
    set -- tests/test_runtime.py tests/test_geometry_*.py "$@"
fi
stage=$build/stage

# The -C options below need pip 23.1 or newer (a fresh 3.8 venv has 23.0).
"$python" -m pip install -q "pip>=23.1"

# Built without build isolation, so the compile commands stay the same from
# run to run and an unchanged tree rebuilds nothing (an isolated build
# environment lives in a new temporary folder each time).
if ! "$python" -c "import scikit_build_core, pybind11, ninja" 2>/dev/null; then
    "$python" -m pip install -q scikit-build-core pybind11 ninja
fi
rm -rf "$stage"
"$python" -m pip install -q --no-build-isolation --no-deps --target "$stage" -Cbuild-dir="$build/cmake" \
    -Ccmake.build-type=RelWithDebInfo -Ccmake.define.BRIVET_SANITIZE=ON -Ccmake.define.BRIVET_RUNTIME_TEST=ON \
    "${modules[@]}" .

# An editable install of the kit puts its own finder first on sys.meta_path;
# drop it in this run (and in the interpreters the tests start) so the
# sanitized modules in the stage are the ones imported.
cat > "$stage/sitecustomize.py" <<'EOF'
import sys

sys.meta_path[:] = [f for f in sys.meta_path if type(f).__name__ != "ScikitBuildRedirectingFinder"]
EOF

export LD_PRELOAD="$(${CXX:-c++} -print-file-name=libasan.so) $(${CXX:-c++} -print-file-name=libubsan.so)"
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:check_initialization_order=1:strict_string_checks=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
export PYTHONMALLOC=malloc
export PYTHONPATH="$PWD/$stage${PYTHONPATH:+:$PYTHONPATH}"
exec "$python" -m pytest -p no:cacheprovider "$@"
