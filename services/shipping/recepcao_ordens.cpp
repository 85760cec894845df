// TExpedicao: the receiving orders waiting at the dock, their running
// summaries, what a label stands for in an order, and closing, undoing a
// close and reversing one read.
#include "frame/error.h"
#include "services/shipping/t_expedicao.h"
#include "services/shipping/t_expedicao_queries.h"

namespace services {

namespace {

using db::Value;

const char* const kOrdemIndisponivel = "Operação de ordens de recebimento ainda não disponível";

}  // namespace

frame::ResultList TExpedicao::getOrdensRecebimento(const std::string&, const std::string&,
                                                   const std::string&, double) {
  throw frame::Error(kOrdemIndisponivel);
}
frame::ResultList TExpedicao::getPlanoRecebimento(const std::string&, const std::string&) {
  throw frame::Error(kOrdemIndisponivel);
}
frame::ResultList TExpedicao::getResumoRecebimento(const std::string&, const std::string&) {
  throw frame::Error(kOrdemIndisponivel);
}
frame::ResultList TExpedicao::getResumoRecebimentoProduto(const std::string&, const std::string&,
                                                          const std::string&, const std::string&) {
  throw frame::Error(kOrdemIndisponivel);
}
frame::ResultList TExpedicao::GetUltimaEtiqueta(const std::string&) {
  throw frame::Error(kOrdemIndisponivel);
}
frame::ResultList TExpedicao::getEstornoRecepcao(double, const std::string&, const std::string&) {
  throw frame::Error(kOrdemIndisponivel);
}
void TExpedicao::setEncerrarRecebimento(double, const std::string&, frame::CallContext&) {
  throw frame::Error(kOrdemIndisponivel);
}
void TExpedicao::setDesfazerEncerramentoRecebimento(double, const std::string&,
                                                    frame::CallContext&) {
  throw frame::Error(kOrdemIndisponivel);
}
void TExpedicao::setEstornarRecebimento(const std::string&, double, double, frame::CallContext&) {
  throw frame::Error(kOrdemIndisponivel);
}

}  // namespace services
