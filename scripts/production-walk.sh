#!/usr/bin/env bash
# Walks the production floor against a running demo server (scripts/run-demo.sh)
# as its terminals do: the pre-weighing station lists today's orders of line 2,
# reads a tare, weighs boxes into separation lots, reverses one and asks for
# new box numbers; the lot-per-order block; the tracked-input station
# registers casing consumption and reverses it; the quartering station checks
# the demo quarters for the export order.
#   TARVOS_URL   server (default http://127.0.0.1:$PORT, PORT default 8080)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/walk-common.sh
# A call the plant refuses: shows the operator's message.
refused() {
  if call "$1"; then echo "(accepted)"; else true; fi
}

step "Log in as DEMO; the session id comes back in the Pragma header"
open_session
TODAY=$($TABLES result < "$WORK/body")
TODAY=${TODAY%% *}
DAY=${TODAY//\//%2F}
echo "session $SESSION, production date $TODAY"

step "Today's started orders of deboning line 2 with pre-weighed products"
call "TProducao/GetOrdemProducaoPrePesagem/2/0/$DAY"
$TABLES show tOrdemProducaoPrePesagem < "$WORK/body"
call TProducao/GetItemOrdemProducaoPrePesagem/64100
$TABLES show tItemOrdemProducaoPrePesagem ID_ITEM_TABELA_PCP CODIGO_PRODUTO DESCRICAO_PRODUTO \
  EMBALAGEM_PRIMARIA EXIGE_ETIQUETA_INTERNA < "$WORK/body"

step "Tare of a box of one piece"
call TProducao/GetTara/1/640001/64100/1
$TABLES show tTara PESO_EMBALAGEM TARA_EMBALAGEM TARA_TOTAL DIFERENCA_PESO_EMB TARA < "$WORK/body"

step "Three boxes of picanha weighed into the day's lot (the first is a sample)"
for PESO in 4.2 3.9 4.1; do
  call "TProducao/SetPreEtiquetaLote/1/2/64100/64001/1/$PESO/1.2/$DAY/DEMO"
done
$TABLES show tPreEtiqueta ID_PRE_ETIQUETA SEQUENCIA_ETIQUETA PESO_LIQUIDO AMOSTRA \
  TOTAL_PESO_LIQUIDO ETIQUETA_LOTE ETIQUETA < "$WORK/body"
LAST=$($TABLES value tPreEtiqueta ID_PRE_ETIQUETA < "$WORK/body")

step "The last box reversed (today's pre-labels only), then its second copy asked for"
call "TProducao/estornaPreEtiqueta/$LAST"
call "TProducao/GetPreEtiqueta/0/64001/64100/$DAY"
$TABLES show tPreEtiqueta ID_PRE_ETIQUETA PESO_LIQUIDO TOTAL_PESO_LIQUIDO < "$WORK/body"
FIRST=$($TABLES value tPreEtiqueta ID_PRE_ETIQUETA < "$WORK/body")
call "TProducao/SetPreEtiquetaSegundaVia/$FIRST/DEMO"
$TABLES show tPreEtiqueta ID_PRE_ETIQUETA USUARIO_SEGUNDA_VIA DATA_SEGUNDA_VIA < "$WORK/body"

step "Refused weighings: an order not started, one lot per order"
refused "TProducao/SetPreEtiquetaLote/1/2/64103/64001/1/4/1.2/$DAY/DEMO"
call "TProducao/SetPreEtiquetaLote/1/2/64101/64002/1/10/1.2/$DAY/DEMO"
refused "TProducao/SetPreEtiquetaLote/1/2/64102/64002/1/10/1.2/$DAY/DEMO"

step "New box numbers: company 1 without suffix, company 2 with it"
call TProducao/GeraNovoNumeroCaixa/1
$TABLES show tNumeroCaixa < "$WORK/body"
call TProducao/GeraNovoNumeroCaixa/2
$TABLES show tNumeroCaixa < "$WORK/body"

step "Tracked input: the received casing lot 64123 / 64567 and order 64100's plan"
call "TProducao/GetProgramacaoEntradaInsumoRastreado/2/0/$DAY"
$TABLES show tProgramacaoEntradaInsumoRastreado ID_TABELA_PCP DESCRICAO_MATERIAL \
  CONSUMO_PREVISTO QTDE_REGISTRADA PROGRESSO_PERCENTUAL PROGRESSO_UNIDADE < "$WORK/body"
call TProducao/GetEtiquetasLoteInsumoRastreado/64123/64567
$TABLES show tEtiquetasLoteInsumoRastreado ID_LOTE_ENTRADA NUMERO_CAIXA QUANTIDADE QTDE_LOTE \
  < "$WORK/body"

step "Registration of 12 kg (10 from the first label, 2 from the second)"
call TProducao/GetInsumoRastreadoRegistrado/64100/64005
$TABLES insert tInsumoRastreadoRegistrado tInsumoRastreadoRegistrado \
  ID_ITEM_TABELA_PCP_INSUMOS=64900 ID_RECEPCAO_PRODUTO=64123 CODIGO_PRODUTO_LOTE=64567 \
  QUANTIDADE=12 USUARIO_ENTRADA=DEMO < "$WORK/body" > "$WORK/delta"
STATUS=$(curl -sS -o "$WORK/body" -w '%{http_code}' -H "Pragma: dssession=$SESSION" \
  -H 'Content-Type: application/json' --data-binary @"$WORK/delta" \
  "$BASE/datasnap/rest/TProducao/%22ApplyChanges%22")
echo "POST TProducao/ApplyChanges -> $STATUS"
call TProducao/GetInsumoRastreadoRegistrado/64100/64005
$TABLES show tInsumoRastreadoRegistrado QUANTIDADE NUMERO_ETIQUETA_LOTE < "$WORK/body"
call TProducao/GetEtiquetasLoteInsumoRastreado/64123/64567
$TABLES show tEtiquetasLoteInsumoRastreado ID_LOTE_ENTRADA QUANTIDADE QTDE_LOTE < "$WORK/body"
call TProducao/EstornaEntradaInsumoRastreado/64123/64567/64900
echo "registration reversed"

step "Export eligibility of the demo quarters for order 64400"
for LOTE in 64501 64502 64503 64504 64505 64506 64508; do
  if call "TProducao/validarExigenciaExportacaoQuartos/1/$LOTE/64400" >/dev/null; then
    echo "quarter $LOTE: eligible"
  else
    echo "quarter $LOTE: $(python3 -c 'import json,sys; print(json.load(sys.stdin)["error"].replace("\r"," / "))' < "$WORK/body")"
  fi
done
