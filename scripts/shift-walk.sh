#!/usr/bin/env bash
# Walks a slaughter shift against a running demo server (scripts/run-demo.sh)
# as a classification terminal does it: log in, choose the company, the line
# and the lot of the day's schedule, read a badge, post the classification at
# the rail point, record an anomaly by hand, and show the carcass's anomalies.
#   TARVOS_URL   server (default http://127.0.0.1:$PORT, PORT default 8080)
#   TARVOS_DB    the demo database file, read for the anomalies
#                (default build/host/demo-plant.db)
#   BADGE        badge number to classify (default 13: ear tag without DIA)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/walk-common.sh
DB=${TARVOS_DB:-build/host/demo-plant.db}
BADGE=${BADGE:-13}

step "Log in as DEMO (HTTP Basic); the session id comes back in the Pragma header"
open_session
TODAY=$($TABLES result < "$WORK/body")
echo "session $SESSION, server date $TODAY"
DAY=${TODAY//\//%2F}
BADGE_DATE=${TODAY//\//}

step "Company of the session"
if call TMarvane/GetEmpresa; then
  $TABLES show qEmpresa < "$WORK/body"
  call TMarvane/SetEmpresa/1
else
  echo "(TMarvane.GetEmpresa is not in this server yet: the company comes with the line below)"
fi

step "Slaughter line 1 (stores line, company 1 and today's date in the session)"
call TAbate/SetLinhaProducao/1
call TAbate/GetTabelas
$TABLES show tLinhaProducao ID_LINHA_PRODUCAO DESCRICAO CODIGO_EMPRESA < "$WORK/body"

step "Today's slaughter schedule, and its lot chosen"
call "TAbate/GetEscala/1/$DAY"
$TABLES show qEscala ID_LOTE_ABATE NUMERO_LOTE PRODUTOR_NOME PROPRIEDADE_CIDADE \
  PROPRIEDADE_UF SIGLA_DESTINO QUANTIDADE_CABECAS < "$WORK/body"
LOT=$($TABLES value qEscala ID_LOTE_ABATE < "$WORK/body")
call "TAbate/SetEscala/$LOT"

step "Badge $BADGE read at the rail point (barcode $BADGE$BADGE_DATE)"
call "TAbate/GetCracha/1/$DAY/$BADGE$BADGE_DATE"
cp "$WORK/body" "$WORK/carcass"
$TABLES show qRegistroAbate ID_REGISTRO_ABATE CRACHA SEXO NUMERO_BRINCO IDADE_DESCRICAO \
  PRODUTOR_NOME HABILITACAO_CALHA ULTIMO_PONTO_ATUALIZADO < "$WORK/carcass"
CARCASS=$($TABLES value qRegistroAbate ID_REGISTRO_ABATE < "$WORK/carcass")
[[ $CARCASS =~ ^[0-9]+$ ]] || { echo "no carcass id: $CARCASS"; exit 1; }

step "Classification posted: the edited record as a change set to ApplyChanges"
$TABLES edit qRegistroAbate tRegistroAbate ULTIMO_PONTO_ATUALIZADO=CAL \
  ID_TIPIFICACAO_CARCACA=2 ID_QUALIDADE=3 USUARIO_CLASSIFICACAO=DEMO < "$WORK/carcass" \
  > "$WORK/delta"
status=$(curl -sS -o "$WORK/body" -w '%{http_code}' -H "Pragma: dssession=$SESSION" \
  -H 'Content-Type: application/json' --data-binary @"$WORK/delta" \
  "$BASE/datasnap/rest/TAbate/%22ApplyChanges%22")
echo "POST TAbate/\"ApplyChanges\" -> $status $(cat "$WORK/body")"
[ "$status" = 200 ]

step "An anomaly the operator saw, recorded by hand (twice: stored once)"
call "TAbate/setHistoricoAnomalia/$CARCASS/HEMATOMA/AB/CAL"
call "TAbate/setHistoricoAnomalia/$CARCASS/HEMATOMA/AB/CAL"

step "The carcass as stored"
call "TAbate/GetMovimentoAbate/1/$DAY"
$TABLES show tMovimentoAbate ID_REGISTRO_ABATE CRACHA ULTIMO_PONTO_ATUALIZADO \
  ID_TIPIFICACAO_CARCACA ID_QUALIDADE < "$WORK/body" | grep -E "rows?|ID_REGISTRO_ABATE=$CARCASS "

step "Anomalies of carcass $CARCASS (no slaughter-floor method reads them: the database, read-only)"
sqlite3 -readonly -header -column "$DB" \
  "SELECT h.ID_HISTORICO_ANOMALIA, h.MOTIVO_DESCLASSIFICACAO, m.DESCRICAO, h.PONTO_CONTROLE,
          h.BANDA, h.RESULTADO_CLASSIFICACAO
     FROM \"zenda_pec.historico_anomalia\" h
     LEFT JOIN \"zenda_pec.motivo_desclassificacao\" m ON m.SIGLA = h.MOTIVO_DESCLASSIFICACAO
    WHERE h.ID_REGISTRO_ABATE = $CARCASS ORDER BY 1"

step "Labels of carcass $CARCASS from the company's templates"
call TAbate/GetParametros/1
BADGE_LAYOUT=$($TABLES value tParamCalha ID_LAYOUT_ETQ_IDENTIFICA_ABATE < "$WORK/body")
TRACE_LAYOUT=$($TABLES value tParamClassificacao LAYOUT_ETIQUETA_CLASSIFICACAO < "$WORK/body")
echo "badge label template $BADGE_LAYOUT, traceability label template $TRACE_LAYOUT"
call "TAbate/GetZPL_Cracha/$CARCASS/$BADGE_LAYOUT"
$TABLES show tResultZPL < "$WORK/body"
# The traceability label is read from the 12-character badge barcode: the
# badge number in four digits and the slaughter date (a 13th character would
# name one half); without a half it is one label per half.
TRACE_CODE=$(printf '%4s' "$BADGE" | tr ' ' 0)$BADGE_DATE
call "TAbate/GetZPL_EtiquetaRastreabilidade/1/$DAY/$TRACE_CODE/$TRACE_LAYOUT"
$TABLES show tResultZPL < "$WORK/body"
