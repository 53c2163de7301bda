#!/usr/bin/env bash
# Builds the ThreadSanitizer configuration (a build folder of its own: it cannot be combined
# with AddressSanitizer) and runs the tests whose work runs on several threads at once: the
# parallel and chunked copies, the copy's worker threads, the stand-ins' connections on several
# threads with what they share (commit groups, checkpoints, the read-ahead file layer), and the
# model's state shared between threads. Any report of ThreadSanitizer fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TSAN_BUILD_DIR:-build-tsan}
jobs=${JOBS:-$(nproc)}
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNR_TSAN=ON -DNR_WERROR=ON -DNR_BUILD_BENCHMARKS=OFF \
  "${launcher[@]}"
# Only the test programs of those tests, and the libraries they need.
cmake --build "$build" -j"$jobs" --target copy_tests standin_common_tests db2server_tests mssql_tests mssqlengine_tests \
  model_tests platform_tests
# The first report ends the test program with a failure.
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
suites='ParallelCopy|CoreThread|CopyFixture|CommitGroupTest|WriterWaitTest|StoreCheckpoints|ReadAheadVfs|TestDatabase'
suites+='|MsThreads|TableOrdering|VariantCharsets|Event|ForeignKeyCycle|HistoryRefusedRow'
tests="(^|/)($suites)\\.|^DiffScripts\\.EntriesOfParallelThreads"
ctest --test-dir "$build" -R "$tests" --output-on-failure -j"$jobs"
