// TExpedicao's construction and its table of server methods.
#include "services/shipping/t_expedicao.h"

#include <cmath>

#include "frame/error.h"
#include "frame/method_row.h"
#include "frame/regional.h"

namespace services {

// A function-local static, so the catalogue exists on the first call and is then shared by every
// TExpedicao. The query definitions in t_expedicao_queries.cpp register into it from
// namespace-scope initializers through queries().add. Reaching the catalogue through this function
// means it is constructed before the first add, whatever order the translation units initialize
// in.
frame::QueryCatalogue& expedicao::queries() {
  static frame::QueryCatalogue catalogue;
  return catalogue;
}

// The module keeps its own copy of the context, used later for the regional settings in date_text.
// It builds its connection holder from the context's session and settings and hands that member to
// the ServiceModule base. The database connection itself is reached only through connection().
TExpedicao::TExpedicao(frame::ModuleContext& context)
    : frame::ServiceModule(connection_),
      context_(context),
      connection_(context.session, context.settings) {}

// Every body that needs the database goes through here, so a connection failure is reported the
// same way for all of them.
db::Connection& TExpedicao::connection(frame::CallContext& call) {
  try {
    return connection_.get();
  } catch (const std::exception& e) {
    // The answer is marked failed with the exception's own text and a JSON content type while the
    // exception is still in hand. A method whose connection cannot be obtained therefore already
    // carries its failure before the frame sees the error.
    call.mark_failed(frame::message_of(e), "application/json");
    // A bare throw rethrows the original exception object with its dynamic type intact, so the
    // frame's own error handling still runs after the marking.
    throw;
  }
}

// Tries the regional parser first and returns its date when it accepts the text. Only a text it
// rejects falls through to date_argument, so any error the caller sees comes from that second call
// and its wording.
db::DateTime TExpedicao::date_text(const std::string& text) const {
  if (auto d = frame::parse_datetime(text, context_.settings.regional)) return *d;
  return frame::date_argument(text, context_.settings.regional);  // raises the message
}

// Builds the registration the frame uses to expose the module: the class name, a factory that
// makes a fresh TExpedicao per module context, the method table and the shared query catalogue.
// Each method's parameter names follow its URL path segments in order. The test call
// /TExpedicao/setEstornarRecebimento/C/1/851 binds pTipoRecepcao to C, pCodigoEmpresa to 1 and
// pItemRecebimento to 851.
frame::ServerClass TExpedicao::server_class() {
  using M = TExpedicao;
  // The dock's reads mark their failure on the status line before the error
  // answer; its writers leave the answer to the frame.
  auto read = [](frame::ServerMethod row) { return frame::marking_failure(std::move(row)); };
  // Methods wrapped in read get failure marking on the status line. ApplyChanges,
  // getItensRecebimento and the three set methods are left bare, so their error answers come from
  // the frame alone.
  return frame::ServerClass{
      .name = "TExpedicao",
      .factory = [](frame::ModuleContext& c) { return std::make_unique<TExpedicao>(c); },
      .methods =
          {
              frame::method<&M::ApplyChanges>("ApplyChanges", {"ADeltaList"}),
              frame::method<&M::getItensRecebimento>("getItensRecebimento", {"OrdemRecebimentoID"}),
              read(frame::method<&M::getOrdensRecebimento>(
                  "getOrdensRecebimento",
                  {"codigo_empresa", "tipo_recepcao", "situacao", "FiltraEtqtasInconpletas"})),
              read(frame::method<&M::getPlanoRecebimento>("getPlanoRecebimento",
                                                          {"codigo_empresa", "situacao"})),
              read(frame::method<&M::getResumoRecebimento>(
                  "getResumoRecebimento", {"OrdemRecebimentoID", "pDataRecepcao"})),
              read(frame::method<&M::getResumoRecebimentoProduto>(
                  "getResumoRecebimentoProduto", {"OrdemRecebimentoID", "FormaEntrada",
                                                  "pDataRecebimento", "pSequencialProduto"})),
              read(frame::method<&M::GetUltimaEtiqueta>("GetUltimaEtiqueta", {"EtiquetaID"})),
              read(frame::method<&M::getEstornoRecepcao>(
                  "getEstornoRecepcao", {"idRecepcao", "etiqueta", "UltimaEtiqueta"})),
              frame::method<&M::setEncerrarRecebimento>("setEncerrarRecebimento",
                                                        {"pIdRecebimento", "pTipoDocumento"}),
              frame::method<&M::setDesfazerEncerramentoRecebimento>(
                  "setDesfazerEncerramentoRecebimento", {"pIdRecebimento", "pTipoDocumento"}),
              frame::method<&M::setEstornarRecebimento>(
                  "setEstornarRecebimento",
                  {"pTipoRecepcao", "pCodigoEmpresa", "pItemRecebimento"}),
              read(frame::method<&M::GetProdutoProgramado>("GetProdutoProgramado",
                                                           {"idRecepcao", "dataRecepcao"})),
              read(frame::method<&M::GetProdutoProgramadoComposicao>(
                  "GetProdutoProgramadoComposicao", {"sequencialProdutoPrincipal"})),
              read(frame::method<&M::getFormaEntradaRecepcao>("getFormaEntradaRecepcao",
                                                              {"idRecepcao", "pDataRecepcao"})),
              read(frame::method<&M::getDestinosRecepcao>(
                  "getDestinosRecepcao",
                  {"idRecepcao", "pSequencialProduto", "pFormaEntrada", "pdatarecepcao"})),
              read(frame::method<&M::getTotalDestinosRecepcao>(
                  "getTotalDestinosRecepcao",
                  {"idRecepcao", "idDestino", "idTabelaPCP", "pFormaEntrada", "pDataRecepcao"})),
              read(frame::method<&M::getRecepcaoProdutosRastreados>("getRecepcaoProdutosRastreados",
                                                                    {"idRecepcao"})),
              read(frame::method<&M::getProdutoRastreado>(
                  "getProdutoRastreado", {"OrdemRecebimentoID", "sequencial_produto"})),
              read(frame::method<&M::GetRecepcaoItemRastreado>("GetRecepcaoItemRastreado",
                                                               {"idRecepcaoItemRastreado"})),
              read(frame::method<&M::getEtiquetaFornecedor>("getEtiquetaFornecedor",
                                                            {"idLayout", "pTamanhoCodBar"})),
              read(frame::method<&M::getDeParaMaterialFornecedor>(
                  "getDeParaMaterialFornecedor", {"codigo_fornecedor", "pMaterialFornecedor"})),
              read(frame::method<&M::getUsuarioPermissaoVidaProduto>(
                  "getUsuarioPermissaoVidaProduto", {"pCodigoEmpresa", "pUsuario"})),
              read(frame::method<&M::getParamRecebimento>("getParamRecebimento",
                                                          {"codigo_empresa"})),
              read(frame::method<&M::GetParametrosVenda>("GetParametrosVenda", {"codigo_empresa"})),
              read(frame::method<&M::GetProximaNumeroCaixa>("GetProximaNumeroCaixa",
                                                            {"codigo_empresa"})),
              read(frame::method<&M::GetSequence>("GetSequence", {"sequence"})),
              read(frame::method<&M::getParametrosTerminal>(
                  "getParametrosTerminal",
                  {"idEmpresa", "nomeTerminal", "idParametroBalancaItem"})),
          },
      .queries = &expedicao::queries(),
  };
}

}  // namespace services
