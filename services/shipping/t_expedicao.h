// TExpedicao, shipping and receiving: receiving reads against receiving
// orders, returned boxes, closing and reversal, the dock's lookups.
#pragma once

#include <cstdint>
#include <string>

#include "frame/module_connection.h"
#include "frame/query.h"
#include "frame/service.h"

namespace services {

namespace expedicao {
frame::QueryCatalogue& queries();
}  // namespace expedicao

class TExpedicao : public frame::ServiceModule {
 public:
  explicit TExpedicao(frame::ModuleContext& context);
  static frame::ServerClass server_class();

  // The module's connection, opened on first use. The docks read a failed
  // connect from the status line too: the answer is marked (500, the message
  // as reason phrase, JSON content type) before the error is raised again.
  db::Connection& connection(frame::CallContext& call);

  // Change sets of the docks; receiving reads are posted one by one
  // (recepcao_leitura.cpp).
  void ApplyChanges(const frame::DeltaList& delta_list, frame::CallContext& call);
  frame::ResultList getItensRecebimento(const std::string& id_recepcao);

  // Receiving orders, summaries, closing, undo and reversal (recepcao_ordens.cpp).
  frame::ResultList getOrdensRecebimento(const std::string& codigo_empresa,
                                         const std::string& tipo_recepcao,
                                         const std::string& situacao, double filtra_incompletas);
  frame::ResultList getPlanoRecebimento(const std::string& codigo_empresa,
                                        const std::string& situacao);
  frame::ResultList getResumoRecebimento(const std::string& id_recepcao,
                                         const std::string& data_recepcao);
  frame::ResultList getResumoRecebimentoProduto(const std::string& id_recepcao,
                                                const std::string& forma_entrada,
                                                const std::string& data_recepcao,
                                                const std::string& sequencial_produto);
  frame::ResultList GetUltimaEtiqueta(const std::string& etiqueta);
  frame::ResultList getEstornoRecepcao(double id_recepcao, const std::string& etiqueta,
                                       const std::string& ultima_etiqueta);
  void setEncerrarRecebimento(double id_recepcao, const std::string& tipo_documento,
                              frame::CallContext& call);
  void setDesfazerEncerramentoRecebimento(double id_recepcao, const std::string& tipo_documento,
                                          frame::CallContext& call);
  void setEstornarRecebimento(const std::string& tipo_recepcao, double codigo_empresa,
                              double id_item, frame::CallContext& call);

  // The dock's lookups and terminal parameters (recepcao_consultas.cpp).
  frame::ResultList GetProdutoProgramado(std::int64_t id_recepcao,
                                         const std::string& data_recepcao);
  frame::ResultList GetProdutoProgramadoComposicao(std::int64_t sequencial_produto);
  frame::ResultList getFormaEntradaRecepcao(std::int64_t id_recepcao,
                                            const std::string& data_recepcao);
  frame::ResultList getDestinosRecepcao(double id_recepcao, double sequencial_produto,
                                        const std::string& forma_entrada,
                                        const std::string& data_recepcao);
  frame::ResultList getTotalDestinosRecepcao(double id_recepcao, double id_destino,
                                             double id_tabela_pcp, const std::string& forma_entrada,
                                             const std::string& data_recepcao);
  frame::ResultList getRecepcaoProdutosRastreados(std::int64_t id_recepcao);
  frame::ResultList getProdutoRastreado(const std::string& id_recepcao, double sequencial_produto);
  frame::ResultList GetRecepcaoItemRastreado(std::int64_t id_item_rastreado);
  frame::ResultList getEtiquetaFornecedor(double id_layout, double tamanho_codbar);
  frame::ResultList getDeParaMaterialFornecedor(double codigo_fornecedor,
                                                const std::string& material_fornecedor);
  frame::ResultList getUsuarioPermissaoVidaProduto(double codigo_empresa,
                                                   const std::string& usuario);
  frame::ResultList getParamRecebimento(const std::string& codigo_empresa);
  frame::ResultList GetParametrosVenda(const std::string& codigo_empresa);
  frame::ResultList GetProximaNumeroCaixa(const std::string& codigo_empresa);
  frame::ResultList GetSequence(const std::string& sequence);
  frame::ResultList getParametrosTerminal(std::int64_t empresa_id, const std::string& terminal,
                                          std::int64_t item_balanca_id);
  // A date text as the terminals write it (regional short date, time optional).
  db::DateTime date_text(const std::string& text) const;
  const frame::ModuleContext& context() const { return context_; }

 private:
  frame::ModuleContext context_;
  frame::ModuleConnection connection_;
};

}  // namespace services
