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
  // Load lists, shipping change sets and reversals (expedicao_carregamento.cpp,
  // expedicao_estorno.cpp).
  frame::ResultList getRomaneio(const std::string& codigo_empresa);
  frame::ResultList getPedidos(const std::string& sequencial_romaneio);
  frame::ResultList getItensPedido(const std::string& sequencial_romaneio);
  frame::ResultList getMovimentoSaida(const std::string& sequencial_romaneio);
  frame::ResultList getPermissoes(const std::string& username);
  frame::ResultList GetConferenciaProducao(const std::string& numero_caixa);
  frame::ResultList GetMotivoEstorno();
  void setItemPedidoLoteEstorno(const std::string& numero_caixa,
                                const std::string& sequencial_item_pedido,
                                const std::string& id_motivo, double quantidade);
  void setEstornoExpedicao(const std::string& numero_caixa,
                           const std::string& sequencial_item_pedido,
                           const std::string& codigo_produto, const std::string& id_motivo,
                           double quantidade);

  // Checks while loading (expedicao_verificacoes.cpp).
  frame::ResultList GetValidaEtiqueta(const std::string& codbar, std::int64_t sequencial_produto);
  frame::ResultList getBuscaLoteEntrada(const std::string& numero_caixa);
  frame::ResultList GetProdutoCodigoEAN(const std::string& codigo_ean,
                                        const std::string& codigo_empresa);
  frame::ResultList getPalletPesagem(const std::string& id_pallet);
  frame::ResultList getControleLogistica(const std::string& sequencial_item_pedido);
  frame::ResultList getExisteCriterio(const std::string& sequencial_item_pedido);
  frame::ResultList getCriterio(const std::string& sequencial_item_pedido,
                                const std::string& id_lote_entrada);
  frame::ResultList getCampanhaFIFOVigente(const std::string& codigo_empresa,
                                           const std::string& sequencial_produto);
  frame::ResultList getItemCampanhaFIFO(const std::string& sequencial_item_pedido,
                                        const std::string& id_campanha_fifo,
                                        const std::string& numero_caixa);
  void validarBloqueioProducao(const std::string& codigo_empresa,
                               const std::string& id_lote_entrada);
  void validarExigenciaExportacaoQuartos(const std::string& codigo_empresa,
                                         const std::string& id_lote_entrada,
                                         const std::string& id_destino_abate);

  // Incomplete boxes and grouped lots (expedicao_agrupamento.cpp).
  frame::ResultList getResumoProdutoCaixasIncompletas(double id_recepcao,
                                                      const std::string& data_recepcao);
  void atualizarLoteEntradaIncompleta(double id_item_recepcao, double peso, double quantidade,
                                      double incompleta, const std::string& data_producao,
                                      const std::string& data_validade,
                                      const std::string& data_abate);
  frame::ResultList getPalletAgrupadoPorLote(const std::string& id_chave,
                                             const std::string& codigo_produto,
                                             const std::string& tipo);
  frame::ResultList inserirLoteAgrupado(const std::string& lista_entradas, const std::string& tipo,
                                        double id_pallet, double peso, double quantidade,
                                        bool desmontar_pallet);

  // Shipping and receiving labels (expedicao_etiquetas.cpp).
  std::string GetZPLEtiquetaCliente(
      const std::string& id_layout, const std::string& numero_caixa,
      const std::string& sequencial_pedido, const std::string& codigo_cliente,
      const std::string& nome_fantasia, const std::string& codigo_produto,
      const std::string& data_producao, const std::string& quantidade_etiqueta, double peso,
      double tara, std::int64_t id_lote_entrada, double quantidade_pecas);
  std::string GetZPLEtiquetaRecepcao(const std::string& id_item_recepcao,
                                     const std::string& id_layout);
  std::string GetZPLEtiquetaGancheira(const std::string& id_gancheira,
                                      const std::string& id_layout);
  frame::ResultList GetGRF();
  void setEtiquetaGRF(const std::string& pacotes, const std::string& impressora,
                      const std::string& nome_terminal, frame::CallContext& call);
  void setGerarGancheira(double codigo_empresa, double id_gancheira, double sequencial_produto,
                         double id_endereco);
  frame::ResultList GetLayoutsRecebimento(const std::string& codigo_empresa);
  void SetLogEtiqueta(const std::string& chave, const std::string& codbar,
                      const std::string& terminal, const std::string& processo);

  // A date text as the terminals write it (regional short date, time optional).
  db::DateTime date_text(const std::string& text) const;
  const frame::ModuleContext& context() const { return context_; }

 private:
  frame::ModuleContext context_;
  frame::ModuleConnection connection_;
};

}  // namespace services
