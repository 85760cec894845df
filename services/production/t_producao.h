// TProducao, the production terminals: pre-weighing with separation lots and
// pre-labels, production posting, tracked inputs and the export eligibility
// of quarters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "db/value.h"
#include "frame/module_connection.h"
#include "frame/query.h"
#include "frame/query_catalogue.h"
#include "frame/service.h"

namespace services {

class TProducao : public frame::ServiceModule {
 public:
  // Connects at once: a session whose credentials the database refuses gets
  // no production module (the call fails with the database's message and the
  // next call tries again).
  explicit TProducao(frame::ModuleContext& context);
  static frame::ServerClass server_class();

  bool connected() const { return connection_.is_open(); }

  // Pre-weighing: orders, tares, weighings into separation lots, pre-labels,
  // box numbers and second copies (producao_pre_pesagem.cpp,
  // producao_pre_etiqueta.cpp).
  frame::ResultList GetOrdemProducaoPrePesagem(const std::string& linha_producao_id,
                                               const std::string& processo_id,
                                               const std::string& data_producao);
  frame::ResultList GetItemOrdemProducaoPrePesagem(const std::string& ordem_producao_id);
  // Pieces null price as one piece; a null id finds nothing.
  frame::ResultList GetTara(std::optional<double> empresa_id, std::optional<double> produto_id,
                            std::optional<double> item_tabela_pcp_id,
                            std::optional<double> quantidade_pc);
  frame::ResultList SetPreEtiquetaLote(double cod_empresa, double id_linha_producao,
                                       double id_tabela_pcp, double sequencial_produto,
                                       double pecas, double peso, double tara,
                                       const std::string& data_producao,
                                       const std::string& usuario);
  frame::ResultList GetPreEtiqueta(double pre_etiqueta_id, double produto_id,
                                   double id_ordem_producao, const std::string& data_producao);
  frame::ResultList GetPreEtiquetaOP(double ordem_producao_id, double produto_id);
  frame::ResultList GetLoteentradaPreEtiqueta(double pre_etiqueta_id);
  void estornaPreEtiqueta(double id_pre_etiqueta);
  frame::ResultList SetPreEtiquetaSegundaVia(double id_pre_etiqueta, const std::string& usuario);
  frame::ResultList GeraNovoNumeroCaixa(const std::string& codigo_empresa);
  frame::ResultList GetSegundaViaEtiqueta(double id_lote_entrada);
  frame::ResultList SetSegundaViaEtiqueta(double id_lote_entrada, const std::string& usuario,
                                          const std::string& estacao);

  // Production posting (producao_posting.cpp).
  void ApplyChanges(const frame::DeltaList& delta_list, frame::CallContext& call);
  frame::ResultList GetMovimentoEntrada(const std::string& id_ordem_producao);
  frame::ResultList InsereEstornaLoteEntrada(const std::string& acao,
                                             const std::string& numero_caixa);
  frame::ResultList InsereEstornaQuarteio(const std::string& acao, const std::string& lote_anterior,
                                          const std::string& lote_entrada);

  // Tracked inputs (producao_insumos.cpp).
  frame::ResultList GetProgramacaoEntradaInsumoRastreado(const std::string& linha_producao_id,
                                                         const std::string& processo_id,
                                                         const std::string& data_producao);
  frame::ResultList GetProdutoInsumoRastreado(const std::string& tabela_pcp_id,
                                              const std::string& codigo_material);
  frame::ResultList GetEtiquetasLoteInsumoRastreado(const std::string& recepcao_produto_id,
                                                    const std::string& codigo_produto);
  frame::ResultList GetInsumoRastreadoRegistrado(const std::string& tabela_pcp_id,
                                                 const std::string& codigo_material);
  void EstornaEntradaInsumoRastreado(const std::string& recepcao_produto_id,
                                     const std::string& codigo_produto,
                                     const std::string& item_tabela_pcp_insumos_id);

  // Export eligibility of quarters (producao_exportacao.cpp).
  void validarExigenciaExportacaoQuartos(const std::string& codigo_empresa,
                                         const std::string& id_lote_entrada,
                                         const std::string& id_ordem_producao);
  bool verifica_habilitado_ue(const std::string& codigo_empresa);
  std::string DesclassificaDestinoLote(std::int64_t id_lote_abate, std::int64_t id_destino_abate);

 private:
  // Registers the consumption of received tracked-input labels for the
  // inserted rows of a change set, inside ApplyChanges' transaction.
  void registra_insumo_rastreado(db::Connection& db, const frame::Table& changes);

  frame::ModuleContext context_;
  frame::ModuleConnection connection_;
};

namespace producao {
// Every statement of TProducao.
frame::QueryCatalogue& queries();
// Statements ApplyChanges writes through, defined beside the reads that
// open them.
extern const frame::QueryDef& tPreEtiqueta;
extern const frame::QueryDef& tInsereSegundaViaEtiqueta;
extern const frame::QueryDef& tInsumoRastreadoRegistrado;
// The current separation lot of a product and date, or the lot named.
extern const frame::QueryDef& tLoteSeparacao;

// tPreEtiqueta opened for the pre-labels created on `dia` (0 in the other
// filters means any).
frame::Query& abre_pre_etiquetas(frame::ServiceModule& module, db::Value pre_etiqueta,
                                 db::Value produto, db::Value ordem, db::DateTime dia);
// The newest pre-label of an order and product created on `dia`, with its
// lot's running figures (TOTAL_PESO_LIQUIDO, ULTIMA_SEQUENCIA,
// TOTAL_AMOSTRA_AUTOMATICA, MEDIA_PESO_LIQUIDO) as abre_pre_etiquetas gives
// them on its first row; empty when there is none.
frame::Query& abre_ultima_pre_etiqueta(frame::ServiceModule& module, db::Value produto,
                                       db::Value ordem, db::DateTime dia);

// A whole number a terminal sent as text; "'x' is not a valid integer value"
// otherwise.
std::int64_t inteiro(const std::string& text);
}  // namespace producao

}  // namespace services
