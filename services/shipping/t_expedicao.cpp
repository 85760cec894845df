// TExpedicao's construction and its table of server methods.
#include "services/shipping/t_expedicao.h"

#include <cmath>

#include "frame/error.h"
#include "frame/method_row.h"
#include "frame/query_catalogue.h"
#include "frame/regional.h"

namespace services {

frame::QueryCatalogue& expedicao::queries() {
  static frame::QueryCatalogue catalogue;
  return catalogue;
}

TExpedicao::TExpedicao(frame::ModuleContext& context)
    : frame::ServiceModule(connection_),
      context_(context),
      connection_(context.session, context.settings) {}

db::Connection& TExpedicao::connection(frame::CallContext& call) {
  try {
    return connection_.get();
  } catch (const std::exception& e) {
    call.mark_failed(frame::message_of(e), "application/json");
    throw;
  }
}

db::DateTime TExpedicao::date_text(const std::string& text) const {
  if (auto d = frame::parse_datetime(text, context_.settings.regional)) return *d;
  return frame::date_argument(text, context_.settings.regional);  // raises the message
}

frame::ServerClass TExpedicao::server_class() {
  using M = TExpedicao;
  // The dock's reads mark their failure on the status line before the error
  // answer; its writers leave the answer to the frame.
  auto read = [](frame::ServerMethod row) { return frame::marking_failure(std::move(row)); };
  return frame::ServerClass{
      .name = "TExpedicao",
      .factory = [](frame::ModuleContext& c) { return std::make_unique<TExpedicao>(c); },
      .methods =
          {
              frame::method<&M::ApplyChanges>("ApplyChanges", {"ADeltaList"}),
              frame::method<&M::getItensRecebimento>("getItensRecebimento", {"OrdemRecebimentoID"}),
              read(frame::method<&M::getOrdensRecebimento>(
                  "getOrdensRecebimento",
                  {"codigo_empresa", "tipo_recepcao", "situacao", "FiltraEtqtasInconpletas"})),
              read(frame::method<&M::getPlanoRecebimento>("getPlanoRecebimento",
                                                          {"codigo_empresa", "situacao"})),
              read(frame::method<&M::getResumoRecebimento>(
                  "getResumoRecebimento", {"OrdemRecebimentoID", "pDataRecepcao"})),
              read(frame::method<&M::getResumoRecebimentoProduto>(
                  "getResumoRecebimentoProduto", {"OrdemRecebimentoID", "FormaEntrada",
                                                  "pDataRecebimento", "pSequencialProduto"})),
              read(frame::method<&M::GetUltimaEtiqueta>("GetUltimaEtiqueta", {"EtiquetaID"})),
              read(frame::method<&M::getEstornoRecepcao>(
                  "getEstornoRecepcao", {"idRecepcao", "etiqueta", "UltimaEtiqueta"})),
              frame::method<&M::setEncerrarRecebimento>("setEncerrarRecebimento",
                                                        {"pIdRecebimento", "pTipoDocumento"}),
              frame::method<&M::setDesfazerEncerramentoRecebimento>(
                  "setDesfazerEncerramentoRecebimento", {"pIdRecebimento", "pTipoDocumento"}),
              frame::method<&M::setEstornarRecebimento>(
                  "setEstornarRecebimento",
                  {"pTipoRecepcao", "pCodigoEmpresa", "pItemRecebimento"}),
              read(frame::method<&M::GetProdutoProgramado>("GetProdutoProgramado",
                                                           {"idRecepcao", "dataRecepcao"})),
              read(frame::method<&M::GetProdutoProgramadoComposicao>(
                  "GetProdutoProgramadoComposicao", {"sequencialProdutoPrincipal"})),
              read(frame::method<&M::getFormaEntradaRecepcao>("getFormaEntradaRecepcao",
                                                              {"idRecepcao", "pDataRecepcao"})),
              read(frame::method<&M::getDestinosRecepcao>(
                  "getDestinosRecepcao",
                  {"idRecepcao", "pSequencialProduto", "pFormaEntrada", "pdatarecepcao"})),
              read(frame::method<&M::getTotalDestinosRecepcao>(
                  "getTotalDestinosRecepcao",
                  {"idRecepcao", "idDestino", "idTabelaPCP", "pFormaEntrada", "pDataRecepcao"})),
              read(frame::method<&M::getRecepcaoProdutosRastreados>("getRecepcaoProdutosRastreados",
                                                                    {"idRecepcao"})),
              read(frame::method<&M::getProdutoRastreado>(
                  "getProdutoRastreado", {"OrdemRecebimentoID", "sequencial_produto"})),
              read(frame::method<&M::GetRecepcaoItemRastreado>("GetRecepcaoItemRastreado",
                                                               {"idRecepcaoItemRastreado"})),
              read(frame::method<&M::getEtiquetaFornecedor>("getEtiquetaFornecedor",
                                                            {"idLayout", "pTamanhoCodBar"})),
              read(frame::method<&M::getDeParaMaterialFornecedor>(
                  "getDeParaMaterialFornecedor", {"codigo_fornecedor", "pMaterialFornecedor"})),
              read(frame::method<&M::getUsuarioPermissaoVidaProduto>(
                  "getUsuarioPermissaoVidaProduto", {"pCodigoEmpresa", "pUsuario"})),
              read(frame::method<&M::getParamRecebimento>("getParamRecebimento",
                                                          {"codigo_empresa"})),
              read(frame::method<&M::GetParametrosVenda>("GetParametrosVenda", {"codigo_empresa"})),
              read(frame::method<&M::GetProximaNumeroCaixa>("GetProximaNumeroCaixa",
                                                            {"codigo_empresa"})),
              read(frame::method<&M::GetSequence>("GetSequence", {"sequence"})),
              read(frame::method<&M::getParametrosTerminal>(
                  "getParametrosTerminal",
                  {"idEmpresa", "nomeTerminal", "idParametroBalancaItem"})),
              read(frame::method<&M::getRomaneio>("getRomaneio", {"codigo_empresa"})),
              read(frame::method<&M::getPedidos>("getPedidos", {"sequencial_romaneio"})),
              read(frame::method<&M::getItensPedido>("getItensPedido", {"sequencial_romaneio"})),
              read(frame::method<&M::getMovimentoSaida>("getMovimentoSaida",
                                                        {"sequencial_romaneio"})),
              read(frame::method<&M::getPermissoes>("getPermissoes", {"username"})),
              frame::method<&M::GetConferenciaProducao>("GetConferenciaProducao", {"NumeroCaixa"}),
              frame::method<&M::GetMotivoEstorno>("GetMotivoEstorno"),
              frame::method<&M::setItemPedidoLoteEstorno>("setItemPedidoLoteEstorno",
                                                          {"NumeroCaixa", "SeqencialItemPedido",
                                                           "IdMotivoEstorno", "Quantidade"}),
              frame::method<&M::setEstornoExpedicao>("setEstornoExpedicao",
                                                     {"NumeroCaixa", "SeqencialItemPedido",
                                                      "CodigoProduto", "IdMotivoEstorno",
                                                      "Quantidade"}),
              frame::method<&M::GetValidaEtiqueta>("GetValidaEtiqueta",
                                                   {"Codbar", "SequencialProduto"}),
              read(frame::method<&M::getBuscaLoteEntrada>("getBuscaLoteEntrada", {"pNumeroCaixa"})),
              frame::method<&M::GetProdutoCodigoEAN>("GetProdutoCodigoEAN",
                                                     {"CodigoEAN", "CodigoEmpresa"}),
              read(frame::method<&M::getPalletPesagem>("getPalletPesagem", {"idPallet"})),
              read(frame::method<&M::getControleLogistica>("getControleLogistica",
                                                           {"sequencial_item_pedido"})),
              read(frame::method<&M::getExisteCriterio>("getExisteCriterio",
                                                        {"sequencial_item_pedido"})),
              read(frame::method<&M::getCriterio>("getCriterio", {"sequencial_item_pedido",
                                                                  "id_lote_entrada"})),
              read(frame::method<&M::getCampanhaFIFOVigente>("getCampanhaFIFOVigente",
                                                             {"codigo_empresa",
                                                              "sequencial_produto"})),
              read(frame::method<&M::getItemCampanhaFIFO>("getItemCampanhaFIFO",
                                                          {"sequencial_item_pedido",
                                                           "id_campanha_fifo", "numero_caixa"})),
              frame::method<&M::validarBloqueioProducao>("validarBloqueioProducao",
                                                         {"codigo_empresa", "id_lote_entrada"}),
              frame::
                  method<&M::validarExigenciaExportacaoQuartos>(
                      "validarExigenciaExportacaoQuartos",
                      {"codigo_empresa", "id_lote_entrada", "id_destino_abate"}),
              read(frame::method<
                   &M::getResumoProdutoCaixasIncompletas>("getResumoProdutoCaixasIncompletas",
                                                          {"idRecepcaoProduto", "pDataRecepcao"})),
              frame::method<&M::atualizarLoteEntradaIncompleta>("atualizarLoteEntradaIncompleta",
                                                                {"pIdItemRecepcao", "pPeso",
                                                                 "pQuantidade", "pIncompleta",
                                                                 "pDataProducao", "pDataValidade",
                                                                 "pDataAbate"}),
              read(
                  frame::method<&M::getPalletAgrupadoPorLote>("getPalletAgrupadoPorLote",
                                                              {"idChave", "CodigProduto", "Tipo"})),
              frame::method<&M::inserirLoteAgrupado>("inserirLoteAgrupado",
                                                     {"pListaEntradas", "pTipo", "pidPallet",
                                                      "pPesoExpedicao", "pQuantidadeExpedicao",
                                                      "pDemontarPallet"}),
              frame::
                  method<&M::GetZPLEtiquetaCliente>(
                      "GetZPLEtiquetaCliente",
                      {"id_layout_etiqueta", "numero_caixa", "sequencial_pedido", "codigo_cliente",
                       "NomeFantasia", "CodigoProduto", "DataProducao", "quantidade_Etiqueta",
                       "Peso", "Tara", "IdLoteEntrada", "QuantidadePecas"}),
              frame::method<&M::GetZPLEtiquetaRecepcao>("GetZPLEtiquetaRecepcao",
                                                        {"id_item_recepcao_produto",
                                                         "id_layout_etiqueta"}),
              frame::method<&M::GetZPLEtiquetaGancheira>("GetZPLEtiquetaGancheira",
                                                         {"id_gancheira", "id_layout_etiqueta"}),
              read(frame::method<&M::GetGRF>("GetGRF")),
              frame::method<&M::setEtiquetaGRF>("setEtiquetaGRF",
                                                {"IdRecepcao", "Impressora", "nomeTerminal"}),
              frame::method<&M::setGerarGancheira>("setGerarGancheira",
                                                   {"pCodigoEmpresa",
                                                    "pIdGancheira", "pSequencialProduto",
                                                    "pIdEndereco"}),
              read(frame::method<&M::GetLayoutsRecebimento>("GetLayoutsRecebimento",
                                                            {"codigo_empresa"})),
              frame::method<&M::SetLogEtiqueta>("SetLogEtiqueta",
                                                {"Chave", "CodBar", "Terminal", "NomeProcesso"}),
          },
      .queries = &expedicao::queries(),
  };
}

}  // namespace services
