// TAbate, the slaughter floor: line and lot context, reference data, badge
// and ear-tag reading, carcass posting.
#pragma once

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
  frame::ResultList GetCamaras();
  frame::ResultList GetEscala(double empresa_id, const std::string& data_abate);
  frame::ResultList GetSequence(const std::string& sequence);
  frame::ResultList GetGeneroPorIdade(double id_idade, const std::string& sexo);
  frame::ResultList GetIdadePorGenero(double id_especie_gado);
  frame::ResultList GetMotivoDesclassificacao(const std::string& ponto_controle);
  frame::ResultList GetMotivosDesclassificacao();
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

  // Delta lists of the slaughter terminals (abate_posting.cpp).
  void ApplyChanges(const frame::Argument& delta_list, frame::CallContext& call);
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
  db::DateTime regional_date(const std::string& text) const;
  // Identifiers arrive as Double; whole ones bind as integers.
  static db::Value number(double value);

  frame::ModuleContext context_;
  frame::ModuleConnection connection_;

  // Line and lot chosen at this terminal; the line also filters tLinhaProducao.
  double linha_producao_id_ = 0;
  double lote_abate_id_ = 0;

  frame::Query param_calha_;
  frame::Query param_classificacao_;
  frame::Query parametro_terminal_;
  frame::Query linha_producao_;
  frame::Query genero_;
  frame::Query destino_;
  frame::Query tipificacao_;
  frame::Query qualidade_;
  frame::Query idade_;
  frame::Query raca_;
  frame::Query camara_;
  frame::Query trilho_;
  frame::Query procedencia_;
  frame::Query banda_;
  frame::Query ocorrencia_qualidade_;
  frame::Query escala_;
  frame::Query genero_por_idade_;
  frame::Query idade_por_genero_;
  frame::Query busca_motivo_;
  frame::Query motivo_;
  frame::Query registro_abate_;
  frame::Query registro_abate_resumo_;
  frame::Query verifica_cracha_;
  frame::Query valida_brinco_;
  frame::Query verifica_dia_;
  frame::Query ultima_etiqueta_;
};

}  // namespace services
