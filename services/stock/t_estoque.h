// TEstoque, the stock terminals: addressing, inventories, pallets and stock labels.
#pragma once

#include <string>

#include "frame/module_connection.h"
#include "frame/query.h"
#include "frame/service.h"

namespace services {

namespace estoque {
frame::QueryCatalogue& queries();
}  // namespace estoque

class TEstoque : public frame::ServiceModule {
 public:
  explicit TEstoque(frame::ModuleContext& context);
  static frame::ServerClass server_class();

  // Reference lists, addresses and products for the stock terminals
  // (estoque_lookup.cpp). Identifiers arrive as the text the terminal sent.
  frame::ResultList GetCamarasEstoque();
  frame::ResultList GetEnderecosEstoque(const std::string& camara_id);
  frame::ResultList GetCaixasEnderecadas(const std::string& endereco_id);
  frame::ResultList GetHistoricoBloqueioEndereco(const std::string& endereco_id);
  frame::ResultList GetProduto();
  frame::ResultList GetProdutoEAN(const std::string& codigo_ean, const std::string& codigo_empresa);
  frame::ResultList GetProdutoPeloCodigo(const std::string& codigo_produto);
  frame::ResultList GetSequence(const std::string& sequence);

 private:
  frame::ModuleContext context_;
  frame::ModuleConnection connection_;
};

}  // namespace services
