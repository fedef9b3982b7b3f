# Shell functions for scripts that run a program against the suite's simulated
# logger (scripts/demo, scripts/manual-shots). Source it; it runs nothing.

# start_simlogger BIN_DIR OUT_FILE [OPTIONS...]: starts qir_simlogger with the
# options, its printed lines going to OUT_FILE; sets sim_pid and port (the
# pseudo-terminal it serves). Fails when no port is printed within 10 s.
start_simlogger() {
  local bin=$1 out=$2
  shift 2
  "$bin/qir_simlogger" "$@" >"$out" 2>"$out.err" &
  sim_pid=$!
  for _ in $(seq 100); do [ -s "$out" ] && break; sleep 0.1; done
  port=$(head -n 1 "$out")
  [ -n "$port" ] || { echo "the simulated logger ($*) did not start: $(cat "$out.err")" >&2; return 1; }
}

# wait_for_download FOLDER READER_PID WITH_CSV: waits up to 60 s, while the
# reader runs, until FOLDER holds measurement files whose compressed streams
# are complete (and, with WITH_CSV 1, the CSV file beside each). Fails when
# none came.
wait_for_download() {
  local dir=$1 reader=$2 csv=$3
  for _ in $(seq 600); do
    python3 - "$dir" "$csv" <<'PY' && return 0
import glob, os, sys, zlib
files = glob.glob(os.path.join(sys.argv[1], "*.qir"))
if not files: sys.exit(1)
for f in files:
    d = zlib.decompressobj()
    d.decompress(open(f, "rb").read())
    if not d.eof: sys.exit(1)
    if sys.argv[2] == "1" and not os.path.exists(f[:-4] + ".csv"): sys.exit(1)
PY
    kill -0 "$reader" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
