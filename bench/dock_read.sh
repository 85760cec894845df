#!/usr/bin/env bash
# Label reads of transfer boxes at the receiving dock (TExpedicao.ApplyChanges
# with one "tItemRecebimento" row, each read a different announced box)
# against a demo database grown to 200,000 more stock lots, 200,000 more
# consistency records and 100,000 more receiving items, next to the cheapest
# method (TMarvane.GetDate) in the same run: 16 keep-alive connections, a
# session each. The growth: 1,000 closed transfer orders of 100 boxes each
# (their consistency records, receiving items, stock lots and addressed
# pallets), 100,000 stock lots of this plant, and 100,000 boxes announced on
# order 65001's invoice (65001/1) in pallets of 12, which the reads take.
# Before the HTTP runs dock_read_bench prints every statement a read runs with
# its query plan, then posts reads one after another and from sixteen
# terminals at once, with what each statement cost and how long a read holds
# the database's write turn (the reads of all terminals take it one at a
# time, so that time bounds the reads per second). Needs a Release build configured with -DTARVOS_BENCH=ON
# (targets tarvos and dock_read_bench) in $BUILD, sqlite3 and wrk.
set -euo pipefail
cd "$(dirname "$0")/.."
PORT=${PORT:-18515}
source bench/bench-common.sh
# Dates are Julian day numbers.
sqlite3 "$WORK/demo.db" <<'SQL'
CREATE TEMP TABLE today AS SELECT julianday('now', 'localtime', 'start of day') d;
-- 1,000 closed transfer orders from plant 02, ten a day, one invoice each.
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999)
INSERT INTO "zenda_ven.recepcao_produto" (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, DATA_RECEPCAO,
       TIPO_RECEPCAO, FORMA_ENTRADA, ID_DESTINO_RECEPCAO_PRODUTO, NUMERO_NOTA_ENTRADA, SERIE,
       LIBERADA_RECEPCAO, UTILIZA_RECEPCAO_FORMA_ENTRADA, PALETIZAR, TIPO_PALLET, ID_MODELO_PALLET,
       DATA_ENCERRAMENTO)
SELECT 1000001 + i, 1, (SELECT d FROM today) - 1 - i / 10, 'E', 'L', 65001, 1000001 + i, '1', 1,
       0, 1, 'E', 65001, (SELECT d FROM today) - 1 - i / 10 + 0.5
  FROM n;
-- Their 100,000 announced boxes, nine pallets an order, then received: the
-- receiving item makes the stock lot and ties the announcement to it.
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999)
INSERT INTO "zenda_ven.consistencia_item_recepcao" (ID_CONSISTENCIA_ITEM_RECEPCAO,
       CODIGO_EMPRESA_DESTINO, NUMERO_DOCUMENTO, SERIE, NUMERO_CAIXA, SEQUENCIAL_PRODUTO,
       ID_PALLET, PESO, QUANTIDADE, TARA_EMBALAGEM, TARA_CAIXA, TARA_TOTAL, DATA_PRODUCAO,
       DATA_VALIDADE, CODIGO_SIF)
SELECT 1000000 + i, 1, 1000001 + i / 100, '1', printf('%010d02', 10000000 + i), 11 + i % 2,
       2000000 + (i / 100) * 9 + (i % 100) / 12, 18 + i % 5, 1, 0.05, 0.9, 0.95,
       (SELECT d FROM today) - 4 - i / 1000, (SELECT d FROM today) + 56 - i / 1000, '5678'
  FROM n;
INSERT INTO "zenda_ven.item_recepcao_produto" (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO,
       SEQUENCIAL_PRODUTO, NUMERO_CAIXA, CODIGO_ALMOXARIFADO, ID_PALLET, PESO, QUANTIDADE,
       TARA_EMBALAGEM, TARA_CAIXA, TARA_TOTAL, DATA_PRODUCAO, DATA_VALIDADE, SIF, USUARIO,
       FORMA_ENTRADA, ID_DESTINO_RECEPCAO_PRODUTO, NUMERO_NOTA_ENTRADA, NOME_TERMINAL,
       DATA_RECEPCIONADA)
SELECT ID_CONSISTENCIA_ITEM_RECEPCAO + 1000000, NUMERO_DOCUMENTO, SEQUENCIAL_PRODUTO, NUMERO_CAIXA,
       20, ID_PALLET, PESO, QUANTIDADE, TARA_EMBALAGEM, TARA_CAIXA, TARA_TOTAL, DATA_PRODUCAO,
       DATA_VALIDADE, CODIGO_SIF, 'DEMO', 'L', 65001, NUMERO_DOCUMENTO, 'DOCA01',
       DATA_PRODUCAO + 1
  FROM "zenda_ven.consistencia_item_recepcao" WHERE ID_CONSISTENCIA_ITEM_RECEPCAO >= 1000000;
-- Their pallets, complete and stored three to a rack position of chamber 02
-- (3,000 positions).
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999)
INSERT INTO "zenda_mat.endereco_almoxarifado" (ID_ENDERECO_ALMOXARIFADO, BUSCA, ID_CAMARA,
       CODIGO_ALMOXARIFADO, DESCRICAO, ATIVO, ALOCADO, UNICO, TIPO_ENDERECO, NUMERO_POSICOES)
SELECT 1000000 + i, printf('C02-P%04d', i), 2, 20, printf('Posição %04d', i), 1, 1, 0, 'P', 3
  FROM n;
INSERT INTO "zenda_pcp.pallet" (ID_PALLET, SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO,
       ID_ENDERECO_ALMOXARIFADO, ID_CAMARA, DATA_ABERTURA, USUARIO_ABERTURA, ORIGEM, SITUACAO,
       QUANTIDADE_PADRAO, QUANTIDADE_MINIMA, QUANTIDADE_MAXIMA)
SELECT DISTINCT ID_PALLET, NULL, 20, 1000000 + ID_PALLET % 3000, 2, (SELECT d FROM today) - 1,
       'DEMO', 'R', 'C', 12, 1, 14
  FROM "zenda_ven.item_recepcao_produto" WHERE ID_ITEM_RECEPCAO_PRODUTO >= 2000000;
-- 100,000 boxes of this plant (01), every twentieth cancelled.
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999)
INSERT INTO "zenda_pcp.lote_entrada" (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO,
       CODIGO_ALMOXARIFADO, CANCELADO, EXPEDIDO, BLOQUEADO, LIBERADO, DATA_PRODUCAO, DATA_ETIQUETA,
       PESO, QUANTIDADE, PROCEDENCIA)
SELECT 3000000 + i, printf('%010d01', 20000000 + i), 11 + i % 3, 20,
       CASE WHEN i % 20 = 0 THEN 1 ELSE 0 END, 0, 0, 1, (SELECT d FROM today) - i / 1000,
       (SELECT d FROM today) - i / 1000, 18 + i % 5, 1, 1
  FROM n;
-- 100,000 boxes announced on order 65001's invoice, in pallets of 12.
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999)
INSERT INTO "zenda_ven.consistencia_item_recepcao" (ID_CONSISTENCIA_ITEM_RECEPCAO,
       CODIGO_EMPRESA_DESTINO, NUMERO_DOCUMENTO, SERIE, NUMERO_CAIXA, SEQUENCIAL_PRODUTO,
       ID_PALLET, PESO, QUANTIDADE, TARA_EMBALAGEM, TARA_CAIXA, TARA_TOTAL, DATA_PRODUCAO,
       DATA_VALIDADE, CODIGO_SIF)
SELECT 1100000 + i, 1, 65001, '1', printf('%010d02', 70000000 + i), 11, 1100000 + i / 12,
       18 + i % 5, 1, 0.05, 0.9, 0.95, (SELECT d FROM today) - 3, (SELECT d FROM today) + 57,
       '5678'
  FROM n;
ANALYZE;
SQL
count() { sqlite3 "$WORK/demo.db" "SELECT COUNT(*) FROM \"$1\""; }
echo "stock lots: $(count zenda_pcp.lote_entrada), consistency records:" \
  "$(count zenda_ven.consistencia_item_recepcao), receiving items:" \
  "$(count zenda_ven.item_recepcao_produto), pallets: $(count zenda_pcp.pallet)"

echo "== statements of a read through the SQLite driver ($(uptime))"
TARVOS_BENCH_DB="$WORK/demo.db" "$BUILD/bench/dock_read_bench"

start_server
SESSIONS=$(session)
for _ in $(seq 2 16); do SESSIONS="$SESSIONS,$(session)"; done
# The first call of a session opens its module's connection (an order
# without items answers an empty list).
"$BUILD/bench/dock_read_bench" bodies "$WORK/bodies" 0 60000
for s in ${SESSIONS//,/ }; do
  curl -s -o /dev/null -H "Pragma: dssession=$s" "$BASE/TExpedicao/getItensRecebimento/0"
done

run() {
  echo "== $1 ($(uptime | sed 's/.*load/load/'))"
  shift
  wrk --latency -d"${SECONDS_PER_RUN}s" "$@" < /dev/null |
    grep -E 'Requests/sec|Non-2xx|Socket errors|^ +(50|75|90|99)%'
}
export TARVOS_SESSIONS=$SESSIONS TARVOS_BODIES=$WORK/bodies
BEFORE=$(sqlite3 "$WORK/demo.db" 'SELECT COUNT(*) FROM "zenda_ven.item_recepcao_produto" WHERE ID_RECEPCAO_PRODUTO = 65001')
run "TMarvane.GetDate, 16 connections, a session each" -t16 -c16 \
  -s bench/session_per_thread.lua "$BASE/TMarvane/GetDate"
run "TExpedicao.ApplyChanges (one label read of an announced box), 16 connections" -t16 -c16 \
  -s bench/post_bodies.lua "$BASE/TExpedicao/%22ApplyChanges%22"
AFTER=$(sqlite3 "$WORK/demo.db" 'SELECT COUNT(*) FROM "zenda_ven.item_recepcao_produto" WHERE ID_RECEPCAO_PRODUTO = 65001')
echo "boxes received on order 65001 by the wrk run: $((AFTER - BEFORE))," \
  "pallets filled: $(sqlite3 "$WORK/demo.db" 'SELECT COUNT(*) FROM "zenda_pcp.pallet" WHERE ID_PALLET BETWEEN 1100000 AND 1199999')"
