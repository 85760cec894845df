// TExpedicao: reversing a load. A box taken off an order item is logged with
// its reason in zenda_ven.item_pedido_lote_estorno; the terminal removes the
// loaded box itself through a "tMovimentoSaida" change set. A box that stands
// for a composition logs every box of the composition, and its order item
// is reopened and recomputed. Only operators allowed to reverse may do it.
#include "frame/error.h"
#include "frame/identifier_value.h"
#include "services/shipping/expedicao_carregamento.h"
#include "services/shipping/expedicao_valores.h"
#include "services/shipping/t_expedicao.h"
#include "services/shipping/t_expedicao_queries.h"

namespace services {

namespace expedicao {

namespace {

using db::Value;

// One reversal row per loaded box with that number on the order item, keyed
// by the loaded box.
const frame::QueryDef& qItemPedidoLoteEstorno = queries().add({
    .name = "qItemPedidoLoteEstorno",
    .sql = "INSERT INTO ZENDA_VEN.ITEM_PEDIDO_LOTE_ESTORNO (ID_ITEM_PEDIDO_LOTE_ESTORNO,\n"
           "       SEQUENCIAL_ITEM_PEDIDO, ID_ITEM_PEDIDO_LOTE, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, "
           "PESO,\n"
           "       QUANTIDADE, ID_MOTIVO_ESTORNO_EXPEDICAO)\n"
           "SELECT ipl.ID_ITEM_PEDIDO_LOTE, ipl.SEQUENCIAL_ITEM_PEDIDO, ipl.ID_ITEM_PEDIDO_LOTE,\n"
           "       ipl.NUMERO_CAIXA, ipl.SEQUENCIAL_PRODUTO, ipl.PESO, :QUANTIDADE,\n"
           "       :ID_MOTIVO_ESTORNO_EXPEDICAO\n"
           "  FROM ZENDA_VEN.ITEM_PEDIDO_LOTE ipl\n"
           " WHERE ipl.SEQUENCIAL_ITEM_PEDIDO = :SEQUENCIAL_ITEM_PEDIDO\n"
           "   AND ipl.NUMERO_CAIXA = :NUMERO_CAIXA",
});

// The boxes a reversed box stands for: itself, and the loaded boxes of the
// components of a composition product (not loaded as one composition) that
// share its first 15 characters, in a warehouse of the order's company.
const frame::QueryDef& qCaixasEstornoExpedicao = queries().add({
    .name = "qCaixasEstornoExpedicao",
    .sql = "SELECT ipl.NUMERO_CAIXA\n"
           "  FROM zenda_ven.item_pedido_lote ipl, zenda_ven.composicao c, zenda_ven.produto pai,\n"
           "       zenda_mat.almoxarifado a, zenda_ven.item_pedido ip, zenda_ven.pedido p\n"
           " WHERE c.SEQUENCIAL_PRODUTO_FILHO = ipl.SEQUENCIAL_PRODUTO\n"
           "   AND pai.SEQUENCIAL_PRODUTO = c.SEQUENCIAL_PRODUTO\n"
           "   AND NVL(pai.ROMANEIO_COMPOSICAO, 0) = 0\n"
           "   AND pai.CODIGO_PRODUTO = TO_CHAR(:CODIGO_PRODUTO)\n"
           "   AND a.CODIGO_ALMOXARIFADO = ipl.CODIGO_ALMOXARIFADO\n"
           "   AND ip.SEQUENCIAL_ITEM_PEDIDO = :SEQUENCIAL_ITEM_PEDIDO\n"
           "   AND p.SEQUENCIAL_PEDIDO = ip.SEQUENCIAL_PEDIDO\n"
           "   AND a.CODIGO_EMPRESA = p.CODIGO_EMPRESA\n"
           "   AND substr(ipl.numero_caixa,1,15) = substr(:numero,1,15)\n"
           "UNION\n"
           "SELECT :NUMERO FROM DUAL",
});

// The reversal rows of one box: loaded boxes moved by hand ("MA") stay.
const frame::QueryDef& qEstornoExpedicaoCaixa = queries().add({
    .name = "qEstornoExpedicaoCaixa",
    .sql = "INSERT INTO ZENDA_VEN.ITEM_PEDIDO_LOTE_ESTORNO (ID_ITEM_PEDIDO_LOTE_ESTORNO,\n"
           "       SEQUENCIAL_ITEM_PEDIDO, ID_ITEM_PEDIDO_LOTE, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, "
           "PESO,\n"
           "       QUANTIDADE, ID_MOTIVO_ESTORNO_EXPEDICAO)\n"
           "SELECT ipl.ID_ITEM_PEDIDO_LOTE, ipl.SEQUENCIAL_ITEM_PEDIDO, ipl.ID_ITEM_PEDIDO_LOTE,\n"
           "       ipl.NUMERO_CAIXA, ipl.SEQUENCIAL_PRODUTO, ipl.PESO, :QUANTIDADE,\n"
           "       :ID_MOTIVO_ESTORNO_EXPEDICAO\n"
           "  FROM ZENDA_VEN.ITEM_PEDIDO_LOTE ipl\n"
           " WHERE ipl.SEQUENCIAL_ITEM_PEDIDO = :SEQUENCIAL_ITEM_PEDIDO\n"
           "   AND ipl.NUMERO_CAIXA = :NUMERO_CAIXA\n"
           "   AND NVL(ipl.REGRA_SAIDA, ' ') <> 'MA'",
});

}  // namespace

}  // namespace expedicao

void TExpedicao::setItemPedidoLoteEstorno(const std::string& numero_caixa,
                                          const std::string& sequencial_item_pedido,
                                          const std::string& id_motivo, double quantidade) {
  const auto& regional = context().settings.regional;
  const db::Value item = expedicao::numero_texto(sequencial_item_pedido, regional);
  const db::Value motivo = expedicao::numero_texto(id_motivo, regional);
  db::Connection& c = connection_.get();
  expedicao::em_transacao(c, [&] {
    expedicao::exige_permissao(c, "PERMITE_ESTORNO_EXPEDICAO");
    c.execute(expedicao::qItemPedidoLoteEstorno.sql,
              {{"QUANTIDADE", frame::identifier_value(quantidade)},
               {"ID_MOTIVO_ESTORNO_EXPEDICAO", motivo},
               {"SEQUENCIAL_ITEM_PEDIDO", item},
               {"NUMERO_CAIXA", db::Value(numero_caixa)}});
  });
}

void TExpedicao::setEstornoExpedicao(const std::string& numero_caixa,
                                     const std::string& sequencial_item_pedido,
                                     const std::string& codigo_produto,
                                     const std::string& id_motivo, double quantidade) {
  const auto& regional = context().settings.regional;
  const db::Value item = expedicao::numero_texto(sequencial_item_pedido, regional);
  const db::Value produto = expedicao::numero_texto(codigo_produto, regional);
  const db::Value motivo = expedicao::numero_texto(id_motivo, regional);
  db::Connection& c = connection_.get();
  expedicao::em_transacao(c, [&] {
    expedicao::exige_permissao(c, "PERMITE_ESTORNO_EXPEDICAO");
    const db::ResultSet caixas =
        c.query(expedicao::qCaixasEstornoExpedicao.sql, {{"NUMERO", db::Value(numero_caixa)},
                                                         {"CODIGO_PRODUTO", produto},
                                                         {"SEQUENCIAL_ITEM_PEDIDO", item}});
    // Each box of the cursor is logged once; the item is reopened and
    // recomputed once its boxes are logged.
    for (const auto& row : caixas.rows)
      c.execute(expedicao::qEstornoExpedicaoCaixa.sql,
                {{"QUANTIDADE", frame::identifier_value(quantidade)},
                 {"ID_MOTIVO_ESTORNO_EXPEDICAO", motivo},
                 {"SEQUENCIAL_ITEM_PEDIDO", item},
                 {"NUMERO_CAIXA", row.at(0)}});
    c.execute("UPDATE zenda_ven.item_pedido SET EXPEDIDO = 0 WHERE SEQUENCIAL_ITEM_PEDIDO = :item",
              {{"item", item}});
    expedicao::atualiza_item_pedido(c, item);
  });
}

}  // namespace services
