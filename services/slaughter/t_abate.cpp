// TAbate's construction and its table of server methods.
#include "services/slaughter/t_abate.h"

#include "frame/method_row.h"
#include "services/slaughter/t_abate_queries.h"

namespace services {

// The catalogue is a function-local static, built on the first call, so it already exists when a
// namespace-scope QueryDef in another translation unit calls add during its own initialization,
// whatever order the translation units are initialized in. server_class passes out its address, so
// every TAbate shares this one catalogue.
frame::QueryCatalogue& abate::queries() {
  static frame::QueryCatalogue catalogue;
  return catalogue;
}

// context_ keeps its own copy of the context. connection_ is built from that context's session and
// settings, so each TAbate the factory makes holds its own ModuleConnection.
TAbate::TAbate(frame::ModuleContext& context)
    : frame::ServiceModule(connection_),
      context_(context),
      connection_(context.session, context.settings) {}

// Describes the module to the frame: its name, which matches the TAbate segment of the request
// paths the tests use; a factory that makes one TAbate per ModuleContext; the callable methods;
// and the shared query catalogue.
frame::ServerClass TAbate::server_class() {
  using M = TAbate;
  // Each entry lists one request parameter name per argument of the member, in the member's order.
  // For example, GetCracha's EmpresaID, DataAbate and CodBar stand where empresa_id, data_abate
  // and cod_bar do. ApplyChanges names only ADeltaList, and its CallContext argument gets no name
  // here.
  return frame::ServerClass{
      .name = "TAbate",
      .factory = [](frame::ModuleContext& c) { return std::make_unique<TAbate>(c); },
      .methods =
          {
              frame::method<&M::GetParametros>("GetParametros", {"EmpresaID"}),
              frame::method<&M::GetParametrosTerminal>(
                  "GetParametrosTerminal", {"EmpresaID", "NomeTerminal", "ParametroBalancaItemID"}),
              frame::method<&M::GetTabelas>("GetTabelas"),
              frame::method<&M::GetCamaras>("GetCamaras", {"CamaraID"}),
              frame::method<&M::GetEscala>("GetEscala", {"EmpresaID", "DataAbate"}),
              frame::method<&M::GetSequence>("GetSequence", {"sequence"}),
              frame::method<&M::GetGeneroPorIdade>("GetGeneroPorIdade", {"idIdade", "sexo"}),
              frame::method<&M::GetIdadePorGenero>("GetIdadePorGenero", {"idEspecieGado"}),
              frame::method<&M::GetMotivoDesclassificacao>("GetMotivoDesclassificacao",
                                                           {"PontoControle"}),
              frame::method<&M::GetMotivosDesclassificacao>("GetMotivosDesclassificacao",
                                                            {"DataAbate"}),
              frame::method<&M::SetLinhaProducao>("SetLinhaProducao", {"LinhaProducaoID"}),
              frame::method<&M::SetEscala>("SetEscala", {"IdLoteAbate"}),
              frame::method<&M::GetCracha>("GetCracha", {"EmpresaID", "DataAbate", "CodBar"}),
              frame::method<&M::GetVerificaCracha>("GetVerificaCracha",
                                                   {"EmpresaID", "DataAbate", "CodBar"}),
              frame::method<&M::GetValidaBrincoLido>("GetValidaBrincoLido", {"Brinco"}),
              frame::method<&M::GetDIA>("GetDIA", {"idLoteAbate", "Brinco"}),
              frame::method<&M::GetMovimentoAbate>("GetMovimentoAbate", {"EmpresaID", "DataAbate"}),
              frame::method<&M::GetUltimaEtiquetaClassificacao>(
                  "GetUltimaEtiquetaClassificacao", {"CodigoEmpresa", "DataAbate", "Cracha"}),
              frame::method<&M::GetZPL_Cracha>("GetZPL_Cracha", {"IdRegistroAbate", "IdLayoutZPL"}),
              frame::method<&M::GetZPL_EtiquetaRastreabilidade>(
                  "GetZPL_EtiquetaRastreabilidade",
                  {"EmpresaID", "DataAbate", "CodBar", "IdLayoutZPL"}),
              frame::method<&M::ApplyChanges>("ApplyChanges", {"ADeltaList"}),
              frame::method<&M::setHistoricoAnomalia>(
                  "setHistoricoAnomalia",
                  {"pIdRegistroabate", "pMotivo", "pBanda", "pPontoControle"}),
          },
      .queries = &abate::queries(),
  };
}

}  // namespace services
