// TEstoque's construction and its table of server methods.
#include "services/stock/t_estoque.h"

#include <nlohmann/json.hpp>

#include "frame/method_row.h"
#include "frame/query_catalogue.h"

namespace services {

// Returns one function-local static catalogue, built on first call and shared by every TEstoque;
// server_class hands out its address, so the catalogue outlives any single module instance.
frame::QueryCatalogue& estoque::queries() {
  static frame::QueryCatalogue catalogue;
  return catalogue;
}

// Members are initialised in declaration order, context_ then connection_, so context_ holds its
// own copy of the passed context and connection_ is opened from that context's session and
// settings.
TEstoque::TEstoque(frame::ModuleContext& context)
    : frame::ServiceModule(connection_),
      context_(context),
      connection_(context.session, context.settings) {}

// Describes the module to the server: the class name, a factory that builds a fresh TEstoque for
// each module context, the exposed methods and the shared query catalogue.
frame::ServerClass TEstoque::server_class() {
  using M = TEstoque;
  // Each row binds a member function to the name a terminal calls (ApplyChanges is posted as
  // /datasnap/rest/TEstoque/"ApplyChanges"). The listed parameter names follow the order of the
  // C++ arguments, and a method taking no arguments, such as GetCamarasEstoque, lists none.
  return frame::ServerClass{
      .name = "TEstoque",
      .factory = [](frame::ModuleContext& c) { return std::make_unique<TEstoque>(c); },
      .methods =
          {
              frame::method<&M::GetCamarasEstoque>("GetCamarasEstoque"),
              frame::method<&M::GetEnderecosEstoque>("GetEnderecosEstoque", {"CamaraID"}),
              frame::method<&M::GetCaixasEnderecadas>("GetCaixasEnderecadas", {"EnderecoID"}),
              frame::method<&M::GetHistoricoBloqueioEndereco>("GetHistoricoBloqueioEndereco",
                                                              {"EnderecoID"}),
              frame::method<&M::GetProduto>("GetProduto"),
              frame::method<&M::GetProdutoEAN>("GetProdutoEAN", {"CodBarEAN", "Codigo_empresa"}),
              frame::method<&M::GetProdutoPeloCodigo>("GetProdutoPeloCodigo", {"CodigoProduto"}),
              frame::method<&M::GetSequence>("GetSequence", {"sequence"}),
              frame::method<&M::GetCliente>("GetCliente"),
              frame::method<&M::GetOrdemVenda>("GetOrdemVenda"),
              frame::method<&M::GetEtiquetaProduto>("GetEtiquetaProduto", {"Codbar", "IdPallet"}),
              frame::method<&M::GetPallet>("GetPallet", {"PalletID"}),
              frame::method<&M::GetPalletProduto>(
                  "GetPalletProduto",
                  {"ProdutoID", "AlmoxarifadoID", "Origem", "RecepcaoProdutoID"}),
              frame::method<&M::GetModeloPallet>("GetModeloPallet"),
              frame::method<&M::GetParamPallet>("GetParamPallet", {"codigoEmpresa"}),
              frame::method<&M::GetPalletCaixasAlocadas>("GetPalletCaixasAlocadas", {"IdPallet"}),
              frame::method<&M::GetPalletCaixasAlocadasResumo>("GetPalletCaixasAlocadasResumo",
                                                               {"IdPallet"}),
              frame::method<&M::GetEtiquetasNoPallet>("GetEtiquetasNoPallet", {"IdPallet"}),
              frame::method<&M::getLocalizaCaixa>("getLocalizaCaixa", {"pEtiqueta", "pIdPallet"}),
              frame::method<&M::setPalletAgrupado>("setPalletAgrupado", {"pEtiqueta", "pIdPallet"}),
              frame::method<&M::desmontarPallet>("desmontarPallet", {"p_id_pallet"}),
              frame::method<&M::GetZPLEtiquetaCarrinho>(
                  "GetZPLEtiquetaCarrinho", {"IDRomaneioSeparacao", "IdLayoutEtiqueta"}),
              frame::method<&M::GetZPLEtiquetaCliente>("GetZPLEtiquetaCliente",
                                                       {"IDSeparacao", "IdLayoutEtiqueta"}),
              frame::method<&M::GetEtiquetaProdutoZPL>("GetEtiquetaProdutoZPL",
                                                       {"NumeroCaixa", "IdLayoutZPL"}),
              frame::method<&M::GetPalletEtiquetaZPL>("GetPalletEtiquetaZPL",
                                                      {"IdPallet", "IdLayoutZPL"}),
              frame::method<&M::ApplyChanges>("ApplyChanges", {"ADeltaList"}),
          },
      .queries = &estoque::queries(),
  };
}

}  // namespace services
