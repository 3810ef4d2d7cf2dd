# Steps shared by scripts/asan and scripts/tsan; sourced, never run. Each step records a failure in
# sanitizer_status and goes on, so one run shows every failing part.
# shellcheck shell=bash

sanitizer_tool=sanitizer
sanitizer_status=0

# sanitizer_begin NAME: the name that prefixes every line printed.
sanitizer_begin() {
    sanitizer_tool="$1"
    sanitizer_status=0
}

# Jobs for an instrumented build: as many as the available memory holds at MB_PER_JOB each, at most one
# per core; ZEZI_JOBS overrides.
sanitizer_jobs() {
    local mb_per_job="$1" available_mb jobs
    available_mb=$(($(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo) / 1024))
    if [ -n "${ZEZI_JOBS:-}" ]; then
        jobs="$ZEZI_JOBS"
    else
        jobs=$((available_mb / mb_per_job))
        [ "$jobs" -le "$(nproc)" ] || jobs="$(nproc)"
        [ "$jobs" -ge 1 ] || jobs=1
    fi
    echo "$jobs jobs ($available_mb MB of memory available, about $mb_per_job MB a job)" >&2
    echo "$jobs"
}

# sanitizer_run NAME COMMAND...
sanitizer_run() {
    local name="$1" start=$SECONDS
    shift
    if "$@"; then
        echo "$sanitizer_tool: $name passed ($((SECONDS - start)) s)"
    else
        echo "$sanitizer_tool: $name FAILED ($((SECONDS - start)) s)" >&2
        sanitizer_status=1
    fi
}

# Runs one gtest binary's tests split into SHARDS processes side by side, each logging to a file of its
# own; a failing shard's failures and last lines are printed.
#   sanitizer_shards NAME SHARDS LOG_DIR FILTER COMMAND...
sanitizer_shards() {
    local name="$1" shards="$2" logs="$3" filter="$4" i failed=0 start=$SECONDS
    shift 4
    mkdir -p "$logs"
    local pids=()
    for ((i = 0; i < shards; i++)); do
        GTEST_TOTAL_SHARDS="$shards" GTEST_SHARD_INDEX="$i" \
            "$@" --gtest_filter="$filter" > "$logs/$name-$i.log" 2>&1 &
        pids+=($!)
    done
    for ((i = 0; i < shards; i++)); do
        if ! wait "${pids[$i]}"; then
            failed=1
            echo "==== $name, shard $((i + 1)) of $shards ($logs/$name-$i.log)" >&2
            grep -E '^\[  FAILED  \]' "$logs/$name-$i.log" >&2 || true
            tail -n 30 "$logs/$name-$i.log" >&2
        fi
    done
    if [ "$failed" -eq 0 ]; then
        echo "$sanitizer_tool: $name passed in $shards shards ($((SECONDS - start)) s)"
    else
        echo "$sanitizer_tool: $name FAILED ($((SECONDS - start)) s)" >&2
        sanitizer_status=1
    fi
}

# The end-to-end tests, as ctest runs them: the editor tests on virtual displays, those that need a window
# manager on a display with one, the rest without one.
# The renders under qemu-user's emulated processors are left out: a sanitizer's runtime cannot map its
# shadow memory there. So are the checks that the process's resident memory stops growing: a sanitizer's
# shadow memory, quarantine and history grow it with no leak (LeakSanitizer reports leaks). So are the
# factory bank's per-patch checks (Bank/*, BankMeasures): some 3,000 renders of minutes of music through the
# one render path the other tests already drive, which under a sanitizer would take hours.
# ZEZI_SANITIZER_E2E_FILTER narrows them (then all run on displays, the window manager's tests on one with a
# manager, which they otherwise skip; the resident-memory checks stay out); ZEZI_SANITIZER_SHARDS sets how
# many processes run side by side (default: half the cores, at least 1).
#   sanitizer_e2e ROOT BUILD
sanitizer_e2e() {
    local root="$1" build="$2" shards="${ZEZI_SANITIZER_SHARDS:-$(($(nproc) / 2))}"
    local binary="$build/tests/zezi-e2e-tests" logs="$build/e2e-logs"
    [ "$shards" -ge 1 ] || shards=1
    rm -rf "$logs"
    if [ -n "${ZEZI_SANITIZER_E2E_FILTER:-}" ]; then
        local filter="$ZEZI_SANITIZER_E2E_FILTER" positive negative="" pattern wm=()
        positive="${filter%%-*}"
        [[ "$filter" != *-* ]] || negative=":${filter#*-}"
        IFS=: read -ra patterns <<< "${positive:-*}"
        # A pattern that names the window manager's tests, or a wildcard that may reach them, goes to the
        # display with a manager as well.
        for pattern in "${patterns[@]}"; do
            case "$pattern" in
                WindowManager*) wm+=("$pattern") ;;
                [*?]*) wm+=("WindowManager*") ;;
            esac
        done
        sanitizer_shards "end-to-end" "$shards" "$logs" \
            "${positive:-*}-WindowManager*:HostEditorMemory.*$negative" "$root/scripts/with-display" "$binary"
        if [ "${#wm[@]}" -gt 0 ]; then
            sanitizer_shards "end-to-end-window-manager" 1 "$logs" "$(IFS=:; echo "${wm[*]}")${negative:+-${negative#:}}" \
                "$root/scripts/with-display" --wm "$binary"
        fi
    else
        sanitizer_shards "end-to-end" "$shards" "$logs" \
            "-HostEditor*:WindowManagerEditor*:HostBaselineCpu.*:Bank/*:BankMeasures.*" "$binary"
        sanitizer_shards "end-to-end-editor" "$shards" "$logs" "HostEditor*:-HostEditorMemory.*" \
            "$root/scripts/with-display" "$binary"
        sanitizer_shards "end-to-end-window-manager" 1 "$logs" "WindowManagerEditor*" \
            "$root/scripts/with-display" --wm "$binary"
    fi
}

# The thread-checking host against both modules.
#   sanitizer_host ROOT BUILD
sanitizer_host() {
    local root="$1" build="$2" module vst2
    module="$(find "$build/plugin/Zezi_artefacts" -maxdepth 3 -name 'Rerazozed ZEZI.vst3' | head -n 1)"
    vst2="$(find "$build/plugin/Zezi_artefacts" -maxdepth 3 -name 'Rerazozed ZEZI.so' -path '*/VST/*' | head -n 1)"
    sanitizer_run "host calls (VST3)" "$root/scripts/with-display" "$build/tests/zezi-host-calls" "$module"
    sanitizer_run "host calls (VST 2)" "$root/scripts/with-display" "$build/tests/zezi-host-calls" "$vst2"
}

# pluginval against the instrumented VST3 module: the validator built in VALIDATOR_BUILD (by scripts/validate),
# with the libraries PRELOAD (may be empty) first in its processes. ZEZI_SANITIZER_SEEDS (default 1-8) and
# ZEZI_SANITIZER_REPEAT (default 3) set the seeds and repeats.
#   sanitizer_pluginval ROOT BUILD VALIDATOR_BUILD PRELOAD
sanitizer_pluginval() {
    local root="$1" build="$2" validator_build="$3" preload="$4" module
    module="$(find "$build/plugin/Zezi_artefacts" -maxdepth 3 -name 'Rerazozed ZEZI.vst3' | head -n 1)"
    # Instrumented code runs several times slower, so a test gets four times pluginval's 30 s (its
    # TIMEOUT_MS variable stands for --timeout-ms). The seeds are split into their specs on purpose ("1-4 9").
    # shellcheck disable=SC2086
    sanitizer_run "pluginval" env ZEZI_VALIDATE_MODULE="$module" ZEZI_PLUGINVAL_PRELOAD="$preload" \
        ZEZI_BUILD_DIR="$validator_build" TIMEOUT_MS="${TIMEOUT_MS:-120000}" \
        "$root/scripts/validate" --repeat "${ZEZI_SANITIZER_REPEAT:-3}" ${ZEZI_SANITIZER_SEEDS:-1-8}
}

# Prints every report file in REPORTS and records a failure if there is one.
#   sanitizer_reports REPORTS
sanitizer_reports() {
    local reports="$1" f
    if [ -n "$(ls -A "$reports")" ]; then
        for f in "$reports"/*; do
            echo "==== $f"
            cat "$f"
        done
        echo "$sanitizer_tool: sanitizer reports above (in $reports)" >&2
        sanitizer_status=1
    fi
}

sanitizer_finish() {
    if [ "$sanitizer_status" -eq 0 ]; then
        echo "$sanitizer_tool: no reports"
    else
        echo "$sanitizer_tool: reports or failures above" >&2
    fi
    exit "$sanitizer_status"
}
