#!/usr/bin/env bash
# Walks the receiving dock against a running demo server (scripts/run-demo.sh)
# as a dock terminal does it: the dock plan, the transfer order, its products
# and destinations, a box label, the pallet label of 12 boxes, a late box
# (refused to EXPEDICAO, taken by DEMO), a box of the barbecue kit, a manual
# box, the summaries, a reversal, close and undo, and a returned box read from
# its printed 40-character label.
#   TARVOS_URL   server (default http://127.0.0.1:$PORT, PORT default 8080)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/walk-common.sh
MODULE=TExpedicao
# A box label of the demo: "0000", the box (10 digits), plant 02, 24 zeros.
label() { printf '00006500%02d02%024d' "$1" 0 | sed 's/^/0000/'; }
# Posts one receiving read (COL=VALUE...) of order $1 as a change set.
post_read() {
  local order=$1
  shift
  call "getItensRecebimento/$order" >/dev/null
  local id
  id=$(curl -sS -H "Pragma: dssession=$SESSION" \
    "$BASE/datasnap/rest/TExpedicao/GetSequence/ZENDA_VEN.SQ_ITEM_RECEPCAO_PRODUTO" |
    $TABLES value qSequence ID)
  $TABLES insert tItemRecebimento tItemRecebimento ID_ITEM_RECEPCAO_PRODUTO="$id" \
    ID_RECEPCAO_PRODUTO="$order" CODIGO_EMPRESA=1 USUARIO=DEMO NOME_TERMINAL=DOCA01 \
    DATA_RECEPCIONADA="$TODAY" ID_DESTINO_RECEPCAO_PRODUTO=65001 CODIGO_ALMOXARIFADO=20 \
    FORMA_ENTRADA=L TIPO_ESTOQUE=E "$@" < "$WORK/body" > "$WORK/delta"
  curl -sS -D "$WORK/head" -o "$WORK/answer" -H "Pragma: dssession=$SESSION" \
    -H 'Content-Type: application/json' --data-binary @"$WORK/delta" \
    "$BASE/datasnap/rest/TExpedicao/%22ApplyChanges%22"
  echo "POST TExpedicao/\"ApplyChanges\" -> $(head -1 "$WORK/head" | tr -d '\r')"
  LAST_ID=$id
}

step "Log in as DEMO; the session id comes back in the Pragma header"
open_session
TODAY=$(date +%Y%m%dT000000)
DAY=$(date +%d%%2F%m%%2F%Y)

step "The dock plan and the pending transfer orders"
call getPlanoRecebimento/1/A
$TABLES show qPlanoRecebimento TIPO_RECEPCAO DESCRICAO_TIPO_RECEPCAO QUANTIDADE < "$WORK/body"
call getOrdensRecebimento/1/E/A/0
$TABLES show tOrdemRecebimento ID_RECEPCAO_PRODUTO DESCRICAO_TIPO_RECEPCAO NOME NUMERO_NOTA_ENTRADA \
  PALETIZAR ID_MODELO_PALLET < "$WORK/body"

step "Products and destinations of order 65001 today"
call "GetProdutoProgramado/65001/$DAY"
$TABLES show tProdutoProgramado ID_RECEPCAO_ITEM_PROGRAMADO CODIGO_PRODUTO DESCRICAO \
  TARA_PRODUTO ID_DESTINO_RECEPCAO_PRODUTO < "$WORK/body"
call "getDestinosRecepcao/65001/0/L/$DAY"
$TABLES show qDestinoRecepcao ID_DESTINO_RECEPCAO_PRODUTO DESCRICAO_ESTOQUE TOTAL_DESTINOS < "$WORK/body"

step "Box 13 read by its label"
post_read 65001 CODBAR="'$(label 13)"
BOX13=$LAST_ID
step "Pallet P65100: its 12 announced boxes, the pallet taken over under its number"
post_read 65001 CODBAR=P65100
step "Box 15, past a third of its shelf life: EXPEDICAO may not receive it"
DEMO_SESSION=$SESSION
open_session EXPEDICAO:expedicao
post_read 65001 CODBAR="'$(label 15)"
SESSION=$DEMO_SESSION
step "DEMO has the permission and receives it"
post_read 65001 CODBAR="'$(label 15)"

step "The barbecue kit 65001: its components, and box 14 read for the kit"
call GetProdutoProgramadoComposicao/65001
$TABLES show qProdutoProgramadoComposicao SEQUENCIAL_PRODUTO CODIGO_PRODUTO DESCRICAO < "$WORK/body"
post_read 65001 CODBAR="'$(label 14)" POSSUI_COMPOSICAO=1 SEQUENCIAL_PRODUTO_ORIGEM=65001
call getItensRecebimento/65001
$TABLES show tItemRecebimento NUMERO_CAIXA SEQUENCIAL_PRODUTO SEQUENCIAL_PRODUTO_ORIGEM \
  ID_PALLET < "$WORK/body"
step "A manual box on the entry-form order 65002"
post_read 65002 FORMA_ENTRADA=M SEQUENCIAL_PRODUTO=11 NUMERO_CAIXA=MANUAL-65001 QUANTIDADE=1 \
  PESO=19.5 ID_DESTINO_RECEPCAO_PRODUTO=65002

step "Summaries of order 65001"
call "getResumoRecebimento/65001/$DAY"
$TABLES show qResumoRecebimento CODIGO_PRODUTO PESO QUANTIDADE PESO_TOTAL QUANTIDADE_TOTAL < "$WORK/body"
call "getResumoRecebimentoProduto/65001/L/$DAY/0"
$TABLES show qResumoRecebimentoProduto CODIGO_PRODUTO PESO ULTIMA_ETIQUETA ULTIMO_PALLET < "$WORK/body"

step "Reversal of box 13, then close and undo"
call "getEstornoRecepcao/65001/000065001302/x"
$TABLES show tEstornoRecepcao ID_ITEM_RECEPCAO_PRODUTO NUMERO_CAIXA DATA_ETIQUETA < "$WORK/body"
call "setEstornarRecebimento/E/1/$BOX13"
call setEncerrarRecebimento/65001/E
call setDesfazerEncerramentoRecebimento/65001/E

step "Sold box 51 of invoiced order 65001: its 40-character label (template 650)"
MODULE=TEstoque call GetEtiquetaProdutoZPL/000065005102/650
CODE=$($TABLES value tResultZPL TEXTO_ZPL < "$WORK/body" |
  sed -n 's/.*\^BCN,80,Y,N\^FD\([0-9]*\)\^FS.*/\1/p')
echo "printed barcode $CODE (${#CODE} characters)"
step "The dock reads that label into return order 65004"
post_read 65004 CODBAR="'$CODE"
call getItensRecebimento/65004
$TABLES show tItemRecebimento ID_ITEM_RECEPCAO_PRODUTO NUMERO_CAIXA PESO SIF < "$WORK/body"
