// TEstoque, the stock terminals: addressing, inventories, pallets and stock labels.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "frame/module_connection.h"
#include "frame/query.h"
#include "frame/query_catalogue.h"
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
  frame::ResultList GetCliente();
  frame::ResultList GetOrdemVenda();

  // A box's stock picture from its label (estoque_etiqueta.cpp).
  frame::ResultList GetEtiquetaProduto(const std::string& codbar, const std::string& id_pallet);

  // Pallet reads and the direct break-up (estoque_pallet.cpp).
  frame::ResultList GetPallet(const std::string& pallet_id);
  frame::ResultList GetPalletProduto(const std::string& produto_id,
                                     const std::string& almoxarifado_id, const std::string& origem,
                                     const std::string& recepcao_produto_id);
  frame::ResultList GetModeloPallet();
  frame::ResultList GetParamPallet(const std::string& codigo_empresa);
  frame::ResultList GetPalletCaixasAlocadas(const std::string& id_pallet);
  frame::ResultList GetPalletCaixasAlocadasResumo(const std::string& id_pallet);
  frame::ResultList GetEtiquetasNoPallet(const std::string& id_pallet);
  frame::ResultList getLocalizaCaixa(const std::string& etiqueta, double id_pallet);
  double desmontarPallet(double id_pallet);

  // Boxes of a label grouped onto a pallet as one lot (estoque_agrupamento.cpp).
  frame::ResultList setPalletAgrupado(const std::string& etiqueta, double id_pallet);

  // Stock labels for the terminals' printers (estoque_labels.cpp).
  frame::ResultList GetZPLEtiquetaCarrinho(const std::string& id_romaneio_separacao,
                                           const std::string& id_layout);
  frame::ResultList GetZPLEtiquetaCliente(const std::string& id_separacao,
                                          const std::string& id_layout);
  frame::ResultList GetEtiquetaProdutoZPL(const std::string& numero_caixa,
                                          const std::string& id_layout);
  nlohmann::ordered_json GetPalletEtiquetaZPL(const std::string& id_pallet,
                                              const std::string& id_layout);

  // The stock change sets (estoque_posting.cpp).
  void ApplyChanges(const frame::DeltaList& delta_list, frame::CallContext& call);

 private:
  std::string numero_caixa_do_codigo(const std::string& codbar);
  std::string pallet_label(std::int64_t layout_number, const std::string& id_pallet);
  static void set_company_context(db::Connection& db, const db::Value& company);

  frame::ModuleContext context_;
  frame::ModuleConnection connection_;
};

}  // namespace services
