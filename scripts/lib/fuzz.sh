# The workbook readers under libFuzzer for a bounded time (FUZZ_SECONDS each, default 20),
# seeded with the template fixtures (whole files, and their Workbook streams for the stream
# reader). Sourced by scripts/test; fuzz_run answers non-zero when a target found a crash.

fuzz_run() {
  local root=$1 fixtures=$2 seconds=${FUZZ_SECONDS:-20} status=0
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j"$(nproc)" --target template_reader_fuzz ole2_reader_fuzz biff8_template_fuzz >/dev/null
  local work files streams
  work=$(mktemp -d /tmp/vrm-fuzz.XXXXXX)
  files="$work/files" streams="$work/streams"
  mkdir -p "$files" "$streams"
  cp "$fixtures"/*.xls "$files"/
  /usr/bin/python3 - "$files" "$streams" <<'PY'
import os, sys, olefile
for name in os.listdir(sys.argv[1]):
    with olefile.OleFileIO(os.path.join(sys.argv[1], name)) as ole:
        with open(os.path.join(sys.argv[2], name + ".Workbook"), "wb") as out:
            out.write(ole.openstream("Workbook").read())
PY
  local target corpus
  for target in template_reader_fuzz ole2_reader_fuzz biff8_template_fuzz; do
    corpus="$files"
    [ "$target" = biff8_template_fuzz ] && corpus="$streams"
    mkdir -p "$work/$target"
    if ! "$root/build-fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
         -max_len=65536 -artifact_prefix="$work/$target/" "$work/$target" "$corpus" >"$work/$target.log" 2>&1; then
      echo "fuzz: $target found a failure:" >&2
      tail -n 40 "$work/$target.log" >&2
      status=1
    else
      echo "fuzz: $target $(grep -o 'Done [0-9]* runs' "$work/$target.log" | tail -n 1) in ${seconds} s, no failure"
    fi
  done
  [ $status -eq 0 ] && rm -rf "$work"
  return $status
}
