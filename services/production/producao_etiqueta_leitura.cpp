// TProducao label lookups by barcode: a scanned code is a pallet ("P" and
// the pallet number) or a box, whose number the barcode layout for the
// code's length cuts out; the stock lots found are shown with where they went
// (loaded, consumed by a weighing or a requisition, cancelled by an
// inventory).
#include <string_view>
#include <vector>

#include "frame/error.h"
#include "services/production/t_producao.h"
#include "services/shipping/t_expedicao_queries.h"

namespace services {

namespace {

// How one of the three lot lists selects, keeps and totals its lots.
struct Retrato {
  // The condition is placed in parentheses inside the inner WHERE, so an OR within it cannot
  // bypass the shipping and product filters that follow.
  std::string_view selecao;  // condition on l
  // REGISTRO = 1 is tested in the middle layer. POSICAO is numbered in the same SELECT, so it only
  // counts the labels that survive this filter.
  bool so_mais_recente;      // newest label of each box number only
  // The :QTDE cut is made on POSICAO in the outer layer, after the newest-only filter. It
  // therefore counts rows that are actually returned.
  bool corta_quantidade;     // at most :QTDE rows (0: all)
  bool tara_carretilha;      // TARA_CARRETILHA column
  // When false, PESO_TOTAL_ESTOQUE and QUANTIDADE_TOTAL_ESTOQUE are sums over every returned row.
  bool totais_da_linha;      // totals are the row's own values
};

// The stock lot with product, loaded box, customer order, the deboning
// weighing that consumed it (its order row and carcass), requisition,
// inventory cancellation, lot parameters, order item and warehouse.
// REGISTRO numbers the labels of a box number, newest first.
std::string retrato_sql(const Retrato& r) {
  // The inner query uses Oracle (+) outer joins throughout, so a lot with no product, order,
  // weighing, requisition, inventory or warehouse row still appears. MENSAGEM_CONSUMO takes the
  // first CASE branch that matches, in this order: shipment, deboning weighing, requisition,
  // inventory cancellation. A nonzero :VALIDAR_EXPEDICAO drops lots that are shipped or cancelled.
  // A nonzero :SEQUENCIAL_PRODUTO keeps that product only.
  std::string interno =
      "SELECT l.NUMERO_CAIXA, l.ID_LOTE_ENTRADA, pr.DESCRICAO DESCRICAO_PRODUTO, "
      "pr.CODIGO_PRODUTO,\n"
      "       l.SEQUENCIAL_PRODUTO, l.DATA_IMPRESSA DATA_PRODUCAO, l.DATA_VALIDADE, l.PESO,\n"
      "       l.PESO + NVL(l.TARA_TOTAL, 0) PESO_BRUTO, l.EXPEDIDO, l.CANCELADO,\n"
      "       l.DATA_MOVIMENTACAO_SAIDA, l.ID_ITEM_PEDIDO_LOTE, ped.SEQUENCIAL_PEDIDO,\n"
      "       l.ID_PARAMETRO_LOTE, l.ID_ENDERECO_ALMOXARIFADO, l.ID_TABELA_PCP ID_ORDEM_PRODUCAO,\n"
      "       CASE WHEN ipl.ID_ITEM_PEDIDO_LOTE IS NOT NULL THEN\n"
      "              'Etiqueta expedida no Pedido ' || ped.SEQUENCIAL_PEDIDO || ' Romaneio: ' ||\n"
      "              ped.SEQUENCIAL_ROMANEIO || ' em ' ||\n"
      "              TO_CHAR(ipl.DATA_MOVIMENTACAO, 'dd/mm/yyyy hh24:mi:ss')\n"
      "            WHEN pd.ID_PESAGEM_DESOSSA IS NOT NULL THEN\n"
      "              'Etiqueta consumida na OP ' || opd.ID_TABELA_PCP || ' em ' ||\n"
      "              TO_CHAR(pd.DATA_MOVIMENTO, 'dd/mm/yyyy hh24:mi:ss')\n"
      "            WHEN rqi.ID_REQUISICAO_PRODUTO_ITEM IS NOT NULL THEN\n"
      "              'Etiqueta consumida na Requisição ' || rq.DOCUMENTO || ' em ' ||\n"
      "              TO_CHAR(rqi.DATA_MOVIMENTACAO, 'dd/mm/yyyy hh24:mi:ss')\n"
      "            WHEN ic.ID_INVENTARIO_CANCELADAS IS NOT NULL THEN\n"
      "              'Etiqueta cancelada no inventário ' || NVL(ipr.ID_INVENTARIO, "
      "ic.ID_INVENTARIO) ||\n"
      "              ' em ' || TO_CHAR(ic.DATA_CRIACAO, 'dd/mm/yyyy hh24:mi:ss')\n"
      "       END MENSAGEM_CONSUMO,\n"
      "       l.CODIGO_ALMOXARIFADO, NVL(plo.SOBRA_PRODUCAO, 0) SOBRA_PRODUCAO,\n"
      "       NVL(plo.PERMITI_EXPEDIR_SOBRA, 0) PERMITE_EXPEDIR_SOBRA, l.ID_ITEM_LOTE_DEVOLUCAO,\n"
      "       l.LIBERADO, TRUNC(SYSDATE) DATA_CONSUMO,\n"
      "       ROW_NUMBER() OVER (PARTITION BY l.NUMERO_CAIXA ORDER BY l.DATA_ETIQUETA DESC)"
      " REGISTRO,\n"
      "       l.ID_ORDEM_VENDA, l.NUMERO_LOTE, pr.TIPO_CLASSIFICACAO,\n"
      "       pr.APURACAO_QUANTIDADE_EXPEDIDA, l.QUANTIDADE, l.BLOQUEADO, pr.PERMITE_PESO_PADRAO,\n"
      "       pr.PESO_LIQUIDO, l.INCOMPLETA, l.ID_PALLET, a.NOME ALMOXARIFADO_NOME, pd.BANDA,\n"
      "       pd.ID_REGISTRO_ABATE, pd.ID_CARCACA_PESAGEM,\n"
      "       TRIM(TO_CHAR(l.PESO, '999999990D999') || ' Kg') PESO_STR, l.DATA_ABATE,\n"
      "       pr.TARA_CARRETILHA, pr.FORMA_MOVIMENTACAO, pr.FORMA_RECEBIMENTO, pr.REGRA_SAIDA,\n"
      "       pr.IMPRIMIR_ETIQUETA_PRODUTO, pr.PALETIZACAO_OBRIGATORIA,\n"
      "       pr.UTILIZA_ATUALIZACAO_ETQ_RECP, l.DATA_ETIQUETA\n"
      "  FROM zenda_pcp.lote_entrada l, zenda_ven.produto pr, zenda_ven.item_pedido_lote ipl,\n"
      "       zenda_ven.item_pedido ip, zenda_ven.pedido ped, zenda_pec.pesagem_desossa pd,\n"
      "       zenda_pcp.ordem_producao opd, zenda_pec.registro_abate ra,\n"
      "       zenda_ven.requisicao_produto_item rqi, zenda_ven.requisicao_produto rq,\n"
      "       zenda_pcp.inventario_canceladas ic, zenda_pcp.inventario_produto ipr,\n"
      "       zenda_pcp.parametro_lote plo, zenda_pcp.item_tabela_pcp it, "
      "zenda_mat.almoxarifado a\n"
      " WHERE pr.sequencial_produto(+) = l.sequencial_produto\n"
      "   AND ipl.id_item_pedido_lote(+) = l.id_item_pedido_lote\n"
      "   AND ip.sequencial_item_pedido(+) = ipl.sequencial_item_pedido\n"
      "   AND ped.sequencial_pedido(+) = ip.sequencial_pedido\n"
      "   AND pd.id_lote_entrada(+) = l.id_lote_entrada\n"
      "   AND opd.id_ordem_producao(+) = pd.id_ordem_producao\n"
      "   AND ra.id_registro_abate(+) = pd.id_registro_abate\n"
      "   AND rqi.id_requisicao_produto_item(+) = l.id_requisicao_produto_item\n"
      "   AND rq.id_requisicao_produto(+) = rqi.id_requisicao_produto\n"
      "   AND ic.id_lote_entrada(+) = l.id_lote_entrada\n"
      "   AND ipr.id_inventario_produto(+) = ic.id_inventario_produto\n"
      "   AND plo.id_parametro_lote(+) = l.id_parametro_lote\n"
      "   AND it.id_item_tabela_pcp(+) = l.id_item_tabela_pcp\n"
      "   AND a.codigo_almoxarifado(+) = l.codigo_almoxarifado\n"
      "   AND (" +
      std::string(r.selecao) +
      ")\n"
      "   AND (NVL(:VALIDAR_EXPEDICAO, 0) = 0\n"
      "        OR (NVL(l.expedido, 0) = 0 AND NVL(l.cancelado, 0) = 0))\n"
      "   AND (NVL(:SEQUENCIAL_PRODUTO, 0) = 0 OR l.sequencial_produto = :SEQUENCIAL_PRODUTO)";

  // These outer columns are the same in all three lists. QTDE_ETIQUETAS is computed after the
  // outer WHERE, so it equals the number of rows returned, :QTDE cut included.
  const char* antes =
      "s.NUMERO_CAIXA, s.ID_LOTE_ENTRADA, s.DESCRICAO_PRODUTO, s.CODIGO_PRODUTO,\n"
      "       s.SEQUENCIAL_PRODUTO, s.DATA_PRODUCAO, s.DATA_VALIDADE, s.PESO, s.PESO_BRUTO,\n"
      "       s.EXPEDIDO, s.CANCELADO, s.DATA_MOVIMENTACAO_SAIDA, s.ID_ITEM_PEDIDO_LOTE,\n"
      "       s.SEQUENCIAL_PEDIDO, s.ID_PARAMETRO_LOTE, s.ID_ENDERECO_ALMOXARIFADO,\n"
      "       s.ID_ORDEM_PRODUCAO, s.MENSAGEM_CONSUMO, s.CODIGO_ALMOXARIFADO, s.SOBRA_PRODUCAO,\n"
      "       s.PERMITE_EXPEDIR_SOBRA, s.ID_ITEM_LOTE_DEVOLUCAO, s.LIBERADO, s.DATA_CONSUMO,\n"
      "       s.REGISTRO, s.ID_ORDEM_VENDA, s.NUMERO_LOTE, s.TIPO_CLASSIFICACAO,\n"
      "       s.APURACAO_QUANTIDADE_EXPEDIDA, s.QUANTIDADE, s.BLOQUEADO, s.PERMITE_PESO_PADRAO,\n"
      "       s.PESO_LIQUIDO, s.INCOMPLETA, s.ID_PALLET, s.ALMOXARIFADO_NOME, s.BANDA,\n"
      "       s.ID_REGISTRO_ABATE, s.ID_CARCACA_PESAGEM, s.PESO_STR, s.DATA_ABATE,\n"
      "       COUNT(*) OVER () QTDE_ETIQUETAS,\n";
  // TARA_CARRETILHA is added only on request, so the column set differs between lists. For the
  // totals, lots of 10 and 5 kg give 15 on both rows with the SUM form, and 10 and 5 with the
  // row's own values.
  const std::string depois =
      std::string(r.tara_carretilha ? "       s.TARA_CARRETILHA,\n" : "") +
      "       s.FORMA_MOVIMENTACAO, s.FORMA_RECEBIMENTO, s.REGRA_SAIDA,\n"
      "       s.IMPRIMIR_ETIQUETA_PRODUTO, s.PALETIZACAO_OBRIGATORIA,\n"
      "       s.UTILIZA_ATUALIZACAO_ETQ_RECP,\n" +
      (r.totais_da_linha
           ? "       s.PESO PESO_TOTAL_ESTOQUE, s.QUANTIDADE QUANTIDADE_TOTAL_ESTOQUE\n"
           : "       SUM(s.PESO) OVER () PESO_TOTAL_ESTOQUE,\n"
             "       SUM(s.QUANTIDADE) OVER () QUANTIDADE_TOTAL_ESTOQUE\n");
  // There are three layers: the inner query v; a middle layer that numbers POSICAO by box number,
  // then newest label first; and an outer layer that cuts at :QTDE and sorts by POSICAO. Example:
  // box A with labels at t2 and t1 and box B at t3 gives positions 1, 2, 3. With newest-only, A/t1
  // is dropped and B becomes 2.
  return "SELECT " + std::string(antes) + depois +
         "  FROM (SELECT v.*, ROW_NUMBER() OVER (ORDER BY v.NUMERO_CAIXA, v.DATA_ETIQUETA DESC)"
         " POSICAO\n"
         "          FROM (" +
         interno + ") v\n" + (r.so_mais_recente ? "         WHERE v.REGISTRO = 1" : "") + ") s\n" +
         (r.corta_quantidade ? " WHERE (:QTDE = 0 OR s.POSICAO <= :QTDE)\n" : "") +
         " ORDER BY s.POSICAO";
}

// A nonzero :ID_PALLET makes the box branch false, so only that pallet's lots match.
constexpr std::string_view kCaixaOuPallet =
    "(l.numero_caixa = :CODBAR AND :ID_PALLET = 0) OR l.id_pallet = :ID_PALLET";

// The query is registered as "tEtiquetaProduto". It keeps the newest label of each box, returns
// every row and sums its totals over the result. GetEtiquetaProduto, GetEtiquetaProdutoConferencia
// and GetEtiquetaOrigem all use it.
const frame::QueryDef& tEtiquetaProdutoPCP = producao::queries().add({
    .name = "tEtiquetaProduto",
    .sql = retrato_sql({.selecao = kCaixaOuPallet,
                        .so_mais_recente = true,
                        .corta_quantidade = false,
                        .tara_carretilha = true,
                        .totais_da_linha = false}),
});

// With a blank code the product's lots are listed too.
const frame::QueryDef& tEtiquetaProdutoFornecedor = producao::queries().add({
    .name = "tEtiquetaProdutoFornecedor",
    .sql = retrato_sql({.selecao = "(l.numero_caixa = :CODBAR AND :ID_PALLET = 0)"
                                   " OR l.id_pallet = :ID_PALLET\n"
                                   "        OR (:CODBAR IS NULL AND l.sequencial_produto = "
                                   ":SEQUENCIAL_PRODUTO)",
                        .so_mais_recente = false,
                        .corta_quantidade = true,
                        .tara_carretilha = false,
                        .totais_da_linha = false}),
});

// Labels cut from one piece share the first 15 characters of the box number.
const frame::QueryDef& tEtiquetasIrmas = producao::queries().add({
    .name = "tEtiquetasIrmas",
    .sql = retrato_sql({.selecao = "l.numero_caixa IN (:RAIZ || '1', :RAIZ || '2', :RAIZ || '3')"
                                   " AND l.numero_caixa <> :CODBAR",
                        .so_mais_recente = false,
                        .corta_quantidade = false,
                        .tara_carretilha = true,
                        .totais_da_linha = true}),
});

// Characters, not bytes: a code's length and positions count characters.
std::size_t caracteres(std::string_view text) {
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx). For example, "ação" is 6
  // bytes but 4 characters.
  std::size_t n = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// The part of text from character `inicio` (0-based), `quantos` characters.
std::string trecho(std::string_view text, std::size_t inicio, std::size_t quantos) {
  // from and to both start at the end of the text. A start past the last character therefore gives
  // an empty string, and a length running past the end takes the rest. Example: trecho("ABCDEF",
  // 2, 3) sets from at index 2 and stops at character 5, giving "CDE". With quantos 0, the same
  // character sets both from and to, giving "".
  std::size_t chars = 0;
  std::size_t from = text.size();
  std::size_t to = text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (chars == inicio) from = i;
    if (chars == inicio + quantos) {
      to = i;
      break;
    }
    ++chars;
  }
  return from >= text.size() ? std::string() : std::string(text.substr(from, to - from));
}

// A frame::Error from producao::inteiro becomes false, leaving out in whatever state it was. Other
// exceptions still propagate.
bool numero_inteiro(std::string_view text, std::int64_t& out) {
  try {
    out = producao::inteiro(std::string(text));
    return true;
  } catch (const frame::Error&) {
    return false;
  }
}

}  // namespace

// The box number the barcode layout for the code's length cuts out; nothing
// when no layout of that length holds a box number.
std::optional<std::string> TProducao::numero_caixa_do_codigo(const std::string& codbar) {
  // The layout is looked up by the code's character length (CAMPO_CHAVE) and the NUMERO_CAIXA
  // column. Its values are read from the row the query stands on after opening.
  frame::Query& layout = query(expedicao::qParamCodigoBarras);
  const std::size_t tamanho = caracteres(codbar);
  layout.set_param("CAMPO_CHAVE", db::Value(static_cast<std::int64_t>(tamanho)));
  layout.set_param("COLUNA_RELACIONADA", db::Value("NUMERO_CAIXA"));
  layout.open();
  // No layout for this length gives nothing. ler_codigo turns that into the "não parametrizado"
  // error.
  if (layout.empty()) return std::nullopt;
  const db::Value posicao = layout.value("POSICAO");
  const db::Value digitos = layout.value("QTD_DIGITOS");
  // POSICAO is 1-based, and a null position counts as 1. Example: POSICAO 5 with QTD_DIGITOS 8 on
  // a 20-character code takes characters 5 to 12, that is, trecho(codbar, 4, 8).
  const std::int64_t inicio = posicao.is_null() ? 1 : posicao.as_integer();
  const std::int64_t quantos = digitos.is_null() ? 0 : digitos.as_integer();
  // A layout that exists but has a position below 1, or no positive digit count, gives an empty
  // box number rather than nothing. The caller then goes on and binds NULL.
  if (inicio < 1 || quantos <= 0) return std::string();
  return trecho(codbar, static_cast<std::size_t>(inicio - 1), static_cast<std::size_t>(quantos));
}

TProducao::CodigoLido TProducao::ler_codigo(const std::string& codbar) {
  CodigoLido lido;
  // A leading 'P' marks a pallet. For example, "P7101" gives id_pallet 7101 and pallet true, with
  // numero_caixa left at its default. An empty code skips this branch and is looked up with length
  // 0.
  if (!codbar.empty() && codbar[0] == 'P') {
    if (!numero_inteiro(std::string_view(codbar).substr(1), lido.id_pallet))
      throw frame::Error("ID Pallet não localizado no código de barras lido");
    lido.pallet = true;
    return lido;
  }
  std::optional<std::string> caixa = numero_caixa_do_codigo(codbar);
  // The message counts characters. For example, a 13-character code with no layout reports "Código
  // de Barras com 13 posições não parametrizado".
  if (!caixa)
    throw frame::Error("Código de Barras com " + std::to_string(caracteres(codbar)) +
                       " posições não parametrizado");
  lido.numero_caixa = std::move(*caixa);
  return lido;
}

namespace {

// These are the four parameters that every retrato_sql list reads. A zero turns off the pallet,
// product or shipping filter, because the SQL tests NVL(...) = 0.
void seleciona(frame::Query& q, const db::Value& codbar, std::int64_t id_pallet,
               std::int64_t sequencial_produto, std::int64_t validar_expedicao) {
  q.set_param("CODBAR", codbar);
  q.set_param("ID_PALLET", db::Value(id_pallet));
  q.set_param("SEQUENCIAL_PRODUTO", db::Value(sequencial_produto));
  q.set_param("VALIDAR_EXPEDICAO", db::Value(validar_expedicao));
}

db::Value texto_ou_nulo(const std::string& text) {
  // An empty text binds NULL. Then "l.numero_caixa = :CODBAR" matches nothing, and the supplier
  // list's ":CODBAR IS NULL" branch can apply.
  return text.empty() ? db::Value() : db::Value(text);
}

}  // namespace

// A pallet code binds the code itself as the box number: no label carries
// it, so the pallet's lots alone are found, whatever was read before.
frame::ResultList TProducao::GetEtiquetaProduto(const std::string& codbar) {
  const CodigoLido lido = ler_codigo(codbar);
  frame::Query& q = query(tEtiquetaProdutoPCP);
  seleciona(q, texto_ou_nulo(lido.pallet ? codbar : lido.numero_caixa), lido.id_pallet, 0, 0);
  q.open();
  // An empty result is an error here. GetEtiquetaProdutoConferencia and GetEtiquetaOrigem instead
  // return whatever list they get.
  if (q.empty()) throw frame::Error("Etiqueta não localizada");
  const frame::Table& lotes = q.table();
  const int expedido = lotes.field_index("EXPEDIDO");
  const int cancelado = lotes.field_index("CANCELADO");
  const int mensagem = lotes.field_index("MENSAGEM_CONSUMO");
  // The first row, in POSICAO order, that is shipped or cancelled aborts the whole lookup with its
  // MENSAGEM_CONSUMO. The list is returned only when no row is either.
  for (const frame::Row& row : lotes.rows) {
    const auto flag = [&](int column) {
      const db::Value& v = row.current[static_cast<std::size_t>(column)];
      // A flag counts only when its value is exactly 1. Null and any other value let the row pass.
      return !v.is_null() && v.as_double() == 1;
    };
    const bool foi_expedido = flag(expedido);
    if (!foi_expedido && !flag(cancelado)) continue;
    const db::Value& texto = row.current[static_cast<std::size_t>(mensagem)];
    // A lot shipped or cancelled without any record of where it went still
    // tells the operator why it cannot be used.
    if (texto.is_null() || texto.as_text().empty())
      throw frame::Error(foi_expedido ? "Etiqueta expedida!" : "Etiqueta cancelada!");
    throw frame::Error(texto.as_text());
  }
  return frame::ResultList::of(q);
}

frame::ResultList TProducao::GetEtiquetaProdutoConferencia(const std::string& codbar) {
  // A length with no layout, or a layout with no usable cut, binds NULL and yields an empty list
  // instead of an error. A 'P' code is not read as a pallet here: it goes through the layout
  // lookup like any other code.
  const std::string caixa = numero_caixa_do_codigo(codbar).value_or(std::string());
  frame::Query& q = query(tEtiquetaProdutoPCP);
  seleciona(q, texto_ou_nulo(caixa), 0, 0, 0);
  return frame::ResultList::of(q);
}

frame::ResultList TProducao::GetEtiquetaOrigem(const std::string& codbar) {
  frame::Query& q = query(tEtiquetaProdutoPCP);
  // The scanned code is compared with NUMERO_CAIXA as it is, with no layout cut.
  seleciona(q, texto_ou_nulo(codbar), 0, 0, 0);
  return frame::ResultList::of(q);
}

frame::ResultList TProducao::GetEtiquetasIrmas(const std::string& codbar) {
  frame::Query& q = query(tEtiquetasIrmas);
  // The root is the first 15 characters, or the whole code when it is shorter. For a 16-character
  // code ending in '2', the query matches the same root ending in '1' and '3'.
  q.set_param("RAIZ", texto_ou_nulo(trecho(codbar, 0, 15)));
  q.set_param("CODBAR", texto_ou_nulo(codbar));
  q.set_param("SEQUENCIAL_PRODUTO", db::Value(0));
  q.set_param("VALIDAR_EXPEDICAO", db::Value(0));
  return frame::ResultList::of(q);
}

frame::ResultList TProducao::GetEtiquetaProdutoFornecedor(const std::string& codbar,
                                                          std::int64_t sequencial_produto,
                                                          std::int64_t validar_expedicao,
                                                          std::int64_t quantidade_registros) {
  db::Value caixa;
  std::int64_t id_pallet = 0;
  // A code that is empty or made only of spaces is not parsed, and the box binds NULL. With a
  // product given, the supplier list then shows that product's lots.
  if (codbar.find_first_not_of(' ') != std::string::npos) {
    const CodigoLido lido = ler_codigo(codbar);
    caixa = texto_ou_nulo(lido.pallet ? codbar : lido.numero_caixa);
    id_pallet = lido.id_pallet;
  }
  frame::Query& q = query(tEtiquetaProdutoFornecedor);
  seleciona(q, caixa, id_pallet, sequencial_produto, validar_expedicao);
  // A :QTDE of 0 returns every row. Otherwise the list stops at POSICAO :QTDE.
  q.set_param("QTDE", db::Value(quantidade_registros));
  q.open();
  if (q.empty())
    throw frame::Error(validar_expedicao == 1 ? "Não existe saldo a expedir para este Lote!"
                                              : "Etiqueta não localizada!");
  return frame::ResultList::of(q);
}

}  // namespace services
