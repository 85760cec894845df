// TPicking, the picking terminals: separation lists, carts and checks, the
// FIFO address suggestion, replenishment of the separation area, picking
// posting and the cart label.
#pragma once

#include <string>

#include "frame/module_connection.h"
#include "frame/query.h"
#include "frame/query_catalogue.h"
#include "frame/service.h"
#include "frame/table.h"

namespace services {

namespace picking {
frame::QueryCatalogue& queries();
}  // namespace picking

class TPicking : public frame::ServiceModule {
 public:
  explicit TPicking(frame::ModuleContext& context);
  static frame::ServerClass server_class();

  // Separation lists, carts, items, occurrences and checks
  // (picking_separacao.cpp, picking_conferencia.cpp).
  frame::ResultList GetListaSeparacao(const std::string& data_separacao,
                                      const std::string& id_romaneio_separacao);
  frame::ResultList GetRomaneioSeparacao(const std::string& id_romaneio_separacao,
                                         const std::string& codigo_empresa);
  frame::ResultList GetRomaneioSeparacaoPlaca(const std::string& placa,
                                              const std::string& codigo_empresa);
  frame::ResultList GetProximoCarrinho(const std::string& id_romaneio_separacao);
  frame::ResultList GetCarrinho(const std::string& codbar);
  frame::ResultList GetCarrinhoPallet(const std::string& codbar);
  frame::ResultList GetItensCarrinho(const std::string& id_carrinho);
  frame::ResultList GetItensCarrinhoAgrupado(const std::string& id_carrinho);
  frame::ResultList GetItensCarrinhoPendente(const std::string& id_carrinho,
                                             const std::string& sequencial_produto);
  frame::ResultList GetItensSeparados(const std::string& id_item_carrinho);
  frame::ResultList GetTiposOcorrencias(const std::string& id_ocorrencia);
  frame::ResultList GetSeparacaoOcorrencia(const std::string& id_carrinho,
                                           const std::string& id_item_carrinho);
  frame::ResultList GetBuscaOcorrencia(const std::string& id_romaneio_separacao,
                                       const std::string& id_carrinho,
                                       const std::string& id_item_carrinho);
  frame::ResultList GetConferenciaCarrinho(const std::string& id_carrinho);
  frame::ResultList GetConferenciaItem(const std::string& id_separacao_conferencia);
  frame::ResultList GetConferenciaPorLeitura(const std::string& id_separacao,
                                             const std::string& numero_caixa);
  frame::ResultList GetExpedirCarrinho(const std::string& id_carrinho);

  // Address suggestion and the customer's SIF terms (picking_sugestao.cpp).
  frame::ResultList GetSugestaoEndereco(
      const std::string& sequencial_produto, const std::string& escopo,
      const std::string& lista_sif, const std::string& dias_producao,
      const std::string& data_entrega, const std::string& utiliza_area_separacao,
      const std::string& id_camara, const std::string& tipo_produto,
      const std::string& reserva_item_pedido, const std::string& sequencial_item_pedido,
      const std::string& id_pallet, const std::string& id_carrinho);
  frame::ResultList GetListaSIF(const std::string& sequencial_linha,
                                const std::string& codigo_cliente);
  frame::ResultList GetRestricaoSif(const std::string& sequencial_linha,
                                    const std::string& codigo_cliente,
                                    const std::string& codigo_sif);
  frame::ResultList GetParametrosVenda(const std::string& codigo_empresa);

  // Replenishment of the separation area (picking_ressuprimento.cpp).
  frame::ResultList GetListaRessuprimento(const std::string& data_separacao,
                                          const std::string& id_lote_separacao);
  frame::ResultList GetItensRessuprimento(const std::string& id_lote_separacao);
  frame::ResultList GetRessuprimentoLeitura(const std::string& id_lote_separacao,
                                            const std::string& id_lote_separacao_leitura);
  frame::ResultList GetRessuprimentoNiveis(const std::string& id_lote_separacao);
  frame::ResultList GetRessuprimentoOcorrencia(const std::string& id_lote_separacao,
                                               const std::string& sequencial_produto);
  frame::ResultList GetGrupoPicking(const std::string& id_lote_separacao);
  frame::ResultList GetGrupoPickingDestino(const std::string& id_grupo_picking);
  frame::ResultList GetSugestaoEnderecoRessuprimento(const std::string& sequencial_produto);
  frame::ResultList GetSugestaoReservaRessuprimento(const std::string& id_lote_separacao,
                                                    const std::string& sequencial_produto);

  // Picking posting and the cart label (picking_posting.cpp).
  void ApplyChanges(const frame::DeltaList& delta_list, frame::CallContext& call);
  void DoImprimeEtiquetaCarrinho(const std::string& id_carrinho, const std::string& impressora);

 private:
  // A number argument read with the server's number format: empty binds
  // null, anything else that is no number fails with the conversion error.
  void bind_number(frame::Query& q, const char* param, const std::string& text);
  // The suggestion table of this session, emptied as each suggestion starts.
  frame::Table& empty_suggestions();
  frame::ResultList suggestions();

  frame::ModuleContext context_;
  frame::ModuleConnection connection_;
  frame::Table sugestao_;
};

}  // namespace services
