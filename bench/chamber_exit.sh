#!/usr/bin/env bash
# A chamber exit per half against a demo database grown to 200,000 carcasses
# with 200,000 chamber entries and 300,000 exit items: the quarter-label read
# (TAbate.GetEtiquetaAbate, which also draws the exit item id) next to the
# badge read (TAbate.GetCracha) in the same run, then the exit posting
# (ApplyChanges with one "tSaidaCamara" row, each with its own id), 16
# keep-alive connections with a session each. Before the HTTP runs,
# chamber_exit_bench prints the label and plan statements with their query
# plans and the label statement's cost alone. Needs a Release build in
# build-rel configured with -DTARVOS_BENCH=ON (targets tarvos and
# chamber_exit_bench), sqlite3, python3 and wrk.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_RUN=${SECONDS_PER_RUN:-5}
PORT=${PORT:-8098}
source bench/bench-common.sh
sqlite3 "$WORK/demo.db" <<'SQL'
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 199999),
     first_day(d) AS (SELECT MIN(DATA_ABATE) FROM "zenda_pec.registro_abate")
INSERT INTO "zenda_pec.registro_abate" (ID_REGISTRO_ABATE, DATA_ABATE, SEQUENCIA_ABATE,
       ID_LOTE_ABATE, CRACHA, SEXO, ID_IDADE, ID_RACA, ID_ESPECIE, NUMERO_BRINCO, CLASSIFICADO,
       CODIGO_EMPRESA, ID_LINHA_ABATE, ID_DESTINO_ABATE, ID_ENDERECO_ALMOXARIFADO)
SELECT 100000 + i, d - 1 - i / 1000, i % 1000 + 1, 1, CAST(i % 1000 + 1 AS TEXT),
       CASE i % 3 WHEN 0 THEN 'F' ELSE 'M' END, i % 4 + 1, i % 3 + 1, i % 4 + 1,
       '1053' || printf('%011d', i), 1, 1, 1, 2, 101 + i % 4
  FROM n, first_day;
-- One plan per slaughter day of line 1, closed and opened the next day.
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 199),
     first_day(d) AS (SELECT MIN(DATA_ABATE) FROM "zenda_pec.registro_abate" WHERE ID_REGISTRO_ABATE < 100000)
INSERT INTO "zenda_pec.historico_abertura_camara" (ID_HISTORICO_ABERTURA_CAMARA,
       ID_LINHA_PRODUCAO, ID_CAMARA, DATA_ABATE, MATURACAO, DATA_FECHAMENTO_CAMARA,
       DATA_ABERTURA_CAMARA, ID_DESTINO_ABATE)
SELECT 100000 + i, 1, 1, d - 1 - i, 0, d - 1 - i + 0.8, d - i + 0.25, 2 FROM n, first_day;
INSERT INTO "zenda_pec.registro_entrada_camara" (ID_REGISTRO_ENTRADA_CAMARA,
       ID_HISTORICO_ABERTURA_CAMARA, ID_REGISTRO_ABATE, ID_ENDERECO_ALMOXARIFADO, DATA_ENTRADA, CODBAR)
SELECT ID_REGISTRO_ABATE, 100000 + (ID_REGISTRO_ABATE - 100000) / 1000, ID_REGISTRO_ABATE,
       ID_ENDERECO_ALMOXARIFADO, DATA_ABATE + 0.5, 'R' || printf('%013d', ID_REGISTRO_ABATE) || 'A1'
  FROM "zenda_pec.registro_abate" WHERE ID_REGISTRO_ABATE >= 100000;
-- Both halves of the first 150,000 bench carcasses left their chamber.
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299999)
INSERT INTO "zenda_pec.historico_abertura_camara_item" (ID_HIST_ABERTURA_CAMARA_ITEM,
       ID_HISTORICO_ABERTURA_CAMARA, ID_REGISTRO_ABATE, BANDA, VALOR_PH, DATA_SAIDA, CODBAR)
SELECT 100000 + i, 100000 + (i / 2) / 1000, 100000 + i / 2, i % 2 + 1, 5.7,
       julianday('now'), 'R' || printf('%013d', 100000 + i / 2) || (i % 2 + 1) || '1'
  FROM n;
SQL
for t in registro_abate registro_entrada_camara historico_abertura_camara_item; do
  echo "$t: $(sqlite3 "$WORK/demo.db" "SELECT COUNT(*) FROM \"zenda_pec.$t\"")"
done
# A half of a bench carcass that has not left its chamber.
LABEL=R0000000299999A1

echo "== label and plan statements through the SQLite driver"
TARVOS_BENCH_DB="$WORK/demo.db" TARVOS_BENCH_LABEL=$LABEL "$BUILD/bench/chamber_exit_bench" \
  --benchmark_min_time=2

start_server
TODAY=$(curl -s -u DEMO:demo "$BASE/TMarvane/GetDate" | sed -n 's/.*"\([0-9/]*\)".*/\1/p')
DAY=${TODAY//\//%2F}
BADGE="$BASE/TAbate/GetCracha/1/$DAY/13${TODAY//\//}"
SESSIONS=$(session)
for _ in $(seq 2 16); do SESSIONS="$SESSIONS,$(session)"; done
# The first call of a session opens its database connection.
for s in ${SESSIONS//,/ }; do
  curl -s -o /dev/null -H "Pragma: dssession=$s" "$BADGE"
done
ONE=${SESSIONS%%,*}
curl -s -H "Pragma: dssession=$ONE" "$BASE/TAbate/GetEtiquetaAbate/$LABEL" | head -c 100
echo " ..."

# The exit bodies: one "tSaidaCamara" row each, with ids never used.
curl -s -H "Pragma: dssession=$ONE" "$BASE/TAbate/GetSaidasCamara/100000" > "$WORK/saidas.json"
python3 - "$WORK/saidas.json" "$WORK/bodies" <<'PY'
import json, sys
sys.path.insert(0, "scripts")
from shift_walk_tables import encode, rows, table_of
body = json.load(open(sys.argv[1]))
with open(sys.argv[2], "w") as out:
    for k in range(60000):
        document = table_of(body, "qSaidaCamara")
        table, _, _ = rows(document)
        table["Name"] = "tSaidaCamara"
        table["RowList"] = [{"RowID": 0, "RowState": "Inserted", "Current": {
            "ID_HIST_ABERTURA_CAMARA_ITEM": 10000000 + k, "ID_HISTORICO_ABERTURA_CAMARA": 100199,
            "ID_REGISTRO_ABATE": 250000 + k // 2, "BANDA": k % 2 + 1, "VALOR_PH": 5.71,
            "DATA_SAIDA": "20260101T080000", "CODBAR": "R%013d%d1" % (250000 + k // 2, k % 2 + 1),
            "STRING_PH": "PH 5.71", "TEMPERATURA": 2.3}}]
        document["FDBS"]["Manager"]["UpdatesJournal"] = {"Changes": [{"TabID": table["TabID"],
                                                                      "RowID": 0}]}
        out.write(json.dumps({"type": "Data.FireDACJSONReflect.TFDJSONDeltas", "id": 1,
                              "fields": {"FDeltaList": {"tSaidaCamara": encode(document)}}},
                             separators=(",", ":")) + "\n")
PY

run() {
  echo "== $1"
  shift
  wrk --latency -d"${SECONDS_PER_RUN}s" "$@" | grep -E 'Requests/sec|Non-2xx|Socket errors|^ +(50|99)%'
}
export TARVOS_SESSIONS=$SESSIONS TARVOS_BODIES=$WORK/bodies
run "TAbate.GetCracha, 16 connections, a session each" -t16 -c16 -s bench/session_per_thread.lua \
  "$BADGE" < /dev/null
run "TAbate.GetEtiquetaAbate, 16 connections, a session each" -t16 -c16 \
  -s bench/session_per_thread.lua "$BASE/TAbate/GetEtiquetaAbate/$LABEL" < /dev/null
run "TAbate.ApplyChanges (one tSaidaCamara row), 16 connections, a session each" -t16 -c16 \
  -s bench/post_bodies.lua "$BASE/TAbate/%22ApplyChanges%22" < /dev/null
echo "exit items now: $(sqlite3 "$WORK/demo.db" 'SELECT COUNT(*) FROM "zenda_pec.historico_abertura_camara_item"')"
