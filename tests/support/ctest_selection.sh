# shellcheck shell=bash
# Re-runs of the end-to-end tables against another build of the program (hov.exe under Wine, the
# arm64 program under QEMU) pick tests of the host build by name pattern. A pattern that matches
# nothing, after a test or a suite was renamed, would quietly leave its tables out of the run: here
# every pattern, of the tables and of the cases left out, must match at least one test, and an
# empty selection is an error.
# Source it from bash, then:
#   run_selected_tables BUILD_DIR SKIPPED_LABELS JOBS TABLES_ARRAY LEFT_OUT_ARRAY
# with the names of two arrays of CTest regular expressions (the second may be empty).

# The number of tests of BUILD_DIR that CTest selects with the given arguments.
count_selected_tests() {  # count_selected_tests BUILD_DIR CTEST_ARGS...
  local build=$1
  shift
  ctest --test-dir "$build" -N "$@" | sed -n 's/^Total Tests: //p'
}

run_selected_tables() {
  local build=$1 skipped_labels=$2 jobs=$3
  local -n selection_tables=$4 selection_left_out=$5
  local pattern count unmatched=0
  for pattern in "${selection_tables[@]}" "${selection_left_out[@]}"; do
    count=$(count_selected_tests "$build" -LE "$skipped_labels" -R "$pattern")
    if [[ "${count:-0}" -eq 0 ]]; then
      echo "selection: no test of $build matches the pattern '$pattern'" >&2
      unmatched=1
    fi
  done
  ((unmatched == 0)) || return 1

  local IFS='|'
  local args=(-LE "$skipped_labels" -R "${selection_tables[*]}")
  if ((${#selection_left_out[@]})); then
    args+=(-E "${selection_left_out[*]}")
  fi
  ctest --test-dir "$build" --no-tests=error -j "$jobs" --output-on-failure "${args[@]}"
}
