#!/usr/bin/env bash
# Walks the stock terminals against a running demo server (scripts/run-demo.sh):
# scan a box label, move the box to a rack position and list the position,
# open a pallet, fill it, label it, close it, group a receiving label and a
# pallet label onto open pallets, and break a pallet up.
#   TARVOS_URL   server (default http://127.0.0.1:$PORT, PORT default 8080)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/walk-common.sh
# POST of the delta list in $WORK/delta to TEstoque.ApplyChanges.
post() {
  local status
  status=$(curl -sS -o "$WORK/body" -w '%{http_code}' -H "Pragma: dssession=$SESSION" \
    -H 'Content-Type: application/json' --data-binary @"$WORK/delta" \
    "$BASE/datasnap/rest/TEstoque/%22ApplyChanges%22")
  echo "POST TEstoque/\"ApplyChanges\" -> $status $(cat "$WORK/body")"
  [ "$status" = 200 ]
}
sequence() {
  call "TEstoque/GetSequence/$1" >/dev/null
  $TABLES value tSequence ID < "$WORK/body"
}
NOW=$(date +%Y%m%dT%H%M%S)

step "Log in as DEMO (HTTP Basic) and work for company 1"
open_session
call TMarvane/SetEmpresa/1

step "Scan box 063000100 (label 01 063000100 200101 000) and box 063000103 (relabelled)"
call TEstoque/GetEtiquetaProduto/01063000100200101000/
$TABLES show tEtiquetaProduto ID_LOTE_ENTRADA NUMERO_CAIXA CODIGO_PRODUTO PESO \
  ENDERECO_DESCRICAO HABILITACAO STATUS < "$WORK/body"
cp "$WORK/body" "$WORK/box"
call TEstoque/GetEtiquetaProduto/01063000103200102000/
$TABLES show tEtiquetaProduto ID_LOTE_ENTRADA CANCELADO STATUS < "$WORK/body"

step "Move box 063000100 to rack position 05 (address 205 of chamber 2)"
ID=$(sequence zenda_pcp.sq_enderecamento_caixa)
$TABLES new tEnderecamentoCaixa ID_ENDERECAMENTO_CAIXA="$ID" ID_CAMARA=2 \
  ID_ENDERECO_ALMOXARIFADO=205 ID_LOTE_ENTRADA=63100 DATA="$NOW" USUARIO=DEMO OPERACAO=M \
  CODIGO_EMPRESA_CONECTADA=1 > "$WORK/delta"
post
call TEstoque/GetCaixasEnderecadas/205
$TABLES show tCaixasEnderecadas ID_LOTE_ENTRADA NUMERO_CAIXA PESO CODIGO_PRODUTO \
  QTDE_ENDERECADA < "$WORK/body"

step "Open a pallet from the homogeneous model"
call TEstoque/GetModeloPallet
$TABLES show tModeloPallet ID_MODELO_PALLET DESCRICAO TIPO QUANTIDADE_PADRAO < "$WORK/body"
PALLET=$(sequence zenda_pcp.sq_pallet)
$TABLES new tPallet ID_PALLET="$PALLET" SEQUENCIAL_PRODUTO=11 TIPO=H ORIGEM=P SITUACAO=I \
  CODIGO_ALMOXARIFADO=20 QUANTIDADE_PADRAO=40 USUARIO_ABERTURA=DEMO DATA_ABERTURA="$NOW" \
  ID_LAYOUT_EXP_PALLET=633 ID_LAYOUT_EXP_CAIXA=632 > "$WORK/delta"
post
call "TEstoque/GetPallet/$PALLET"
$TABLES show tPallet ID_PALLET SITUACAO PRODUTO_DESCRICAO SITUACAO_DESCRICAO < "$WORK/body"

step "Fill pallet P$PALLET with box 063000100"
$TABLES edit tEtiquetaProduto tEtiquetaProduto ID_PALLET="$PALLET" < "$WORK/box" > "$WORK/delta"
post
call "TEstoque/GetPalletCaixasAlocadasResumo/$PALLET"
$TABLES show tPalletCaixasAlocadasResumos < "$WORK/body"

step "Labels: the pallet (company template) and its box"
call "TEstoque/GetPalletEtiquetaZPL/$PALLET/"
$TABLES show tResultZPL < "$WORK/body"
call TEstoque/GetEtiquetaProdutoZPL/063000100/632
$TABLES show tResultZPL < "$WORK/body"

step "Close pallet P$PALLET (the terminal sends the pallet with ENCERRAR_PALLET = 1)"
call "TEstoque/GetPallet/$PALLET"
$TABLES edit tPallet tPallet ENCERRAR_PALLET=1 USUARIO_ENCERRAMENTO=DEMO < "$WORK/body" \
  > "$WORK/delta"
post
call "TEstoque/GetPallet/$PALLET"
$TABLES show tPallet ID_PALLET SITUACAO < "$WORK/body"

step "Group receiving 63001's boxes of product 630001 onto pallet P63003"
call TEstoque/setPalletAgrupado/RP00063000163001/63003
call TEstoque/GetEtiquetasNoPallet/P63003
$TABLES show tEtiquetasNoPallet ID_LOTE_ENTRADA NUMERO_CAIXA QUANTIDADE PESO < "$WORK/body"

step "Group pallet P63001's lots onto pallet P63002"
call TEstoque/setPalletAgrupado/P63001/63002
call TEstoque/GetEtiquetasNoPallet/P63002
$TABLES show tEtiquetasNoPallet ID_LOTE_ENTRADA NUMERO_CAIXA QUANTIDADE PESO < "$WORK/body"

step "Break pallet P63003 up"
call TEstoque/desmontarPallet/63003
call TEstoque/GetPallet/63003
$TABLES show tPallet ID_PALLET SITUACAO < "$WORK/body"
call TEstoque/GetPallet/
$TABLES show tPallet ID_PALLET SITUACAO PRODUTO_DESCRICAO QUANTIDADE_CAIXAS PESO < "$WORK/body"
