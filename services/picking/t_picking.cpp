// TPicking's construction and its table of server methods.
#include "services/picking/t_picking.h"

#include "frame/method_row.h"
#include "frame/query_catalogue.h"

namespace services {

frame::QueryCatalogue& picking::queries() {
  static frame::QueryCatalogue catalogue;
  return catalogue;
}

TPicking::TPicking(frame::ModuleContext& context)
    : frame::ServiceModule(connection_),
      context_(context),
      connection_(context.session, context.settings) {}

void TPicking::bind_number(frame::Query& q, const char* param, const std::string& text) {
  q.set_param_text(param, text, db::DataType::Integer, context_.settings.regional);
}

frame::ServerClass TPicking::server_class() {
  using M = TPicking;
  return frame::ServerClass{
      .name = "TPicking",
      .factory = [](frame::ModuleContext& c) { return std::make_unique<TPicking>(c); },
      .methods =
          {
              frame::method<&M::GetListaSeparacao>("GetListaSeparacao",
                                                   {"DataSeparacao", "IDRomaneioSeparacao"}),
              frame::method<&M::GetRomaneioSeparacao>("GetRomaneioSeparacao",
                                                      {"IDRomaneioSeparacao", "CodigoEmpresa"}),
              frame::method<&M::GetRomaneioSeparacaoPlaca>("GetRomaneioSeparacaoPlaca",
                                                           {"Placa", "CodigoEmpresa"}),
              frame::method<&M::GetProximoCarrinho>("GetProximoCarrinho", {"IDRomaneioSeparacao"}),
              frame::method<&M::GetCarrinho>("GetCarrinho", {"CodBar"}),
              frame::method<&M::GetCarrinhoPallet>("GetCarrinhoPallet", {"CodBar"}),
              frame::method<&M::GetItensCarrinho>("GetItensCarrinho", {"IDCarrinho"}),
              frame::method<&M::GetItensCarrinhoAgrupado>("GetItensCarrinhoAgrupado",
                                                          {"IDCarrinho"}),
              frame::method<&M::GetItensCarrinhoPendente>("GetItensCarrinhoPendente",
                                                          {"IDCarrinho", "SequencialProduto"}),
              frame::method<&M::GetItensSeparados>("GetItensSeparados", {"IDItemCarrinho"}),
              frame::method<&M::GetTiposOcorrencias>("GetTiposOcorrencias", {"IDOcorrencia"}),
              frame::method<&M::GetSeparacaoOcorrencia>("GetSeparacaoOcorrencia",
                                                        {"IDCarrinho", "IDItemCarrinho"}),
              frame::method<&M::GetBuscaOcorrencia>(
                  "GetBuscaOcorrencia", {"IDRomaneioSeparacao", "IDCarrinho", "IDItemCarrinho"}),
              frame::method<&M::GetConferenciaCarrinho>("GetConferenciaCarrinho", {"IDCarrinho"}),
              frame::method<&M::GetConferenciaItem>("GetConferenciaItem",
                                                    {"IDSeparacaoConferencia"}),
              frame::method<&M::GetConferenciaPorLeitura>("GetConferenciaPorLeitura",
                                                          {"IDSeparacao", "NumeroCaixa"}),
              frame::method<&M::GetExpedirCarrinho>("GetExpedirCarrinho", {"IDCarrinho"}),
              frame::method<&M::GetSugestaoEndereco>(
                  "GetSugestaoEndereco",
                  {"SequencialProduto", "Escopo", "ListaSIF", "DiasProducao", "DataEntrega",
                   "UtilizaAreaSeparacao", "IDCamara", "TipoProduto", "ReservaItemPedido",
                   "SequencialItemPedido", "IdPallet", "IDCarrinho"}),
              frame::method<&M::GetListaSIF>("GetListaSIF", {"SequencialLinha", "CodigoCliente"}),
              frame::method<&M::GetRestricaoSif>("GetRestricaoSif",
                                                 {"SequencialLinha", "CodigoCliente", "CodigoSIF"}),
              frame::method<&M::GetParametrosVenda>("GetParametrosVenda", {"CodigoEmpresa"}),
              frame::method<&M::GetListaRessuprimento>("GetListaRessuprimento",
                                                       {"DataSeparacao", "IDLoteSeparacao"}),
              frame::method<&M::GetItensRessuprimento>("GetItensRessuprimento",
                                                       {"IDLoteSeparacao"}),
              frame::method<&M::GetRessuprimentoLeitura>(
                  "GetRessuprimentoLeitura", {"IDLoteSeparacao", "IDLoteSeparacaoLeitura"}),
              frame::method<&M::GetRessuprimentoNiveis>("GetRessuprimentoNiveis",
                                                        {"IDLoteSeparacao"}),
              frame::method<&M::GetRessuprimentoOcorrencia>(
                  "GetRessuprimentoOcorrencia", {"IDLoteSeparacao", "SequencialProduto"}),
              frame::method<&M::GetGrupoPicking>("GetGrupoPicking", {"IDLoteSeparacao"}),
              frame::method<&M::GetGrupoPickingDestino>("GetGrupoPickingDestino",
                                                        {"IDGrupoPicking"}),
              frame::method<&M::GetSugestaoEnderecoRessuprimento>(
                  "GetSugestaoEnderecoRessuprimento", {"SequencialProduto"}),
              frame::method<&M::GetSugestaoReservaRessuprimento>(
                  "GetSugestaoReservaRessuprimento", {"IDLoteSeparacao", "SequencialProduto"}),
              frame::method<&M::ApplyChanges>("ApplyChanges", {"ADeltaList"}),
              frame::method<&M::DoImprimeEtiquetaCarrinho>("DoImprimeEtiquetaCarrinho",
                                                           {"IdCarrinho", "Impressora"}),
          },
      .queries = &picking::queries(),
  };
}

}  // namespace services
