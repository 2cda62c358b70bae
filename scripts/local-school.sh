# Shared by scripts/run and scripts/run-demo (sourced, not run): builds the client and the
# local school, and starts the school with its chat server on loopback.

# build_client TARGET...: an optimised build of only those targets (the `run` preset: a unity
# build without the tests, benchmarks and fuzzers), on every core. One line first says what
# it does and about how long it takes.
build_client() {
  scripts/setup
  local jobs minutes
  jobs=$(nproc)
  if [ -x build/run/src/program/campus ]; then
    echo "run: bringing the optimised build of $* up to date on $jobs cores (seconds, unless much has changed)"
  else
    # A first build is about 11 minutes of one core's work (667 s of CPU on eight cores), its
    # longest chain of steps takes some 100 s whatever the cores, and the start and end some
    # 15 s more: measured from a fresh clone with an empty compiler cache, 331 s to the
    # window on two cores of a quiet machine, 105 s of build on eight. Other work on the
    # same cores makes it longer.
    local seconds=$(( 640 / jobs ))
    [ "$seconds" -ge 100 ] || seconds=100
    minutes=$(( (seconds + 15 + 30) / 60 ))
    [ "$minutes" -ge 1 ] || minutes=1
    echo "run: building $* for the first time, optimised, on $jobs cores: about $minutes minutes, more while other work shares them (later runs only what changed)"
  fi
  cmake --preset run >/dev/null
  cmake --build --preset run -j "$jobs" --target "$@"
}

# start_school OUT [OPTION...]: the local school and its chat server until the calling script
# ends; the settings that point the client at them in OUT/settings.json, its output in
# OUT/local-school.log (printed once it is ready); further options go to the school.
start_school() {
  local out=$1
  shift
  build/run/tools/local-school/local-school --settings "$out/settings.json" "$@" >"$out/local-school.log" 2>&1 &
  school=$!
  trap 'kill "$school" 2>/dev/null || true' EXIT
  for _ in $(seq 3000); do grep -q '^ready' "$out/local-school.log" 2>/dev/null && break; sleep 0.1; done
  grep -q '^ready' "$out/local-school.log" || { cat "$out/local-school.log"; echo "the local school did not start" >&2; exit 1; }
  cat "$out/local-school.log"
}
