# Shared by scripts/run and scripts/run-demo (sourced, not run): builds the client and the
# local school, and starts the school with its chat server on loopback.

# build_client: the dev build of the program, the local school and the picture tool.
build_client() {
  scripts/setup
  cmake --preset dev >/dev/null
  cmake --build --preset dev -j4 --target campus local-school artwork
}

# start_school OUT [OPTION...]: the local school and its chat server until the calling script
# ends; the settings that point the client at them in OUT/settings.json, its output in
# OUT/local-school.log (printed once it is ready); further options go to the school.
start_school() {
  local out=$1
  shift
  build/dev/tools/local-school/local-school --settings "$out/settings.json" "$@" >"$out/local-school.log" 2>&1 &
  school=$!
  trap 'kill "$school" 2>/dev/null || true' EXIT
  for _ in $(seq 300); do grep -q '^ready' "$out/local-school.log" 2>/dev/null && break; sleep 0.1; done
  grep -q '^ready' "$out/local-school.log" || { cat "$out/local-school.log"; echo "the local school did not start" >&2; exit 1; }
  cat "$out/local-school.log"
}
