#!/usr/bin/env bash
# Walks the shipping dock against a running demo server (scripts/run-demo.sh)
# as a loading terminal does it, logged in as EXPEDICAO: today's load list,
# its orders and items, a scanned box and the checks before loading (FIFO
# control, criteria, campaign, production blocks, export eligibility of a
# quarter), two boxes loaded, the item, the order and the load list closed, a
# box reversed and taken off, three lots grouped by weight, and the customer
# label of a loaded box.
#   TARVOS_URL   server (default http://127.0.0.1:$PORT, PORT default 8080)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/walk-common.sh
MODULE=TExpedicao
DAY=$(date +%d%%2F%m%%2F%Y)

# Posts the delta list in $WORK/delta to ApplyChanges and shows the status line.
apply() {
  curl -sS -D "$WORK/head" -o "$WORK/answer" -H "Pragma: dssession=$SESSION" \
    -H 'Content-Type: application/json' --data-binary @"$WORK/delta" \
    "$BASE/datasnap/rest/TExpedicao/%22ApplyChanges%22"
  echo "POST TExpedicao/\"ApplyChanges\" -> $(head -1 "$WORK/head" | tr -d '\r')"
}
# Shows the error of a call that must be refused.
refused() {
  local path=$MODULE/$1 status
  status=$(curl -sS -o "$WORK/body" -w '%{http_code}' -H "Pragma: dssession=$SESSION" \
    "$BASE/datasnap/rest/$path")
  echo "GET $path -> $status $(cat "$WORK/body")"
}
# Loads box $2 (stock lot $3, weight $4) onto order item $1.
load() {
  call getMovimentoSaida/66010 >/dev/null
  local id
  id=$(curl -sS -H "Pragma: dssession=$SESSION" \
    "$BASE/datasnap/rest/TExpedicao/GetSequence/ZENDA_VEN.SQ_ITEM_PEDIDO_LOTE" |
    $TABLES value qSequence ID)
  $TABLES insert tMovimentoSaida tMovimentoSaida ID_ITEM_PEDIDO_LOTE="$id" \
    SEQUENCIAL_ITEM_PEDIDO="$1" ID_LOTE="$3" NUMERO_CAIXA="'$2" PESO="$4" QUANTIDADE=1 \
    SEQUENCIAL_PRODUTO=11 CODIGO_ALMOXARIFADO=20 USUARIO_CRIACAO=EXPEDICAO \
    NOME_TERMINAL=EXPED01 REGRA_SAIDA=EL < "$WORK/body" > "$WORK/delta"
  apply
}

step "Log in as EXPEDICAO"
open_session EXPEDICAO:expedicao

step "Today's load lists, the orders and items of load list 66010, the operator's permissions"
call getRomaneio/1
$TABLES show tRomaneio SEQUENCIAL_ROMANEIO PLACA_VEICULO NOME_REGIAO_VENDA STATUS_QUANTIDADE \
  QUANTIDADE_CAIXAS_PEDIDO EXPEDICAO_ENCERRADA LAYOUT_ETQ_CLIENTE_EXPEDICAO < "$WORK/body"
call getPedidos/66010
$TABLES show tPedidos SEQUENCIAL_PEDIDO NOME_CLIENTE NOME_REPRESENTANTE EXPEDIDO < "$WORK/body"
call getItensPedido/66010
$TABLES show tItemPedido SEQUENCIAL_ITEM_PEDIDO CODIGO_PRODUTO DESCRICAO QUANTIDADE \
  QUANTIDADE_PEDIDO_TELA TIPO_UNIDADE_MEDIDA ID_DESTINO_ABATE DESCRICAO_PADRAO < "$WORK/body"
call getPermissoes/expedicao
$TABLES show tPermissoes < "$WORK/body"

step "Box 000066304 scanned: the box, the item's FIFO control, criteria and campaign"
call GetValidaEtiqueta/000066304/0
$TABLES show tValidarEtiquetaExpedicao NUMERO_CAIXA ID_LOTE_ENTRADA DESCRICAO_PRODUTO PESO_STR \
  REGISTRO MENSAGEM_CONSUMO < "$WORK/body"
call getControleLogistica/66101
$TABLES show tControleLogistica HABILITA_PEPS DIAS_ALERTA_PEPS DIAS_BLOQUEIO_PEPS \
  DIAS_MENOR_PRODUCAO DIAS_MENOR_VALIDADE < "$WORK/body"
call getExisteCriterio/66101
$TABLES show tExisteCriterio < "$WORK/body"
call getCriterio/66101/66304
$TABLES show tCriterio ID_CRITERIO_EXPEDICAO QUANTIDADE < "$WORK/body"
call getCampanhaFIFOVigente/1/11
$TABLES show tCampanhaFIFOVigente < "$WORK/body"
call getItemCampanhaFIFO/66101/66001/000066304
$TABLES show tItemCampanhaFIFO NUMERO_CAIXA QUANTIDADE_CAIXAS < "$WORK/body"

step "Production blocks: the box may go; a blocked box and one in quarantine may not"
call validarBloqueioProducao/1/66304
refused validarBloqueioProducao/1/66307
refused validarBloqueioProducao/1/66308
step "The EU item's quarter: the demo's quarter 64501 is eligible for destination 64040"
call validarExigenciaExportacaoQuartos/1/64501/64040

step "Boxes 000066304 and 000066305 loaded on item 66101 (40 kg by weight)"
load 66101 000066304 66304 20.4
load 66101 000066305 66305 19.8
call getMovimentoSaida/66010
$TABLES show tMovimentoSaida ID_ITEM_PEDIDO_LOTE SEQUENCIAL_ITEM_PEDIDO NUMERO_CAIXA PESO PRODUTO \
  < "$WORK/body"

step "Item 66101 closed, then order 66100, then the load list"
call getItensPedido/66010 >/dev/null
$TABLES edit tItemPedido tItemPedido EXPEDIDO=1 < "$WORK/body" > "$WORK/delta"
apply
call getPedidos/66010 >/dev/null
$TABLES edit tPedidos tPedidos EXPEDIDO=1 < "$WORK/body" > "$WORK/delta"
apply
call getRomaneio/1 >/dev/null
$TABLES edit tRomaneio tRomaneio EXPEDICAO_ENCERRADA=1 < "$WORK/body" > "$WORK/delta"
apply
call getRomaneio/1
$TABLES show tRomaneio SEQUENCIAL_ROMANEIO STATUS_QUANTIDADE EXPEDICAO_ENCERRADA QUANTIDADE_EXPEDIDA \
  HORARIO_INICIO < "$WORK/body"

step "Box 000066305 reversed (damaged) and taken off its item"
call GetMotivoEstorno
$TABLES show tMotivoEstorno < "$WORK/body"
call setItemPedidoLoteEstorno/000066305/66101/66001/1
call getMovimentoSaida/66010 >/dev/null
$TABLES delete tMovimentoSaida tMovimentoSaida NUMERO_CAIXA=000066305 < "$WORK/body" > "$WORK/delta"
apply
call getMovimentoSaida/66010
$TABLES show tMovimentoSaida NUMERO_CAIXA PESO < "$WORK/body"

step "Three picanha boxes (10 + 12 + 8 kg) grouped into 20 kg to ship and the rest"
call getPalletAgrupadoPorLote/0/200101/EL
$TABLES show tPalletAgrupadoPorLote TIPO ID_LOTE_ENTRADA NUMERO_CAIXA PESO PESO_TOTAL < "$WORK/body"
call inserirLoteAgrupado/66301%2C66302%2C66303/EL/0/20/2/false
$TABLES show tLoteEntrada ID_LOTE_ENTRADA NUMERO_CAIXA PESO QUANTIDADE < "$WORK/body"

step "The customer label of box 000066304 (template 66700 of the load list)"
call "GetZPLEtiquetaCliente/66700/000066304/66100/1/Exemplo//$DAY/1/20.4/0.95/66304/1"
$TABLES result < "$WORK/body"
