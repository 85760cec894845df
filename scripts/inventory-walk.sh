#!/usr/bin/env bash
# Walks the inventory terminals against a running demo server (scripts/run-demo.sh):
# list the open inventories, look a label up, count a box label and a pallet
# label, see a refused read, count a pallet at an inventory address and read
# boxes for a pallet there, then the totals and the last label read.
#   TARVOS_URL   server (default http://127.0.0.1:$PORT, PORT default 8080)
#   DEMO_DB      the demo database file, to show the occurrence a refusal leaves
#                (needs the sqlite3 shell; skipped when either is missing)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/walk-common.sh
# One count read (a row of tInventarioCodBar) posted to TEstoque.ApplyChanges;
# answers the HTTP status and prints the reason phrase of a refusal.
read_code() {
  local processo=$1 inventario=$2 codbar=$3 pallet=${4:-0} volume=${5:-0} peso=${6:-0}
  $TABLES new tInventarioCodBar ID_INVENTARIO_CODBAR=1 ID_INVENTARIO="$inventario" \
    CODBAR="'$codbar" QUANTIDADE="$volume" PESO="$peso" NOME_TERMINAL=WALK01 \
    PROCESSO="$processo" ID_PALLET="$pallet" > "$WORK/delta"
  curl -sS -D "$WORK/head" -o "$WORK/body" -H "Pragma: dssession=$SESSION" \
    -H 'Content-Type: application/json' --data-binary @"$WORK/delta" \
    "$BASE/datasnap/rest/TEstoque/%22ApplyChanges%22" >/dev/null
  sed -n '1s/\r$//p' "$WORK/head" | python3 -c \
    'import sys, urllib.parse; print("POST ApplyChanges ->", urllib.parse.unquote(sys.stdin.read().strip()))'
}

step "Log in as DEMO (HTTP Basic) and work for company 1"
open_session
call TMarvane/SetEmpresa/1

step "Open inventories and the company's inventory settings"
call TEstoque/GetInventario/
$TABLES show tInventario ID_INVENTARIO SITUACAO_DESCRICAO TIPO_OPERACAO DESC_NUMERO_CONTAGEM \
  DESC_TITULO_INVENTARIO < "$WORK/body"
call TEstoque/GetParamInventario/1
$TABLES show tParamInventario < "$WORK/body"

step "Look up box 063000101 (label 01 063000101 200101 000) before counting it in 69002"
call TEstoque/GetEtiquetaProdutoInventario/01063000101200101000/69002/1
$TABLES show tEtiquetaProdutoInventario ID_LOTE_ENTRADA NUMERO_CAIXA CODIGO_PRODUTO PESO \
  ID_PALLET INCLUSO_NO_INVENTARIO < "$WORK/body"
call TEstoque/GetInventarioResumo/69002/063000100
$TABLES show tInventarioResumo < "$WORK/body"

step "Count box 063000101 and the box with the plant code (44-character label) in 69002"
read_code CONTAGEM 69002 01063000101200101000
read_code CONTAGEM 69002 20010100000000000000000000000069000001010000

step "Count pallet P69001 (three boxes of contrafilé) in 69002"
read_code CONTAGEM 69002 P69001

step "Box 063000100 again: counted yesterday, the read is refused"
read_code CONTAGEM 69002 01063000100200101000 || true
if [ -n "${DEMO_DB:-}" ] && command -v sqlite3 >/dev/null; then
  sqlite3 "$DEMO_DB" "SELECT NUMERO_CAIXA, MAQUINA_LEITURA, OCORRENCIA FROM \"zenda_pcp.inventario_ocorrencias\""
fi

step "Pallet P1 at rack 201 in the address count 69005: pre-read, then the pallet count"
call TEstoque/getBuscaProdutoPallet/69005/1/P1
$TABLES show tBuscaProdutoPallet CODIGO_PRODUTO DESCRICAO CODBAR VOLUME < "$WORK/body"
read_code "CONTAGEM PALLET" 69005 P1 1 12 245

step "Boxes of pallet P2 read at rack 202 in 69005 (the pallet's count starts with the first)"
read_code "ENDERECAMENTO PALLET" 69005 01000000013200102000 2
read_code "ENDERECAMENTO PALLET" 69005 01000000014200102000 2

step "Totals of count 1 and the last label read"
call TEstoque/GetInventarioResumoProduto/69002/T/1
$TABLES show tInventarioResumoProduto < "$WORK/body"
call TEstoque/GetInventarioResumoProdutoContagem/69002/T/1/WALK01
$TABLES show tInventarioResumoProdutoContagem CODIGO_PRODUTO DESCRICAO QUANTIDADE_USUARIO \
  PESO_USUARIO QUANTIDADE_GERAL PESO_GERAL < "$WORK/body"
call TEstoque/GetUltimaEtiquetaInventario/69002/T
$TABLES show tUltimaEtiquetaInventario < "$WORK/body"
