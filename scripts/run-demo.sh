#!/usr/bin/env bash
# Builds the server and runs it headless on the embedded demo plant database.
# The demo database (users DEMO/demo and others, demo only) is created on the
# first run, and config.ini beside the program maps the alias to it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVOS_TESTS=OFF >/dev/null
cmake --build "$BUILD_DIR" --target tarvos -j"$(nproc)"
cd "$BUILD_DIR/host"
PORT=${PORT:-8080}
if [ ! -f demo-plant.db ]; then
  ./tarvos --create-demo-db demo-plant.db
fi
if [ ! -f config.ini ]; then
  cat > config.ini <<INI
[Server]
Database=DEMO_VELLORA
Port=$PORT
; Listener limits (docs/configuration.md); the values are the defaults.
WorkerThreads=32
IoThreads=1
KeepAliveSeconds=120
MaxConnections=1024
MaxHeaderBytes=65536
MaxRequestMiB=64
HeaderTimeoutSeconds=10
BodyProgressSeconds=30
ShutdownGraceSeconds=30
; Sessions open at once; past it a new session is answered 503.
MaxSessions=2000
; A session idle this long closes its database connections (0: never).
ConnectionIdleSeconds=300

[Limits]
; Inflated size of one table and of all change sets of one delta list.
MaxTableMiB=64
MaxChangeSetMiB=64

[Printing]
; The demo's label templates select UTF-8 (^CI28), so its printers get UTF-8.
LabelEncoding=UTF-8

[Databases]
DEMO_VELLORA=demo-plant.db
INI
fi
exec ./tarvos --headless
