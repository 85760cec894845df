#!/usr/bin/env bash
# The pre-weighing of a box (TProducao.SetPreEtiquetaLote) over HTTP, eight
# stations each weighing its own product for its own order, against a demo
# database grown to 200,000 pre-labels over the past 200 days plus 300 per
# order today (every weighing answers all of its order's pre-labels of the
# day), next to the cheapest method (TMarvane.GetDate) in the same run.
# Before the HTTP runs it prints the query plans of the statements a
# weighing runs. Needs a Release build in build-rel (target tarvos), sqlite3
# and wrk.
set -euo pipefail
cd "$(dirname "$0")/.."
PORT=${PORT:-18498}
source bench/bench-common.sh
# Julian day numbers: dates are stored as Julian days (REAL).
sqlite3 "$WORK/demo.db" <<'SQL'
CREATE TEMP TABLE today AS SELECT CAST(julianday('now', 'localtime', 'start of day') AS REAL) d;
WITH RECURSIVE p(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM p WHERE i < 8)
INSERT INTO "zenda_ven.produto" (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, UTILIZA_PRE_PESAGEM, PESO_LIQUIDO)
SELECT 64200 + i, CAST(642000 + i AS TEXT), 'Corte de bancada ' || i, 1, 4 FROM p;
WITH RECURSIVE p(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM p WHERE i < 8)
INSERT INTO "zenda_pcp.tabela_pcp" (ID_TABELA_PCP, DESCRICAO, CODIGO_EMPRESA, SITUACAO, DATA_PROGRAMACAO, ID_LINHA_PRODUCAO, ID_FAMILIA)
SELECT 64200 + i, 'Bancada ' || i, 1, 'A', (SELECT d FROM today), 2, 1 FROM p;
WITH RECURSIVE p(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM p WHERE i < 8)
INSERT INTO "zenda_pcp.historico_horas_tabela_pcp" SELECT 64200 + i, 'Iniciada', 'A' FROM p;
WITH RECURSIVE p(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM p WHERE i < 8)
INSERT INTO "zenda_pcp.item_tabela_pcp" (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO, SITUACAO, ID_ORDEM_VENDA, TIPO_UNIDADE_MEDIDA, QUANTIDADE_PRODUZIR)
SELECT 64200 + i, 64200 + i, 64200 + i, 'A', 64010, 'P', 1000000 FROM p;
-- 200 days of 1,000 pre-labels (125 per product) in lots of 25, then 300
-- per order today in lots of 25 created over the morning.
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 199999)
INSERT INTO "zenda_pcp.pre_etiqueta" (ID_PRE_ETIQUETA, USUARIO_CRIACAO, DATA_CRIACAO, SEQUENCIAL_PRODUTO, ID_FAMILIA_RENDIMENTO, ID_LINHA_PRODUCAO, ID_TABELA_PCP, PESO_LIQUIDO, TARA, PECAS, ID_LOTE_SEPARACAO, SEQUENCIA_ETIQUETA, ULTIMA_ETIQUETA_LOTE)
SELECT 1000000 + i, 'BANCADA', (SELECT d FROM today) - 1 - i / 1000 + 0.3, 64201 + (i / 125) % 8, 1, 2, 64201 + (i / 125) % 8, 4, 0.9, 1, 1000000 + i / 25, i % 25 + 1, 0 FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 7999)
INSERT INTO "zenda_pcp.lote_separacao" (ID_LOTE_SEPARACAO, CODIGO_EMPRESA, DATA_LOTE, SEQUENCIAL_PRODUTO, SEQUENCIA_LOTE, PESO_LIMITE_LOTE, PESO_PRODUZIDO, TOTAL_AMOSTRAS, SITUACAO)
SELECT 1000000 + i, 1, (SELECT d FROM today) - 1 - i / 40, 64201 + (i / 5) % 8, i % 40 + 1, 100, 100, 5, 'F' FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2399)
INSERT INTO "zenda_pcp.pre_etiqueta" (ID_PRE_ETIQUETA, USUARIO_CRIACAO, DATA_CRIACAO, SEQUENCIAL_PRODUTO, ID_FAMILIA_RENDIMENTO, ID_LINHA_PRODUCAO, ID_TABELA_PCP, PESO_LIQUIDO, TARA, PECAS, ID_LOTE_SEPARACAO, SEQUENCIA_ETIQUETA, ULTIMA_ETIQUETA_LOTE)
SELECT 2000000 + i, 'BANCADA', (SELECT d FROM today) + 0.25 + (i % 300) / 3000.0, 64201 + i / 300, 1, 2, 64201 + i / 300, 4, 0.9, 1, 2000000 + i / 25, i % 25 + 1, 0 FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 95)
INSERT INTO "zenda_pcp.lote_separacao" (ID_LOTE_SEPARACAO, CODIGO_EMPRESA, DATA_LOTE, SEQUENCIAL_PRODUTO, SEQUENCIA_LOTE, PESO_LIMITE_LOTE, PESO_PRODUZIDO, TOTAL_AMOSTRAS, SITUACAO)
SELECT 2000000 + i, 1, (SELECT d FROM today), 64201 + i / 12, i + 1, 100, 100, 5, 'F' FROM n;
ANALYZE;
SQL
echo "pre-labels: $(sqlite3 "$WORK/demo.db" 'SELECT COUNT(*) FROM "zenda_pcp.pre_etiqueta"')," \
  "lots: $(sqlite3 "$WORK/demo.db" 'SELECT COUNT(*) FROM "zenda_pcp.lote_separacao"')"

echo "== plans of the statements a weighing runs (SQLite's EXPLAIN QUERY PLAN)"
plan() {
  echo "-- $1"
  sqlite3 "$WORK/demo.db" "EXPLAIN QUERY PLAN $2" | sed 's/^/   /'
}
D="(SELECT julianday('now', 'localtime', 'start of day'))"
plan "pre-labels of the order today (tPreEtiquetaOrdemProduto, the answer, read after the commit)" \
  "SELECT T.ID_PRE_ETIQUETA, SUM(T.PESO_LIQUIDO) OVER (PARTITION BY S.ID_LOTE_SEPARACAO) FROM \"zenda_pcp.pre_etiqueta\" T, \"zenda_pcp.lote_separacao\" S, \"zenda_pcp.item_tabela_pcp\" IT, \"zenda_ven.ordem_venda\" OV, \"zenda_pec.destino_abate\" D, \"zenda_ven.produto\" PR WHERE S.ID_LOTE_SEPARACAO = T.ID_LOTE_SEPARACAO AND IT.ID_TABELA_PCP = T.ID_TABELA_PCP AND IT.SEQUENCIAL_PRODUTO = T.SEQUENCIAL_PRODUTO AND OV.ID_ORDEM_VENDA = IT.ID_ORDEM_VENDA AND D.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE AND PR.SEQUENCIAL_PRODUTO = T.SEQUENCIAL_PRODUTO AND T.SEQUENCIAL_PRODUTO = 64201 AND T.ID_TABELA_PCP = 64201 AND T.DATA_CRIACAO >= $D AND T.DATA_CRIACAO < $D + 1 ORDER BY S.SEQUENCIA_LOTE DESC"
plan "newest pre-label of the order today with its lot's figures (tUltimaPreEtiquetaOrdemProduto, read while the weighing holds the write turn)" \
  "SELECT * FROM (SELECT T.DATA_CRIACAO, SUM(T.PESO_LIQUIDO) OVER (PARTITION BY S.ID_LOTE_SEPARACAO) FROM \"zenda_pcp.pre_etiqueta\" T, \"zenda_pcp.lote_separacao\" S, \"zenda_pcp.item_tabela_pcp\" IT, \"zenda_ven.ordem_venda\" OV, \"zenda_pec.destino_abate\" D, \"zenda_ven.produto\" PR WHERE S.ID_LOTE_SEPARACAO = T.ID_LOTE_SEPARACAO AND IT.ID_TABELA_PCP = T.ID_TABELA_PCP AND IT.SEQUENCIAL_PRODUTO = T.SEQUENCIAL_PRODUTO AND OV.ID_ORDEM_VENDA = IT.ID_ORDEM_VENDA AND D.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE AND PR.SEQUENCIAL_PRODUTO = T.SEQUENCIAL_PRODUTO AND T.SEQUENCIAL_PRODUTO = 64201 AND T.ID_TABELA_PCP = 64201 AND T.DATA_CRIACAO >= $D AND T.DATA_CRIACAO < $D + 1 ORDER BY S.SEQUENCIA_LOTE DESC, T.SEQUENCIA_ETIQUETA DESC) LIMIT 1"
plan "the order item's destination (tDestinoOP)" \
  "SELECT D.SIGLA FROM \"zenda_pcp.item_tabela_pcp\" IT, \"zenda_pcp.tabela_pcp\" T, \"zenda_ven.ordem_venda\" OV, \"zenda_pec.destino_abate\" D, \"zenda_ven.produto\" PR WHERE IT.ID_TABELA_PCP = 64201 AND IT.SEQUENCIAL_PRODUTO = 64201 AND T.ID_TABELA_PCP = IT.ID_TABELA_PCP AND OV.ID_ORDEM_VENDA = IT.ID_ORDEM_VENDA AND D.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE AND PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO"
plan "current lot (tLoteSeparacao)" \
  "SELECT L.* FROM \"zenda_pcp.lote_separacao\" L WHERE L.ID_LOTE_SEPARACAO = (SELECT MAX(X.ID_LOTE_SEPARACAO) FROM \"zenda_pcp.lote_separacao\" X WHERE X.DATA_LOTE = $D AND X.SEQUENCIAL_PRODUTO = 64201) UNION ALL SELECT L.* FROM \"zenda_pcp.lote_separacao\" L WHERE L.ID_LOTE_SEPARACAO = 0"
plan "samples of the lot (tPreEtiquetaQtdAmostra)" \
  "SELECT COUNT(*) FROM \"zenda_pcp.pre_etiqueta\" WHERE ID_LOTE_SEPARACAO = 2000000 AND AMOSTRA = 'S'"
plan "next lot number of the day (tBuscaProximoSeqLote)" \
  "SELECT IFNULL(MAX(SEQUENCIA_LOTE), 0) + 1 FROM \"zenda_pcp.lote_separacao\" WHERE DATA_LOTE = $D"

start_server
TODAY=$(curl -s -u DEMO:demo "$BASE/TMarvane/GetDate" | grep -o "[0-9][0-9]/[0-9][0-9]/[0-9]\{4\}" | head -1)
DAY=${TODAY//\//%2F}
SESSIONS=""
PATHS=""
for i in $(seq 1 8); do
  SESSIONS="$SESSIONS${SESSIONS:+,}$(session)"
  PATHS="$PATHS${PATHS:+,}/datasnap/rest/TProducao/SetPreEtiquetaLote/1/2/6420$i/6420$i/1/4/0.9/$DAY/BANCADA"
done
ONE=${SESSIONS%%,*}
# Through a file: head closing the pipe early would fail curl, and the script.
curl -s -H "Pragma: dssession=$ONE" "http://127.0.0.1:$PORT${PATHS%%,*}" -o "$WORK/first.json"
echo "$(head -c 120 "$WORK/first.json") ..."

run() {
  echo "== $1"
  shift
  wrk --latency -d"${SECONDS_PER_RUN}s" "$@" | grep -E 'Requests/sec|Non-2xx|Socket errors|^ +(50|99)%'
}
export TARVOS_SESSIONS=$SESSIONS TARVOS_PATHS=$PATHS
run "TMarvane.GetDate, 8 connections, a session each" -t8 -c8 -s bench/session_per_thread.lua \
  "$BASE/TMarvane/GetDate" < /dev/null
run "TProducao.SetPreEtiquetaLote, 8 stations on 8 products, a session each" -t8 -c8 \
  -s bench/session_path_per_thread.lua "http://127.0.0.1:$PORT" < /dev/null
export TARVOS_SESSIONS=$ONE TARVOS_PATHS=${PATHS%%,*}
run "TProducao.SetPreEtiquetaLote, one station alone" -t1 -c1 \
  -s bench/session_path_per_thread.lua "http://127.0.0.1:$PORT" < /dev/null
export TARVOS_PATHS=/datasnap/rest/TProducao/GetPreEtiqueta/0/64201/64201/$DAY
run "TProducao.GetPreEtiqueta (the same answer, read only), one station alone" -t1 -c1 \
  -s bench/session_path_per_thread.lua "http://127.0.0.1:$PORT" < /dev/null
echo "pre-labels after the run: $(sqlite3 "$WORK/demo.db" 'SELECT COUNT(*) FROM "zenda_pcp.pre_etiqueta"')"
