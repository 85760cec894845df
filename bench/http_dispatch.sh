#!/usr/bin/env bash
# Measures a cheap server method (TMarvane.GetDate) over 64 keep-alive
# connections with a live session, next to a cpp-httplib "hello" handler in
# the same run. Needs a Release build of tarvos in build-rel and wrk.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build-rel}
PORT=${PORT:-8098}
HELLO_PORT=${HELLO_PORT:-8099}
WORK=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$WORK"' EXIT
"$BUILD/host/tarvos" --create-demo-db "$WORK/demo.db" >/dev/null
cat > "$WORK/config.ini" <<INI
[Server]
Database=DEMO
Port=$PORT
[Databases]
DEMO=$WORK/demo.db
INI
cp "$BUILD/host/tarvos" "$WORK/tarvos"
(cd "$WORK" && exec ./tarvos --headless >/dev/null 2>&1) &
g++ -O2 -std=c++20 bench/httplib_hello.cpp -o "$WORK/hello" $(pkg-config --cflags --libs cpp-httplib) -lpthread
"$WORK/hello" "$HELLO_PORT" &
sleep 1
SESSION=$(curl -s -D - -u DEMO:demo http://127.0.0.1:$PORT/datasnap/rest/TMarvane/GetDate -o /dev/null |
  tr -d '\r' | sed -n 's/^Pragma: dssession=\([^,]*\),.*/\1/p')
echo "== tarvos TMarvane.GetDate (session $SESSION)"
TARVOS_SESSION=$SESSION wrk -t2 -c64 -d${SECONDS_PER_RUN:-10}s --latency -s bench/cheap_get.lua \
  http://127.0.0.1:$PORT/datasnap/rest/TMarvane/GetDate
echo "== cpp-httplib hello"
wrk -t2 -c64 -d${SECONDS_PER_RUN:-10}s --latency http://127.0.0.1:$HELLO_PORT/hello
