// TProducao: production posting. Terminals send back deboning weighings,
// pre-label sample collection, box lots, quartering records, second copies
// and tracked-input consumption as change sets, all applied in one
// transaction; a few reads open the tables they edit.
#include "frame/delta_application.h"
#include "frame/error.h"
#include "services/production/t_producao.h"

namespace services {

namespace {

using db::DataType;
using frame::FieldDef;

// Builds a field that is written on update; with key set it also joins the key and the WHERE
// clause, so only ID_PESAGEM_DESOSSA below picks out the row being changed.
FieldDef gravado(const char* name, DataType type, bool key = false) {
  return FieldDef{.name = name, .type = type, .in_key = key, .in_where = key, .in_update = true};
}
// Marks a column as not belonging to the base table, for the joined or computed columns of the
// select (product code and name, lot date, PESO_STR, ETIQUETA_IRMA).
FieldDef lido(const char* name, DataType type) {
  return FieldDef{.name = name, .type = type, .base = false};
}

// The product shown is the stock lot's: a weighing without a lot has none.
const frame::QueryDef& tMovimentoEntrada = producao::queries().add({
    .name = "tMovimentoEntrada",
    .sql = "SELECT P.ID_PESAGEM_DESOSSA, P.ID_ORDEM_PRODUCAO, P.NUMERO, P.PESO, P.USUARIO,\n"
           "       P.SEQUENCIAL_PRODUTO, P.ID_PARAMETRO_LOTE, P.DATA_MOVIMENTO, P.FORMA_ENTRADA,\n"
           "       P.ID_ENDERECO_ALMOXARIFADO, P.ID_LOTE_ENTRADA, P.ETIQUETA_RASTREABILIDADE,\n"
           "       P.TARA_GANCHEIRA, P.TARA_CARRETILHA, P.TARA_GANCHEIRA_PRODUTO,\n"
           "       P.NOME_TERMINAL, PR.CODIGO_PRODUTO, PR.DESCRICAO NOME_PRODUTO,\n"
           "       L.DATA_IMPRESSA DATA_PRODUCAO,\n"
           "       TO_CHAR(P.PESO, '999999990D999') || ' Kg' PESO_STR, 0 ETIQUETA_IRMA\n"
           "  FROM zenda_pec.pesagem_desossa P, zenda_pcp.ordem_producao OP,\n"
           "       zenda_pcp.lote_entrada L, zenda_ven.produto PR\n"
           " WHERE OP.ID_TABELA_PCP = :ID_ORDEM_PRODUCAO\n"
           "   AND P.ID_ORDEM_PRODUCAO = OP.ID_ORDEM_PRODUCAO\n"
           "   AND L.ID_LOTE_ENTRADA(+) = P.ID_LOTE_ENTRADA\n"
           "   AND PR.SEQUENCIAL_PRODUTO(+) = L.SEQUENCIAL_PRODUTO\n"
           " ORDER BY P.ID_PESAGEM_DESOSSA",
    .fields =
        {
            gravado("ID_PESAGEM_DESOSSA", DataType::Integer, true),
            gravado("ID_ORDEM_PRODUCAO", DataType::Integer),
            gravado("NUMERO", DataType::Integer),
            gravado("PESO", DataType::Decimal),
            gravado("USUARIO", DataType::Text),
            gravado("SEQUENCIAL_PRODUTO", DataType::Integer),
            gravado("ID_PARAMETRO_LOTE", DataType::Integer),
            gravado("DATA_MOVIMENTO", DataType::DateTime),
            gravado("FORMA_ENTRADA", DataType::Text),
            gravado("ID_ENDERECO_ALMOXARIFADO", DataType::Integer),
            gravado("ID_LOTE_ENTRADA", DataType::Integer),
            gravado("ETIQUETA_RASTREABILIDADE", DataType::Text),
            gravado("TARA_GANCHEIRA", DataType::Decimal),
            gravado("TARA_CARRETILHA", DataType::Decimal),
            gravado("TARA_GANCHEIRA_PRODUTO", DataType::Decimal),
            gravado("NOME_TERMINAL", DataType::Text),
            lido("CODIGO_PRODUTO", DataType::Text),
            lido("NOME_PRODUTO", DataType::Text),
            lido("DATA_PRODUCAO", DataType::DateTime),
            lido("PESO_STR", DataType::Text),
            lido("ETIQUETA_IRMA", DataType::Integer),
        },
    .update_table = "zenda_pec.pesagem_desossa",
});

// The lots of a box number ("I": of box "0", normally none, for appending).
const frame::QueryDef& tLoteEntrada = producao::queries().add({
    .name = "tLoteEntrada",
    .sql = "SELECT L.*, 0 IMPRIME FROM zenda_pcp.lote_entrada L\n"
           " WHERE L.NUMERO_CAIXA = DECODE(:ACAO, 'I', '0', :NUMERO_CAIXA)",
    .update_table = "ZENDA_PCP.LOTE_ENTRADA",
});

// With ACAO 'I' both conditions compare against '0'. Any other action selects the quarterings
// whose previous lot and new lot both match the bound values. No fields are declared, so every
// column keeps the default flags.
const frame::QueryDef& tQuarteio = producao::queries().add({
    .name = "tQuarteio",
    .sql = "SELECT Q.ID_QUARTEIO, Q.CODIGO_ALMOXARIFADO, Q.ID_ENDERECO_ALMOXARIFADO,\n"
           "       Q.SEQUENCIAL_PRODUTO, Q.ID_CARCACA_PESAGEM, Q.DATA_MOVIMENTACAO, Q.PESO,\n"
           "       Q.TARA, Q.USUARIO_CRIACAO, Q.USUARIO_ESTORNO, Q.DATA_ESTORNO,\n"
           "       Q.ID_LOTE_ENTRADA, Q.ID_LINHA_PRODUCAO, Q.FORMA_PESAGEM,\n"
           "       Q.ID_LOTE_ENTRADA_SAIDA, Q.TIPO_PECA, Q.ORIGEM, Q.ID_REGISTRO_ABATE, Q.BANDA,\n"
           "       Q.SEQUENCIAL_PEDIDO, Q.HISTORICO_ESTOQUE, Q.ID_LOTE_ANTERIOR,\n"
           "       Q.ID_HIST_ABERTURA_CAMARA_ITEM, Q.ID_PALLET, Q.NOME_TERMINAL,\n"
           "       Q.ID_TABELA_PCP, Q.QUANTIDADE_PECAS\n"
           "  FROM zenda_pcp.quarteio Q\n"
           " WHERE Q.ID_LOTE_ANTERIOR = DECODE(:ACAO, 'I', '0', :ID_LOTE_ANTERIOR)\n"
           "   AND Q.ID_LOTE_ENTRADA = DECODE(:ACAO, 'I', '0', :ID_LOTE_ENTRADA)",
    .update_table = "ZENDA_PCP.QUARTEIO",
});

}  // namespace

// The value is matched against OP.ID_TABELA_PCP, not the weighing's own order id; the
// ordem_producao join maps one to the other. For example, a PCP table id of 500 lists the
// weighings of whichever order has ID_TABELA_PCP 500.
frame::ResultList TProducao::GetMovimentoEntrada(const std::string& id_ordem_producao) {
  frame::Query& q = query(tMovimentoEntrada);
  q.set_param("ID_ORDEM_PRODUCAO", db::Value(producao::inteiro(id_ordem_producao)));
  return frame::ResultList::of(q);
}

// Both arguments are bound as text. DECODE compares exactly, so only an uppercase "I" switches to
// box "0"; any other action, "i" included, lists the lots of numero_caixa.
frame::ResultList TProducao::InsereEstornaLoteEntrada(const std::string& acao,
                                                      const std::string& numero_caixa) {
  frame::Query& q = query(tLoteEntrada);
  q.set_param("ACAO", db::Value(acao));
  q.set_param("NUMERO_CAIXA", db::Value(numero_caixa));
  return frame::ResultList::of(q);
}

// The terminals send the new lot second and the previous lot third, and the
// statement has always taken them that way round: the second argument binds
// ID_LOTE_ENTRADA, the third ID_LOTE_ANTERIOR.
frame::ResultList TProducao::InsereEstornaQuarteio(const std::string& acao,
                                                   const std::string& lote_anterior,
                                                   const std::string& lote_entrada) {
  frame::Query& q = query(tQuarteio);
  q.set_param("ACAO", db::Value(acao));
  q.set_param("ID_LOTE_ENTRADA", db::Value(lote_anterior));
  q.set_param("ID_LOTE_ANTERIOR", db::Value(lote_entrada));
  return frame::ResultList::of(q);
}

// Each entry of the incoming list is matched by name against the accepted list below and written
// through that entry's query definition, which supplies the update table and field flags. A name
// not in the list is answered with unknown_entry_message.
void TProducao::ApplyChanges(const frame::DeltaList& delta_list, frame::CallContext& call) {
  // The names are those the terminals send. For tInsumoRastreadoRegistrado, the instead hook hands
  // the change set and the connection to registra_insumo_rastreado.
  const std::vector<frame::DeltaEntry> accepted = {
      {.name = "tMovimentoEntrada", .query = &tMovimentoEntrada},
      {.name = "tPreEtiqueta", .query = &producao::tPreEtiqueta},
      {.name = "tLoteEntrada", .query = &tLoteEntrada},
      {.name = "tQuarteio", .query = &tQuarteio},
      // Pallets of the production floor are stored by a later version of
      // this module; until then a list holding them stores nothing.
      {.name = "tPallet",
       .query = &tLoteEntrada,
       .refused_message = "ApplyChanges: tPallet ainda não disponível neste servidor"},
      {.name = "tInsereSegundaViaEtiqueta", .query = &producao::tInsereSegundaViaEtiqueta},
      {.name = "tInsumoRastreadoRegistrado",
       .query = &producao::tInsumoRastreadoRegistrado,
       .instead = [this](db::Connection& db, const frame::Table& changes,
                         frame::CallContext&) { registra_insumo_rastreado(db, changes); }},
  };
  // connection_ is the service's own connection; delta_list.argument carries the named change sets
  // from the request.
  frame::apply_delta_list(connection_, delta_list.argument, accepted,
                          {.unknown_entry_message = "ApplyChanges: ID de Tabela não encontrado"},
                          call);
}

}  // namespace services
