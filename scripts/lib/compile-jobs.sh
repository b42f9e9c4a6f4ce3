# How many compile jobs scripts/run and scripts/test run (scripts/test runs
# as many tests at a time), sourced by both. As many as there are processors
# and memory for: our heaviest compile takes about 0.9 GB (a test file with
# the sanitizers; the game's own take under 0.5 GB), so 1 GB of the memory
# available now goes to each job. ZANDREL_COMPILE_JOBS chooses the number
# instead.

# compile_jobs_for PROCESSORS AVAILABLE_KB: the number for a machine with that
# many processors and kilobytes of available memory (empty when not known).
compile_jobs_for() {
  local jobs=$1 available_kb=$2
  if [ -n "$available_kb" ] && [ $((available_kb / (1024 * 1024))) -lt "$jobs" ]; then
    jobs=$((available_kb / (1024 * 1024)))
  fi
  if [ "$jobs" -lt 1 ]; then
    jobs=1
  fi
  echo "$jobs"
}

# compile_jobs SCRIPT: the number for this machine, or ZANDREL_COMPILE_JOBS.
# A ZANDREL_COMPILE_JOBS that is not a number from 1 up is refused in one line
# naming SCRIPT, and the function fails.
compile_jobs() {
  local chosen=${ZANDREL_COMPILE_JOBS:-}
  if [ -n "$chosen" ]; then
    if ! [[ $chosen =~ ^[0-9]{1,9}$ ]] || [ $((10#$chosen)) -lt 1 ]; then
      echo "$1: ZANDREL_COMPILE_JOBS must be a number of compile jobs, 1 or more, not \"$chosen\"" >&2
      return 1
    fi
    echo $((10#$chosen))
    return 0
  fi
  compile_jobs_for "$(nproc)" "$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo 2>/dev/null || true)"
}
