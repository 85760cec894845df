#!/usr/bin/env bash
# Walks the chamber doors and the re-weighing station against a running demo
# server (scripts/run-demo.sh): the plans of line 1 by situation, a half
# leaving the chamber opened this morning (its label read, then the exit
# posted with its pH), the same half weighed again, the day's cold-loss
# report, and a result of the classification camera posted as JSON.
#   TARVOS_URL   server (default http://127.0.0.1:$PORT, PORT default 8080)
#   CARCASS      yesterday's carcass that leaves the chamber (default 5)
#   SEQUENCE     today's slaughter sequence the camera classifies (default 14)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/walk-common.sh
CARCASS=${CARCASS:-5}
SEQUENCE=${SEQUENCE:-14}
# A delta list (file) posted to TAbate.ApplyChanges.
apply() {
  local status
  status=$(curl -sS -o "$WORK/body" -w '%{http_code}' -H "Pragma: dssession=$SESSION" \
    -H 'Content-Type: application/json' --data-binary @"$1" \
    "$BASE/datasnap/rest/TAbate/%22ApplyChanges%22")
  echo "POST TAbate/\"ApplyChanges\" -> $status $(cat "$WORK/body")"
  [ "$status" = 200 ]
}

step "Log in as DEMO (HTTP Basic); the session id comes back in the Pragma header"
open_session
TODAY=$($TABLES result < "$WORK/body")
TODAY=${TODAY%% *}
echo "session $SESSION, server date $TODAY"
DAY=${TODAY//\//%2F}
NOW=$(date +%Y%m%dT%H%M%S)

step "Plans of line 1: being filled, closed (or opened today), opened today"
for situation in disponivel fechada aberta; do
  call "TAbate/GetPlanoCamaras/1/$situation"
  $TABLES show qPlanoCamara ID_HISTORICO_ABERTURA_CAMARA CAMARA_CODIGO SITUACAO \
    CAMARA_OCUPACAO HABILITACAO_DESCRICAO_SIGLA < "$WORK/body"
done
PLAN=$($TABLES value qPlanoCamara ID_HISTORICO_ABERTURA_CAMARA < "$WORK/body")
call "TAbate/GetPlanoCamarasEndereco/$PLAN"
$TABLES show qPlanoCamaraEndereco < "$WORK/body"

LABEL=$(printf 'R%013dA1' "$CARCASS")
step "Label $LABEL read at the door of plan $PLAN: the exit item id is handed out"
call "TAbate/GetEtiquetaAbate/$LABEL"
$TABLES show qEtiquetaAbate ID_REGISTRO_ABATE SEQUENCIA_ABATE BANDA QUARTO TRILHO_DESCRICAO \
  HABILITACAO_SIGLA ID_REGISTRO_SAIDA ID_REGISTRO_SAIDA_NOVO < "$WORK/body"
EXIT_ID=$($TABLES value qEtiquetaAbate ID_REGISTRO_SAIDA_NOVO < "$WORK/body")
[[ $EXIT_ID =~ ^[0-9]+$ ]] || { echo "half already left (exit $EXIT_ID); choose CARCASS"; exit 1; }

step "The exit of half A posted with its pH (tSaidaCamara)"
call "TAbate/GetSaidasCamara/$PLAN"
$TABLES insert qSaidaCamara tSaidaCamara ID_HIST_ABERTURA_CAMARA_ITEM="$EXIT_ID" \
  ID_HISTORICO_ABERTURA_CAMARA="$PLAN" ID_REGISTRO_ABATE="$CARCASS" BANDA=1 VALOR_PH=5.71 \
  RESULTADO_CLASSIFICACAO=AB DATA_SAIDA="$NOW" CODBAR="$LABEL" STRING_PH="PH 5.71" \
  TEMPERATURA=2.3 < "$WORK/body" > "$WORK/delta"
apply "$WORK/delta"
call "TAbate/GetSaidasCamara/$PLAN"
$TABLES show qSaidaCamara ID_HIST_ABERTURA_CAMARA_ITEM ID_REGISTRO_ABATE BANDA VALOR_PH \
  CARCACA_SEQUENCIA < "$WORK/body" | tail -n 3
call "TAbate/GetEtiquetaAbate/$LABEL"
$TABLES show qEtiquetaAbate ID_REGISTRO_SAIDA ID_REGISTRO_SAIDA_NOVO < "$WORK/body"

step "Half A of carcass $CARCASS weighed again (tQuebraPesoAbate, signed by the server)"
call "TAbate/GetQuebraFrioAbate/$CARCASS/1"
$TABLES show tQuebraFrioAbate DATA_ABATE SEQUENCIA_ABATE DESCRICAO TARA_CARRETILHA \
  PESO_ABATE < "$WORK/body"
SLAUGHTER_DAY=$($TABLES value tQuebraFrioAbate DATA_ABATE < "$WORK/body")
WEIGHT=$($TABLES value tQuebraFrioAbate PESO_ABATE < "$WORK/body")
WEIGHT=$(python3 -c "print(round($WEIGHT * 0.979, 1))")
call TAbate/GetSequence/zenda_pcp.sq_quebra_peso_abate
WEIGHING=$($TABLES value qSequence ID < "$WORK/body")
call "TAbate/GetQuebraPesoAbate/$CARCASS/1"
$TABLES insert tQuebraPesoAbate tQuebraPesoAbate ID_QUEBRA_PESO_ABATE="$WEIGHING" \
  ID_LINHA_PRODUCAO=1 DATA_ABATE="$SLAUGHTER_DAY" ID_REGISTRO_ABATE="$CARCASS" BANDA=1 \
  PESO="$WEIGHT" TARA=2.5 USUARIO= DATA_PESAGEM="$NOW" ETIQUETA_LIDA="$LABEL" \
  < "$WORK/body" > "$WORK/delta"
apply "$WORK/delta"
call "TAbate/GetQuebraPesoEtiqueta/$LABEL"
$TABLES show tQuebraPesoEtiqueta ID_QUEBRA_PESO_ABATE PESO USUARIO DESCRICAO_PRODUTO < "$WORK/body"

step "Today's cold-loss report of line 1"
call "TAbate/GetQuebraFrioPesagens/1/$DAY"
$TABLES show qQuebraFrioPesagens LOTE SEQUENCIA BANDA PESO_ABATE PESO_ATUAL VARIACAO_PESO \
  PER_VARIACAO_PESO < "$WORK/body"

step "The classification camera posts today's sequence $SEQUENCE (company 1, code 4)"
for sequence in "$SEQUENCE" 999; do
  curl -sS -w ' -> %{http_code}\n' -H 'Content-Type: application/json' -u DEMO:demo \
    --data-binary "{\"empresa\":\"1\",\"dt_abate\":\"$TODAY\",\"nr_sequencial\":\"$sequence\",\"nr_banda\":\"A\",\"classificacao\":\"4\",\"imagem\":\"\"}" \
    "$BASE/datasnap/rest/TAbate/ClassificacaoAutomatica"
done
