// TAbate's construction and its table of server methods.
#include "services/slaughter/t_abate.h"

#include "services/slaughter/t_abate_queries.h"

namespace services {

using frame::Arguments;
using frame::CallContext;
using frame::ParamType;
using frame::Result;
using frame::ResultType;

TAbate::TAbate(frame::ModuleContext& context)
    : context_(context),
      connection_(context.session, context.settings),
      param_calha_(abate::qParamCalha, connection_),
      param_classificacao_(abate::qParamClassificacao, connection_),
      parametro_terminal_(abate::tParametroTerminal, connection_),
      linha_producao_(abate::qLinhaProducao, connection_),
      genero_(abate::qGenero, connection_),
      destino_(abate::qDestino, connection_),
      tipificacao_(abate::qTipificacao, connection_),
      qualidade_(abate::qQualidade, connection_),
      idade_(abate::qIdade, connection_),
      raca_(abate::qRaca, connection_),
      camara_(abate::qCamara, connection_),
      trilho_(abate::qTrilho, connection_),
      procedencia_(abate::qProcedencia, connection_),
      banda_(abate::qBanda, connection_),
      ocorrencia_qualidade_(abate::qOcorrenciaQualidade, connection_),
      escala_(abate::qEscala, connection_),
      genero_por_idade_(abate::qGeneroPorIdade, connection_),
      idade_por_genero_(abate::qIdadePorGenero, connection_),
      busca_motivo_(abate::qBuscaMotivoDesclassificacao, connection_),
      motivo_(abate::qMotivoDesclassificacao, connection_),
      registro_abate_(abate::qRegistroAbate, connection_),
      registro_abate_resumo_(abate::qRegistroAbateResumo, connection_),
      verifica_cracha_(abate::qVerificaCracha, connection_),
      valida_brinco_(abate::qValidaBrincoLido, connection_),
      verifica_dia_(abate::qVerificaDia, connection_),
      ultima_etiqueta_(abate::Q_UltimaEtiquetaClassificacao, connection_) {}

frame::ServerClass TAbate::server_class() {
  using M = TAbate;
  constexpr auto S = ParamType::String;
  constexpr auto D = ParamType::Double;
  constexpr auto I = ParamType::Integer;
  constexpr auto L = ResultType::ResultList;
  return frame::ServerClass{
      .name = "TAbate",
      .factory = [](frame::ModuleContext& c) { return std::make_unique<TAbate>(c); },
      .methods =
          {
              frame::method<M>("GetParametros", {{"EmpresaID", D}}, L,
                               [](M& m, const Arguments& a, CallContext&) -> Result {
                                 return m.GetParametros(a[0].number());
                               }),
              frame::method<M>(
                  "GetParametrosTerminal",
                  {{"EmpresaID", I}, {"NomeTerminal", S}, {"ParametroBalancaItemID", I}}, L,
                  [](M& m, const Arguments& a, CallContext&) -> Result {
                    return m.GetParametrosTerminal(a[0].integer(), a[1].text(), a[2].integer());
                  }),
              frame::method<M>(
                  "GetTabelas", {}, L,
                  [](M& m, const Arguments&, CallContext&) -> Result { return m.GetTabelas(); }),
              frame::method<M>(
                  "GetCamaras", {{"CamaraID", S}}, L,
                  [](M& m, const Arguments&, CallContext&) -> Result { return m.GetCamaras(); }),
              frame::method<M>("GetEscala", {{"EmpresaID", D}, {"DataAbate", S}}, L,
                               [](M& m, const Arguments& a, CallContext&) -> Result {
                                 return m.GetEscala(a[0].number(), a[1].text());
                               }),
              frame::method<M>("GetSequence", {{"sequence", S}}, L,
                               [](M& m, const Arguments& a, CallContext&) -> Result {
                                 return m.GetSequence(a[0].text());
                               }),
              frame::method<M>("GetGeneroPorIdade", {{"idIdade", D}, {"sexo", S}}, L,
                               [](M& m, const Arguments& a, CallContext&) -> Result {
                                 return m.GetGeneroPorIdade(a[0].number(), a[1].text());
                               }),
              frame::method<M>("GetIdadePorGenero", {{"idEspecieGado", D}}, L,
                               [](M& m, const Arguments& a, CallContext&) -> Result {
                                 return m.GetIdadePorGenero(a[0].number());
                               }),
              frame::method<M>("GetMotivoDesclassificacao", {{"PontoControle", S}}, L,
                               [](M& m, const Arguments& a, CallContext&) -> Result {
                                 return m.GetMotivoDesclassificacao(a[0].text());
                               }),
              frame::method<M>("GetMotivosDesclassificacao", {{"DataAbate", S}}, L,
                               [](M& m, const Arguments&, CallContext&) -> Result {
                                 return m.GetMotivosDesclassificacao();
                               }),
              frame::method<M>("SetLinhaProducao", {{"LinhaProducaoID", D}}, ResultType::None,
                               [](M& m, const Arguments& a, CallContext&) -> Result {
                                 m.SetLinhaProducao(a[0].number());
                                 return {};
                               }),
              frame::method<M>("SetEscala", {{"IdLoteAbate", D}}, ResultType::None,
                               [](M& m, const Arguments& a, CallContext&) -> Result {
                                 m.SetEscala(a[0].number());
                                 return {};
                               }),
              frame::method<M>("GetCracha", {{"EmpresaID", D}, {"DataAbate", S}, {"CodBar", S}}, L,
                               [](M& m, const Arguments& a, CallContext&) -> Result {
                                 return m.GetCracha(a[0].number(), a[1].text(), a[2].text());
                               }),
              frame::method<M>(
                  "GetVerificaCracha", {{"EmpresaID", D}, {"DataAbate", S}, {"CodBar", S}}, L,
                  [](M& m, const Arguments& a, CallContext&) -> Result {
                    return m.GetVerificaCracha(a[0].number(), a[1].text(), a[2].text());
                  }),
              frame::method<M>("GetValidaBrincoLido", {{"Brinco", S}}, L,
                               [](M& m, const Arguments& a, CallContext&) -> Result {
                                 return m.GetValidaBrincoLido(a[0].text());
                               }),
              frame::method<M>("GetDIA", {{"idLoteAbate", D}, {"Brinco", S}}, L,
                               [](M& m, const Arguments& a, CallContext&) -> Result {
                                 return m.GetDIA(a[0].number(), a[1].text());
                               }),
              frame::method<M>("GetMovimentoAbate", {{"EmpresaID", D}, {"DataAbate", S}}, L,
                               [](M& m, const Arguments& a, CallContext&) -> Result {
                                 return m.GetMovimentoAbate(a[0].number(), a[1].text());
                               }),
              frame::method<M>("GetUltimaEtiquetaClassificacao",
                               {{"CodigoEmpresa", S}, {"DataAbate", S}, {"Cracha", S}}, L,
                               [](M& m, const Arguments& a, CallContext&) -> Result {
                                 return m.GetUltimaEtiquetaClassificacao(a[0].text(), a[1].text(),
                                                                         a[2].text());
                               }),
              frame::method<M>("ApplyChanges", {{"ADeltaList", ParamType::DeltaList}},
                               ResultType::None,
                               [](M& m, const Arguments& a, CallContext& call) -> Result {
                                 m.ApplyChanges(a[0], call);
                                 return {};
                               }),
              frame::method<M>("setHistoricoAnomalia",
                               {{"pIdRegistroabate", D},
                                {"pMotivo", S},
                                {"pBanda", S},
                                {"pPontoControle", S}},
                               ResultType::None,
                               [](M& m, const Arguments& a, CallContext&) -> Result {
                                 m.setHistoricoAnomalia(a[0].number(), a[1].text(), a[2].text(),
                                                        a[3].text());
                                 return {};
                               }),
          },
  };
}

}  // namespace services
