// TProducao's construction and its table of server methods.
#include "services/production/t_producao.h"

#include <charconv>
#include <cmath>

#include "frame/error.h"
#include "frame/method_row.h"
#include "frame/query_catalogue.h"

namespace services {

// A function-local static is created on its first call, so the QueryDef initialisers at namespace
// scope in other files can add to it whatever their initialisation order.
frame::QueryCatalogue& producao::queries() {
  static frame::QueryCatalogue catalogue;
  return catalogue;
}

// Parses a whole decimal integer. Surrounding spaces (only ' ') are ignored, and one leading '+'
// is accepted. Empty text, trailing characters (as in "12a" or "1.5") and values out of the int64
// range throw BadArgument. Example: " +42 " gives 42.
std::int64_t producao::inteiro(const std::string& text) {
  std::string_view digits = text;
  while (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
  while (!digits.empty() && digits.back() == ' ') digits.remove_suffix(1);
  // std::from_chars does not accept a leading '+', so it is removed here; a '-' is left for
  // from_chars.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
    throw frame::Error("'" + text + "' is not a valid integer value",
                       frame::ErrorKind::BadArgument);
  return value;
}

// Builds the module over the session and settings of the given context.
TProducao::TProducao(frame::ModuleContext& context)
    : frame::ServiceModule(connection_),
      context_(context),
      connection_(context.session, context.settings) {
  // Called once at construction, so any exception from get() surfaces when the module is created.
  connection_.get();
}

// Describes the class to the frame: its name, a factory that builds a new TProducao for each
// ModuleContext, the shared query catalogue, and the methods clients can call. Each entry pairs a
// member with its external name and its argument names, listed in the member's parameter order;
// SetPreEtiquetaLote's nine names match its nine parameters.
frame::ServerClass TProducao::server_class() {
  using M = TProducao;
  return frame::ServerClass{
      .name = "TProducao",
      .factory = [](frame::ModuleContext& c) { return std::make_unique<TProducao>(c); },
      .methods =
          {
              frame::method<&M::GetOrdemProducaoPrePesagem>(
                  "GetOrdemProducaoPrePesagem", {"LinhaProducaoID", "ProcessoID", "DataProducao"}),
              frame::method<&M::GetItemOrdemProducaoPrePesagem>("GetItemOrdemProducaoPrePesagem",
                                                                {"OrdemProducaoID"}),
              frame::method<&M::GetTara>(
                  "GetTara", {"EmpresaID", "ProdutoID", "ItemTabelaPCPID", "QuantidadePC"}),
              frame::method<&M::SetPreEtiquetaLote>(
                  "SetPreEtiquetaLote",
                  {"pCodEmpresa", "pIdLinhaProducao", "pIdTabelaPCP", "pSequencialProduto",
                   "pPecas", "pPeso", "pTara", "pDataProducao", "pUsuario"}),
              frame::method<&M::GetPreEtiqueta>(
                  "GetPreEtiqueta",
                  {"PreEtiquetaID", "ProdutoID", "pIdOrdemProducao", "DataProducao"}),
              frame::method<&M::GetPreEtiquetaOP>("GetPreEtiquetaOP",
                                                  {"OrdemProducaoID", "ProdutoID"}),
              frame::method<&M::GetLoteentradaPreEtiqueta>("GetLoteentradaPreEtiqueta",
                                                           {"PreEtiquetaID"}),
              frame::method<&M::estornaPreEtiqueta>("estornaPreEtiqueta", {"idPreEtiqueta"}),
              frame::method<&M::SetPreEtiquetaSegundaVia>("SetPreEtiquetaSegundaVia",
                                                          {"pIdPreEtiqueta", "pUsuario"}),
              frame::method<&M::GeraNovoNumeroCaixa>("GeraNovoNumeroCaixa", {"codigo_empresa"}),
              frame::method<&M::GetSegundaViaEtiqueta>("GetSegundaViaEtiqueta",
                                                       {"id_lote_entrada"}),
              frame::method<&M::SetSegundaViaEtiqueta>("SetSegundaViaEtiqueta",
                                                       {"id_lote_entrada", "pUsuario", "pEstacao"}),
              frame::method<&M::ApplyChanges>("ApplyChanges", {"ADeltaList"}),
              frame::method<&M::GetMovimentoEntrada>("GetMovimentoEntrada", {"id_ordem_producao"}),
              frame::method<&M::InsereEstornaLoteEntrada>("InsereEstornaLoteEntrada",
                                                          {"Acao", "NumeroCaixa"}),
              frame::method<&M::InsereEstornaQuarteio>("InsereEstornaQuarteio",
                                                       {"Acao", "LoteAnterior", "LoteEntrada"}),
              frame::method<&M::GetProgramacaoEntradaInsumoRastreado>(
                  "GetProgramacaoEntradaInsumoRastreado",
                  {"LinhaProducaoID", "ProcessoID", "DataProducao"}),
              frame::method<&M::GetProdutoInsumoRastreado>("GetProdutoInsumoRastreado",
                                                           {"TabelaPCPID", "CodigoMaterial"}),
              frame::method<&M::GetEtiquetasLoteInsumoRastreado>(
                  "GetEtiquetasLoteInsumoRastreado", {"RecepcaoProdutoID", "CodigoProduto"}),
              frame::method<&M::GetInsumoRastreadoRegistrado>("GetInsumoRastreadoRegistrado",
                                                              {"TabelaPCPID", "CodigoMaterial"}),
              frame::method<&M::EstornaEntradaInsumoRastreado>(
                  "EstornaEntradaInsumoRastreado",
                  {"RecepcaoProdutoID", "CodigoProduto", "ItemTabelaPCPInsumosID"}),
              frame::method<&M::validarExigenciaExportacaoQuartos>(
                  "validarExigenciaExportacaoQuartos",
                  {"codigo_empresa", "id_lote_entrada", "id_ordem_producao"}),
              frame::method<&M::verifica_habilitado_ue>("verifica_habilitado_ue",
                                                        {"codigo_emptesa"}),
              frame::method<&M::DesclassificaDestinoLote>(
                  "DesclassificaDestinoLote", {"p_id_Lote_Abate", "p_id_destino_Abate"}),
          },
      .queries = &producao::queries(),
  };
}

}  // namespace services
