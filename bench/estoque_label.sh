#!/usr/bin/env bash
# A box label read (TEstoque.GetEtiquetaProduto) against a demo database grown
# to 200,000 stock lots with history (every tenth lot reversed, every
# twentieth cancelled by an inventory and labelled again), next to the
# cheapest method (TMarvane.GetDate) in the same run: 16 keep-alive
# connections, a session per connection. Then one-row box addressing
# change sets (tEnderecamentoCaixa) posted one after another, with their p99.
# Before the HTTP runs, estoque_label_bench prints the label statement and the
# box locator as the SQLite driver runs them, with their query plans. Needs a
# build configured with -DTARVOS_BENCH=ON (targets tarvos and
# estoque_label_bench) in $BUILD, sqlite3, wrk and python3.
set -euo pipefail
cd "$(dirname "$0")/.."
POSTS=${POSTS:-500}
PORT=${PORT:-8098}
source bench/bench-common.sh
sqlite3 "$WORK/demo.db" <<'SQL'
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 199999)
INSERT INTO "zenda_pcp.lote_entrada" (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO,
       CODIGO_ALMOXARIFADO, ID_PALLET, ID_TABELA_PCP, CANCELADO, EXPEDIDO, BLOQUEADO, LIBERADO,
       DATA_PRODUCAO, DATA_ETIQUETA, PESO, QUANTIDADE, PROCEDENCIA)
SELECT 1000000 + i, printf('%09d', i), 11 + i % 3, 20, CASE WHEN i % 50 = 0 THEN 1 END, 63001,
       CASE WHEN i % 20 = 0 THEN 1 ELSE 0 END, 0, 0, 1, 2461000 + i / 1000.0,
       2461000 + i / 1000.0, 18 + i % 5, 1, 1
  FROM n;
INSERT INTO "zenda_pcp.lote_entrada" (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO,
       CODIGO_ALMOXARIFADO, ID_TABELA_PCP, CANCELADO, EXPEDIDO, BLOQUEADO, LIBERADO,
       DATA_PRODUCAO, DATA_ETIQUETA, PESO, QUANTIDADE, PROCEDENCIA)
SELECT ID_LOTE_ENTRADA + 1000000, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, 20, 63001, 0, 0, 0, 1,
       DATA_PRODUCAO + 1, DATA_ETIQUETA + 1, PESO, 1, 1
  FROM "zenda_pcp.lote_entrada" WHERE ID_LOTE_ENTRADA >= 1000000 AND CANCELADO = 1;
INSERT INTO "zenda_pcp.lote_entrada_estorno" (ID_LOTE_ENTRADA_ESTORNO, ID_LOTE_ENTRADA,
       NUMERO_CAIXA, DATA_ESTORNO)
SELECT ID_LOTE_ENTRADA, ID_LOTE_ENTRADA, NUMERO_CAIXA, DATA_ETIQUETA + 0.5
  FROM "zenda_pcp.lote_entrada" WHERE ID_LOTE_ENTRADA BETWEEN 1000000 AND 1199999
   AND (ID_LOTE_ENTRADA - 1000000) % 10 = 0;
INSERT INTO "zenda_pcp.inventario_canceladas" (ID_INVENTARIO_CANCELADAS, ID_INVENTARIO,
       ID_LOTE_ENTRADA)
SELECT ID_LOTE_ENTRADA, 63001, ID_LOTE_ENTRADA
  FROM "zenda_pcp.lote_entrada" WHERE ID_LOTE_ENTRADA BETWEEN 1000000 AND 1199999
   AND CANCELADO = 1;
ANALYZE;
SQL
echo "stock lots: $(sqlite3 "$WORK/demo.db" 'SELECT COUNT(*) FROM "zenda_pcp.lote_entrada"')"

echo "== label statement through the SQLite driver"
TARVOS_BENCH_DB="$WORK/demo.db" "$BUILD/bench/estoque_label_bench" --benchmark_min_time=2

start_server
SESSIONS=$(session)
for _ in $(seq 2 16); do SESSIONS="$SESSIONS,$(session)"; done
LABEL="$BASE/TEstoque/GetEtiquetaProduto/01000150000200101000/"
for s in ${SESSIONS//,/ }; do
  curl -s -o /dev/null -H "Pragma: dssession=$s" "$LABEL"
done
curl -s -H "Pragma: dssession=${SESSIONS%%,*}" "$LABEL" | head -c 100; echo " ..."
for url in "$BASE/TMarvane/GetDate" "$LABEL"; do
  echo "== $url"
  TARVOS_SESSIONS=$SESSIONS wrk -t16 -c16 -d"${SECONDS_PER_RUN}s" --latency \
    -s bench/session_per_thread.lua "$url" < /dev/null |
    grep -E "Requests/sec|Non-2xx|Socket errors|^ +(50|99)%"
done

echo "== $POSTS one-row tEnderecamentoCaixa change sets, one after another"
ONE=${SESSIONS%%,*}
python3 - "$BASE" "$ONE" "$POSTS" <<'PY'
import http.client, json, sys, time, urllib.parse
sys.path.insert(0, "scripts")
from shift_walk_tables import inserted
base, session, posts = sys.argv[1], sys.argv[2], int(sys.argv[3])
url = urllib.parse.urlparse(base)
conn = http.client.HTTPConnection(url.hostname, url.port)
times = []
for i in range(posts):
    body = json.dumps(inserted("tEnderecamentoCaixa", [
        f"ID_ENDERECAMENTO_CAIXA={900000 + i}", "ID_CAMARA=2", "ID_ENDERECO_ALMOXARIFADO=205",
        f"ID_LOTE_ENTRADA={1000000 + i}", "USUARIO=DEMO", "OPERACAO=M",
        "CODIGO_EMPRESA_CONECTADA=1"]))
    start = time.perf_counter()
    conn.request("POST", url.path + "/TEstoque/%22ApplyChanges%22", body,
                 {"Pragma": "dssession=" + session, "Content-Type": "application/json"})
    answer = conn.getresponse()
    answer.read()
    times.append(time.perf_counter() - start)
    if answer.status != 200:
        sys.exit(f"post {i}: {answer.status} {answer.reason}")
times.sort()
print(f"p50 {times[len(times) // 2] * 1000:.2f} ms, p99 {times[int(len(times) * 0.99)] * 1000:.2f} ms")
PY
