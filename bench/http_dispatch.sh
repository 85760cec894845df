#!/usr/bin/env bash
# Measures a cheap server method (TMarvane.GetDate) over 64 keep-alive
# connections with a live session, next to a cpp-httplib "hello" handler in
# the same run. Needs a Release build of tarvos in build-rel and wrk.
set -euo pipefail
cd "$(dirname "$0")/.."
PORT=${PORT:-8098}
HELLO_PORT=${HELLO_PORT:-8099}
source bench/bench-common.sh
start_server
g++ -O2 -std=c++20 bench/httplib_hello.cpp -o "$WORK/hello" $(pkg-config --cflags --libs cpp-httplib) -lpthread
"$WORK/hello" "$HELLO_PORT" &
sleep 1
SESSION=$(session)
echo "== tarvos TMarvane.GetDate (session $SESSION)"
TARVOS_SESSION=$SESSION wrk -t2 -c64 -d${SECONDS_PER_RUN}s --latency -s bench/cheap_get.lua \
  http://127.0.0.1:$PORT/datasnap/rest/TMarvane/GetDate
echo "== cpp-httplib hello"
wrk -t2 -c64 -d${SECONDS_PER_RUN}s --latency http://127.0.0.1:$HELLO_PORT/hello
