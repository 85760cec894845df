// TEstoque's construction and its table of server methods.
#include "services/stock/t_estoque.h"

#include "frame/method_row.h"

namespace services {

frame::QueryCatalogue& estoque::queries() {
  static frame::QueryCatalogue catalogue;
  return catalogue;
}

TEstoque::TEstoque(frame::ModuleContext& context)
    : frame::ServiceModule(connection_),
      context_(context),
      connection_(context.session, context.settings) {}

frame::ServerClass TEstoque::server_class() {
  using M = TEstoque;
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
          },
      .queries = &estoque::queries(),
  };
}

}  // namespace services
