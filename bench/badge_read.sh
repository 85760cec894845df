#!/usr/bin/env bash
# The badge read (TAbate.GetCracha) against a demo database grown to 200,000
# carcasses (a thousand a day over the past 200 days, besides the demo's two
# days), next to the cheapest method (TMarvane.GetDate) in the same run: 16
# keep-alive connections in one live session, then in a session per
# connection as terminals work. Before the HTTP runs, badge_read_bench prints
# the badge statement as the SQLite driver runs it with its query plan, and
# its cost alone; the same for the demo traceability label
# (TAbate.GetZPL_EtiquetaRastreabilidade of the same carcass, template 610),
# which the HTTP runs then put next to the badge read. Needs a Release build
# in build-rel configured with -DTARVOS_BENCH=ON (targets tarvos,
# badge_read_bench and traceability_label_bench), sqlite3 and wrk.
set -euo pipefail
cd "$(dirname "$0")/.."
PORT=${PORT:-8097}
source bench/bench-common.sh
sqlite3 "$WORK/demo.db" <<'SQL'
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 199999),
     first_day(d) AS (SELECT MIN(DATA_ABATE) FROM "zenda_pec.registro_abate")
INSERT INTO "zenda_pec.registro_abate" (ID_REGISTRO_ABATE, DATA_ABATE, SEQUENCIA_ABATE,
       ID_LOTE_ABATE, CRACHA, SEXO, ID_IDADE, ID_RACA, ID_ESPECIE, NUMERO_BRINCO, CLASSIFICADO,
       CODIGO_EMPRESA, ID_LINHA_ABATE, ID_DESTINO_ABATE)
SELECT 100000 + i, d - 1 - i / 1000, i % 1000 + 1, 1, CAST(i % 1000 + 1 AS TEXT),
       CASE i % 3 WHEN 0 THEN 'F' ELSE 'M' END, i % 4 + 1, i % 3 + 1, i % 4 + 1,
       '1053' || printf('%011d', i), 1, 1, 1, 2
  FROM n, first_day;
SQL
echo "carcasses: $(sqlite3 "$WORK/demo.db" 'SELECT COUNT(*) FROM "zenda_pec.registro_abate"')"

echo "== badge statement through the SQLite driver"
TARVOS_BENCH_DB="$WORK/demo.db" "$BUILD/bench/badge_read_bench" --benchmark_min_time=2
echo "== traceability label statement and merge through the SQLite driver"
TARVOS_BENCH_DB="$WORK/demo.db" "$BUILD/bench/traceability_label_bench" --benchmark_min_time=2

start_server
TODAY=$(curl -s -u DEMO:demo "$BASE/TMarvane/GetDate" | sed -n 's/.*"\([0-9/]*\)".*/\1/p')
DAY=${TODAY//\//%2F}
BADGE="$BASE/TAbate/GetCracha/1/$DAY/13${TODAY//\//}"
LABEL="$BASE/TAbate/GetZPL_EtiquetaRastreabilidade/1/$DAY/0013${TODAY//\//}/610"
ONE=$(session)
SESSIONS=$ONE
for _ in $(seq 2 16); do SESSIONS="$SESSIONS,$(session)"; done
# The first badge read of a session opens its database connection.
for s in ${SESSIONS//,/ }; do
  curl -s -o /dev/null -H "Pragma: dssession=$s" "$BADGE"
done
curl -s -H "Pragma: dssession=$ONE" "$BADGE" | head -c 100; echo " ..."
curl -s -H "Pragma: dssession=$ONE" "$LABEL" | head -c 100; echo " ..."

run() {
  echo "== $1"
  shift
  wrk --latency -d"${SECONDS_PER_RUN}s" "$@" | grep -E 'Requests/sec|Non-2xx|Socket errors|^ +(50|99)%'
}
export TARVOS_SESSION=$ONE
run "TMarvane.GetDate, 16 connections, one session" -t2 -c16 -s bench/cheap_get.lua \
  "$BASE/TMarvane/GetDate" < /dev/null
run "TAbate.GetCracha, 16 connections, one session" -t2 -c16 -s bench/cheap_get.lua \
  "$BADGE" < /dev/null
run "TAbate.GetZPL_EtiquetaRastreabilidade, 16 connections, one session" -t2 -c16 \
  -s bench/cheap_get.lua "$LABEL" < /dev/null
export TARVOS_SESSIONS=$SESSIONS
run "TMarvane.GetDate, 16 connections, a session each" -t16 -c16 -s bench/session_per_thread.lua \
  "$BASE/TMarvane/GetDate" < /dev/null
run "TAbate.GetCracha, 16 connections, a session each" -t16 -c16 -s bench/session_per_thread.lua \
  "$BADGE" < /dev/null
