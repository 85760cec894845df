#!/usr/bin/env bash
# Walks the picking floor against a running demo server (scripts/run-demo.sh):
# today's separation list, cart 70001 and its items, the address suggestion
# for its product, boxes read into the cart, the check of one box by its
# scanned number, the cart concluded and found again by the truck's plate,
# then the replenishment plan: its next pallet suggested and read.
#   TARVOS_URL   server (default http://127.0.0.1:$PORT, PORT default 8080)
#   CART         the cart to pick (default 70001)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/walk-common.sh
MODULE=TPicking
CART=${CART:-70001}
# A delta list (file) posted to TPicking.ApplyChanges; a failure shows on the status line.
apply() {
  local status
  status=$(curl -sS -o "$WORK/body" -D "$WORK/head" -w '%{http_code}' \
    -H "Pragma: dssession=$SESSION" -H 'Content-Type: application/json' \
    --data-binary @"$1" "$BASE/datasnap/rest/TPicking/%22ApplyChanges%22")
  echo "POST TPicking/\"ApplyChanges\" -> $status $(head -n 1 "$WORK/head" | tr -d '\r')"
  [ "$status" = 200 ]
}
# The next id of a sequence the terminals draw from.
next_id() {
  MODULE= call "TEstoque/GetSequence/$1" >/dev/null
  $TABLES value tSequence ID < "$WORK/body"
}

step "Log in as DEMO (HTTP Basic); the session id comes back in the Pragma header"
open_session
TODAY=$($TABLES result < "$WORK/body")
TODAY=${TODAY%% *}
DAY=${TODAY//\//%2F}
NOW=$(date +%Y%m%dT%H%M%S)
echo "session $SESSION, server date $TODAY"

step "Today's separations released for picking"
call "GetListaSeparacao/$DAY/"
$TABLES show tListaSeparacao ID_ROMANEIO_SEPARACAO SEQUENCIAL_ROMANEIO REGIAO \
  CARRINHOS_PREVISTOS CARRINHOS_SEPARADO TOTAL_ITENS_CARRINHO TOTAL_ITENS_SEPARADOS \
  CODIGO_VEICULO ID_LAYOUT_ETQ_CARRINHO < "$WORK/body"
LIST=$($TABLES value tListaSeparacao ID_ROMANEIO_SEPARACAO < "$WORK/body")
call "GetRomaneioSeparacao/$LIST/1"
$TABLES show tRomaneioSeparacao ID_ROMANEIO_SEPARACAO PLACA_VEICULO TARA CARRINHOS_PREVISTOS \
  TOTAL_ITENS_CARRINHO < "$WORK/body"

step "Cart $CART and its items"
call "GetCarrinho/$CART"
$TABLES show tCarrinho ID_SEPARACAO ORDEM_EMBARQUE TOTAL_ITENS_CARRINHO TOTAL_ITENS_SEPARADOS \
  ANDAMENTO < "$WORK/body"
call "GetItensCarrinho/$CART"
$TABLES show tItensCarrinho ID_SEPARACAO_ITEM SEQUENCIAL_PRODUTO PRODUTO_DESCRICAO QUANTIDADE \
  LIMITE_DATA_PRODUCAO DATA_ENTREGA LISTA_SIF RESERVA_ITEM_PEDIDO POSICAO < "$WORK/body"
ITEM=$($TABLES value tItensCarrinho ID_SEPARACAO_ITEM < "$WORK/body")
PRODUCT=$($TABLES value tItensCarrinho SEQUENCIAL_PRODUTO < "$WORK/body")
LINE=$($TABLES value tItensCarrinho SEQUENCIAL_LINHA < "$WORK/body")
CUSTOMER=$($TABLES value tItensCarrinho CODIGO_CLIENTE < "$WORK/body")
DAYS=$($TABLES value tItensCarrinho LIMITE_DATA_PRODUCAO < "$WORK/body")
call "GetListaSIF/$LINE/$CUSTOMER"
SIF=$($TABLES value tListaSIF CODIGO_SIF < "$WORK/body")
echo "the customer refuses SIF $SIF and takes production up to $DAYS days old"
call "GetParametrosVenda/1"
$TABLES show tParametrosVenda < "$WORK/body"

step "Where to take product $PRODUCT from: oldest first, one suggestion, then the oldest date"
SIF_ARG=$(printf '%s' "$SIF" | sed 's/,/%2C/g; s/ /%20/g')
call "GetSugestaoEndereco/$PRODUCT/Unico/$SIF_ARG/$DAYS/$DAY/0/0//N/0//$CART"
$TABLES show tSugestaoTMP DATA_PRODUCAO CODIGO_CAMARA ENDERECO CODIGO_PALLET QUANTIDADE \
  < "$WORK/body"
call "GetSugestaoEndereco/$PRODUCT/Todos/$SIF_ARG/$DAYS/$DAY/0/0//N/0//$CART"
$TABLES show tSugestaoTMP DATA_PRODUCAO ENDERECO CODIGO_PALLET QUANTIDADE < "$WORK/body"

step "Three boxes read into item $ITEM (ids drawn from zenda_ven.sq_separacao_item_leitura)"
for box in 70100 70111 70112; do
  ID=$(next_id zenda_ven.sq_separacao_item_leitura)
  $TABLES new tItensSeparados ID_SEPARACAO_ITEM_LEITURA="$ID" ID_SEPARACAO_ITEM="$ITEM" \
    ID_LOTE_ENTRADA="$box" USUARIO=DEMO DATA_LEITURA="$NOW" QUANTIDADE=1 TIPO_LEITURA=0 \
    CONFERIDO=0 > "$WORK/delta"
  apply "$WORK/delta"
done
call "GetItensSeparados/$ITEM"
$TABLES show tItensSeparados ID_SEPARACAO_ITEM_LEITURA ID_LOTE_ENTRADA USUARIO TIPO_LEITURA \
  < "$WORK/body"
call "GetSugestaoEndereco/$PRODUCT/Unico/$SIF_ARG/$DAYS/$DAY/0/0//N/0//$CART"
$TABLES show tSugestaoTMP ENDERECO CODIGO_PALLET QUANTIDADE < "$WORK/body"

step "The checker scans box 070000100: its reading is marked checked"
call "GetConferenciaPorLeitura/$CART/070000100"
$TABLES show tConferenciaPorLeitura ID_SEPARACAO_ITEM_LEITURA ID_LOTE_ENTRADA TIPO_LEITURA \
  QUANTIDADE_AGRUPADA < "$WORK/body"
$TABLES edit tConferenciaPorLeitura tConferenciaPorLeitura DATA_CONFERENCIA="$NOW" \
  USUARIO_CONFERENCIA=DEMO CONFERIDO=1 < "$WORK/body" > "$WORK/delta"
apply "$WORK/delta"

step "Cart $CART concluded on pallet 70011, then found by the truck's plate typed with a blank"
call "GetCarrinho/$CART"
$TABLES edit tCarrinho tCarrinho USUARIO_ATRIBUIDO=DEMO DATA_ATRIBUICAO="$NOW" \
  DATA_CONCLUSAO="$NOW" ID_PALLET=70011 < "$WORK/body" > "$WORK/delta"
apply "$WORK/delta"
call "GetCarrinho/$CART"
$TABLES show tCarrinho ID_SEPARACAO DATA_CONCLUSAO TOTAL_ITENS_SEPARADOS \
  TOTAL_ITENS_CONFERENCIA FALTA_CONFERENCIA ANDAMENTO < "$WORK/body"
call "GetRomaneioSeparacaoPlaca/BRA%202E19/1"
$TABLES show tRomaneioPLACA < "$WORK/body"
call "GetProximoCarrinho/$LIST"
$TABLES show tProximoCarrinho < "$WORK/body"

step "Replenishment: today's plan, its products still missing pallets, the levels to visit"
call "GetListaRessuprimento/$DAY/"
$TABLES show tListaRessuprimento ID_LOTE_SEPARACAO DESCRICAO_PLANO QTDE_ROMANEIOS < "$WORK/body"
PLAN=$($TABLES value tListaRessuprimento ID_LOTE_SEPARACAO < "$WORK/body")
call "GetItensRessuprimento/$PLAN"
$TABLES show tItensRessuprimento SEQUENCIAL_PRODUTO DESCRICAO_PRODUTO PALLETS_NECESSIDADE NIVEL \
  TIPO_CARGA < "$WORK/body"
call "GetRessuprimentoNiveis/$PLAN"
$TABLES show tRessuprimentoNiveis < "$WORK/body"
call "GetSugestaoEnderecoRessuprimento/$PRODUCT"
$TABLES show tSugestaoTMP CODIGO_CAMARA ENDERECO CODIGO_PALLET QUANTIDADE < "$WORK/body"

step "The next planned pallet of product $PRODUCT, read by the forklift driver"
call "GetSugestaoReservaRessuprimento/$PLAN/$PRODUCT"
$TABLES show tSugestaoTMP ENDERECO CODIGO_PALLET ID_LOTE_SEPARACAO_LEITURA DESTINO \
  PALLET_COMPLETO < "$WORK/body"
READING=$($TABLES value tSugestaoTMP ID_LOTE_SEPARACAO_LEITURA < "$WORK/body")
call "GetRessuprimentoLeitura/$PLAN/$READING"
$TABLES edit tRessuprimentoLeitura tRessuprimentoLeitura DATA_LEITURA="$NOW" USUARIO=DEMO \
  < "$WORK/body" > "$WORK/delta"
apply "$WORK/delta"
call "GetItensRessuprimento/$PLAN"
$TABLES show tItensRessuprimento SEQUENCIAL_PRODUTO PALLETS_NECESSIDADE PALLETS_RESTANTE \
  < "$WORK/body"
