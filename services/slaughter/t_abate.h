// TAbate, the slaughter floor: line and lot context, reference data, badge
// and ear-tag reading, carcass posting, automatic classification intake,
// chilling-chamber plans with their entries and exits, re-weighing and cold loss.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

#include "frame/module_connection.h"
#include "frame/query.h"
#include "frame/service.h"

namespace services {

class TAbate : public frame::ServiceModule {
 public:
  explicit TAbate(frame::ModuleContext& context);
  static frame::ServerClass server_class();

  // Company parameters, terminal settings and reference data (abate_context.cpp).
  frame::ResultList GetParametros(double empresa_id);
  frame::ResultList GetParametrosTerminal(std::int64_t empresa_id, const std::string& terminal,
                                          std::int64_t item_balanca_id);
  frame::ResultList GetTabelas();
  frame::ResultList GetCamaras(const std::string& camara_id);
  frame::ResultList GetEscala(double empresa_id, const std::string& data_abate);
  frame::ResultList GetSequence(const std::string& sequence);
  frame::ResultList GetGeneroPorIdade(double id_idade, const std::string& sexo);
  frame::ResultList GetIdadePorGenero(double id_especie_gado);
  frame::ResultList GetMotivoDesclassificacao(const std::string& ponto_controle);
  frame::ResultList GetMotivosDesclassificacao(const std::string& data_abate);
  void SetLinhaProducao(double linha_producao_id);
  void SetEscala(double id_lote_abate);

  // Badges, ear tags and DIA documents (abate_badge.cpp).
  frame::ResultList GetCracha(double empresa_id, const std::string& data_abate,
                              const std::string& cod_bar);
  frame::ResultList GetVerificaCracha(double empresa_id, const std::string& data_abate,
                                      const std::string& cod_bar);
  frame::ResultList GetValidaBrincoLido(const std::string& brinco);
  frame::ResultList GetDIA(double id_lote_abate, const std::string& brinco);
  frame::ResultList GetMovimentoAbate(double empresa_id, const std::string& data_abate);
  frame::ResultList GetUltimaEtiquetaClassificacao(const std::string& codigo_empresa,
                                                   const std::string& data_abate,
                                                   const std::string& cracha);

  // Carcass labels from their templates (abate_labels.cpp).
  frame::ResultList GetZPL_Cracha(const std::string& id_registro_abate,
                                  const std::string& id_layout_zpl);
  frame::ResultList GetZPL_EtiquetaRastreabilidade(double empresa_id, const std::string& data_abate,
                                                   const std::string& cod_bar,
                                                   const std::string& id_layout_zpl);

  // Automatic classification intake (abate_classificacao_automatica.cpp).
  nlohmann::ordered_json updateClassificacaoAutomatica(const nlohmann::ordered_json& classificacao,
                                                       frame::CallContext& call);

  // Chamber plans, entries, exits and quarter labels (abate_camaras.cpp).
  frame::ResultList GetPlanoCamaras(double linha_producao_id, const std::string& situacao);
  frame::ResultList GetPlanoCamarasEndereco(const std::string& id_plano);
  frame::ResultList GetEntradasCamara(const std::string& plano_camara_id);
  frame::ResultList GetSaidasCamara(const std::string& plano_camara_id);
  frame::ResultList GetEtiquetaAbate(const std::string& cod_bar);

  // Re-weighings and cold loss (abate_quebra.cpp).
  frame::ResultList GetQuebraPesoAbate(const std::string& id_registro_abate,
                                       const std::string& banda);
  frame::ResultList GetQuebraFrioAbate(const std::string& id_registro_abate,
                                       const std::string& banda);
  frame::ResultList GetQuebraPesoEtiqueta(const std::string& etiqueta);
  frame::ResultList GetQuebraFrioPesagens(double linha_producao_id, const std::string& data_abate);

  // Delta lists of the slaughter terminals (abate_posting.cpp).
  void ApplyChanges(const frame::DeltaList& delta_list, frame::CallContext& call);
  void setHistoricoAnomalia(double id_registro_abate, const std::string& motivo,
                            const std::string& banda, const std::string& ponto_controle);

 private:
  // What a badge barcode holds once decoded by the company's badge layout.
  struct Badge {
    std::string number;
    db::DateTime date;
    bool by_whole_badge = false;  // layout "C": the badge, or its part before "/"
  };
  Badge decode_badge(double empresa_id, const std::string& cod_bar);
  // The half a traceability label is for: "AB", or the letter on the badge.
  std::string half_of_badge(double empresa_id, const std::string& cod_bar);
  db::DateTime regional_date(const std::string& text) const;
  // One result of the classification device, as read from its JSON.
  struct AutoClassification {
    std::int64_t company = 0;  // 0: any company
    db::DateTime day;
    std::int64_t sequence = 0;
    std::string half;
    std::int64_t code = 0;
  };
  void classify_automatically(const AutoClassification& classification);

  frame::ModuleContext context_;
  frame::ModuleConnection connection_;

  // Line chosen at this terminal; it also filters tLinhaProducao. (The lot
  // chosen by SetEscala lives in the session data only.)
  double linha_producao_id_ = 0;
};

}  // namespace services
